// Announces that a page's assets were referenced in the asset cache (code 1).
#pragma once

#include "core/qrNotifier.h"

class vylPreloadNotifier;

template <>
class qrObserver<vylPreloadNotifier> {
public:
    virtual ~qrObserver() = default;
    virtual void OnPreload(int code) { (void)code; }
};

class vylPreloadNotifier : public qrNotifier<vylPreloadNotifier> {};
