// The point-to-point move modifier.
#include "scene/qrObjectModPointToPoint.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"

// Moves its target along the straight line from start_ to end_ while counter_ gathers the time
// passed. Load and Save keep that state in XML, so a saved game resumes midway.
bool qrObjectModPointToPoint::Update(float dt, qrObject* target) {
    if (!target) return true;
    counter_ += dt;
    if (counter_ >= time_) {
        // The exact end point is set, so overshoot from a long frame is dropped.
        target->SetPosition(end_);
        return true;
    }
    const float t = Progress(counter_, time_, sine_);
    // With Progress giving 0.25, x from 100 to 300 becomes 150.
    target->SetPosition({start_.x + (end_.x - start_.x) * t, start_.y + (end_.y - start_.y) * t});
    return false;
}

bool qrObjectModPointToPoint::Load(qrXML* cursor) {
    if (!cursor) return false;
    start_ = cursor->ReadVector2("start", qrVector2{});
    end_ = cursor->ReadVector2("end", qrVector2{});
    time_ = cursor->ReadFloat("time", 0.0f);
    sine_ = cursor->ReadBool("sine", false);
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool qrObjectModPointToPoint::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteVector2("start", start_);
    cursor->WriteVector2("end", end_);
    cursor->WriteFloat("time", time_);
    cursor->WriteBool("sine", sine_);
    if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
    return true;
}
