// The choices of a scripted-event property: "(None)" and the names of the objects (or pages)
// that declare a handler for one script event, as the installed engine lists them. Without an
// engine there is nothing to choose, not even "(None)".
#pragma once

#include <string>

#include "story/vylPropDynamicProvider.h"

class vylPropDynamicScriptProvider : public vylPropDynamicProvider<std::string> {
public:
    explicit vylPropDynamicScriptProvider(int eventId);

    void Populate() override;
    bool HasValueText() const override { return true; }
    // "script" for a handler, empty for "(None)".
    std::string ValueText(const std::string& choice) const override;

    int GetEventId() const { return eventId_; }

private:
    int eventId_;
};
