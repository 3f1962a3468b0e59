// Reserved beside the object-type registry; nothing announces through it yet, but the
// engine's shutdown destroys it with the other engine notifiers.
#pragma once

#include "core/qrNotifier.h"

class qrTypeRegistryNotifier;

template <>
class qrObserver<qrTypeRegistryNotifier> {
public:
    virtual ~qrObserver() = default;
};

class qrTypeRegistryNotifier : public qrNotifier<qrTypeRegistryNotifier> {};
