// EGL surfaceless context: Mesa's surfaceless platform is asked for explicitly, because the
// default platform wants an X server. The config must name the pbuffer surface type (no
// surfaceless config has the window bit that eglChooseConfig assumes by default).
#include "platform/d3d9/EglContextProvider.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace d3d9 {

// Holds the EGL handles of an OpenGL 3.3 core context that has no window or drawing surface.
// Create fills them in order, display then context, and makes the context current; on failure it
// sets error_ and returns false. The handles' empty values record how far it got, and the
// destructor releases accordingly.
struct EglContextProvider::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

EglContextProvider::EglContextProvider() : egl_(std::make_unique<Egl>()) {}

EglContextProvider::~EglContextProvider() {
    if (egl_->display == EGL_NO_DISPLAY) return;
    // The context is released from the thread first, since EGL puts off destroying one that is
    // still current.
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
    eglTerminate(egl_->display);
}

bool EglContextProvider::Create() {
    // An extension function has to be looked up at run time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "EGL has no platform displays";
        return false;
    }
    egl_->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl_->display == EGL_NO_DISPLAY || !eglInitialize(egl_->display, nullptr, nullptr)) {
        // Clearing the handle keeps the destructor from terminating a display that was never
        // initialized.
        egl_->display = EGL_NO_DISPLAY;
        error_ = "EGL surfaceless display unavailable";
        return false;
    }
    // This must precede context creation, because EGL starts out bound to OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL cannot bind the OpenGL API";
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match, so the count is tested too.
    if (!eglChooseConfig(egl_->display, configAttributes, &config, 1, &count) || count < 1) {
        error_ = "EGL has no OpenGL config";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    egl_->context = eglCreateContext(egl_->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl_->context == EGL_NO_CONTEXT) {
        error_ = "EGL cannot create an OpenGL 3.3 core context";
        return false;
    }
    if (!MakeCurrent()) {
        error_ = "EGL cannot make the context current";
        return false;
    }
    return true;
}

bool EglContextProvider::MakeCurrent() {
    if (egl_->context == EGL_NO_CONTEXT) return false;
    // With no surface bound there is no default framebuffer, so drawing needs a framebuffer
    // object.
    return eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context) == EGL_TRUE;
}

bool EglContextProvider::GetDisplayMode(unsigned& width, unsigned& height, unsigned& refreshRate) {
    // No monitor is queried: the size comes from the stored members and the rate is fixed.
    width = displayWidth_;
    height = displayHeight_;
    refreshRate = 60;
    return true;
}

} // namespace d3d9
