// Choice property: text conversions over the label list.
#include "scene/properties/qrPropEnum.h"

#include <algorithm>

// Translates between a label and its position in choices_, while the qrPropInt base holds the
// index.
std::unique_ptr<qrProperty> qrPropEnum::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropEnum(*this));
}

void qrPropEnum::SetString(const std::string& text) {
    const auto it = std::find(choices_.begin(), choices_.end(), text);
    StoreValue(it == choices_.end() ? 0 : static_cast<int>(it - choices_.begin()));
}

std::string qrPropEnum::GetString() const {
    const int index = Value();
    // The base clamps only to 0 .. 0x7FFFFFFF, not to the list, so index 3 of three labels ends
    // here.
    if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) return "##OUT_OF_BOUNDS##";
    return choices_[static_cast<std::size_t>(index)];
}
