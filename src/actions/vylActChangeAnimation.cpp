// Animated images switched to a named sequence by a page.
#include "actions/vylActChangeAnimation.h"

#include "actions/vylPropMessage.h"
#include "assets/qrAnimation.h"
#include "scene/objects/qrImage.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

namespace {

// Switches an image object to a named animation sequence, at play time through Execute and in the
// editor through a preview that can be undone. Both paths look the target up afresh and pass it
// through ImageOf, which gives null for an absent object or one that is not an Image. ApplyPreview
// keeps the replaced sequence in previewed_, so RevertPreview depends on it having run first.
qrImage* ImageOf(qrObject* live) {
    return live && live->IsA("Image") ? static_cast<qrImage*>(live) : nullptr;
}

} // namespace

void vylActChangeAnimation::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("sequence", sequence_, "");
}

void vylActChangeAnimation::Execute() {
    // Done is set before the lookup, so the early returns below still leave the action finished.
    SetDone(true);
    vylObject* target = FindTargetOrReport();
    if (!target) return;
    qrImage* image = ImageOf(LiveOf(target));
    if (!image) {
        ReportError("Object is not an Image");
        return;
    }
    image->SetAnimationSequence(sequence_);
}

bool vylActChangeAnimation::ApplyPreview(bool) {
    qrImage* image = ImageOf(FindLiveTarget());
    // An image without an animation has no sequence to go back to, so the preview declines before
    // previewed_ is overwritten.
    if (!image || !image->GetAnimationState().animation) return false;
    previewed_ = image->GetSequenceName();
    image->SetAnimationSequence(sequence_);
    return true;
}

void vylActChangeAnimation::RevertPreview() {
    qrImage* image = ImageOf(FindLiveTarget());
    // The target is found again here, so one that has gone or lost its animation since the preview
    // is skipped.
    if (image && image->GetAnimationState().animation) image->SetAnimationSequence(previewed_);
}

void vylActChangeAnimation::CaptureTargetState(vylObject* target) {
    // A target that is not an image leaves the stored sequence as it was.
    if (const qrImage* image = ImageOf(LiveOf(target))) sequence_ = image->GetSequenceName();
}

std::string vylActChangeAnimation::GetCaption() const {
    if (target_.empty()) return "Change animation of object ...";
    return "Change animation of #ICON:Object##LINE[" + target_ + "]#END to #LINE[" + sequence_ + "]#END";
}

void vylActChangeAnimation::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "Image");
    qrImage* image = ImageOf(FindLiveTarget());
    qrAnimation* animation = image ? image->GetAnimationState().animation : nullptr;
    if (!animation) {
        sheet->AddProperty(std::make_unique<vylPropMessage>("This object has no animations", 4, 2));
        return;
    }
    qrPropStringEnum* choice =
        sheet->AddStringEnum("Animation", &sequence_, &vylAction::OnPropertyChangedPreview, this);
    for (const qrAnimationSequence& sequence : animation->GetSequences())
        choice->AddChoice(sequence.name);
    if (animation->GetSequences().size() == 1)
        sheet->AddProperty(std::make_unique<vylPropMessage>(
            "This object only has a single animation that cannot change", 4, 2));
}
