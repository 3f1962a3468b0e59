// The colour trait.
#include "widgets/vylTraitColor.h"

#include <cmath>
#include <utility>

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"

namespace {

// Tints an object by running a phase over a list of colours. The base class advances the phase,
// and Update cuts its range into one equal segment per colour, each blending into the next and the
// last into the first. Loading, the setter and the property sheet all change the same list, so
// Update copes with none, one or many entries.
const qrColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
constexpr std::int32_t kFewestColors = 2;
constexpr std::int32_t kMostColors = 10;

} // namespace

vylTraitColor::vylTraitColor() : colors_{kWhite, kWhite} {
    reverse_ = true;
}

vylTraitColor::~vylTraitColor() = default;

bool vylTraitColor::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    if (colors_.empty()) return true;
    if (!target) return false;
    // A single colour needs no phase, so it is set before the animating check and holds even while
    // the trait is not animating.
    if (colors_.size() == 1) {
        target->SetColor(colors_[0]);
        return false;
    }
    if (!IsAnimating()) return false;
    // The phase plus an offset from the file may lie below 0: it wraps like any other, so the
    // blend never reads outside the list.
    float v = CurveValue();
    // Subtracting the floor turns -0.25 into 0.75 and 1.0 into 0.
    v -= std::floor(v);
    const std::size_t n = colors_.size();
    std::size_t h = static_cast<std::size_t>(v * static_cast<float>(n));
    // A tiny negative phase can round to exactly 1 after the wrap, which would make h equal to n.
    if (h > n - 1) h = n - 1;
    const std::size_t next = h >= n - 1 ? 0 : h + 1;
    // With 4 colours and v = 0.875, h is 3, next is 0 and t is (0.875 - 0.75) * 4 = 0.5, halfway
    // from the last colour back to the first.
    const float t = (v - static_cast<float>(h) / static_cast<float>(n)) * static_cast<float>(n);
    qrColor tint;
    qrColor::Lerp(tint, colors_[h], colors_[next], t);
    target->SetColor(tint);
    return false;
}

bool vylTraitColor::Load(qrXML* cursor) {
    if (!vylTraitTransformBase::Load(cursor)) return false;
    // Set after the base has loaded, so that the curve covers the list exactly once; in this
    // element "from" and "to" name colours, not numbers.
    from_ = 0.0f;
    to_ = 1.0f;
    colors_.clear();
    if (cursor->EnterChild("Stop")) {
        do {
            colors_.push_back(cursor->ReadColor("color", kWhite));
        } while (cursor->NextSibling("Stop"));
        cursor->LeaveChild();
        return true;
    }
    colors_.push_back(cursor->ReadColor("from", kWhite));
    colors_.push_back(cursor->ReadColor("to", kWhite));
    return true;
}

bool vylTraitColor::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteFloat("interval", interval_);
    if (offset_ != 0.0f) cursor->WriteFloat("offset", offset_);
    cursor->WriteString("mode", ModeWord());
    cursor->WriteBool("preview", preview_);
    cursor->WriteBool("reverse", reverse_);
    if (flags == 1) cursor->WriteFloat("counter", counter_);
    for (const qrColor& color : colors_) {
        cursor->AddChild("Stop");
        cursor->WriteColor("color", color);
        cursor->LeaveChild();
    }
    return true;
}

void vylTraitColor::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The sheet offers no fewer than two colours, so opening it on a shorter list pads the trait's
    // own list with white.
    while (colors_.size() < static_cast<std::size_t>(kFewestColors))
        colors_.push_back(kWhite);
    countChoice_ = static_cast<std::int32_t>(colors_.size()) - kFewestColors;
    qrPropEnum* count =
        sheet->AddEnum("Number of colors", &countChoice_, &vylTraitColor::OnColorCountChanged, this);
    for (std::int32_t n = kFewestColors; n <= kMostColors; ++n)
        count->AddChoice(std::to_string(n));
    // The rows are given addresses inside the vector, which stay valid only until it reallocates.
    for (std::size_t i = 0; i < colors_.size(); ++i)
        sheet->AddColor(i == 0 ? "Colors" : "", &colors_[i]);
    AddPhaseProperties(sheet, "Interval (sec)");
}

void vylTraitColor::OnColorCountChanged(qrProperty* property, void* user) {
    auto* trait = static_cast<vylTraitColor*>(user);
    if (!trait) return;
    const std::int32_t count = trait->countChoice_ + kFewestColors;
    if (count < kFewestColors || count > kMostColors) return;
    // Choice 0 means 2 colours and choice 8 means 10. Shrinking drops colours from the end,
    // growing adds white, and the rest keep their values.
    trait->colors_.resize(static_cast<std::size_t>(count), kWhite);
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}
