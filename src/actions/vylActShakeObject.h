// The action "shake": shakes an object of the current scene by up to "magnitude" pixels,
// dying away over "time", both ways ("mode" 0, or below 0), only horizontally (1) or only
// vertically (2 and above). The object's place is left alone, so a move can run meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"

class vylActShakeObject : public vylActManipulate {
public:
    static constexpr const char* kKey = "shake";
    static constexpr const char* kDisplayName = "Shake object";
    static constexpr const char* kDescription = "Shake an object";

    vylActShakeObject();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "magnitude" (0 when absent), "mode".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

private:
    float magnitude_ = 100.0f;
    std::int32_t mode_ = 0;
};
