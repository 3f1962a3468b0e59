// The engine application the window runs until the story application arrives: it updates
// nothing and draws nothing but the clear colour; display-mode switches are the engine's own.
#pragma once

#include "app/qrApplication.h"

class HostApplication : public qrApplication {
public:
    void OnUpdate(float dt) override { (void)dt; }
    void OnRender() override {}

    // Fits the stage to the window; there is no stage yet.
    virtual void FitStageToScreen() {}
};
