// Announces the mouse cursor shape the story wants; the host window maps it to a cursor.
#pragma once

#include "core/qrNotifier.h"

// The shapes, by the numbers the story has always asked for them with.
enum class vylCursorKind {
    kArrow = 0, // the default
    kHidden = 1,
    kSizeNS = 2,
    kSizeWE = 3,
    kSizeNWSE = 4,
    kSizeNESW = 5,
    kHand = 6,
    // While the view is panned; the host window has no shape for it and keeps the one it shows.
    kPan = 7,
};

class vylCursorNotifier;

template <>
class qrObserver<vylCursorNotifier> {
public:
    virtual ~qrObserver() = default;
    virtual void OnCursorChange(vylCursorKind cursor) { (void)cursor; }
};

class vylCursorNotifier : public qrNotifier<vylCursorNotifier> {};
