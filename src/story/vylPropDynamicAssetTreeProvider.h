// The choices of an asset property (the page background's picture): the assets of one type,
// in the folders of the catalog. Filling the folder tree belongs to the editing aids; until
// they fill Populate the lists stay empty and the property keeps whatever text it holds.
#pragma once

#include <string>

#include "story/vylPropDynamicTreeProvider.h"

class vylPropDynamicAssetTreeProvider : public vylPropDynamicTreeProvider {
public:
    explicit vylPropDynamicAssetTreeProvider(std::string assetType) : assetType_(std::move(assetType)) {}

    void Populate() override;
    bool HasValueText() const override { return true; }
    std::string ValueText(const std::string& choice) const override {
        (void)choice;
        return assetType_;
    }

    const std::string& GetAssetType() const { return assetType_; }

private:
    std::string assetType_;
};
