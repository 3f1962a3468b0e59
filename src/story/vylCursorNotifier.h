// Announces the mouse cursor shape the story wants; the host window maps it to a cursor.
#pragma once

#include "core/qrNotifier.h"

class vylCursorNotifier;

template <>
class qrObserver<vylCursorNotifier> {
public:
    virtual ~qrObserver() = default;
    // cursor kind 0..6, 0 the default arrow
    virtual void OnCursorChange(int cursor) { (void)cursor; }
};

class vylCursorNotifier : public qrNotifier<vylCursorNotifier> {};
