// Waits.
#include "actions/vylActWait.h"

#include <cmath>
#include <limits>

#include "core/StringUtils.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylStoryPlayer.h"
#include "video/qrVideoPlayerBank.h"

namespace {

// A wait ends through Complete, reached from Update when the time is up, from Skip when the reader
// passes it, or from OnVideoFinished. Execute resets the counter and, for a video, subscribes to
// the notifier; Complete and the destructor drop that subscription. Loading accepts two attribute
// forms and saving writes one, with the mode as a word. A word that is not known is read as
// waiting forever.
int ModeFromText(const std::string& text) {
    if (text == "time") return vylActWait::kTimed;
    if (text == "user") return vylActWait::kUntilClick;
    if (text == "video") return vylActWait::kUntilVideoEnds;
    return vylActWait::kForever;
}

const char* ModeText(int mode) {
    switch (mode) {
    case vylActWait::kTimed:
        return "time";
    case vylActWait::kUntilClick:
        return "user";
    case vylActWait::kUntilVideoEnds:
        return "video";
    default:
        return "forever";
    }
}

// A time that is not a number would never be reached: it counts as none.
float TimeOf(const qrXML& cursor) {
    const float time = cursor.ReadFloat("time", 0.0f);
    return std::isnan(time) ? 0.0f : time;
}

void SetWaiting(bool waiting) {
    // Without a current player the call does nothing, so a wait can be completed outside a running
    // story.
    if (vylStoryPlayer* player = vylStoryPlayer::Current()) player->SetWaiting(waiting);
}

} // namespace

vylActWait::~vylActWait() {
    // The notifier must not keep a pointer to a wait that is being destroyed.
    StopWatchingVideo();
}

bool vylActWait::Load(qrXML* cursor) {
    if (!cursor) return false;
    if (cursor->HasAttribute("timed") || cursor->HasAttribute("infinite")) {
        // In the older form "infinite" wins over "timed", and with neither true the wait is for a
        // click: timed and infinite both true give kForever.
        mode_ = cursor->ReadBool("timed", false) ? kTimed : kUntilClick;
        if (cursor->ReadBool("infinite", false)) mode_ = kForever;
        time_ = TimeOf(*cursor);
        skip_ = cursor->ReadBool("can-skip", false);
        return true;
    }
    mode_ = ModeFromText(cursor->ReadString("mode", ""));
    time_ = TimeOf(*cursor);
    skip_ = cursor->ReadBool("skip", false);
    return true;
}

bool vylActWait::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("mode", ModeText(mode_));
    cursor->WriteFloat("time", time_);
    cursor->WriteBool("skip", skip_);
    return true;
}

void vylActWait::Execute() {
    // An action run a second time must count from zero again.
    counter_ = 0.0f;
    SetDone(false);
    if (mode_ == kUntilVideoEnds) {
        // With no video playing there may be no end to be told of, so the wait is over at once.
        if (!qrVideoPlayerBank::Instance()->IsAnyPlaying()) {
            SetDone(true);
            return;
        }
        qrVideoNotifier::Instance()->AddObserver(this);
    }
    if (skip_) SetWaiting(true);
}

void vylActWait::Update(float dt) {
    if (mode_ != kTimed) return;
    counter_ += dt;
    // The test comes after the addition: with a time of 1 and steps of 0.4 the counter goes 0.4,
    // 0.8, 1.2 and the wait ends on the third step. A time of 0 ends on the first.
    if (time_ <= counter_) Complete();
}

void vylActWait::Skip() {
    switch (mode_) {
    case kTimed:
    case kUntilVideoEnds:
        // Timed and video waits obey skip_; a click wait always ends here, and a wait forever
        // never does.
        if (skip_) Complete();
        break;
    case kUntilClick:
        Complete();
        break;
    default:
        break;
    }
}

void vylActWait::Resume() {
    // The subscription of a video wait is not saved; without it the wait could only end by a
    // skip, or never.
    if (mode_ == kUntilVideoEnds) Execute();
}

void vylActWait::OnVideoFinished(qrVideoPlayer*) {
    // Unsubscribed first, whatever the mode, because the mode can be edited after Execute
    // subscribed.
    StopWatchingVideo();
    if (mode_ == kUntilVideoEnds) Complete();
}

void vylActWait::Complete() {
    // A wait passed early must not finish again when a video ends later.
    StopWatchingVideo();
    SetDone(true);
    SetWaiting(false);
}

void vylActWait::StopWatchingVideo() {
    // Also runs from the destructor and for waits that never subscribed, when there may be no
    // notifier, hence the question first.
    if (qrVideoNotifier::Exists()) qrVideoNotifier::Instance()->RemoveObserver(this);
}

std::string vylActWait::GetCaption() const {
    switch (mode_) {
    case kForever:
        return "Wait forever";
    case kTimed:
        return "Wait #LINE[" + FloatToString(time_) + " second(s)]#END";
    case kUntilClick:
        return "Wait until mouse button is clicked";
    case kUntilVideoEnds:
        return "Wait until video ends";
    default:
        return "Wait";
    }
}

void vylActWait::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    qrPropEnum* mode = sheet->AddEnum("Wait", &mode_, &vylActWait::OnModeChanged, this);
    // The choices carry no values of their own, so they must stay in the order of Mode, from 0 for
    // "Forever" to 3 for "Until video ends".
    for (const char* choice : {"Forever", "Timed", "Until mouse button is clicked", "Until video ends"})
        mode->AddChoice(choice);
    // The rows depend on the mode: only a timed wait has a time, and only timed and video waits
    // offer skipping.
    if (mode_ == kTimed) {
        sheet->AddFloat("Time (sec)", &time_, 0.0f, std::numeric_limits<float>::max(),
                        &vylAction::OnPropertyChanged, this);
        sheet->AddBool("Allow skipping", &skip_);
    } else if (mode_ == kUntilVideoEnds) {
        sheet->AddBool("Allow skipping", &skip_);
    }
}

void vylActWait::OnModeChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActWait*>(user);
    if (!action) return;
    // The blocking value follows the mode: 2 for a click, 1 for the other three.
    action->SetBlocking(action->mode_ == kUntilClick ? 2 : 1);
    action->NotifyPropertyChanged();
    // Changing the mode changes which rows belong on the sheet, so the sheet itself is told as
    // well as the action's listeners.
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}
