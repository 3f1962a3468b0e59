// The choices of a layer ("showhidelayer"): "(None)", then the current scene's layers in
// drawing order. Without a current scene there is nothing to choose, not even "(None)".
#pragma once

#include <string>

#include "story/vylPropDynamicProvider.h"

class vylPropDynamicLayerProvider : public vylPropDynamicProvider<std::string> {
public:
    vylPropDynamicLayerProvider() : vylPropDynamicProvider<std::string>(kList) {}

    void Populate() override;
    bool HasValueText() const override { return true; }
    // "Global" for a layer the story shares between scenes, "Layer" for any other name;
    // empty for "(None)" or without a scene.
    std::string ValueText(const std::string& choice) const override;
    std::string Placeholder() const override { return "<Select layer>"; }
};
