// The fixed-function pipeline of Direct3D 9 as generated GLSL: one small program per
// combination of texture-stage operations, bound textures, texture-coordinate sets and alpha
// test, built on first use and kept. Generating per state keeps each program as cheap as a
// hand-written one, which matters on a software rasteriser.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/d3d9/GLCommon.h"

namespace d3d9 {

// Stages the programs evaluate: the texture and its mask.
constexpr int kShaderStages = 2;

struct FixedFunctionKey {
    struct Stage {
        std::uint8_t colorOp = 0;      // 0 when the stage and those after it are off
        std::uint8_t colorArg[3] = {}; // arg0, arg1, arg2
        std::uint8_t alphaOp = 0;
        std::uint8_t alphaArg[3] = {};
        std::uint8_t texCoordIndex = 0;
        std::uint8_t hasTexture = 0;
        // The texture holds premultiplied colour (a render target's): read back straight.
        std::uint8_t premultiplied = 0;
    };
    std::array<Stage, kShaderStages> stages;
    std::uint8_t alphaFunc = 0; // 0 when the alpha test is off
    // Texture coordinates are read a nudge's derivative back, for draws whose triangles do not
    // share one slope (the others are moved back in the vertex shader).
    std::uint8_t derivativeNudge = 0;

    bool operator==(const FixedFunctionKey& other) const;
};

struct FixedFunctionKeyHash {
    std::size_t operator()(const FixedFunctionKey& key) const;
};

struct FixedFunctionProgram {
    GLuint program = 0;
    GLint mvp = -1;
    GLint pixelShift = -1;
    GLint yDirection = -1;
    GLint nudge = -1;
    GLint textureFactor = -1;
    GLint alphaRef = -1;
    GLint uvShift = -1;
    // Versions of the uniform values last uploaded into this program.
    std::uint64_t mvpVersion = 0;
    std::uint64_t viewportVersion = 0;
    std::uint64_t factorVersion = 0;
    std::uint64_t alphaRefVersion = 0;
    float uvShiftValue[4] = {};
};

class GLShaderCache {
public:
    GLShaderCache() = default;
    ~GLShaderCache();
    GLShaderCache(const GLShaderCache&) = delete;
    GLShaderCache& operator=(const GLShaderCache&) = delete;

    // The program for `key`, built when first asked for; null when GLSL refuses it (logged).
    FixedFunctionProgram* Get(const FixedFunctionKey& key);
    void Clear();

    static std::string FragmentSource(const FixedFunctionKey& key);

private:
    GLuint VertexShader();

    GLuint vertexShader_ = 0;
    std::unordered_map<FixedFunctionKey, FixedFunctionProgram, FixedFunctionKeyHash> programs_;
};

} // namespace d3d9
