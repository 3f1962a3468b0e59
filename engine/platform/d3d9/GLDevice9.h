// The Direct3D 9 device over one GL 3.3 core context. Render-target textures are framebuffer
// objects drawn with clip-space y negated, so their rows run top first and v = 0 is the top as
// on Direct3D. The back buffer is drawn the window's way instead (rows bottom first, viewport
// and clear rectangles mirrored), straight into the window's drawable, so Present is only the
// swap. Where there is no window, or the window's drawable cannot stand in for the back buffer
// (another size, no depth-stencil), the back buffer is a texture drawn the same way and Present
// copies it. Render, texture-stage and sampler states live in a cache (Get answers from it) and
// reach GL lazily, group by group, at the next draw or clear.
//
// Where frames are shown in a window, a scene's clears and draws are recorded and drawn at its
// end, and only when they differ from the last frame drawn: a still page is then neither drawn
// nor swapped again (see GLFrameRecord), which spares a software rasteriser redrawing it sixty
// times a second. Anything that must see the scene's pixels before its end (a read, a texture
// written after a draw that used it) draws what was recorded first and the rest of the scene
// goes straight to GL.
#pragma once

#include <cstdint>
#include <thread>

#include "platform/d3d9/GLCommon.h"
#include "platform/d3d9/GLFrameRecord.h"
#include "platform/d3d9/GLSamplerCache.h"
#include "platform/d3d9/GLShaderCache.h"
#include "platform/d3d9/GlyphAtlas.h"

namespace d3d9 {

class GLDirect3D9;
class GLSurface9;
class GLTexture9;
class GLVertexBuffer9;

class GLDevice9 final : public IDirect3DDevice9 {
public:
    static HRESULT Create(GLDirect3D9* d3d, D3DPRESENT_PARAMETERS* params, GLDevice9** device);

    // Like Direct3D, resources do not keep the device alive: the last Release shuts the device
    // down, and its memory goes once the last resource created on it is gone too.
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;

    // ---- services for the layer's resources and helpers (window thread unless noted)
    GLDirect3D9* Direct3D() const { return d3d_; }
    D3DCAPS9 Caps() const;
    // Any thread.
    bool OnDeviceThread() const { return std::this_thread::get_id() == thread_; }
    // Every resource reports its birth and death: default-pool resources must all be gone
    // before Reset, as on Direct3D, and the device's memory outlives its last resource.
    void ResourceCreated(D3DPOOL pool, std::uint64_t bytes);
    void ResourceDestroyed(D3DPOOL pool, std::uint64_t bytes);
    // Binds a texture for an upload on a unit the shaders never sample.
    void BindTextureForUpload(GLuint name);
    void ForgetTexture(GLuint name);
    void ForgetBuffer(GLuint name);
    // Reads a colour surface back (rows top first, 0xAARRGGBB).
    bool ReadPixels(GLSurface9* surface, std::uint32_t* pixels);
    // A texture is about to be written on the device's thread: recorded calls that read it
    // are drawn first, with what it held when they were made.
    void TextureWritten();
    // Whether frames like the one before are left out: by default where there is a window to
    // show them; tests turn it on without one.
    void SetFrameReuse(bool on) { reuseOverride_ = on ? 1 : 0; }
    // Frames left out so far.
    std::uint64_t FramesReused() const { return framesReused_; }
    // The glyph atlases of the fonts made on the device; dropped when it shuts down.
    GlyphAtlas::Registry& GlyphAtlases() { return glyphAtlases_; }

private:
    explicit GLDevice9(GLDirect3D9* d3d);
    ~GLDevice9() override;
    void Shutdown();
    HRESULT Initialise(D3DPRESENT_PARAMETERS* params);
    HRESULT CreateSwapChain(const D3DPRESENT_PARAMETERS& params);
    void ReleaseSwapChain();
    // Lets go of the textures, vertex stream and render targets bound to the device; the
    // targets go back to the swap chain's own.
    void ReleaseBindings();
    void ResetStates();
    UINT SwapInterval() const;

    void BindForReading(GLuint texture);
    void BindDrawFramebuffer(GLuint framebuffer);
    // Decides where the back buffer is drawn until the next Present or reset: into the window
    // when it has the back buffer's size, a depth-stencil where one is needed, and the last
    // Present showed the whole back buffer in the whole window.
    void ChooseBackBufferHome();
    // Copies the offscreen back buffer into the window, scaled where the rectangles differ.
    void CopyBackBufferToWindow(const RECT& from, const RECT& to, int windowHeight);
    void ApplyFramebuffer();
    void ApplyViewport();
    void ApplyBlend();
    void ApplyDepthStencil();
    void ApplyRaster();
    void ApplySamplers();
    void ApplyTextures();
    bool ApplyProgram();
    // The alpha test would drop only pixels of alpha 0, which leave no mark: the blend keeps the
    // target as it was under them and nothing is written to depth or stencil.
    bool AlphaTestLeavesNoMark() const;
    void ApplyVertexStream();
    void AttachVertices(GLuint buffer, std::size_t offset);

    HRESULT ClearNow(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    // `vertices` holds the draw's stream from its vertex 0 (the one `first` counts from).
    HRESULT DrawNow(GLenum mode, GLint first, GLsizei count, const std::uint8_t* vertices);
    // On a bottom-first target, how the draw reads its texture coordinates from before the tie
    // nudge: moved back by one shift for the whole draw, or by their derivative where its
    // triangles disagree (another program).
    void PlaceTextureCoordinates(GLenum mode, const std::uint8_t* vertices, GLsizei count);
    // The texture set on a shader stage, and its content version (0 without one).
    GLTexture9* StageTexture(int stage) const;
    std::uint64_t StageTextureVersion(int stage) const;
    void CaptureState(GLDrawState& state);
    // The states now, captured again only after a setter ran or a texture was written.
    const GLDrawState& CurrentState();
    // Sets the states a recorded call was made under (the textures and targets with references),
    // read where the record keeps them: a replay sets them for every run of calls that share them.
    void RestoreState(const GLStateBlock& states, const GLDrawBindings& bindings);
    // Draws what the record holds, then puts the device's states back as they were.
    void Replay(const GLFrameRecord& record);
    // Draws what this scene recorded so far; the rest of it goes straight to GL.
    void StopRecording();
    // Draws the frame held back at the end of its scene.
    void DrawHeldFrame();
    // Forgets recorded and drawn frames (a reset, shutdown or a lost Present).
    void DropFrames();
    bool ReusesFrames() const;
    void UpdateCombinedMatrix();
    // The matrix a transform state names; null for states the device does not keep.
    D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE state);

    enum Dirty : std::uint32_t {
        kFramebuffer = 1u << 0,
        kViewport = 1u << 1,
        kBlend = 1u << 2,
        kDepthStencil = 1u << 3,
        kRaster = 1u << 4,
        kSamplers = 1u << 5,
        kTextures = 1u << 6,
        kProgram = 1u << 7,
        kVertexStream = 1u << 8,
        kAll = 0x1FF,
    };
    static std::uint32_t RenderStateGroups(D3DRENDERSTATETYPE state);

    GLDirect3D9* d3d_;
    std::thread::id thread_;
    D3DPRESENT_PARAMETERS params_;

    GLSurface9* backBuffer_ = nullptr;
    GLSurface9* autoDepthStencil_ = nullptr;
    GLSurface9* renderTarget_ = nullptr;
    GLSurface9* depthStencil_ = nullptr;
    GLuint drawFramebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    // What GL_DRAW_FRAMEBUFFER holds; kUnknownFramebuffer after someone else may have bound one.
    GLuint boundFramebuffer_ = 0;
    bool backBufferInWindow_ = false;
    GLuint windowFramebuffer_ = 0;
    bool lastPresentWhole_ = true;
    // The current target is drawn the window's way: rows bottom first, clip-space y kept.
    bool bottomUp_ = false;
    UINT targetHeight_ = 0;
    bool targetHasDepth_ = false;
    bool targetHasStencil_ = false;
    GLuint readAttached_ = 0; // colour texture attached to readFramebuffer_
    GLuint vertexArray_ = 0;
    GLSamplerCache samplerCache_;
    GLuint boundSamplers_[kShaderStages] = {};
    GLShaderCache shaders_;
    GlyphAtlas::Registry glyphAtlases_;
    FixedFunctionProgram* program_ = nullptr;
    GLuint currentProgram_ = 0;

    DWORD renderStates_[kD3DRenderStateCount] = {};
    DWORD stageStates_[kD3DMaxTextureStages][kD3DTextureStageStateCount] = {};
    DWORD samplerStates_[kD3DMaxTextureStages][kD3DSamplerStateCount] = {};
    IDirect3DBaseTexture9* textures_[kD3DMaxTextureStages] = {};
    GLuint boundTextures_[kShaderStages + 1] = {};
    GLuint attachedColor_ = 0;
    GLuint attachedDepth_ = 0;
    bool attachedStencil_ = false;

    D3DMATRIX world_;
    D3DMATRIX view_;
    D3DMATRIX projection_;
    D3DMATRIX textureTransforms_[kD3DMaxTextureStages];
    float combined_[16] = {};
    bool combinedDirty_ = true;
    D3DVIEWPORT9 viewport_;

    std::uint64_t mvpVersion_ = 1;
    std::uint64_t viewportVersion_ = 1;
    std::uint64_t factorVersion_ = 1;
    std::uint64_t alphaRefVersion_ = 1;
    float uvShift_[4] = {};
    bool derivativeNudge_ = false;

    DWORD fvf_ = 0;
    GLVertexBuffer9* stream_ = nullptr;
    UINT streamOffset_ = 0;
    UINT streamStride_ = 0;
    GLuint attachedStream_ = 0;
    UINT attachedStreamOffset_ = 0;

    std::atomic<ULONG> references_{1};
    bool released_ = false;
    bool shuttingDown_ = false;
    int liveResources_ = 0;
    std::uint32_t dirty_ = kAll;
    bool inScene_ = false;
    int defaultPoolResources_ = 0;
    std::uint64_t textureBytes_ = 0;

    // Frame reuse: the scene being recorded, the last frame drawn (its references let go; only
    // compared with), and where the last shown frame went.
    int reuseOverride_ = -1;
    // Scenes still to go straight to GL before recording again (see the device's source).
    int framesStraight_ = 0;
    GLDrawState captured_;
    bool capturedCurrent_ = false;
    std::uint64_t captureSerial_ = 0;
    bool recording_ = false;
    GLFrameRecord frame_;
    GLFrameRecord drawn_;
    // drawn_ is what the back buffer holds: nothing has been drawn past the record since.
    bool drawnValid_ = false;
    // frame_ is the same as drawn_ and has not been drawn: Present shows it again or not.
    bool frameHeld_ = false;
    bool replaying_ = false;
    GLuint replayBuffer_ = 0;
    bool shownValid_ = false;
    RECT shownFrom_{};
    RECT shownTo_{};
    bool shownInWindow_ = false;
    std::uint64_t framesReused_ = 0;
};

} // namespace d3d9
