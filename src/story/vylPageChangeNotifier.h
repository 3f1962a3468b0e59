// Announces edits of a page's name or comment (code 4). Nothing in the player listens.
#pragma once

#include "core/qrNotifier.h"

class vylPageChangeNotifier;

template <>
class qrObserver<vylPageChangeNotifier> {
public:
    virtual ~qrObserver() = default;
    virtual void OnPageChanged(int code) { (void)code; }
};

class vylPageChangeNotifier : public qrNotifier<vylPageChangeNotifier> {};
