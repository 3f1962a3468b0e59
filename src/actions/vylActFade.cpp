// Objects faded in or out, and slid, by a page; the alpha and point-to-point modifiers do the
// work and outlive the action.
#include "actions/vylActFade.h"

#include <limits>

#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"
#include "story/vylStoryManager.h"

namespace {

// Canvas y grows downwards.
qrVector2 Direction(std::int32_t slide) {
    switch (slide) {
    case vylActFade::kLeft:
        return {-1.0f, 0.0f};
    case vylActFade::kRight:
        return {1.0f, 0.0f};
    case vylActFade::kUp:
        return {0.0f, -1.0f};
    case vylActFade::kDown:
        return {0.0f, 1.0f};
    // A value outside the four directions gives no movement, so start and end of the slide would
    // coincide.
    default:
        return {0.0f, 0.0f};
    }
}

} // namespace

vylActFade::vylActFade() : vylActionTexts(1) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActFade::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    // The flag travels as text. Saving writes "in" or "out"; loading overwrites the local string,
    // and an absent value becomes "" and so a fade-out.
    std::string fade = fadeIn_ ? "in" : "out";
    s.Sync("fade", fade, "");
    if (s.IsLoading()) {
        fadeIn_ = fade == "in";
        // The editor's choice index must follow the flag: 0 is "Out", 1 is "In".
        fadeMode_ = fadeIn_ ? 1 : 0;
    }
    // The slide must be synced before the distance, whose condition reads the slide_ value just
    // loaded.
    s.Sync("slide", slide_, kNoSlide, slide_ > 0);
    s.Sync("distance", distance_, 0.0f, slide_ > 0);
}

void vylActFade::Execute() {
    // A fade of no object still takes its time.
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        StartTimer();
        return;
    }
    const float start = fadeIn_ ? 0.0f : 1.0f;
    const float end = fadeIn_ ? 1.0f : 0.0f;
    // Set before the object is shown below, so a hidden object fading in appears at opacity 0 and
    // not at its former one.
    live->SetOpacity(start);
    live->AddModifier(new qrObjectModAlpha(start, end, time_), false, true);
    if (fadeIn_ && !live->IsVisible()) live->SetVisible(true);
    if (slide_ > 0) {
        const qrVector2 from = live->GetPosition();
        qrVector2 direction = Direction(slide_);
        // The slide names the direction of travel, and a fade-in ends at the object's own
        // position. It must therefore start on the opposite side, hence the reversed direction.
        if (fadeIn_) direction = {-direction.x, -direction.y};
        // With an object at (300, 200), slide left and distance 100, a fade-in starts at (400,
        // 200) and travels left to (300, 200). A fade-out starts at (300, 200) and ends at (200,
        // 200).
        const qrVector2 offset{from.x + direction.x * distance_, from.y + direction.y * distance_};
        live->AddModifier(
            new qrObjectModPointToPoint(fadeIn_ ? offset : from, fadeIn_ ? from : offset, time_, true), false,
            true);
    }
    StartTimer();
}

// Previews only the visibility; opacity and position stay as they are. The old visibility is
// stored before it is changed, so that RevertPreview can put it back.
bool vylActFade::ApplyPreview(bool) {
    if (target_.empty()) return true;
    previewVisible_ = true;
    previewing_ = true;
    if (qrObject* live = FindLiveTarget()) {
        previewVisible_ = live->IsVisible();
        live->SetVisible(fadeIn_);
    }
    return true;
}

void vylActFade::RevertPreview() {
    if (!previewing_) return;
    // Cleared first, so a second revert does nothing. The target is then looked up again by name
    // instead of being kept as a pointer.
    previewing_ = false;
    if (qrObject* live = FindLiveTarget()) live->SetVisible(previewVisible_);
}

// Replaces the visibility that RevertPreview will restore with the given target's present one.
// Without a live object the remembered value stays.
void vylActFade::CaptureTargetState(vylObject* target) {
    if (const qrObject* live = LiveOf(target)) previewVisible_ = live->IsVisible();
}

std::string vylActFade::GetCaption() const {
    const std::string verb = fadeIn_ ? "Fade in " : "Fade out ";
    if (target_.empty()) return verb + "object ...";
    std::string caption = verb + "#ICON:Object##LINE[" + target_ + "]#END";
    // The side an object comes from is the one opposite its direction of travel.
    const char* side = nullptr;
    switch (slide_) {
    case kLeft:
        side = fadeIn_ ? "the right" : "the left";
        break;
    case kRight:
        side = fadeIn_ ? "the left" : "the right";
        break;
    case kUp:
        side = fadeIn_ ? "the bottom" : "the top";
        break;
    case kDown:
        side = fadeIn_ ? "the top" : "the bottom";
        break;
    default:
        break;
    }
    if (side) caption += std::string(fadeIn_ ? " from " : " to ") + side;
    return caption;
}

void vylActFade::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    const vylStoryManager* story = vylStoryManager::Current();
    // Without a current scene the sheet keeps just the base action's properties.
    if (!story || !story->GetCurrentScene()) return;
    AddObjectProperty(sheet, "");
    // The order of the choices is fixed by fadeMode_, which OnFadeChanged compares with 1 for
    // "In".
    qrPropEnum* fade = sheet->AddEnum("Fade", &fadeMode_, &vylActFade::OnFadeChanged, this);
    fade->AddChoice("Out");
    fade->AddChoice("In");
    sheet->AddTitle("Slide in/out");
    qrPropEnum* slide = sheet->AddEnum("Slide", &slide_);
    // The choice index goes straight into slide_, so this order must match the Slide enum.
    for (const char* choice : {"Don't slide", "Left", "Right", "Up", "Down"})
        slide->AddChoice(choice);
    sheet->AddFloat("Slide distance", &distance_, 0.0f, std::numeric_limits<float>::max());
    AddTimingProperties(sheet);
}

void vylActFade::OnFadeChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActFade*>(user);
    if (!action) return;
    action->fadeIn_ = action->fadeMode_ == 1;
    // The new direction shows at once on the live object. previewVisible_ is left alone, so a
    // later revert still restores the visibility from before the preview.
    if (qrObject* live = action->FindLiveTarget()) live->SetVisible(action->fadeIn_);
    action->NotifyPropertyChanged();
}
