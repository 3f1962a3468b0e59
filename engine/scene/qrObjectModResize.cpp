// The resize modifier.
#include "scene/qrObjectModResize.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"

// Blends its target's size from start_ to end_ as counter_ runs towards time_. Load and Save carry
// the same fields through XML, with the elapsed time written in saved games.
bool qrObjectModResize::Update(float dt, qrObject* target) {
    if (!target) return true;
    // A time of 0 or less is reached at once, so the end size still arrives.
    counter_ += dt;
    if (counter_ >= time_) {
        target->SetSize(end_);
        return true;
    }
    // The test above has already returned when time_ is 0, so Progress gets a positive time as
    // long as counter_ is not negative.
    const float t = Progress(counter_, time_, sine_);
    target->SetSize({start_.x + (end_.x - start_.x) * t, start_.y + (end_.y - start_.y) * t});
    return false;
}

bool qrObjectModResize::Load(qrXML* cursor) {
    if (!cursor) return false;
    start_ = cursor->ReadVector2("start", qrVector2{});
    end_ = cursor->ReadVector2("end", qrVector2{});
    time_ = cursor->ReadFloat("time", 0.0f);
    sine_ = cursor->ReadBool("sine", false);
    // Without a stored counter the resize starts from the beginning.
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool qrObjectModResize::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteVector2("start", start_);
    cursor->WriteVector2("end", end_);
    cursor->WriteFloat("time", time_);
    cursor->WriteBool("sine", sine_);
    if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
    return true;
}
