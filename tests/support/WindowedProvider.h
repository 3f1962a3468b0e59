// A context provider with a window for tests: it wraps the EGL provider, and its "window" is a
// framebuffer object of its own (with a depth-stencil buffer when asked for one), so what the
// graphics layer draws into the window or copies there can be read back. It counts the swaps
// and keeps the swap interval it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/GLContextProvider.h"

namespace test {

class WindowedProvider : public d3d9::GLContextProvider {
public:
    WindowedProvider(d3d9::GLContextProvider& inner, int width, int height, bool depthStencil);
    ~WindowedProvider() override;
    WindowedProvider(const WindowedProvider&) = delete;
    WindowedProvider& operator=(const WindowedProvider&) = delete;

    bool MakeCurrent() override { return inner_.MakeCurrent(); }
    bool GetDisplayMode(unsigned& width, unsigned& height, unsigned& refreshRate) override {
        return inner_.GetDisplayMode(width, height, refreshRate);
    }
    bool HasWindow() override { return true; }
    void GetWindowSize(int& width, int& height) override {
        width = width_;
        height = height_;
    }
    unsigned GetWindowFramebuffer() override;
    bool WindowHasDepthStencil() override { return depthStencil_; }
    bool TakeWindowDamage() override {
        const bool was = damaged;
        damaged = false;
        return was;
    }
    void SwapBuffers() override { ++swaps; }
    void SetSwapInterval(int interval) override { swapInterval = interval; }

    // The window black again (which damages it).
    void Blank();
    // The window's rows as a window system shows them (GL's last row is the top), opaque.
    std::vector<std::uint32_t> ReadWindow();
    // The window pixel at x, y counted from the top.
    std::uint32_t Shown(int x, int y);

    int swaps = 0;
    // Lost what it showed: the next Present shows its frame even when it is like the last.
    bool damaged = true;
    int swapInterval = -1;

private:
    d3d9::GLContextProvider& inner_;
    int width_;
    int height_;
    bool depthStencil_;
    unsigned framebuffer_ = 0;
    unsigned texture_ = 0;
    unsigned depth_ = 0;
};

} // namespace test
