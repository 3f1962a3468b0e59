// Where the Direct3D-shaped layer gets its OpenGL context. The window's GL canvas implements
// this interface and installs itself before the engine creates its device; tests and tools use
// the EGL provider, which needs no display server. Only one provider is installed at a time,
// and its context is used from the thread that created the device.
#pragma once

namespace d3d9 {

class GLContextProvider {
public:
    virtual ~GLContextProvider() = default;

    // Makes the context current on the calling thread; false when that is impossible.
    virtual bool MakeCurrent() = 0;
    // The desktop mode the adapter reports (pixels, Hz); false when unknown.
    virtual bool GetDisplayMode(unsigned& width, unsigned& height, unsigned& refreshRate) = 0;
    // Whether there is a window to present into; headless providers have none.
    virtual bool HasWindow() = 0;
    // The window's drawable size in pixels (the destination of Present).
    virtual void GetWindowSize(int& width, int& height) = 0;
    // The framebuffer object name of the window's drawable (0 for a window system's default).
    // The device draws its back buffer straight into it when the sizes agree.
    virtual unsigned GetWindowFramebuffer() = 0;
    // Whether the window's drawable has a depth buffer of 24 bits and a stencil buffer of 8.
    // A device that needs them and finds none draws its back buffer offscreen and copies it
    // into the window at Present.
    virtual bool WindowHasDepthStencil() { return false; }
    // Whether the window may have lost what it showed since the last call (uncovered, resized):
    // a frame like the one before is then drawn and shown again instead of being left out. A
    // provider that cannot tell answers yes every time.
    virtual bool TakeWindowDamage() { return true; }
    // Shows what has been drawn into the window's drawable.
    virtual void SwapBuffers() = 0;
    // 1 waits for the vertical retrace, 0 presents at once.
    virtual void SetSwapInterval(int interval) = 0;
};

// Installs the provider (null removes it). The caller keeps ownership; it must outlive every
// Direct3D object created while it was installed.
void SetContextProvider(GLContextProvider* provider);
GLContextProvider* GetContextProvider();

} // namespace d3d9
