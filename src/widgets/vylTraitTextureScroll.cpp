// The texture-scrolling traits.
#include "widgets/vylTraitTextureScroll.h"

#include <string>

#include "core/qrXML.h"
#include "render/qrGeometry.h"
#include "scene/objects/qrImage.h"

bool vylTraitTextureScroll::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    // target_ is the set of bits to scroll, target the object.
    if (target && IsAnimating()) ApplyOffset(target, CurveValue(), target_);
    return false;
}

void vylTraitTextureScroll::OnAttach(qrObject* target, bool) {
    if (IsOfType(target, "Image")) static_cast<qrImage*>(target)->SetWrapped(true);
}

void vylTraitTextureScroll::OnDetach(qrObject* target) {
    // Both offsets go back, not just those in target_, since SetTarget or Load may have changed it
    // while the trait was on.
    if (target) ApplyOffset(target, 0.0f, kBoth);
}

void vylTraitTextureScroll::ApplyOffset(qrObject* object, float offset, std::uint32_t bits) const {
    qrGeometry& geometry = object->GetGeometry();
    // The target is a set of bits: kBoth is 3, that is 1 + 2, and passes both this test and the
    // mask's.
    if (bits & kImage) {
        // The texture's offsets are set as a pair, so the other axis gets its present value back;
        // a u and a v trait can thus scroll one image together.
        if (axis_ == kU)
            geometry.SetUVOffset(offset, geometry.GetUVOffsetV());
        else
            geometry.SetUVOffset(geometry.GetUVOffsetU(), offset);
    }
    if (bits & kMask) {
        if (axis_ == kU)
            geometry.SetMaskOffsetU(offset);
        else
            geometry.SetMaskOffsetV(offset);
    }
    geometry.MarkDirty();
}

bool vylTraitTextureScroll::Load(qrXML* cursor) {
    if (!vylTraitTransformBase::Load(cursor)) return false;
    const std::string target = cursor->ReadString("target", "");
    // A missing or unknown word means the image only, which is why Save can leave that case out.
    target_ = target == "both" ? kBoth : target == "mask" ? kMask : kImage;
    return true;
}

bool vylTraitTextureScroll::Save(qrXML* cursor, int) {
    // The caller's flags are dropped: 0 keeps the base from writing "counter", and Load then
    // starts at 0.
    if (!vylTraitTransformBase::Save(cursor, 0)) return false;
    if (target_ == kBoth)
        cursor->WriteString("target", "both");
    else if (target_ == kMask)
        cursor->WriteString("target", "mask");
    return true;
}
