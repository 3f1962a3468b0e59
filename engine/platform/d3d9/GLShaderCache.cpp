// Fixed-function texture stages as GLSL. Each active stage computes colour and alpha from its
// arguments (diffuse, current, texture, texture factor, with complement and alpha-replicate
// modifiers), clamped to 0..1 like the hardware did wherever the result can leave that range; a
// stage whose colour operation is DISABLE ends the cascade. A stage without a texture reads
// opaque white; one whose texture holds premultiplied colour (a render target's) reads it
// straight, as every other picture reads, so every blend and stage operation treats a picture
// composed in a target like any picture: its colour is divided by its alpha after filtering,
// which filters it as premultiplied colour should be. The alpha test compares the 8-bit alpha
// with the reference and discards what fails.
#include "platform/d3d9/GLShaderCache.h"

#include <cstring>
#include <vector>

#include "core/qrDebug.h"

namespace d3d9 {

bool FixedFunctionKey::operator==(const FixedFunctionKey& other) const {
    return std::memcmp(stages.data(), other.stages.data(), sizeof(Stage) * kShaderStages) == 0 &&
           alphaFunc == other.alphaFunc && derivativeNudge == other.derivativeNudge;
}

std::size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.stages.data());
    for (std::size_t i = 0; i < sizeof(FixedFunctionKey::Stage) * kShaderStages; ++i)
        mix(bytes[i]);
    mix(key.alphaFunc);
    mix(key.derivativeNudge);
    return static_cast<std::size_t>(hash);
}

namespace {

// u_yDirection is -1 for render-target textures (clip-space y negated, so rows run top first)
// and 1 for the back buffer, drawn the window's way. u_pixelShift moves geometry half a pixel
// right and half a pixel towards the picture's bottom row, so Direct3D's pixel centres on
// integer coordinates land on GL's (on the back buffer a 64th of a pixel less, see the device).
// u_uvShift moves the texture coordinates back where they were before that 64th, for draws whose
// coordinates all move alike (0 elsewhere).
const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
uniform mat4 u_mvp;
uniform vec2 u_pixelShift;
uniform float u_yDirection;
uniform vec4 u_uvShift;
out vec4 v_color;
out vec2 v_uv0;
out vec2 v_uv1;
void main() {
    vec4 p = u_mvp * vec4(a_position, 1.0);
    p.y *= u_yDirection;
    p.xy += u_pixelShift * p.w;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    v_color = a_color;
    v_uv0 = a_uv0 + u_uvShift.xy;
    v_uv1 = a_uv1 + u_uvShift.zw;
}
)";

std::string ArgumentSource(std::uint8_t argument, int stage, bool alpha) {
    std::string value;
    switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        value = "diffuse";
        break;
    case D3DTA_CURRENT:
        value = "current";
        break;
    case D3DTA_TEXTURE:
        value = "t" + std::to_string(stage);
        break;
    case D3DTA_TFACTOR:
        value = "u_textureFactor";
        break;
    case D3DTA_TEMP:
        value = "temp";
        break;
    default:
        value = "vec4(0.0)";
        break; // specular and per-stage constants are not emulated
    }
    if (argument & D3DTA_ALPHAREPLICATE) value = "vec4((" + value + ").a)";
    if (argument & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
    return "(" + value + (alpha ? ").a" : ").rgb");
}

std::string OperationSource(std::uint8_t op, const std::string& a0, const std::string& a1,
                            const std::string& a2, int stage, bool alpha) {
    const std::string pass = alpha ? "current.a" : "current.rgb";
    const std::string texture = "t" + std::to_string(stage);
    switch (op) {
    case D3DTOP_DISABLE:
        return pass;
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return a1 + " * " + a2 + " * 2.0";
    case D3DTOP_MODULATE4X:
        return a1 + " * " + a2 + " * 4.0";
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
        return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", " + texture + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", u_textureFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        return a1 + " * " + a2;
    }
}

const char* AlphaTestSource(std::uint8_t func) {
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "alpha < u_alphaRef";
    case D3DCMP_EQUAL:
        return "alpha == u_alphaRef";
    case D3DCMP_LESSEQUAL:
        return "alpha <= u_alphaRef";
    case D3DCMP_GREATER:
        return "alpha > u_alphaRef";
    case D3DCMP_NOTEQUAL:
        return "alpha != u_alphaRef";
    case D3DCMP_GREATEREQUAL:
        return "alpha >= u_alphaRef";
    default:
        return nullptr;
    }
}

// A stage that only selects or multiplies values in 0..1 (colours, textures and the texture factor
// are; so is the current value, as every stage either clamps it or keeps it in range) stays in
// range, and its clamp would change no pixel, yet a software rasteriser pays for it in every
// fragment. An interpolated colour may stray past 0 or 1 by a rounding step; every colour target
// of the layer holds 8 bits a channel, and GL clamps what a fragment writes to such a target
// before it blends or stores it.
bool KeepsRange(std::uint8_t op) {
    return op == D3DTOP_DISABLE || op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2 ||
           op == D3DTOP_MODULATE;
}

GLuint Compile(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    qrDebug::Instance()->Error("GL shader does not compile: %s", log);
    glDeleteShader(shader);
    return 0;
}

} // namespace

// u_nudge is how far, in pixels, the geometry was moved up GL's y to settle rasterisation ties
// (0 on top-first targets): where the vertex shader could not move the texture coordinates back,
// they are read where they were before the move.
std::string GLShaderCache::FragmentSource(const FixedFunctionKey& key) {
    std::string body;
    bool read[2] = {false, false};
    for (int s = 0; s < kShaderStages; ++s) {
        const FixedFunctionKey::Stage& stage = key.stages[s];
        if (stage.colorOp == 0) break;
        const std::string t = "t" + std::to_string(s);
        if (stage.hasTexture) {
            read[stage.texCoordIndex & 1] = true;
            body += "    vec4 " + t + " = texture(u_texture" + std::to_string(s) + ", uv" +
                    std::to_string(stage.texCoordIndex) + ");\n";
            // No more than full: rounding may leave a channel a step above its alpha.
            if (stage.premultiplied)
                body += "    " + t + ".rgb = " + t + ".a > 0.0 ? min(" + t + ".rgb / " + t +
                        ".a, vec3(1.0)) : vec3(0.0);\n";
        } else {
            body += "    vec4 " + t + " = vec4(1.0);\n";
        }
        const std::string color = OperationSource(stage.colorOp, ArgumentSource(stage.colorArg[0], s, false),
                                                  ArgumentSource(stage.colorArg[1], s, false),
                                                  ArgumentSource(stage.colorArg[2], s, false), s, false);
        const std::string alpha = OperationSource(stage.alphaOp, ArgumentSource(stage.alphaArg[0], s, true),
                                                  ArgumentSource(stage.alphaArg[1], s, true),
                                                  ArgumentSource(stage.alphaArg[2], s, true), s, true);
        if (KeepsRange(stage.colorOp) && KeepsRange(stage.alphaOp))
            body += "    current = vec4(" + color + ", " + alpha + ");\n";
        else
            body += "    current = clamp(vec4(" + color + ", " + alpha + "), 0.0, 1.0);\n";
    }
    if (const char* test = AlphaTestSource(key.alphaFunc)) {
        body += "    float alpha = floor(current.a * 255.0 + 0.5);\n";
        body += std::string("    if (!(") + test + ")) discard;\n";
    }
    // Only coordinates that are read pay for the correction; colours move too little to show.
    std::string coordinates;
    for (int set = 0; set < 2; ++set) {
        if (!read[set]) continue;
        const std::string n = std::to_string(set);
        coordinates += "    vec2 uv" + n + " = v_uv" + n;
        if (key.derivativeNudge) coordinates += " + dFdy(v_uv" + n + ") * u_nudge";
        coordinates += ";\n";
    }
    return std::string("#version 330 core\n"
                       "in vec4 v_color;\n"
                       "in vec2 v_uv0;\n"
                       "in vec2 v_uv1;\n"
                       "uniform sampler2D u_texture0;\n"
                       "uniform sampler2D u_texture1;\n"
                       "uniform vec4 u_textureFactor;\n"
                       "uniform float u_alphaRef;\n"
                       "uniform float u_nudge;\n"
                       "out vec4 o_color;\n"
                       "void main() {\n"
                       "    vec4 diffuse = v_color;\n"
                       "    vec4 current = diffuse;\n"
                       "    vec4 temp = vec4(0.0);\n") +
           coordinates + body + "    o_color = current;\n}\n";
}

GLShaderCache::~GLShaderCache() {
    Clear();
}

void GLShaderCache::Clear() {
    for (auto& entry : programs_)
        glDeleteProgram(entry.second.program);
    programs_.clear();
    if (vertexShader_) glDeleteShader(vertexShader_);
    vertexShader_ = 0;
}

GLuint GLShaderCache::VertexShader() {
    if (!vertexShader_) vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexSource);
    return vertexShader_;
}

FixedFunctionProgram* GLShaderCache::Get(const FixedFunctionKey& key) {
    const auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.program ? &found->second : nullptr;

    FixedFunctionProgram& entry = programs_[key];
    const GLuint vertex = VertexShader();
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentSource(key));
    if (!vertex || !fragment) {
        if (fragment) glDeleteShader(fragment);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        qrDebug::Instance()->Error("GL program does not link: %s", log);
        glDeleteProgram(program);
        return nullptr;
    }
    entry.program = program;
    entry.mvp = glGetUniformLocation(program, "u_mvp");
    entry.pixelShift = glGetUniformLocation(program, "u_pixelShift");
    entry.yDirection = glGetUniformLocation(program, "u_yDirection");
    entry.nudge = glGetUniformLocation(program, "u_nudge");
    entry.textureFactor = glGetUniformLocation(program, "u_textureFactor");
    entry.alphaRef = glGetUniformLocation(program, "u_alphaRef");
    entry.uvShift = glGetUniformLocation(program, "u_uvShift");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture0"), 0);
    glUniform1i(glGetUniformLocation(program, "u_texture1"), 1);
    return &entry;
}

} // namespace d3d9
