// Integer property conversions; numbers through the C-locale run-time helpers.
#include "scene/properties/qrPropInt.h"

#include "core/StringUtils.h"
#include "platform/win32/CRuntime.h"

// Converts input to int, clamps it in StoreValue and updates the target as a separate step, so a
// derived class can store a value without that update.
std::unique_ptr<qrProperty> qrPropInt::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropInt(*this));
}

void qrPropInt::StoreValue(int value) {
    value_ = value;
    // With bounds 0 and 10, -3 becomes 0 and 12 becomes 10.
    if (value_ < minimum_) value_ = minimum_;
    if (maximum_ < value_) value_ = maximum_;
}

void qrPropInt::SetString(const std::string& text) {
    StoreValue(win32::atoi(text));
    UpdateTarget();
}

void qrPropInt::SetBool(bool value) {
    StoreValue(value ? 1 : 0);
    UpdateTarget();
}

void qrPropInt::SetFloat(float value) {
    // The conversion to int comes before the clamp, so the bounds are compared with the whole
    // number.
    StoreValue(TruncateToInt(value));
    UpdateTarget();
}

void qrPropInt::SetInt(int value) {
    StoreValue(value);
    UpdateTarget();
}

float qrPropInt::GetFloat() const {
    return static_cast<float>(value_);
}

int qrPropInt::GetInt() const {
    return value_;
}

bool qrPropInt::GetBool() const {
    return value_ != 0;
}

std::string qrPropInt::GetString() const {
    return win32::Format("%i", value_);
}
