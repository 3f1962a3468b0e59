// The action "shake": shakes an object of the current scene by up to "magnitude" pixels,
// dying away over "time", both ways ("mode" 0, or below 0), only horizontally (1) or only
// vertically (2 and above). The object's place is left alone, so a move can run meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"
#include "story/vylActionTexts.h"

class vylActShakeObject : public vylActionTexts<vylActShakeObject, vylActManipulate> {
public:
    static constexpr const char* kKey = "shake";
    static constexpr const char* kDisplayName = "Shake object";
    static constexpr const char* kDescription = "Shake an object";

    vylActShakeObject();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "magnitude" (0 when absent), "mode".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;

private:
    float magnitude_ = 100.0f;
    std::int32_t mode_ = 0;
};
