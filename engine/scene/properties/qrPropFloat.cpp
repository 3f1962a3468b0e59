// Float property conversions; numbers through the C-locale run-time helpers.
#include "scene/properties/qrPropFloat.h"

#include "core/StringUtils.h"
#include "platform/win32/CRuntime.h"

// Turns text, bool and int input into a float and passes it to Store, which clamps before it
// updates the target.
std::unique_ptr<qrProperty> qrPropFloat::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropFloat(*this));
}

void qrPropFloat::Store(float value) {
    value_ = value;
    // With bounds 0 and 1, 1.5 becomes 1; the maximum is tested last, so it wins if the bounds
    // cross.
    if (value_ < minimum_) value_ = minimum_;
    if (maximum_ < value_) value_ = maximum_;
    UpdateTarget();
}

void qrPropFloat::SetString(const std::string& text) {
    Store(static_cast<float>(win32::atof(text)));
}

void qrPropFloat::SetBool(bool value) {
    // Bools are clamped too: with bounds 2 and 5, false is stored as 2 and GetBool then returns
    // true.
    Store(value ? 1.0f : 0.0f);
}

void qrPropFloat::SetFloat(float value) {
    Store(value);
}

void qrPropFloat::SetInt(int value) {
    Store(static_cast<float>(value));
}

float qrPropFloat::GetFloat() const {
    return value_;
}

int qrPropFloat::GetInt() const {
    return TruncateToInt(value_);
}

bool qrPropFloat::GetBool() const {
    return value_ != 0.0f;
}

std::string qrPropFloat::GetString() const {
    return win32::Format("%g", static_cast<double>(value_));
}
