// A token an object owns for as long as it lives, and the serial number that names the object
// for that time. Weak references (qrWeakRef) watch the token: once the object ends it (at the
// latest when it is destroyed) every reference to it reads null, so a handle kept by a script,
// an undo record or an action never reaches freed memory.
//
// A copy of an object is another object: copying the token makes a fresh one.
#pragma once

#include <cstdint>
#include <memory>

class qrLifetime {
public:
    qrLifetime();
    qrLifetime(const qrLifetime&) : qrLifetime() {}
    qrLifetime& operator=(const qrLifetime&) { return *this; }
    ~qrLifetime() = default;

    // Every reference taken so far reads null from now on; for an owner whose destructor does
    // work that must not be reached through a reference.
    void End() { alive_.reset(); }
    bool IsAlive() const { return alive_ != nullptr; }
    std::weak_ptr<const void> Watch() const { return alive_; }

    // Unique among the tokens made by this process (until 2^32 tokens wrap it); never 0.
    std::uint32_t GetSerial() const { return serial_; }

private:
    std::shared_ptr<const char> alive_;
    std::uint32_t serial_;
};
