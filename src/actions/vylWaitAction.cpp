// Timed actions.
#include "actions/vylWaitAction.h"

#include <cmath>
#include <limits>

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"

// Any mode other than 1 leaves timed_ false, and then Update, StartTimer and the saved counter
// have no effect until SetWait turns timing on.
vylWaitAction::vylWaitAction(int blocking) : vylAction(blocking), timed_(blocking == 1) {}

bool vylWaitAction::Load(qrXML* cursor) {
    if (!vylAction::Load(cursor)) return false;
    vylActionSerializer reader(*cursor, vylActionSerializer::kLoading);
    // Sync passes over kLast, so the two attributes are handled once, either there or here.
    if (GetTimingPlace() == TimingPlace::kLast) SyncTiming(reader);
    return true;
}

bool vylWaitAction::Save(qrXML* cursor) {
    if (!vylAction::Save(cursor)) return false;
    vylActionSerializer writer(*cursor, vylActionSerializer::kSaving);
    if (GetTimingPlace() == TimingPlace::kLast) SyncTiming(writer);
    return true;
}

void vylWaitAction::Sync(vylActionSerializer& s) {
    vylAction::Sync(s);
    if (GetTimingPlace() == TimingPlace::kAfterBase) SyncTiming(s);
}

void vylWaitAction::SyncTiming(vylActionSerializer& s) {
    s.Sync("wait", wait_, false);
    s.Sync("time", time_, time_);
    // Saving stops here, since the resets below would restart the count of an action that is still
    // running.
    if (!s.IsLoading()) return;
    // A time that is not a number would never be reached: it counts as none.
    if (std::isnan(time_)) time_ = 0.0f;
    counter_ = 0.0f;
    SetBlocking(timed_ && wait_ ? 1 : 0);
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

// With time_ 2 the action is left not done and Update takes over; with 0 it is done at once and
// Finish is not called.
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
    // With time_ 1 and steps of 0.4 the counter goes 0.4, 0.8, 1.2 and ends on the third tick, 0.2
    // late, so Finish has to set the end state itself.
    if (time_ <= counter_) {
        // Finish comes first, so the end state is in place before the action counts as done.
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
    // The sheet gets pointers into this action, which must therefore outlive their use.
    sheet->AddFloat("Time (sec)", &time_, 0.0f, std::numeric_limits<float>::max());
    sheet->AddBool("Wait to complete", &wait_, &vylWaitAction::OnWaitChanged, this);
}

void vylWaitAction::OnWaitChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylWaitAction*>(user);
    if (!action) return;
    // No test of timed_ is needed, because only timed actions add this property.
    action->SetBlocking(action->wait_ ? 1 : 0);
    action->NotifyPropertyChanged();
}
