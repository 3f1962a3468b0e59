// The colour blend.
#include "scene/modifiers/qrObjectModColor.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"

// Returns true when the end colour is set or there is no target, and false while the blend still
// runs.
bool qrObjectModColor::Update(float dt, qrObject* target) {
    if (!target) return true;
    // A time of 0 or less is reached at once, so the end colour still arrives.
    counter_ += dt;
    if (counter_ >= time_) {
        target->SetColor(end_);
        return true;
    }
    qrColor color;
    // Here counter_ is below time_, so from a counter of 0 or more the divisor is positive: 0.5 of
    // 2 gives 0.25.
    qrColor::Lerp(color, start_, end_, counter_ / time_);
    target->SetColor(color);
    return false;
}

bool qrObjectModColor::Load(qrXML* cursor) {
    if (!cursor) return false;
    const qrColor none(0.0f, 0.0f, 0.0f, 0.0f);
    start_ = cursor->ReadColor("start", none);
    end_ = cursor->ReadColor("end", none);
    time_ = cursor->ReadFloat("time", 0.0f);
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool qrObjectModColor::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteColor("start", start_);
    cursor->WriteColor("end", end_);
    cursor->WriteFloat("time", time_);
    // Other saves leave the counter out, so Load starts their blend from 0.
    if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
    return true;
}
