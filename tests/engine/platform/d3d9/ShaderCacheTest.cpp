// The fixed-function programs as GLSL: which texture stages pay for a clamp.
#include <gtest/gtest.h>

#include "platform/d3d9/GLShaderCache.h"

namespace {

// A key with stage 0 on (texture times diffuse unless the case says otherwise) and stage 1 off.
d3d9::FixedFunctionKey OneStage(std::uint8_t colorOp, std::uint8_t alphaOp) {
    d3d9::FixedFunctionKey key;
    d3d9::FixedFunctionKey::Stage& stage = key.stages[0];
    stage.colorOp = colorOp;
    stage.colorArg[1] = D3DTA_TEXTURE;
    stage.colorArg[2] = D3DTA_DIFFUSE;
    stage.alphaOp = alphaOp;
    stage.alphaArg[1] = D3DTA_TEXTURE;
    stage.alphaArg[2] = D3DTA_DIFFUSE;
    stage.hasTexture = 1;
    return key;
}

// Only a stage whose colour or alpha can leave 0..1 clamps it: every fragment pays for a clamp.
TEST(ShaderCache, OnlyStagesThatCanLeaveTheRangeClampIt) {
    struct Case {
        const char* name;
        std::uint8_t colorOp;
        std::uint8_t alphaOp;
        bool clamps;
    };
    const Case cases[] = {
        {"modulate", D3DTOP_MODULATE, D3DTOP_MODULATE, false},
        {"select", D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, false},
        {"alpha passed on", D3DTOP_MODULATE, D3DTOP_DISABLE, false},
        {"add", D3DTOP_ADD, D3DTOP_MODULATE, true},
        {"modulate 2x", D3DTOP_MODULATE2X, D3DTOP_MODULATE, true},
        {"alpha subtracted", D3DTOP_MODULATE, D3DTOP_SUBTRACT, true},
        {"signed", D3DTOP_ADDSIGNED, D3DTOP_SELECTARG1, true},
    };
    for (const Case& c : cases) {
        const std::string source = d3d9::GLShaderCache::FragmentSource(OneStage(c.colorOp, c.alphaOp));
        EXPECT_EQ(source.find("clamp(") != std::string::npos, c.clamps) << c.name << "\n" << source;
    }
}

} // namespace
