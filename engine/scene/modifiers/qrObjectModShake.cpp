// The shake: random pivot offsets from the process's rand sequence.
#include "scene/modifiers/qrObjectModShake.h"

#include <cmath>

#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "scene/qrObject.h"

// Moves the target's pivot to a new random spot on every running frame, measured from the
// remembered pivot, so the offsets never add up. displaced_ and shaken_ record what the last
// update set, and OnDetach and GetRestingPivot use them to tell a shaken pivot from a resting one.
// OnAttach has to run before the first Update, which builds on the pivot it remembers.
void qrObjectModShake::OnAttach(qrObject* target, bool restoring) {
    (void)restoring;
    if (target) remembered_ = target->GetPivot();
    counter_ = 0.0f;
    displaced_ = false;
}

void qrObjectModShake::OnDetach(qrObject* target) {
    if (target && displaced_ && target->GetPivot() == shaken_) target->SetPivot(remembered_);
    displaced_ = false;
}

bool qrObjectModShake::Update(float dt, qrObject* target) {
    if (!target || time_ <= 0.0f) return true;
    counter_ += dt;
    if (counter_ >= time_) {
        target->SetPivot(remembered_);
        // Cleared so that a later OnDetach does not restore the pivot a second time.
        displaced_ = false;
        return true;
    }
    // The amplitude falls linearly: magnitude 10 and time 2 leave 5 when the counter is at 1.
    const float amplitude = counter_ > 0.0f ? magnitude_ * (1.0f - counter_ / time_) : magnitude_;
    // Both values are drawn even when one axis is off, so the sequence advances equally either
    // way.
    const int r1 = win32::rand();
    const int r2 = win32::rand();
    constexpr double kPi = 3.1415927410125732;
    const float angle = static_cast<float>(r1 / 32767.0 * 2.0 * kPi);
    const float radius = static_cast<float>(r2) / 32767.0f * amplitude;
    // Truncation keeps offsets whole, so a radius below 1 moves nothing.
    const float dx = horizontal_ ? std::trunc(std::cos(angle) * radius) : 0.0f;
    const float dy = vertical_ ? std::trunc(-std::sin(angle) * radius) : 0.0f;
    shaken_ = {remembered_.x + dx, remembered_.y + dy};
    target->SetPivot(shaken_);
    displaced_ = true;
    return false;
}

bool qrObjectModShake::GetRestingPivot(qrVector2& pivot) const {
    if (!displaced_) return false;
    pivot = remembered_;
    return true;
}

bool qrObjectModShake::Load(qrXML* cursor) {
    if (!cursor) return false;
    magnitude_ = cursor->ReadFloat("magnitude", 0.0f);
    time_ = cursor->ReadFloat("time", 0.0f);
    horizontal_ = cursor->ReadBool("horizontal", true);
    vertical_ = cursor->ReadBool("vertical", true);
    counter_ = cursor->ReadFloat("counter", 0.0f);
    remembered_ = cursor->ReadVector2("origpos", qrVector2{});
    return true;
}

bool qrObjectModShake::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteFloat("magnitude", magnitude_);
    cursor->WriteFloat("time", time_);
    cursor->WriteBool("horizontal", horizontal_);
    cursor->WriteBool("vertical", vertical_);
    if (flags == qrObject::kSaveGame) {
        cursor->WriteFloat("counter", counter_);
        cursor->WriteVector2("origpos", remembered_);
    }
    return true;
}
