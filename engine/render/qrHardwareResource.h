// The base of every Direct3D object the engine holds (textures, render surfaces, vertex
// buffers, fonts). Created through the device's factories and registered there; freed before a
// device reset and rebuilt (or left to its owner to refill) after it. Observers hear when the
// resource is destroyed, released, lost and restored.
#pragma once

#include "core/qrObservable.h"

class qrHardwareResource;

template <>
class qrObserver<qrHardwareResource> {
public:
    virtual ~qrObserver() = default;
    virtual void OnResourceDestroyed(qrHardwareResource* resource) { (void)resource; }
    virtual void OnResourceReleased(qrHardwareResource* resource) { (void)resource; }
    virtual void OnResourceLost(qrHardwareResource* resource) { (void)resource; }
    virtual void OnResourceRestored(qrHardwareResource* resource) { (void)resource; }
};

class qrHardwareResource : public qrObservable<qrHardwareResource> {
public:
    qrHardwareResource() = default;
    qrHardwareResource(const qrHardwareResource&) = delete;
    qrHardwareResource& operator=(const qrHardwareResource&) = delete;

    // Frees the Direct3D objects and tells the observers; the base holds none.
    virtual void Release() {}
    // Before a device reset: frees what depends on the device and tells the observers.
    virtual void OnDeviceLost() = 0;
    // After a device reset: rebuilds what the resource can rebuild and tells the observers.
    // Never throws: a rebuild that fails is logged and leaves the resource empty.
    virtual void OnDeviceReset() = 0;
    virtual ~qrHardwareResource() = default;
    // Estimated video memory held, in bytes.
    virtual unsigned GetMemorySize() const = 0;
    virtual const char* GetTypeName() const = 0;

protected:
    // Tells the observers that the resource goes away, once even when both a class and its
    // base announce it from their destructors.
    void NotifyDestroyed();

private:
    bool destroyNotified_ = false;
};
