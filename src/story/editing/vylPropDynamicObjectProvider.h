// The choices of an action's target object: "(None)", then the names of the current scene's
// objects whose scene object is of the filter's type (all for an empty filter), layer by
// layer. Without a current scene there is nothing to choose, not even "(None)".
#pragma once

#include <string>

#include "story/vylPropDynamicProvider.h"

class vylScene;

class vylPropDynamicObjectProvider : public vylPropDynamicProvider<std::string> {
public:
    explicit vylPropDynamicObjectProvider(std::string filter)
        : vylPropDynamicProvider<std::string>(kList), filter_(std::move(filter)) {}

    void Populate() override;
    bool HasValueText() const override { return true; }
    // The type name of the current scene's object of that name; empty when none bears it.
    std::string ValueText(const std::string& choice) const override;
    std::string Placeholder() const override { return "<Select object>"; }

    // The story application's current scene (a screen's while one is open); null without one.
    static vylScene* CurrentScene();

private:
    std::string filter_;
};
