// What the frame loop and the primitive batch cost: frames per second of an empty frame loop and
// of one that draws 1,000 rectangles through a primitive batch (one upload, one draw call per
// rectangle), against the same 1,000 rectangles issued straight to GL from one buffer with a
// minimal shader. All at 800 x 600 offscreen through EGL; every frame is finished before the
// clock is read; rounds alternate so both sides see the same machine state.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/qrApplication.h"
#include "platform/d3d9/EglContextProvider.h"
#include "platform/d3d9/GLContextProvider.h"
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

class RawFrame {
public:
    bool Setup(const std::vector<Rect>& rects) {
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        program_ = glCreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) return false;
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

private:
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0, program_ = 0, vertexArray_ = 0, buffer_ = 0;
    std::vector<Vertex> vertices_;
};

double TimeFrames(const std::function<void()>& frame, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           count;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    d3d9::EglContextProvider provider;
    if (!provider.Create()) {
        std::fprintf(stderr, "bench frame_loop: no EGL context: %s\n", provider.Error().c_str());
        return 1;
    }
    d3d9::SetContextProvider(&provider);
    const std::vector<Rect> rects = BuildRects();
    double emptyMs = 0, batchMs = 0, rawMs = 0;
    {
        BenchApp app;
        qrDisplaySettings settings;
        settings.vsync = false;
        RawFrame raw;
        if (!app.Init(nullptr, settings, false, false) || !raw.Setup(rects)) {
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
        TimeFrames(empty, 3);
        TimeFrames(batched, 3);
        TimeFrames(straight, 3);
        std::vector<double> emptyTimes, batchTimes, rawTimes;
        for (int round = 0; round < 9; ++round) {
            emptyTimes.push_back(TimeFrames(empty, 10));
            batchTimes.push_back(TimeFrames(batched, 10));
            rawTimes.push_back(TimeFrames(straight, 10));
        }
        emptyMs = Median(emptyTimes);
        batchMs = Median(batchTimes);
        rawMs = Median(rawTimes);
    }
    std::printf(
        "bench frame_loop: ratio %.3f (1,000 batched rectangles against the same rectangles straight to "
        "GL, %.3f ms vs %.3f ms a frame; empty frame loop %.3f ms = %.0f fps, batched %.0f fps, GL %.0f "
        "fps)\n",
        batchMs / rawMs, batchMs, rawMs, emptyMs, 1000.0 / emptyMs, 1000.0 / batchMs, 1000.0 / rawMs);
    d3d9::SetContextProvider(nullptr);
    return 0;
}
