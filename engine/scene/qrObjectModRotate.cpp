// The rotation modifier.
#include "scene/qrObjectModRotate.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"

// Turns its target from start_ to end_ as counter_ runs up to time_, and reads and writes that
// state as XML.
bool qrObjectModRotate::Update(float dt, qrObject* target) {
    if (!target) return true;
    counter_ += dt;
    if (counter_ >= time_) {
        target->SetRotation(end_);
        return true;
    }
    const float t = Progress(counter_, time_, sine_);
    // Plain interpolation without wrapping: from 0 to 6.28 makes almost a full turn, not the
    // shortest way round. Computing from start_ each time keeps rounding errors from adding up.
    target->SetRotation(start_ + (end_ - start_) * t);
    return false;
}

bool qrObjectModRotate::Load(qrXML* cursor) {
    if (!cursor) return false;
    start_ = cursor->ReadFloat("start", 0.0f);
    end_ = cursor->ReadFloat("end", 0.0f);
    time_ = cursor->ReadFloat("time", 0.0f);
    sine_ = cursor->ReadBool("sine", false);
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool qrObjectModRotate::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteFloat("start", start_);
    cursor->WriteFloat("end", end_);
    cursor->WriteFloat("time", time_);
    cursor->WriteBool("sine", sine_);
    if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
    return true;
}
