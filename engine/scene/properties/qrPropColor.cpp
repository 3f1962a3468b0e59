// Colour property conversions over qrColor's text and packed forms.
#include "scene/properties/qrPropColor.h"

#include <cstdint>

#include "core/qrColor.h"
#include "platform/win32/CRuntime.h"

// Converts straight to and from the owner's qrColor and keeps no value of its own, so with a null
// target the getters give 0 or an empty text.
std::unique_ptr<qrProperty> qrPropColor::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropColor(*this));
}

void qrPropColor::SetString(const std::string& text) {
    if (target_) target_->Parse(text);
    UpdateTarget();
}

void qrPropColor::SetInt(int argb) {
    if (target_) target_->AssignARGB(static_cast<std::uint32_t>(argb));
    UpdateTarget();
}

int qrPropColor::GetInt() const {
    // An alpha of 0x80 or more makes the int negative: 0xFF000000 reads as -16777216, and SetInt's
    // cast restores the same bits.
    return target_ ? static_cast<int>(target_->ToARGB()) : 0;
}

std::string qrPropColor::GetString() const {
    if (!target_) return std::string();
    return win32::Format("%g,%g,%g,%g", static_cast<double>(target_->r), static_cast<double>(target_->g),
                         static_cast<double>(target_->b), static_cast<double>(target_->a));
}
