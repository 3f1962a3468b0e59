// The base of the animated traits: a phase that runs from 0 to 1 once per interval, for ever,
// and the value it gives between "from" and "to" along a curve (linear, eased, squared or
// square root), shifted by an offset and optionally run there and back within one cycle. The
// subclasses apply the value to one of their object's settings while a story plays (or while
// the editor previews them); the phase runs on either way.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/vylObjectTrait.h"

class vylTraitTransformBase : public vylObjectTrait {
public:
    enum Mode { kLinear = 0, kCurve = 1, kSquared = 2, kSquareRoot = 3 };

    // Advances the phase; never finishes.
    bool Update(float dt, qrObject* target) override;
    bool Load(qrXML* cursor) override;
    // "counter" only with flags 1 (live state).
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // Previewed in the editor, or a story plays.
    bool IsAnimating() const;
    // from + (to - from) x the curve at the phase plus the offset.
    float CurveValue() const;

    float GetCounter() const { return counter_; }
    void SetCounter(float counter) { counter_ = counter; }
    std::int32_t GetMode() const { return mode_; }
    float GetInterval() const { return interval_; }
    float GetFrom() const { return from_; }
    float GetTo() const { return to_; }
    float GetOffset() const { return offset_; }
    bool IsReverse() const { return reverse_; }
    bool IsPreview() const { return preview_; }

protected:
    // "linear", "curve", "squared" or "sqrt", as the file writes the mode.
    const char* ModeWord() const;
    // The interval, the mode, the offset, reverse and preview (every sheet but the range).
    void AddPhaseProperties(qrPropertySheet* sheet, const std::string& intervalLabel);

    std::int32_t mode_ = kLinear;
    float interval_ = 1.0f;
    float from_ = 0.0f;
    float to_ = 1.0f;
    float offset_ = 0.0f;
    bool reverse_ = false;
    float counter_ = 0.0f;
    bool preview_ = false;
};
