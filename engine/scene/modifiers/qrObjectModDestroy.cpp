// The delayed-removal modifier.
#include "scene/modifiers/qrObjectModDestroy.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"

// Adds up frame time until it reaches the delay, then queues the target at its parent; with a
// delay of 0 the first ordinary update already does so.
bool qrObjectModDestroy::Update(float dt, qrObject* target) {
    if (!target) return true;
    counter_ += dt;
    if (counter_ < time_) return false;
    // A target without a parent is left in place, yet the modifier still finishes.
    if (qrObject* parent = target->GetParent()) parent->QueueChildRemoval(target);
    return true;
}

bool qrObjectModDestroy::Load(qrXML* cursor) {
    if (!cursor) return false;
    time_ = cursor->ReadFloat("time", 0.0f);
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool qrObjectModDestroy::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteFloat("time", time_);
    if (flags == qrObject::kSaveGame) cursor->WriteFloat("counter", counter_);
    return true;
}
