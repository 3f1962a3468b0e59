// The opacity fade.
#include "scene/modifiers/qrObjectModAlpha.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"

void qrObjectModAlpha::Finish(qrObject* target) const {
    target->SetOpacity(end_);
    // Shown as well as hidden here: a fade-in that ends in its first update must show the
    // object as one that ran for several frames does.
    target->SetVisible(end_ > 0.0f);
}

bool qrObjectModAlpha::Update(float dt, qrObject* target) {
    if (!target) return true;
    // A time of 0 or less is reached at once, so the end opacity still arrives.
    counter_ += dt;
    if (counter_ >= time_) {
        Finish(target);
        return true;
    }
    target->SetOpacity(start_ + (end_ - start_) * counter_ / time_);
    target->SetVisible(true);
    return false;
}

bool qrObjectModAlpha::Load(qrXML* cursor) {
    if (!cursor) return false;
    start_ = cursor->ReadFloat("start", 0.0f);
    end_ = cursor->ReadFloat("end", 0.0f);
    time_ = cursor->ReadFloat("time", 0.0f);
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool qrObjectModAlpha::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteFloat("start", start_);
    cursor->WriteFloat("end", end_);
    cursor->WriteFloat("time", time_);
    if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
    return true;
}
