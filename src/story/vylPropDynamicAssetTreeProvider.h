// The choices of an asset property (the page background's picture): "(None)" ("null" for
// textures, the name that means no texture), then the assets of one type in the folders of
// the catalog, in catalog order within a folder.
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
