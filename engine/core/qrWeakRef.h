// A reference that does not keep its object alive and reads null once the object is gone. The
// object owns a qrLifetime and offers it as `const qrLifetime& GetLifetime() const`.
//
// One thread: an object may end between two Get calls only when the caller's own code ends it,
// so a pointer from Get is good until the caller does something that may delete the object.
#pragma once

#include <memory>

#include "core/qrLifetime.h"

template <class T>
class qrWeakRef {
public:
    qrWeakRef() = default;
    qrWeakRef(T* object) : object_(object) {
        if (object) alive_ = object->GetLifetime().Watch();
    }

    // Null for an empty reference and for an object that is gone.
    T* Get() const { return alive_.expired() ? nullptr : object_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when the reference was made on an object (gone or not).
    bool WasSet() const { return object_ != nullptr; }
    void Reset() {
        object_ = nullptr;
        alive_.reset();
    }

private:
    T* object_ = nullptr;
    std::weak_ptr<const void> alive_;
};
