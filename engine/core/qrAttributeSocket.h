// A named handle on one numeric member of an object (left position, width, opacity ...).
// Scripts, traits and variable links find a socket by name and write a number through it
// without knowing the object's class. Sockets belong to their qrAttributeSocketOwner and
// tell their observers when they are destroyed.
#pragma once

#include <string>

#include "core/qrObservable.h"

class qrAttributeSocket;
class qrAttributeSocketOwner;

template <>
class qrObserver<qrAttributeSocket> {
public:
    virtual ~qrObserver() = default;
    // The socket is going away; forget it.
    virtual void OnSocketDestroyed() {}
};

class qrAttributeSocket : public qrObservable<qrAttributeSocket> {
public:
    enum Kind { kUInt32 = 1, kInt32 = 2, kFloat = 3 };

    qrAttributeSocket(qrAttributeSocketOwner* owner, const std::string& name, void* target, int kind,
                      bool notifyOwner);
    virtual ~qrAttributeSocket();
    qrAttributeSocket(const qrAttributeSocket&) = delete;
    qrAttributeSocket& operator=(const qrAttributeSocket&) = delete;

    // Stores the value in the member as its kind says and tells the owner when asked to.
    // False without a target or for an unknown kind.
    bool SetValue(float value);

    const std::string& GetName() const { return name_; }
    qrAttributeSocketOwner* GetOwner() const { return owner_; }
    int GetKind() const { return kind_; }

private:
    qrAttributeSocketOwner* owner_;
    std::string name_;
    void* target_;
    int kind_;
    bool notifyOwner_;
};
