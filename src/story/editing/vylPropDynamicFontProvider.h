// The choices of a text's font: "(Default)", the project's font assets under "Assets\" (by
// folder), then the installed system faces under "System\". The value text tells which kind
// of text object the choice makes: "Text" for a font asset, "SystemText" for a system face.
#pragma once

#include <string>

#include "story/vylPropDynamicTreeProvider.h"

class vylPropDynamicFontProvider : public vylPropDynamicTreeProvider {
public:
    void Populate() override;
    bool HasValueText() const override { return true; }
    std::string ValueText(const std::string& choice) const override;
};
