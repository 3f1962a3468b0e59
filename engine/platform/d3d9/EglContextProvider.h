// A headless OpenGL 3.3 core context through EGL's surfaceless platform: no window, no display
// server. Tests, benchmarks and tools draw into framebuffer objects with it and read pixels back.
#pragma once

#include <memory>
#include <string>

#include "platform/d3d9/GLContextProvider.h"

namespace d3d9 {

class EglContextProvider : public GLContextProvider {
public:
    EglContextProvider();
    ~EglContextProvider() override;
    EglContextProvider(const EglContextProvider&) = delete;
    EglContextProvider& operator=(const EglContextProvider&) = delete;

    // Creates the display and context and makes it current; false (with Error()) on failure.
    bool Create();
    const std::string& Error() const { return error_; }

    // The desktop mode reported to the layer (there is no real display); 1920 x 1080 at 60 Hz.
    void SetDisplayMode(unsigned width, unsigned height) {
        displayWidth_ = width;
        displayHeight_ = height;
    }
    int GetSwapInterval() const { return swapInterval_; }

    bool MakeCurrent() override;
    bool GetDisplayMode(unsigned& width, unsigned& height, unsigned& refreshRate) override;
    bool HasWindow() override { return false; }
    void GetWindowSize(int& width, int& height) override {
        width = 0;
        height = 0;
    }
    unsigned GetWindowFramebuffer() override { return 0; }
    void SwapBuffers() override {}
    void SetSwapInterval(int interval) override { swapInterval_ = interval; }

private:
    struct Egl;
    std::unique_ptr<Egl> egl_;
    std::string error_;
    unsigned displayWidth_ = 1920;
    unsigned displayHeight_ = 1080;
    int swapInterval_ = 1;
};

} // namespace d3d9
