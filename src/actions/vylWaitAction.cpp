// Timed actions.
#include "actions/vylWaitAction.h"

#include <cmath>
#include <limits>

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

vylWaitAction::vylWaitAction(int blocking) : vylAction(blocking), timed_(blocking == 1) {}

bool vylWaitAction::Load(qrXML* cursor) {
    if (!cursor) return false;
    wait_ = cursor->ReadBool("wait", false);
    // A time that is not a number would never be reached: it counts as none.
    if (cursor->HasAttribute("time")) time_ = cursor->ReadFloat("time", time_);
    if (std::isnan(time_)) time_ = 0.0f;
    counter_ = 0.0f;
    SetBlocking(timed_ && wait_ ? 1 : 0);
    return true;
}

bool vylWaitAction::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteBool("wait", wait_);
    cursor->WriteFloat("time", time_);
    return true;
}

bool vylWaitAction::LoadState(qrXML* cursor) {
    if (!cursor) return false;
    if (timed_) counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

bool vylWaitAction::SaveState(qrXML* cursor) {
    if (!cursor) return false;
    if (timed_) cursor->WriteFloat("counter", counter_);
    return true;
}

void vylWaitAction::StartTimer() {
    // Written so that a NaN time finishes too.
    if (timed_ && wait_ && time_ > 0.0f) {
        SetDone(false);
        counter_ = 0.0f;
        return;
    }
    SetDone(true);
}

void vylWaitAction::Update(float dt) {
    if (!timed_ || !wait_) return;
    counter_ += dt;
    if (time_ <= counter_) {
        Finish();
        SetDone(true);
    }
}

void vylWaitAction::Resume() {
    if (timed_ && wait_) SetDone(false);
}

void vylWaitAction::Finish() {}

void vylWaitAction::SetWait(bool timed, bool wait) {
    timed_ = timed;
    wait_ = wait;
    SetBlocking(timed && wait ? 1 : 0);
}

void vylWaitAction::AddTimingProperties(qrPropertySheet* sheet) {
    if (!sheet || !timed_) return;
    sheet->AddFloat("Time (sec)", &time_, 0.0f, std::numeric_limits<float>::max());
    sheet->AddBool("Wait to complete", &wait_, &vylWaitAction::OnWaitChanged, this);
}

void vylWaitAction::OnWaitChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylWaitAction*>(user);
    if (!action) return;
    action->SetBlocking(action->wait_ ? 1 : 0);
    action->NotifyPropertyChanged();
}
