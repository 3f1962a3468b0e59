// A GL context of the floor's own for the benchmarks, on the display the engine's EGL provider
// opened. The engine's device caches what it has bound in its context; a floor drawing in the
// same context would leave the device drawing with the floor's program, vertex array and
// framebuffer (and the floor with the device's depth mask), as no player ever does.
#pragma once

#include <EGL/egl.h>

class FloorContext {
public:
    FloorContext() = default;
    FloorContext(const FloorContext&) = delete;
    FloorContext& operator=(const FloorContext&) = delete;
    ~FloorContext() {
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    }

    // With the engine's context current.
    bool Create() {
        display_ = eglGetCurrentDisplay();
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1) return false;
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
        return context_ != EGL_NO_CONTEXT;
    }
    bool MakeCurrent() {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};
