// The test window over a framebuffer object. The graphics layer caches its framebuffer
// bindings, so every helper here leaves them as it found them.
#include "WindowedProvider.h"

// Stands in for a window with a texture-backed framebuffer that is made on first use, so
// construction needs no GL. Drawing, blanking and reading back all go through that framebuffer,
// and the inner provider's context must be current for them. The define has to come before the GL
// header, which declares the functions called here only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>

namespace test {

namespace {

// Saves the draw and read bindings and puts both back at the end of the scope. Both are needed,
// since binding GL_FRAMEBUFFER changes the two at once.
class KeepBindings {
public:
    KeepBindings() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    ~KeepBindings() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    KeepBindings(const KeepBindings&) = delete;
    KeepBindings& operator=(const KeepBindings&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
};

} // namespace

WindowedProvider::WindowedProvider(d3d9::GLContextProvider& inner, int width, int height, bool depthStencil)
    : inner_(inner), width_(width), height_(height), depthStencil_(depthStencil) {}

WindowedProvider::~WindowedProvider() {
    // With no framebuffer there is nothing to free, and deleting needs the context that owns the
    // objects to be current.
    if (!framebuffer_ || !inner_.MakeCurrent()) return;
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

unsigned WindowedProvider::GetWindowFramebuffer() {
    if (framebuffer_) return framebuffer_;
    const KeepBindings keep;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (depthStencil_) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    return framebuffer_;
}

void WindowedProvider::Blank() {
    const GLuint window = GetWindowFramebuffer();
    const KeepBindings keep;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    const GLfloat black[4] = {0, 0, 0, 1};
    glClearBufferfv(GL_COLOR, 0, black);
    // The next TakeWindowDamage reports this once and clears it.
    damaged = true;
}

std::vector<std::uint32_t> WindowedProvider::ReadWindow() {
    const auto width = static_cast<std::size_t>(width_);
    std::vector<std::uint32_t> pixels(width * height_);
    const GLuint window = GetWindowFramebuffer();
    {
        const KeepBindings keep;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, window);
        // This format and type pack each pixel into one number as 0xAARRGGBB.
        glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    }
    std::vector<std::uint32_t> topFirst(pixels.size());
    // GL gives the bottom row first, so in a window 48 high row 0 is copied from row 47.
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels[(height_ - 1 - y) * width], width, &topFirst[y * width]);
    // Alpha is forced to 255, so comparisons depend on colour alone.
    for (std::uint32_t& pixel : topFirst)
        pixel |= 0xFF000000u;
    return topFirst;
}

std::uint32_t WindowedProvider::Shown(int x, int y) {
    // Reads back the whole window for one pixel; x and y must lie inside it.
    return ReadWindow()[static_cast<std::size_t>(y) * width_ + x];
}

} // namespace test
