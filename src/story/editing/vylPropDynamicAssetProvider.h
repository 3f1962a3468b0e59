// The choices of a named asset in a flat list (the menu action's template): "(None)", then
// every catalog asset of one type. The value text is the one given (empty: none shown).
#pragma once

#include <string>

#include "story/vylPropDynamicProvider.h"

class vylPropDynamicAssetProvider : public vylPropDynamicProvider<std::string> {
public:
    vylPropDynamicAssetProvider(std::string assetType, std::string valueText)
        : vylPropDynamicProvider<std::string>(kList), assetType_(std::move(assetType)),
          valueText_(std::move(valueText)) {}

    void Populate() override;
    bool HasValueText() const override { return !valueText_.empty(); }
    std::string ValueText(const std::string& choice) const override {
        (void)choice;
        return valueText_;
    }

private:
    std::string assetType_;
    std::string valueText_;
};
