// Text-with-choices property: index conversions over the choice list.
#include "scene/properties/qrPropStringEnum.h"

#include <algorithm>

// Holds the chosen text itself and finds its index by searching choices_, so a text outside the
// list reads as -1.
std::unique_ptr<qrProperty> qrPropStringEnum::Clone() const {
    return std::unique_ptr<qrProperty>(new qrPropStringEnum(*this));
}

void qrPropStringEnum::SetInt(int index) {
    // An index outside the list keeps the old text; a valid one is stored without updating the
    // target.
    if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) return;
    StoreText(choices_[static_cast<std::size_t>(index)]);
}

int qrPropStringEnum::GetInt() const {
    const auto it = std::find(choices_.begin(), choices_.end(), Text());
    return it == choices_.end() ? -1 : static_cast<int>(it - choices_.begin());
}
