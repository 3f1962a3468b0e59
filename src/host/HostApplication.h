// The engine application the window runs until the story application arrives: it updates
// nothing and draws nothing but the clear colour, and switches the display mode by resetting
// the device at the new size.
#pragma once

#include "core/qrApplication.h"

class HostApplication : public qrApplication {
public:
    void OnUpdate(float dt) override { (void)dt; }
    void OnRender() override {}

    // Resets the device into the mode and size while suspended; false when the reset failed.
    virtual bool SwitchDisplayMode(bool fullscreen, int width, int height);
    // Fits the stage to the window; there is no stage yet.
    virtual void FitStageToScreen() {}
};
