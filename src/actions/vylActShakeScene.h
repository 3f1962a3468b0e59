// The action "shake-scene": shakes the whole view by up to "magnitude" pixels, dying away over
// "time", both ways ("mode" 0), only horizontally (1) or only vertically (2). The camera's
// place is left alone, so a camera move can run meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylWaitAction.h"
#include "story/vylActionTexts.h"

class vylActShakeScene : public vylActionTexts<vylActShakeScene, vylWaitAction> {
public:
    static constexpr const char* kKey = "shake-scene";
    static constexpr const char* kDisplayName = "Shake camera";
    static constexpr const char* kDescription = "Shake the camera";

    vylActShakeScene();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "wait" and "time", then "magnitude" (0 when absent) and "mode".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;

private:
    float magnitude_ = 100.0f;
    std::int32_t mode_ = 0;
};
