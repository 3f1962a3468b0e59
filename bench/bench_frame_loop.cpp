// What a frame of the player's loop costs: qrApplication::Tick drawing 1,000 rectangles through
// a primitive batch (one upload, one draw call per rectangle) and presenting them, against the
// same 1,000 rectangles issued straight to GL from one buffer with a minimal shader. 800 x 600
// offscreen through EGL; every frame is finished before the clock is read.
//
// Both sides end with their picture in a window. The bench's window is a framebuffer object of
// the canvas size, with a depth-stencil buffer, standing in for the window's drawable: the
// device draws its back buffer straight into it and Present only swaps, as on screen. The floor
// draws straight into its own window-sized framebuffer, as a program that draws straight to GL
// draws into its window. At the end both windows must show the same picture. The bench's window
// cannot tell whether it lost its picture, so the device draws and shows every frame, even one
// like the last, as it does every frame of a scene that moves.
//
// Each side has a GL context of its own (see FloorContext.h). Rounds alternate so both see the
// same machine state, over the bench's time.
#include <cstdlib>
#include <vector>

#include "BenchTiming.h"
#include "FloorContext.h"
#include "app/qrApplication.h"
#include "render/qrDirectXDevice.h"
#include "render/qrPrimitiveBatch.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRects = 1000;

struct Rect {
    float x, y, w, h;
    qrColor color;
};

// Rectangles of 24 x 16 in canvas coordinates (centre origin), spread over the canvas.
std::vector<Rect> BuildRects() {
    std::vector<Rect> rects;
    for (int i = 0; i < kRects; ++i) {
        const float x = static_cast<float>((i * 37) % (kWidth - 24)) - kWidth / 2.0f;
        const float y = static_cast<float>((i * 53) % (kHeight - 16)) - kHeight / 2.0f;
        rects.push_back({x, y, 24, 16, qrColor((i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 0.75f)});
    }
    return rects;
}

class BenchApp : public qrApplication {
public:
    const std::vector<Rect>* rects = nullptr; // null: an empty frame

    void OnUpdate(float dt) override { (void)dt; }
    void OnRender() override {
        if (!rects) return;
        if (!batch_.Begin(qrDirectXDevice::Instance()->GetDevice(), kRects * 4)) return;
        for (const Rect& r : *rects)
            batch_.AddFilledRect({r.x, r.y}, {r.w, r.h}, r.color);
        batch_.Draw();
    }

private:
    qrPrimitiveBatch batch_;
};

// A window's pixels as GL stores them, the read binding put back (the device caches its own).
std::vector<std::uint32_t> ReadFramebuffer(GLuint framebuffer) {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

// How many pixels differ by more than a rounding step in some colour channel.
std::size_t CountDifferences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int x = static_cast<int>((a[i] >> shift) & 0xFF),
                      y = static_cast<int>((b[i] >> shift) & 0xFF);
            if (std::abs(x - y) > 2) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The engine's context, with a framebuffer object of the canvas size as its window.
class WindowedProvider : public d3d9::EglContextProvider {
public:
    // In the current context.
    bool CreateWindow() { return CreateFloorWindow(kWidth, kHeight, framebuffer_, colour_, depth_); }

    bool HasWindow() override { return true; }
    void GetWindowSize(int& width, int& height) override {
        width = kWidth;
        height = kHeight;
    }
    unsigned GetWindowFramebuffer() override { return framebuffer_; }
    bool WindowHasDepthStencil() override { return true; }

private:
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
};

// ---------------------------------------------------------------- straight to GL

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform vec2 u_scale;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_position.x * u_scale.x, -a_position.y * u_scale.y, 0.0, 1.0);
    v_color = a_color;
}
)";

const char* kFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

struct Vertex {
    float x, y, z;
    std::uint32_t color;
};

// Draws into its framebuffer, its window; sets every state it relies on.
class RawFrame {
public:
    bool Setup(const std::vector<Rect>& rects) {
        if (!CreateFloorWindow(kWidth, kHeight, framebuffer_, color_, depth_)) return false;
        program_ = LinkFloorProgram(kVertex, kFragment);
        if (!program_) return false;
        for (const Rect& r : rects) {
            const std::uint32_t c = r.color.ToARGB();
            vertices_.insert(vertices_.end(), {{r.x, r.y, 0, c},
                                               {r.x + r.w, r.y, 0, c},
                                               {r.x + r.w, r.y + r.h, 0, c},
                                               {r.x, r.y + r.h, 0, c}});
        }
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glUseProgram(program_);
        glUniform2f(glGetUniformLocation(program_, "u_scale"), 2.0f / kWidth, 2.0f / kHeight);
        return true;
    }

    // The vertices are uploaded every frame, as the batch uploads its own.
    void Render() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(program_);
        glBindVertexArray(vertexArray_);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                        vertices_.data());
        for (int i = 0; i < kRects; ++i)
            glDrawArrays(GL_TRIANGLE_FAN, i * 4, 4);
        glFinish();
    }

    std::vector<std::uint32_t> ReadWindow() const { return ReadFramebuffer(framebuffer_); }

private:
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0, program_ = 0, vertexArray_ = 0, buffer_ = 0;
    std::vector<Vertex> vertices_;
};

} // namespace

int main() {
    WindowedProvider provider;
    if (!InstallContext(provider, "frame_loop")) return 1;
    FloorContext floor;
    if (!provider.CreateWindow() || !floor.Create()) {
        std::fprintf(stderr, "bench frame_loop: no window or floor context\n");
        return 1;
    }
    const std::vector<Rect> rects = BuildRects();
    double emptyMs = 0;
    SettledRatio measured;
    {
        BenchApp app;
        qrDisplaySettings settings;
        settings.vsync = false;
        RawFrame raw;
        const bool ready = app.Init(reinterpret_cast<HWND>(&provider), settings, false, false) &&
                           floor.MakeCurrent() && raw.Setup(rects) && provider.MakeCurrent();
        if (!ready) {
            std::fprintf(stderr, "bench frame_loop: setup failed\n");
            return 1;
        }
        app.SetResolution(kWidth, kHeight);
        const auto empty = [&] {
            app.rects = nullptr;
            app.Tick();
            glFinish();
        };
        const auto batched = [&] {
            app.rects = &rects;
            app.Tick();
            glFinish();
        };
        const auto straight = [&] { raw.Render(); };
        // A side's first frames after the other side ran are slower, a cost the player, alone in
        // its context, never pays: every round starts each side with frames that are not timed.
        std::vector<double> emptyTimes;
        const bool settledOk = SettleRatio(
            "frame_loop",
            [&](RoundFigures& round) {
                provider.MakeCurrent();
                TimeFrames(batched, 3);
                round.player = TimeFrames(batched, 5);
                emptyTimes.push_back(TimeFrames(empty, 5));
                floor.MakeCurrent();
                TimeFrames(straight, 3);
                round.floor = TimeFrames(straight, 5);
                return true;
            },
            RoundLimits{}, measured);
        // The comparison holds only if both windows end up showing the same picture.
        raw.Render();
        const std::vector<std::uint32_t> floorPicture = raw.ReadWindow();
        provider.MakeCurrent();
        batched();
        const std::size_t differences =
            CountDifferences(ReadFramebuffer(provider.GetWindowFramebuffer()), floorPicture);
        if (differences > floorPicture.size() / 1000) {
            std::fprintf(stderr, "bench frame_loop: the two windows differ in %zu pixels\n", differences);
            return 1;
        }
        if (!settledOk) return 1;
        emptyMs = Median(emptyTimes);
    }
    std::printf(
        "bench frame_loop: ratio %.3f (1,000 batched rectangles presented into a window against the same "
        "rectangles straight to GL into a window, %.3f ms vs %.3f ms a frame = %.0f vs %.0f fps; "
        "empty frame loop %.3f ms; %s), target ≤ 1.15\n",
        measured.ratio, measured.player, measured.floor, 1000.0 / measured.player, 1000.0 / measured.floor,
        emptyMs, measured.Rounds().c_str());
    d3d9::SetContextProvider(nullptr);
    return 0;
}
