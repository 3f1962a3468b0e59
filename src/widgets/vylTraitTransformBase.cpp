// The phase and curve of the animated traits.
#include "widgets/vylTraitTransformBase.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Below the single-precision pi on purpose: stored phases and curves depend on this value.
constexpr float kCurvePi = 3.1415963f;

// The inverse of ModeText; an unknown or missing word gives linear.
std::int32_t ModeFromText(const std::string& text) {
    if (text == "curve") return vylTraitTransformBase::kCurve;
    if (text == "squared") return vylTraitTransformBase::kSquared;
    if (text == "sqrt") return vylTraitTransformBase::kSquareRoot;
    return vylTraitTransformBase::kLinear;
}

const char* ModeText(std::int32_t mode) {
    switch (mode) {
    case vylTraitTransformBase::kCurve:
        return "curve";
    case vylTraitTransformBase::kSquared:
        return "squared";
    case vylTraitTransformBase::kSquareRoot:
        return "sqrt";
    default:
        return "linear";
    }
}

} // namespace

bool vylTraitTransformBase::Update(float dt, qrObject*) {
    // An interval of 0 or less halts the phase where it is. With an interval of 2, a dt of 0.5
    // adds 0.25; a counter that reaches 3.25 is cut to 0.25 below.
    if (interval_ > 0.0f) counter_ += dt / interval_;
    // One step however many cycles passed: a tiny interval or a huge counter from a file must
    // not loop for ever, and a counter that is no number starts again.
    if (!std::isfinite(counter_))
        counter_ = 0.0f;
    else if (counter_ >= 1.0f)
        counter_ -= std::floor(counter_);
    return false;
}

bool vylTraitTransformBase::IsAnimating() const {
    return preview_ || StoryPlays();
}

float vylTraitTransformBase::CurveValue() const {
    // The offset shifts only this local phase, never the stored counter. With counter 0.75 and
    // offset 0.5 the sum 1.25 becomes 0.25, while a sum of exactly 2 becomes 1, so the end of the
    // range is still reached. A negative sum is not wrapped.
    float p = counter_ + offset_;
    // Whole cycles off, keeping a phase of exactly 1 (and any whole number above it) at 1.
    if (!std::isfinite(p))
        p = 0.0f;
    else if (p > 1.0f)
        p -= std::ceil(p) - 1.0f;
    // There and back in one cycle: 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again. The cycle
    // ends where it began, so the value does not jump when the phase wraps.
    if (reverse_) p = p >= 0.5f ? (1.0f - p) * 2.0f : p * 2.0f;
    float f = 0.0f;
    switch (mode_) {
    case kLinear:
        f = p;
        break;
    case kCurve:
        // Half a cosine wave, slow at both ends: 0 gives 0, 0.5 gives about 0.5 and 1 gives about
        // 1.
        f = 0.5f - 0.5f * std::cos(p * kCurvePi);
        break;
    case kSquared:
        // Starts slowly and speeds up: 0.5 gives 0.25.
        f = p * p;
        break;
    case kSquareRoot:
        // Starts fast and slows down: 0.25 gives 0.5. A negative offset can make p negative, and
        // its root would be no number.
        f = p > 0.0f ? std::sqrt(p) : 0.0f;
        break;
    default:
        // An unknown mode leaves f at 0, which holds the value at from_.
        break;
    }
    // The range may run downwards: from 6 to 2, an f of 0.25 gives 5.
    return from_ + (to_ - from_) * f;
}

bool vylTraitTransformBase::Load(qrXML* cursor) {
    if (!cursor) return false;
    counter_ = 0.0f;
    // The first spelling found wins, in the order "min", "range", "from"; Save writes the last.
    // With none of them the range stays as it was, which lets a subclass constructor supply its
    // own default.
    if (cursor->HasAttribute("min")) {
        from_ = cursor->ReadFloat("min", 0.0f);
        to_ = cursor->ReadFloat("max", 0.0f);
    } else if (cursor->HasAttribute("range")) {
        const qrVector2 range = cursor->ReadVector2("range", qrVector2{0.0f, 0.0f});
        from_ = range.x;
        to_ = range.y;
    } else if (cursor->HasAttribute("from")) {
        from_ = cursor->ReadFloat("from", 0.0f);
        to_ = cursor->ReadFloat("to", 0.0f);
    }
    interval_ = cursor->ReadFloat("interval", 1.0f);
    offset_ = cursor->ReadFloat("offset", 0.0f);
    mode_ = ModeFromText(cursor->ReadString("mode", ""));
    preview_ = cursor->ReadBool("preview", true);
    reverse_ = cursor->ReadBool("reverse", false);
    // Taken as it stands; a value of 1 or more, or one that is no number, is put right by the next
    // Update.
    counter_ = cursor->ReadFloat("counter", 0.0f);
    return true;
}

const char* vylTraitTransformBase::ModeWord() const {
    return ModeText(mode_);
}

bool vylTraitTransformBase::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteFloat("from", from_);
    cursor->WriteFloat("to", to_);
    cursor->WriteFloat("interval", interval_);
    // Left out at 0 because Load gives 0 for a missing offset.
    if (offset_ != 0.0f) cursor->WriteFloat("offset", offset_);
    cursor->WriteString("mode", ModeWord());
    cursor->WriteBool("preview", preview_);
    cursor->WriteBool("reverse", reverse_);
    if (flags == 1) cursor->WriteFloat("counter", counter_);
    return true;
}

void vylTraitTransformBase::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    const float unbounded = std::numeric_limits<float>::max();
    qrPropFloat* from = sheet->AddFloat("From/To", &from_, -unbounded, unbounded);
    from->SetSameRow(1);
    sheet->AddFloat("", &to_, -unbounded, unbounded);
    AddPhaseProperties(sheet, "Interval");
}

void vylTraitTransformBase::AddPhaseProperties(qrPropertySheet* sheet, const std::string& intervalLabel) {
    const float unbounded = std::numeric_limits<float>::max();
    sheet->AddFloat(intervalLabel, &interval_, -unbounded, unbounded);
    qrPropEnum* mode = sheet->AddEnum("Mode", &mode_);
    // The order must match the Mode values 0 to 3, because the row edits mode_ itself.
    for (const char* choice : {"Linear", "Curve", "Squared", "Square root"})
        mode->AddChoice(choice);
    sheet->AddSlider("Offset", &offset_, 0.0f, 1.0f);
    sheet->AddBool("Reverse", &reverse_);
    sheet->AddBool("Preview in editor", &preview_);
}
