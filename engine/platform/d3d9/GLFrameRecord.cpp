// Recording, comparing and letting go of a frame's calls; the device draws them.
#include "platform/d3d9/GLFrameRecord.h"

#include <cstring>
#include <utility>

#include "platform/d3d9/GLSurface9.h"

namespace d3d9 {

namespace {

// Builds up a frame's clears and draws as small commands that point into shared arrays of states,
// bindings, rectangles and vertex bytes. AddClear and AddDraw both go through AddState, which
// stores a state or binding only when it differs from the last one kept. SameAs compares two such
// records piece by piece. References are taken as bindings are stored and given back together,
// with one flag telling whether the record still holds them.
template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
           a.MaxZ == b.MaxZ;
}

} // namespace

// Arrays and matrices are compared as bytes: they hold no padding, and a value that compares
// equal but differs in its bits (0 and -0) only costs a frame drawn again.
bool GLStateBlock::SameAs(const GLStateBlock& other) const {
    return SameBytes(renderStates, other.renderStates) && SameBytes(stageStates, other.stageStates) &&
           SameBytes(samplerStates, other.samplerStates);
}

// Pointers are compared but never followed, so a record whose references are already released can
// still be compared.
bool GLDrawBindings::SameAs(const GLDrawBindings& other) const {
    return SameBytes(textures, other.textures) && SameBytes(textureVersions, other.textureVersions) &&
           renderTarget == other.renderTarget && renderTargetVersion == other.renderTargetVersion &&
           depthStencil == other.depthStencil && depthStencilVersion == other.depthStencilVersion &&
           SameBytes(world.m, other.world.m) && SameBytes(view.m, other.view.m) &&
           SameBytes(projection.m, other.projection.m) && SameViewport(viewport, other.viewport);
}

void GLDrawBindings::AddReferences() const {
    for (IDirect3DBaseTexture9* texture : textures) {
        if (texture) texture->AddRef();
    }
    if (renderTarget) renderTarget->AddRef();
    if (depthStencil) depthStencil->AddRef();
}

void GLDrawBindings::ReleaseReferences() const {
    for (IDirect3DBaseTexture9* texture : textures) {
        if (texture) texture->Release();
    }
    if (renderTarget) renderTarget->Release();
    if (depthStencil) depthStencil->Release();
}

GLFrameRecord::~GLFrameRecord() {
    ReleaseReferences();
}

// Compares only with the last entry kept, so states going A, B, A fill three entries. Serials 5,
// 5, 6 where only the world matrix changes leave one state block and two bindings, and the
// commands get binding indices 0, 0, 1.
void GLFrameRecord::AddState(const GLDrawState& state, Command& command) {
    // The capture the call before was recorded under needs no comparing.
    if (states_.empty() || state.serial != lastSerial_) {
        if (states_.empty() || !states_.back().SameAs(state.states)) states_.push_back(state.states);
        if (bindings_.empty() || !bindings_.back().SameAs(state.bindings)) {
            bindings_.push_back(state.bindings);
            // One set of references per stored entry, not per draw; a texture named by two entries
            // is held twice and released twice.
            state.bindings.AddReferences();
            holdsReferences_ = true;
        }
        lastSerial_ = state.serial;
    }
    // The state in force is the last entry, whether it was just pushed or already there.
    command.states = static_cast<std::uint32_t>(states_.size() - 1);
    command.bindings = static_cast<std::uint32_t>(bindings_.size() - 1);
}

void GLFrameRecord::AddClear(const GLDrawState& state, DWORD count, const D3DRECT* rects, DWORD flags,
                             D3DCOLOR color, float z, DWORD stencil) {
    Command command;
    command.kind = Command::Kind::Clear;
    AddState(state, command);
    command.flags = flags;
    command.color = color;
    command.z = z;
    command.stencil = stencil;
    // The offset is taken before the insert, so it marks where this clear's own rectangles begin.
    command.firstRect = static_cast<std::uint32_t>(rects_.size());
    command.rectCount = count;
    rects_.insert(rects_.end(), rects, rects + count);
    commands_.push_back(command);
}

void GLFrameRecord::AddDraw(const GLDrawState& state, D3DPRIMITIVETYPE type, UINT primitives,
                            const std::uint8_t* vertices, std::size_t bytes) {
    Command command;
    command.kind = Command::Kind::Draw;
    AddState(state, command);
    command.type = type;
    command.primitives = primitives;
    // With 96 bytes already stored, a draw of 48 covers bytes 96 to 143. Offsets are kept rather
    // than pointers because the vector may move as it grows.
    command.firstByte = vertices_.size();
    command.bytes = bytes;
    vertices_.insert(vertices_.end(), vertices, vertices + bytes);
    commands_.push_back(command);
}

bool GLFrameRecord::SameAs(const GLFrameRecord& other) const {
    // Indices are part of each command, so equal commands with equal array sizes let the loops
    // below pair entries by position. The cheaper checks come first.
    if (commands_ != other.commands_ || states_.size() != other.states_.size() ||
        bindings_.size() != other.bindings_.size())
        return false;
    if (rects_.size() != other.rects_.size() || vertices_ != other.vertices_) return false;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (!states_[i].SameAs(other.states_[i])) return false;
    }
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (!bindings_[i].SameAs(other.bindings_[i])) return false;
    }
    // An empty vector may give a null pointer, which memcmp must not be handed even for zero
    // bytes.
    return rects_.empty() ||
           std::memcmp(rects_.data(), other.rects_.data(), rects_.size() * sizeof(D3DRECT)) == 0;
}

// Null stands for a clear recorded without rectangles. The pointer holds only until the record is
// next added to, cleared or swapped.
const D3DRECT* GLFrameRecord::Rects(const Command& command) const {
    return command.rectCount ? rects_.data() + command.firstRect : nullptr;
}

// The flag covers all bindings at once, so a second call does nothing. After this, call Clear
// before recording again: a new binding would set the flag for the older, already released entries
// too.
void GLFrameRecord::ReleaseReferences() {
    if (!holdsReferences_) return;
    holdsReferences_ = false;
    for (const GLDrawBindings& bindings : bindings_)
        bindings.ReleaseReferences();
}

void GLFrameRecord::Clear() {
    // Must come before bindings_ is emptied, as the pointers to release are found only there.
    ReleaseReferences();
    states_.clear();
    bindings_.clear();
    lastSerial_ = 0;
    commands_.clear();
    rects_.clear();
    vertices_.clear();
}

void GLFrameRecord::Swap(GLFrameRecord& other) {
    states_.swap(other.states_);
    bindings_.swap(other.bindings_);
    std::swap(lastSerial_, other.lastSerial_);
    commands_.swap(other.commands_);
    rects_.swap(other.rects_);
    vertices_.swap(other.vertices_);
    // The flag travels with the bindings it describes, so each reference is released once, by the
    // record that ends up with it.
    std::swap(holdsReferences_, other.holdsReferences_);
}

} // namespace d3d9
