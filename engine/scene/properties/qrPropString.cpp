// Text property conversions; numbers through the C-locale run-time helpers.
#include "scene/properties/qrPropString.h"

#include "platform/win32/CRuntime.h"

// Keeps text as the only stored form: setters format numbers and bools into it, and the numeric
// getters parse it anew on each call.
std::unique_ptr<qrProperty> qrPropString::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropString(*this));
}

void qrPropString::SetString(const std::string& text) {
    text_ = text;
    UpdateTarget();
}

void qrPropString::SetBool(bool value) {
    text_ = value ? "true" : "false";
    UpdateTarget();
}

void qrPropString::SetFloat(float value) {
    // "%f" writes six decimals, so 0.5 becomes "0.500000".
    text_ = win32::Format("%f", static_cast<double>(value));
    UpdateTarget();
}

void qrPropString::SetInt(int value) {
    text_ = win32::Format("%i", value);
    UpdateTarget();
}

float qrPropString::GetFloat() const {
    return static_cast<float>(win32::atof(text_));
}

int qrPropString::GetInt() const {
    return win32::atoi(text_);
}

bool qrPropString::GetBool() const {
    // Whole texts are compared, not numbers: SetInt(0) stores "0" and reads as false, while
    // SetFloat(0) stores "0.000000" and reads as true.
    return !(text_.empty() || text_ == "0" || text_ == "false" || text_ == "FALSE" || text_ == "no" ||
             text_ == "No");
}

std::string qrPropString::GetString() const {
    return text_;
}
