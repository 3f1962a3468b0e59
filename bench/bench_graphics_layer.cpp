// What the Direct3D-shaped layer costs over plain GL: a typical visual-novel frame at 1280 x 720
// (a full-screen background, three large alpha sprites, a text box and 300 small glyph quads in
// one batch) drawn through the engine's device with the state changes the scene objects make,
// and the same draws issued straight to GL with a minimal shader. Both render offscreen through
// EGL, each in a GL context of its own (see FloorContext.h), and finish every frame; batches of
// frames alternate so both see the same machine state, each batch after two frames untimed, for
// rounds over the bench's time.
#include <vector>

#include "BenchTiming.h"
#include "FloorContext.h"
#include "core/qrDisplaySettings.h"
#include "render/qrDXTexture.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kGlyphs = 300;

// The layout is fixed by its users: the layer side copies these bytes as qrDeviceVertex, and the
// raw side reads colour at offset 12 and u, v at offset 16 with a stride of 32. Reordering or
// adding a field breaks both. The raw side never reads mu and mv, but uploads them, so both sides
// carry vertices of the same size.
struct Vertex {
    float x, y, z;
    std::uint32_t color;
    float u, v, mu, mv;
};

// Pixels are 0xAARRGGBB words, row by row with no padding, so pixel (x, y) is at y * width + x.
struct Image {
    unsigned width;
    unsigned height;
    std::vector<std::uint32_t> pixels;
};

// Fills the image from coordinates and seed alone, so both sides upload identical texels. With
// alpha and seed 2, the pixel at x 10, y 5 gets alpha 70 + 15 + 2 = 87, red 12, green 10 and blue
// 2, that is 0x570C0A02; each channel wraps at 256.
Image MakeImage(unsigned width, unsigned height, bool alpha, std::uint32_t seed) {
    Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const std::uint32_t a = alpha ? ((x * 7 + y * 3 + seed) & 0xFF) : 0xFF;
            image.pixels[y * width + x] =
                (a << 24) | (((x + seed) & 0xFF) << 16) | (((y * 2) & 0xFF) << 8) | (seed & 0xFF);
        }
    }
    return image;
}

// The frame's geometry in pixel coordinates (x right, y down, pixel corners on integers), as
// the engine's canvas projection places it.
struct Draw {
    int image; // index into the images, -1 for none
    std::vector<Vertex> vertices;
    bool list; // triangle list, else fan
    // Additive draws add to the target in full; the others first scale it by one minus the source
    // alpha.
    bool additive;
};

// Appends one quad, its corners going round from the top left: a, b, c, d. As a list it takes six
// vertices, as a fan four, and either way it makes two triangles. Only the list form may be called
// repeatedly on one vector, since a fan would join later quads to the first corner.
void AddQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, std::uint32_t color, float u0,
             float v0, float u1, float v1, bool list) {
    const Vertex a{x0, y0, 0, color, u0, v0, 0, 0}, b{x1, y0, 0, color, u1, v0, 0, 0};
    const Vertex c{x1, y1, 0, color, u1, v1, 0, 0}, d{x0, y1, 0, color, u0, v1, 0, 0};
    if (list) {
        out.insert(out.end(), {a, b, d, b, c, d});
    } else {
        out.insert(out.end(), {a, b, c, d});
    }
}

// The order is the painting order: every quad lies at z 0, so a later draw covers or blends over
// an earlier one. Image numbers refer to the order in BuildImages, and both Setup methods make one
// vertex buffer per entry.
std::vector<Draw> BuildFrame() {
    std::vector<Draw> draws;
    Draw background{0, {}, false, false};
    AddQuad(background.vertices, 0, 0, kWidth, kHeight, 0xFFFFFFFF, 0, 0, 1, 1, false);
    draws.push_back(background);
    for (int i = 0; i < 3; ++i) {
        Draw sprite{1 + i, {}, false, i == 2};
        // The sprites start at x 60, 440 and 820 and are 520 wide, so neighbours overlap by 140
        // pixels and the last runs to 1340, where the frame cuts off 60. Their 520 by 660 size
        // matches their images texel for pixel.
        const float x = 60.0f + i * 380.0f;
        AddQuad(sprite.vertices, x, 40, x + 520, 700, 0xFFFFFFFF, 0, 0, 1, 1, false);
        draws.push_back(sprite);
    }
    // With no image the vertex colour stands alone; its alpha of 0xB0 is 176 of 255, so about 69
    // percent of the box covers what lies below.
    Draw box{-1, {}, false, false};
    AddQuad(box.vertices, 40, 500, 1240, 700, 0xB0202040, 0, 0, 1, 1, false);
    draws.push_back(box);
    Draw text{4, {}, true, false};
    // Sixty glyphs to a row make five rows, and the image serves as a 16 by 16 grid of cells.
    // Glyph 137 is in column 17 of row 2, at x 383 and y 588, and takes cell column 9, row 8, so u
    // is 0.5625 and v is 0.5.
    for (int g = 0; g < kGlyphs; ++g) {
        const float x = 60.0f + (g % 60) * 19.0f;
        const float y = 520.0f + (g / 60) * 34.0f;
        const float u = (g % 16) / 16.0f;
        const float v = ((g / 16) % 16) / 16.0f;
        AddQuad(text.vertices, x, y, x + 16, y + 24, 0xFFFFFFFF, u, v, u + 1.0f / 16, v + 1.0f / 16, true);
    }
    draws.push_back(text);
    return draws;
}

std::vector<Image> BuildImages() {
    return {MakeImage(kWidth, kHeight, false, 1), MakeImage(520, 660, true, 2), MakeImage(520, 660, true, 3),
            MakeImage(520, 660, true, 4), MakeImage(256, 256, true, 5)};
}

// ---------------------------------------------------------------- through the layer

class LayerFrame {
public:
    // Textures are stored in the order of the images and buffers in the order of the draws,
    // because Render finds them by those indices. It must succeed before Render, which uses the
    // device pointer fetched here.
    bool Setup(const std::vector<Draw>& draws, const std::vector<Image>& images) {
        qrDisplaySettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        qrDirectXDevice* owner = qrDirectXDevice::Instance();
        if (!owner->Init(nullptr, false, false, false, settings)) return false;
        device_ = owner->GetDevice();
        for (const Image& image : images) {
            qrDXTexture* texture = owner->CreateTexture(image.width, image.height, D3DUSAGE_DYNAMIC,
                                                        D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
            if (!texture) return false;
            D3DLOCKED_RECT locked;
            texture->GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
            // Pitch is the byte distance between rows and may exceed width * 4, so each row is
            // copied on its own.
            for (unsigned y = 0; y < image.height; ++y)
                std::copy_n(&image.pixels[y * image.width], image.width,
                            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                             y * locked.Pitch));
            texture->GetTexture()->UnlockRect(0);
            textures_.push_back(texture);
        }
        for (const Draw& draw : draws) {
            qrDXVertexBuffer* buffer = owner->CreateVertexBuffer(static_cast<unsigned>(draw.vertices.size()));
            if (!buffer) return false;
            qrDeviceVertex* out = nullptr;
            buffer->Lock(&out);
            // The cast holds only while Vertex and qrDeviceVertex agree in size and field order;
            // change them together.
            std::copy_n(reinterpret_cast<const qrDeviceVertex*>(draw.vertices.data()), draw.vertices.size(),
                        out);
            buffer->Unlock();
            buffers_.push_back(buffer);
        }
        // The frame loop's canvas projection, with the pixel corners the quads were built on.
        D3DXMatrixOrthoOffCenterLH(&projection_, -0.5f, kWidth - 0.5f, kHeight - 0.5f, -0.5f, 0.0f, 1.0f);
        D3DXMatrixIdentity(&identity_);
        return true;
    }

    // Expects the same draws that Setup was given, as draw i is paired with buffer i, and the
    // layer's context to be current.
    void Render(const std::vector<Draw>& draws) {
        device_->SetTransform(D3DTS_PROJECTION, &projection_);
        device_->BeginScene();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const Draw& draw = draws[i];
            // What a scene object does around its draw: world transform, blend states and
            // sampler addressing saved and set, the texture bound, then everything put back.
            device_->SetTransform(D3DTS_WORLD, &identity_);
            DWORD source = 0, dest = 0, op = 0, addressU = 0, addressV = 0;
            // These reads belong to the measured cost, and they supply the values put back after
            // the draw.
            device_->GetRenderState(D3DRS_SRCBLEND, &source);
            device_->GetRenderState(D3DRS_DESTBLEND, &dest);
            device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
            device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &addressU);
            device_->GetSamplerState(0, D3DSAMP_ADDRESSV, &addressV);
            device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND, draw.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            device_->SetTexture(0, draw.image >= 0 ? textures_[draw.image]->GetTexture() : nullptr);
            buffers_[i]->Bind(device_);
            // Direct3D counts primitives, not vertices: the text's 1800 vertices are 600
            // triangles, a fan's 4 are 2. A fan needs at least three vertices, or the unsigned
            // subtraction would wrap or leave nothing to draw.
            const UINT count = static_cast<UINT>(draw.vertices.size());
            if (draw.list) {
                device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count / 3);
            } else {
                device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, count - 2);
            }
            device_->SetTexture(0, nullptr);
            device_->SetRenderState(D3DRS_SRCBLEND, source);
            device_->SetRenderState(D3DRS_DESTBLEND, dest);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, op);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV);
        }
        device_->EndScene();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
        // Waits until the GPU has finished, so the time covers the drawing itself and not just the
        // queuing of commands.
        glFinish();
    }

private:
    IDirect3DDevice9* device_ = nullptr;
    std::vector<qrDXTexture*> textures_;
    std::vector<qrDXVertexBuffer*> buffers_;
    D3DXMATRIX projection_;
    D3DXMATRIX identity_;
};

// ---------------------------------------------------------------- straight to GL

const char* kRawVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform vec2 u_scale;
out vec4 v_color;
out vec2 v_uv;
void main() {
    gl_Position = vec4(a_position.x * u_scale.x - 1.0, a_position.y * u_scale.y - 1.0, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// Untextured draws take white in place of the texel, so the product is the plain vertex colour and
// one program serves every draw.
const char* kRawFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform float u_textured;
out vec4 o_color;
void main() {
    vec4 t = u_textured > 0.5 ? texture(u_texture, v_uv) : vec4(1.0);
    o_color = t * v_color;
}
)";

// Does the same draws without saving or restoring state. It can leave its settings behind because
// its context is not shared with the layer, and Render relies on the uniforms and enabled
// attributes that Setup left there.
class RawFrame {
public:
    // Needs the floor context current, since every GL object made here belongs to it.
    bool Setup(const std::vector<Draw>& draws, const std::vector<Image>& images) {
        if (!CreateFloorWindow(kWidth, kHeight, framebuffer_, color_, depth_)) return false;
        program_ = LinkFloorProgram(kRawVertex, kRawFragment);
        if (!program_) return false;
        textured_ = glGetUniformLocation(program_, "u_textured");

        for (const Image& image : images) {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // This format and type pair reads each 32-bit word as 0xAARRGGBB, the way MakeImage
            // wrote it, so no channel swap is needed.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
                         static_cast<GLsizei>(image.height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         image.pixels.data());
            // The default minifying filter expects mipmaps; with level 0 alone the texture would
            // be incomplete and would not sample properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            textures_.push_back(texture);
        }
        glGenVertexArrays(1, &vertexArray_);
        // The vertex array records the attribute enables made below, so it has to be bound before
        // them.
        glBindVertexArray(vertexArray_);
        for (const Draw& draw : draws) {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.vertices.size() * sizeof(Vertex)),
                         draw.vertices.data(), GL_STATIC_DRAW);
            buffers_.push_back(buffer);
        }
        // glUniform calls act on the program in use, so this comes before them.
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
        // Maps pixels to clip space together with the shader's subtraction of 1: x 640 gives 0 and
        // x 1280 gives 1.
        glUniform2f(glGetUniformLocation(program_, "u_scale"), 2.0f / kWidth, 2.0f / kHeight);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        return true;
    }

    void Render(const std::vector<Draw>& draws) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(program_);
        glBindVertexArray(vertexArray_);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // All quads have the same depth, so an equal value must pass; with GL_LESS, later draws
        // would vanish wherever an earlier one had been.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const Draw& draw = draws[i];
            glBlendFunc(GL_SRC_ALPHA, draw.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glBindTexture(GL_TEXTURE_2D, draw.image >= 0 ? textures_[draw.image] : 0);
            glUniform1f(textured_, draw.image >= 0 ? 1.0f : 0.0f);
            glBindBuffer(GL_ARRAY_BUFFER, buffers_[i]);
            // An attribute pointer captures the buffer bound at the time of the call, so all three
            // are set again after each buffer change.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
            // GL_BGRA as the size takes the bytes as blue, green, red, alpha, which is how a
            // 0xAARRGGBB word lies in little-endian memory. It requires normalised unsigned bytes.
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(16));
            glDrawArrays(draw.list ? GL_TRIANGLES : GL_TRIANGLE_FAN, 0,
                         static_cast<GLsizei>(draw.vertices.size()));
        }
        glFinish();
    }

private:
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint textured_ = -1;
    std::vector<GLuint> textures_;
    std::vector<GLuint> buffers_;
};

} // namespace

int main() {
    d3d9::EglContextProvider provider;
    if (!InstallContext(provider, "graphics_layer")) return 1;
    const std::vector<Draw> draws = BuildFrame();
    const std::vector<Image> images = BuildImages();
    LayerFrame layer;
    RawFrame raw;
    FloorContext floor;
    // The order matters: the layer is set up first, the floor context must be current before the
    // raw side makes its GL objects, and the provider's context is made current again for the
    // warm-up that follows. The first failure skips the rest.
    const bool ready = layer.Setup(draws, images) && floor.Create() && floor.MakeCurrent() &&
                       raw.Setup(draws, images) && provider.MakeCurrent();
    if (!ready) {
        std::fprintf(stderr, "bench graphics_layer: setup failed\n");
        return 1;
    }
    // Warm-up: shader compilation and first-touch of every texture.
    TimeFrames([&] { layer.Render(draws); }, 3);
    floor.MakeCurrent();
    TimeFrames([&] { raw.Render(draws); }, 3);
    SettledRatio measured;
    const bool ok = SettleRatio(
        "graphics_layer",
        [&](RoundFigures& round) {
            // Each side's context is made current before its frames; the two untimed frames absorb
            // the switch, and the next eight are timed.
            provider.MakeCurrent();
            TimeFrames([&] { layer.Render(draws); }, 2);
            round.player = TimeFrames([&] { layer.Render(draws); }, 8);
            floor.MakeCurrent();
            TimeFrames([&] { raw.Render(draws); }, 2);
            round.floor = TimeFrames([&] { raw.Render(draws); }, 8);
            return true;
        },
        RoundLimits{}, measured);
    // A round ends with the floor context current, so the layer's own is brought back before its
    // device is destroyed.
    provider.MakeCurrent();
    if (ok) {
        std::printf("bench graphics_layer: ratio %.3f (layer frame against raw GL frame at %dx%d, %.2f ms vs "
                    "%.2f ms, %s), target ≤ 1.15\n",
                    measured.ratio, kWidth, kHeight, measured.player, measured.floor,
                    measured.Rounds().c_str());
    }
    qrDirectXDevice::Destroy();
    // The provider is a local of main, so it is unregistered before it goes out of scope, and only
    // after the device is gone.
    d3d9::SetContextProvider(nullptr);
    // The exit status tells whether the measurement succeeded, not whether the ratio met the
    // target.
    return ok ? 0 : 1;
}
