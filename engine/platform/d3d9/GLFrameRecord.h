// One frame's drawing as the device was asked for it: every clear and draw with the states it
// was made under and the vertices it read. A window shows the same picture until it is told
// otherwise, so a frame asked for exactly as the one before need not be drawn or shown again;
// the device keeps the frame's calls here until the end of the scene, compares them with the
// last frame it drew, and only then draws them (or not). Nothing is compared by hash: two
// records are the same only when every state, vertex and rectangle is.
//
// A texture or surface is named by its address and its content version: a texture written
// again, or a new one where an old one was, reads as another. While a record holds calls not yet
// drawn it keeps a reference on every texture and surface they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d9/GLShaderCache.h"
#include "platform/d3d9/d3d9.h"

namespace d3d9 {

class GLSurface9;

// The render, stage and sampler states that reach GL (stages and samplers the shaders never
// see are left out): over a kilobyte, and the same for most draws of a frame.
struct GLStateBlock {
    DWORD renderStates[kD3DRenderStateCount] = {};
    DWORD stageStates[kShaderStages][kD3DTextureStageStateCount] = {};
    DWORD samplerStates[kShaderStages][kD3DSamplerStateCount] = {};

    bool SameAs(const GLStateBlock& other) const;
};

// What a draw reads besides those states: the textures with their versions, the targets, the
// transforms and the viewport. The world transform differs from one object's draw to the next.
struct GLDrawBindings {
    IDirect3DBaseTexture9* textures[kShaderStages] = {};
    std::uint64_t textureVersions[kShaderStages] = {};
    GLSurface9* renderTarget = nullptr;
    std::uint64_t renderTargetVersion = 0;
    GLSurface9* depthStencil = nullptr;
    std::uint64_t depthStencilVersion = 0;
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DVIEWPORT9 viewport{};

    bool SameAs(const GLDrawBindings& other) const;
    // A reference on each texture and target named, and letting go of them.
    void AddReferences() const;
    void ReleaseReferences() const;
};

// What a clear or a draw depends on beyond its own arguments.
struct GLDrawState {
    GLStateBlock states;
    GLDrawBindings bindings;
    // Which capture of the device's states this is: two with one serial are the same without
    // comparing them.
    std::uint64_t serial = 0;

    void AddReferences() const { bindings.AddReferences(); }
    void ReleaseReferences() const { bindings.ReleaseReferences(); }
};

class GLFrameRecord {
public:
    struct Command {
        enum class Kind : std::uint8_t { Clear, Draw };
        Kind kind = Kind::Clear;
        // Indices into the record's state blocks and bindings.
        std::uint32_t states = 0;
        std::uint32_t bindings = 0;
        // A clear.
        DWORD flags = 0;
        D3DCOLOR color = 0;
        float z = 0.0f;
        DWORD stencil = 0;
        std::uint32_t firstRect = 0;
        std::uint32_t rectCount = 0;
        // A draw: its vertices are the record's bytes [firstByte, firstByte + bytes).
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
        UINT primitives = 0;
        std::size_t firstByte = 0;
        std::size_t bytes = 0;

        bool operator==(const Command&) const = default;
    };

    GLFrameRecord() = default;
    ~GLFrameRecord();
    GLFrameRecord(const GLFrameRecord&) = delete;
    GLFrameRecord& operator=(const GLFrameRecord&) = delete;

    void AddClear(const GLDrawState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                  float z, DWORD stencil);
    void AddDraw(const GLDrawState& state, D3DPRIMITIVETYPE type, UINT primitives,
                 const std::uint8_t* vertices, std::size_t bytes);

    bool Empty() const { return commands_.empty(); }
    bool SameAs(const GLFrameRecord& other) const;

    const std::vector<Command>& Commands() const { return commands_; }
    // The state the command was recorded under, where the record keeps it.
    const GLStateBlock& States(const Command& command) const { return states_[command.states]; }
    const GLDrawBindings& Bindings(const Command& command) const { return bindings_[command.bindings]; }
    const D3DRECT* Rects(const Command& command) const;
    const std::vector<std::uint8_t>& Vertices() const { return vertices_; }

    // Lets go of the references; what is recorded stays, to compare with.
    void ReleaseReferences();
    // Empties the record (its memory is kept for the next frame).
    void Clear();
    // Swaps contents with another record.
    void Swap(GLFrameRecord& other);

private:
    // The command's indices of the state, each part kept once for the calls in a row that share
    // it: a frame of thousands of objects keeps one state block, and bindings that differ in
    // little more than the world transform.
    void AddState(const GLDrawState& state, Command& command);

    std::vector<GLStateBlock> states_;
    std::vector<GLDrawBindings> bindings_;
    std::uint64_t lastSerial_ = 0; // of the state added last, 0 for none
    std::vector<Command> commands_;
    std::vector<D3DRECT> rects_;
    std::vector<std::uint8_t> vertices_;
    bool holdsReferences_ = false;
};

} // namespace d3d9
