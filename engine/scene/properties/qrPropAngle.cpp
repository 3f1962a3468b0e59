// Angle property: the range rule and the degree texts.
#include "scene/properties/qrPropAngle.h"

#include <cmath>

#include "core/StringUtils.h"
#include "platform/win32/CRuntime.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Beyond 100,000 turns a value is taken as a whole turn; an unsigned angle below minus
// 10,000,000 turns as none.
constexpr float kManyTurns = 628318.5625f;
constexpr float kTooManyNegativeTurns = -62831856.0f;

// What repeatedly subtracting (or adding) 2 pi until the value is in range would give, in one
// exact step: such loops ran up to ten million times and drifted through rounding.
float Remainder(float value) {
    return static_cast<float>(std::fmod(static_cast<double>(value), static_cast<double>(kTwoPi)));
}

} // namespace

float qrPropAngle::Normalize(float radians, bool isSigned) {
    if (std::isnan(radians)) return 0.0f;
    float value = radians;
    if (value > kManyTurns) value = kTwoPi;
    if (value > kTwoPi) {
        value = Remainder(value); // 0 .. 2 pi; the walk down stops at 2 pi itself
        if (value == 0.0f) value = kTwoPi;
    }
    if (isSigned) {
        if (value < -kManyTurns) value = -kTwoPi;
        if (value < -kTwoPi) {
            value = Remainder(value);
            if (value == 0.0f) value = -kTwoPi;
        }
        return value;
    }
    if (value < kTooManyNegativeTurns) value = 0.0f;
    if (value < 0.0f) {
        value = Remainder(value); // -2 pi .. 0, then one turn up as the walk's last step
        value = value < 0.0f ? value + kTwoPi : 0.0f;
    }
    return value;
}

std::unique_ptr<qrProperty> qrPropAngle::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropAngle(*this));
}

void qrPropAngle::SetString(const std::string& degrees) {
    SetFloat(static_cast<float>(win32::atof(degrees)) / 360.0f * 2.0f * kPi);
}

void qrPropAngle::SetBool(bool value) {
    SetFloat(value ? 1.0f : 0.0f);
}

void qrPropAngle::SetFloat(float radians) {
    value_ = Normalize(radians, signed_);
    UpdateTarget();
}

void qrPropAngle::SetInt(int radians) {
    SetFloat(static_cast<float>(radians));
}

float qrPropAngle::GetFloat() const {
    return value_;
}

int qrPropAngle::GetInt() const {
    return TruncateToInt(value_);
}

bool qrPropAngle::GetBool() const {
    return value_ != 0.0f;
}

std::string qrPropAngle::GetString() const {
    const float degrees = value_ / kTwoPi * 360.0f;
    return win32::Format("%g", static_cast<double>(degrees)) + "\xC2\xB0";
}
