// Yes/no property conversions.
#include "scene/properties/qrPropBool.h"

// Funnels text, float and int input into SetBool, which stores the value before updating the
// target.
std::unique_ptr<qrProperty> qrPropBool::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropBool(*this));
}

void qrPropBool::SetString(const std::string& text) {
    // The match is exact and case-sensitive: "False" and "No" read as true.
    SetBool(!(text.empty() || text == "false" || text == "FALSE" || text == "no" || text == "NO"));
}

void qrPropBool::SetBool(bool value) {
    value_ = value;
    UpdateTarget();
}

void qrPropBool::SetFloat(float value) {
    // Any nonzero number is true, so 0.25 reads back as 1.
    SetBool(value != 0.0f);
}

void qrPropBool::SetInt(int value) {
    SetBool(value != 0);
}

float qrPropBool::GetFloat() const {
    return value_ ? 1.0f : 0.0f;
}

int qrPropBool::GetInt() const {
    return value_ ? 1 : 0;
}

bool qrPropBool::GetBool() const {
    return value_;
}

std::string qrPropBool::GetString() const {
    return value_ ? "true" : "false";
}
