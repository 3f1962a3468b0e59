// The device: states kept as Direct3D keeps them, applied to GL in groups when something is
// drawn or cleared. Mapping rules that the rest of the layer relies on:
// - rows run top first in render-target textures, so a Direct3D viewport or rectangle maps
//   onto them with its y unchanged; the back buffer runs bottom first like the window it is
//   drawn into, so its viewport and clear rectangles are mirrored and reading it flips rows;
// - GL's front faces are Direct3D's clockwise faces on every target: a Direct3D clockwise
//   triangle (screen y down) is counter-clockwise in a top-first target's GL coordinates and
//   clockwise in a bottom-first one's, so the front-face winding follows the target;
// - SetRenderTarget resets the viewport to the whole target, as Direct3D does.
#include "platform/d3d9/GLDevice9.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/d3d9/GLContextProvider.h"
#include "platform/d3d9/GLDirect3D9.h"
#include "platform/d3d9/GLSurface9.h"
#include "platform/d3d9/GLTexture9.h"
#include "platform/d3d9/GLUvSlope.h"
#include "platform/d3d9/GLVertexBuffer9.h"

namespace d3d9 {

namespace {

// Position (12 bytes), colour (4) and two pairs of texture coordinates (8 each) make the 32 bytes
// of the stride below. DrawPrimitive refuses other layouts, so AttachVertices, Replay and the
// slope measurement can rely on these offsets.
constexpr DWORD kDeviceVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
constexpr UINT kDeviceVertexStride = 32;
// The unit just past those the shader samples from. Uploads bind here and so leave the stage
// bindings alone; the last slot used in boundTextures_, index kShaderStages, tracks this unit.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + kShaderStages;
// GL settles an edge through a row of pixel centres, or a line between two rows, by GL's y. On
// a top-first target that falls as Direct3D's top-left rule has it; on a bottom-first one it
// would fall the other way up the picture. So bottom-first targets get everything drawn a 64th
// of a pixel higher (more than any rasteriser's snapping), and texture coordinates are read where
// they were before the move, so filtered texels stay sharp (see GLUvSlope).
constexpr float kTieNudgePixels = 1.0f / 64.0f;
// Recording a frame pays only when frames are left out; while the picture moves (or the window
// cannot keep what it shows) the frames after one that had to be drawn go straight to GL, and
// then two are recorded again to see whether the picture has come to rest: a page that stops
// moving is left alone within a fifth of a second at 60 Hz, and a moving one pays for recording
// one frame in six.
constexpr int kFramesStraightWhileMoving = 10;
// A name no framebuffer has: whatever GL has bound, the next bind reaches GL.
constexpr GLuint kUnknownFramebuffer = ~0u;

D3DMATRIX Identity() {
    D3DMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Follows Direct3D's row vectors: a vertex multiplied by the result goes through a first and then
// through b, so world, view and projection are combined from left to right.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
        }
    }
    return out;
}

GLenum BlendFactor(DWORD factor) {
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    // A factor without a case above, such as the constant blend factor, comes out as ONE instead
    // of failing.
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The "both" factors set source and destination together.
void ResolveBlendPair(DWORD source, DWORD dest, GLenum& glSource, GLenum& glDest) {
    // The two pairs have to be settled before BlendFactor is asked, which has no case for them and
    // would answer ONE. The caller's own destination factor is ignored here: BOTHSRCALPHA with a
    // destination of ZERO still gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA.
    if (source == D3DBLEND_BOTHSRCALPHA) {
        glSource = GL_SRC_ALPHA;
        glDest = GL_ONE_MINUS_SRC_ALPHA;
        return;
    }
    if (source == D3DBLEND_BOTHINVSRCALPHA) {
        glSource = GL_ONE_MINUS_SRC_ALPHA;
        glDest = GL_SRC_ALPHA;
        return;
    }
    glSource = BlendFactor(source);
    glDest = BlendFactor(dest);
}

GLenum CompareFunction(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// The names of the two APIs do not pair up. Direct3D's INCRSAT and DECRSAT stop at the ends of the
// range, as GL_INCR and GL_DECR do, while Direct3D's INCR and DECR wrap round and need GL's _WRAP
// operations.
GLenum StencilOperation(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLint AddressMode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Serves both minification and magnification. Neither result reads the smaller mip levels, and
// anisotropic filtering is reduced to linear.
GLint FilterMode(DWORD filter) {
    return (filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC) ? GL_LINEAR : GL_NEAREST;
}

// Turns a count of primitives into GL's mode and count of vertices: 2 triangles are 6 vertices as
// a list but 4 as a strip or fan. No primitives at all would still give a strip 2 vertices, so
// DrawPrimitive deals with zero itself. An unknown type leaves mode and count untouched.
bool VertexCount(D3DPRIMITIVETYPE type, UINT primitives, GLenum& mode, UINT& count) {
    switch (type) {
    case D3DPT_POINTLIST:
        mode = GL_POINTS, count = primitives;
        return true;
    case D3DPT_LINELIST:
        mode = GL_LINES, count = primitives * 2;
        return true;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP, count = primitives + 1;
        return true;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES, count = primitives * 3;
        return true;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP, count = primitives + 2;
        return true;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN, count = primitives + 2;
        return true;
    default:
        return false;
    }
}

// How a stage reads the texture set on it: 0 without one, 1 as it stands, 2 straight from the
// premultiplied colour it holds. The programs differ by it.
int TextureReading(IDirect3DBaseTexture9* texture) {
    if (!texture) return 0;
    // Every texture of this device is a GLTexture9.
    return static_cast<GLTexture9*>(static_cast<IDirect3DTexture9*>(texture))->HoldsPremultiplied() ? 2 : 1;
}

// Makes a resource with `make`; out of video memory (keeping nothing) when GL ran out while
// making it. Errors left from before are cleared first, so only this creation's count.
template <class Interface, class Make>
HRESULT CreateWatchingMemory(Interface** out, Make make) {
    while (glGetError() != GL_NO_ERROR) {
    }
    auto* created = make();
    // GL tells of missing memory through its error flag and not through `make`, so the object
    // exists by now and the one reference it was created with has to be dropped.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = created;
    return D3D_OK;
}

// Expects parameters that went through CompletePresentParameters: before that, an unknown
// back-buffer format, which a windowed device may ask for, would be refused here.
bool ValidPresentParameters(const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps) {
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) return false;
    if (params.BackBufferWidth > caps.MaxTextureWidth || params.BackBufferHeight > caps.MaxTextureHeight)
        return false;
    if (params.BackBufferFormat != D3DFMT_X8R8G8B8 && params.BackBufferFormat != D3DFMT_A8R8G8B8)
        return false;
    if (params.MultiSampleType != D3DMULTISAMPLE_NONE) return false;
    if (params.EnableAutoDepthStencil && !GLDirect3D9::IsDepthFormat(params.AutoDepthStencilFormat))
        return false;
    // DEFAULT and ONE both become a swap interval of 1 in SwapInterval, and IMMEDIATE becomes 0.
    // Intervals of several retraces are refused.
    const UINT interval = params.PresentationInterval;
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
           interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Fills in what Direct3D fills in: the back-buffer format of a windowed device and the count.
void CompletePresentParameters(D3DPRESENT_PARAMETERS& params) {
    if (params.BackBufferFormat == D3DFMT_UNKNOWN && params.Windowed)
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
}

} // namespace

// ---------------------------------------------------------------- life cycle

HRESULT GLDevice9::Create(GLDirect3D9* d3d, D3DPRESENT_PARAMETERS* params, GLDevice9** device) {
    // Initialise creates GL objects straight away, so the context has to be current before the
    // device is built.
    if (!d3d->Provider()->MakeCurrent()) return D3DERR_NOTAVAILABLE;
    auto* created = new GLDevice9(d3d);
    const HRESULT hr = created->Initialise(params);
    if (FAILED(hr)) {
        // Initialise may have stopped at any step. Release leads through Shutdown, which skips GL
        // names that are still 0, so a half-made device can be taken down the same way as a
        // complete one.
        created->Release();
        return hr;
    }
    *device = created;
    return D3D_OK;
}

// The reference on d3d_ is held until the destructor, so the Direct3D object also outlasts the
// time in which a released device waits for its last resource. The constructing thread is
// remembered as the device's own.
GLDevice9::GLDevice9(GLDirect3D9* d3d) : d3d_(d3d), thread_(std::this_thread::get_id()) {
    d3d_->AddRef();
    world_ = view_ = projection_ = Identity();
    for (auto& m : textureTransforms_)
        m = Identity();
}

GLDevice9::~GLDevice9() {
    d3d_->Release();
}

// Letting go of the device and deleting it are two steps. The last Release frees the GL objects at
// once, but textures or buffers the caller still holds refer to the device, so the memory then
// stays until ResourceDestroyed counts the last of them out.
ULONG GLDevice9::Release() {
    const ULONG left = --references_;
    if (left != 0) return left;
    Shutdown();
    if (liveResources_ == 0) delete this;
    return 0;
}

// Frees what the device itself holds while the context can still be used. Releasing a texture or
// surface here can lead back into ResourceDestroyed, which must not delete the device halfway
// through; that is why released_ is set at the very end and shuttingDown_ covers the time before.
void GLDevice9::Shutdown() {
    shuttingDown_ = true;
    DropFrames();
    glyphAtlases_.Clear();
    if (replayBuffer_) glDeleteBuffers(1, &replayBuffer_);
    replayBuffer_ = 0;
    for (auto& texture : textures_)
        SafeRelease(texture);
    SafeRelease(stream_);
    ReleaseSwapChain();
    shaders_.Clear();
    if (drawFramebuffer_) glDeleteFramebuffers(1, &drawFramebuffer_);
    if (readFramebuffer_) glDeleteFramebuffers(1, &readFramebuffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    samplerCache_.Clear();
    drawFramebuffer_ = readFramebuffer_ = vertexArray_ = 0;
    readAttached_ = 0;
    // The cached sampler names are gone, so the record of what each stage has bound must not keep
    // them: ApplySamplers skips a bind when the names agree.
    std::fill(std::begin(boundSamplers_), std::end(boundSamplers_), 0u);
    shuttingDown_ = false;
    released_ = true;
}

HRESULT GLDevice9::Initialise(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // Completes the caller's own structure, so the caller can read back the format and count that
    // were filled in.
    CompletePresentParameters(*params);
    if (!ValidPresentParameters(*params, Caps())) return D3DERR_INVALIDCALL;
    params_ = *params;

    glGenFramebuffers(1, &drawFramebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    // These are the four attributes AttachVertices describes. The one vertex array object stays
    // bound, so enabling them once is enough.
    for (GLuint attribute = 0; attribute < 4; ++attribute)
        glEnableVertexAttribArray(attribute);
    // The tracked name may not match what GL has bound at this point. The impossible name makes
    // BindDrawFramebuffer go through to GL instead of returning early.
    boundFramebuffer_ = kUnknownFramebuffer;
    BindDrawFramebuffer(drawFramebuffer_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    const HRESULT hr = CreateSwapChain(params_);
    if (FAILED(hr)) return hr;
    ResetStates();
    d3d_->Provider()->SetSwapInterval(static_cast<int>(SwapInterval()));
    return D3D_OK;
}

HRESULT GLDevice9::CreateSwapChain(const D3DPRESENT_PARAMETERS& params) {
    capturedCurrent_ = false;
    backBuffer_ = GLSurface9::CreateOwned(this, GLSurface9::Kind::BackBuffer, params.BackBufferWidth,
                                          params.BackBufferHeight, params.BackBufferFormat, false);
    if (params.EnableAutoDepthStencil) {
        autoDepthStencil_ =
            GLSurface9::CreateOwned(this, GLSurface9::Kind::DepthStencil, params.BackBufferWidth,
                                    params.BackBufferHeight, params.AutoDepthStencilFormat, false);
    }
    // One check covers both surfaces. On failure both are released and backBuffer_ is null, a
    // state that Present and GetBackBuffer test for.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        ReleaseSwapChain();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // The bound target and depth buffer count as references of their own beside backBuffer_ and
    // autoDepthStencil_. SetRenderTarget can therefore replace the binding without destroying the
    // back buffer.
    AssignReference(renderTarget_, backBuffer_);
    AssignReference(depthStencil_, autoDepthStencil_);
    dirty_ |= kFramebuffer;
    // No Present has happened on this chain yet, so it is taken to show the whole picture;
    // ChooseBackBufferHome refuses the window otherwise.
    lastPresentWhole_ = true;
    ChooseBackBufferHome();
    return D3D_OK;
}

// Decides whether the back buffer is drawn straight into the window or into a texture of its own.
// The window is used when the last Present showed everything, the sizes agree exactly and it has
// the depth and stencil buffers asked for: 1280 x 720 in a 1280 x 721 window goes offscreen. It is
// called when a chain is made and at the end of Present, so the target does not change in the
// middle of a scene.
void GLDevice9::ChooseBackBufferHome() {
    GLContextProvider* provider = d3d_->Provider();
    bool inWindow = false;
    if (backBuffer_ && lastPresentWhole_ && provider->HasWindow()) {
        int width = 0;
        int height = 0;
        provider->GetWindowSize(width, height);
        inWindow = static_cast<UINT>(width) == backBuffer_->Width() &&
                   static_cast<UINT>(height) == backBuffer_->Height() &&
                   (!params_.EnableAutoDepthStencil || provider->WindowHasDepthStencil());
    }
    if (inWindow) {
        windowFramebuffer_ = provider->GetWindowFramebuffer();
        // The provider may have bound a framebuffer of its own to answer.
        boundFramebuffer_ = kUnknownFramebuffer;
        dirty_ |= kFramebuffer;
    }
    if (inWindow == backBufferInWindow_) return;
    backBufferInWindow_ = inWindow;
    dirty_ |= kFramebuffer;
}

// Puts the bindings back to the device's own back buffer and depth buffer and lets go of the
// caller's. Reset needs this before it counts the default-pool resources still alive.
void GLDevice9::ReleaseBindings() {
    capturedCurrent_ = false;
    for (auto& texture : textures_)
        SafeRelease(texture);
    SafeRelease(stream_);
    attachedStream_ = 0;
    AssignReference(renderTarget_, backBuffer_);
    AssignReference(depthStencil_, autoDepthStencil_);
    dirty_ |= kFramebuffer | kTextures | kProgram;
}

void GLDevice9::ReleaseSwapChain() {
    capturedCurrent_ = false;
    SafeRelease(renderTarget_);
    SafeRelease(depthStencil_);
    SafeRelease(backBuffer_);
    SafeRelease(autoDepthStencil_);
    // GL may give the names of the deleted attachments out again. With the tracked names at 0,
    // ApplyFramebuffer attaches the next surfaces even if their names are the same as before.
    attachedColor_ = attachedDepth_ = 0;
}

UINT GLDevice9::SwapInterval() const {
    return params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
}

// Gives every state its Direct3D starting value, from the present parameters where they matter,
// and marks all groups dirty. It runs after params_ is set, since the viewport and the depth test
// are taken from it.
void GLDevice9::ResetStates() {
    capturedCurrent_ = false;
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
    DWORD* rs = renderStates_;
    rs[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = 3;  // solid
    rs[D3DRS_SHADEMODE] = 2; // Gouraud
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;

    for (DWORD s = 0; s < kD3DMaxTextureStages; ++s) {
        DWORD* ts = stageStates_[s];
        std::fill(ts, ts + kD3DTextureStageStateCount, 0u);
        // Stage 0 multiplies the texture with the current colour and the later stages start
        // disabled. ApplyProgram stops at the first disabled stage, so a new device draws with one
        // stage.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = s;
        DWORD* ss = samplerStates_[s];
        std::fill(ss, ss + kD3DSamplerStateCount, 0u);
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
        SafeRelease(textures_[s]);
        textureTransforms_[s] = Identity();
    }
    world_ = view_ = projection_ = Identity();
    combinedDirty_ = true;
    viewport_ = D3DVIEWPORT9{0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    fvf_ = 0;
    SafeRelease(stream_);
    streamOffset_ = streamStride_ = 0;
    attachedStream_ = 0;
    inScene_ = false;
    // Programs remember the version of each value they last loaded. Raising the counters makes a
    // program load its uniforms again when it is next used, whatever it held before.
    ++mvpVersion_;
    ++viewportVersion_;
    ++factorVersion_;
    ++alphaRefVersion_;
    dirty_ = kAll;
}

// ---------------------------------------------------------------- device queries

D3DCAPS9 GLDevice9::Caps() const {
    return d3d_->Caps();
}

// The free amount is rounded down to whole megabytes: 256 MB in total with 10.5 MB in use leaves
// 245.5, reported as 245 MB. More use than the total counts as nothing free, and the cap is the
// largest whole number of megabytes that fits the 32-bit result.
UINT GLDevice9::GetAvailableTextureMem() {
    const unsigned long long total = d3d_->TotalTextureMemory();
    const unsigned long long free = total > textureBytes_ ? total - textureBytes_ : 0;
    const unsigned long long megabytes = (free >> 20) << 20;
    return static_cast<UINT>(std::min<unsigned long long>(megabytes, 0xFFF00000ull));
}

HRESULT GLDevice9::GetDirect3D(IDirect3D9** d3d) {
    if (!d3d) return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *d3d = d3d_;
    return D3D_OK;
}

HRESULT GLDevice9::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = Caps();
    return D3D_OK;
}

// Counterpart of ResourceDestroyed, which must be given the same pool and size: the first count
// decides when a released device can be deleted, the second whether Reset is allowed.
void GLDevice9::ResourceCreated(D3DPOOL pool, std::uint64_t bytes) {
    ++liveResources_;
    if (pool == D3DPOOL_DEFAULT) ++defaultPoolResources_;
    textureBytes_ += bytes;
}

void GLDevice9::ResourceDestroyed(D3DPOOL pool, std::uint64_t bytes) {
    --liveResources_;
    if (pool == D3DPOOL_DEFAULT) --defaultPoolResources_;
    // Never takes off more than is there, so the unsigned total cannot wrap round to a huge
    // number.
    textureBytes_ -= std::min(textureBytes_, bytes);
    // The device was released earlier and waited for this resource. Nothing may touch the device
    // after this line.
    if (released_ && !shuttingDown_ && liveResources_ == 0) delete this;
}

// ---------------------------------------------------------------- swap chain

HRESULT GLDevice9::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // Direct3D refuses while default-pool resources are alive; keeping that rule keeps the
    // engine's release-before-reset code honest. What is only bound to the device (the last
    // texture of a stage, the vertex stream, a render target) is state the reset clears, and
    // Direct3D does not count it: let go of it first, or every reset after a draw would fail.
    DropFrames();
    ReleaseBindings();
    // A reset refused from here on has already dropped the held frames and the bindings; the
    // caller has to set its textures, stream and targets again.
    if (defaultPoolResources_ > 0) return D3DERR_INVALIDCALL;
    // Works on a copy, so the caller's structure changes only when the reset has succeeded.
    D3DPRESENT_PARAMETERS next = *params;
    CompletePresentParameters(next);
    if (!ValidPresentParameters(next, Caps())) return D3DERR_INVALIDCALL;
    d3d_->Provider()->MakeCurrent();
    // The old surfaces go before the new ones are made, so both sets never need video memory
    // together. If making the new ones fails, the device is left without a back buffer.
    ReleaseSwapChain();
    params_ = next;
    const HRESULT hr = CreateSwapChain(params_);
    if (FAILED(hr)) return hr;
    ResetStates();
    d3d_->Provider()->SetSwapInterval(static_cast<int>(SwapInterval()));
    *params = next;
    return D3D_OK;
}

// Shows the frame the last scene drew, or leaves the work out. A frame that EndScene held back is
// dropped when the window still shows the same picture in the same place; otherwise it is drawn
// now. An offscreen back buffer is then copied into the window, the buffers are swapped, and what
// was shown is noted for the next comparison.
HRESULT GLDevice9::Present(const RECT* source, const RECT* dest, HWND, const void*) {
    const HRESULT injected = faults::TakePresentResult();
    if (injected != S_OK) {
        // The caller is told that presenting failed, so no recorded or earlier frame may be
        // counted as shown afterwards.
        DropFrames();
        return injected;
    }
    if (inScene_) return D3DERR_INVALIDCALL;
    GLContextProvider* provider = d3d_->Provider();
    // There is no back buffer after a Reset that ran out of memory, and so nothing to show.
    if (!backBuffer_) return D3D_OK;
    if (!provider->HasWindow()) {
        // The back buffer still holds the frame drawn last, which is this one.
        if (frameHeld_) {
            frame_.Clear();
            frameHeld_ = false;
            ++framesReused_;
        }
        ChooseBackBufferHome();
        return D3D_OK;
    }

    RECT from{0, 0, static_cast<LONG>(backBuffer_->Width()), static_cast<LONG>(backBuffer_->Height())};
    if (source) from = *source;
    int windowWidth = 0;
    int windowHeight = 0;
    provider->GetWindowSize(windowWidth, windowHeight);
    RECT to{0, 0, windowWidth, windowHeight};
    if (dest) to = *dest;
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Asked every time, so that damage is not left over for a later frame.
    const bool damaged = provider->TakeWindowDamage();
    // Each condition stands for a way the window could differ from the held frame: damage, nothing
    // shown yet, another part or place asked for, or a back buffer that has moved between window
    // and texture since.
    if (frameHeld_) {
        if (!damaged && shownValid_ && same(from, shownFrom_) && same(to, shownTo_) &&
            shownInWindow_ == backBufferInWindow_) {
            frame_.Clear();
            frameHeld_ = false;
            ++framesReused_;
            return D3D_OK;
        }
        DrawHeldFrame();
    }

    // A back buffer drawn in the window is shown as it stands. Should this Present ask for
    // another part or place, the frame goes out as drawn and the next ones are drawn offscreen.
    if (!backBufferInWindow_) CopyBackBufferToWindow(from, to, windowHeight);
    provider->SwapBuffers();
    shownValid_ = true;
    shownFrom_ = from;
    shownTo_ = to;
    shownInWindow_ = backBufferInWindow_;
    const RECT whole{0, 0, static_cast<LONG>(backBuffer_->Width()), static_cast<LONG>(backBuffer_->Height())};
    // Remembered for ChooseBackBufferHome: a back buffer drawn in the window cannot be shown in
    // part or scaled, so after such a Present the next frames go offscreen, and after a whole one
    // they may return.
    lastPresentWhole_ = same(from, whole) && same(to, RECT{0, 0, windowWidth, windowHeight});
    ChooseBackBufferHome();
    return D3D_OK;
}

// Both sides run bottom first, so the copy keeps rows in order.
void GLDevice9::CopyBackBufferToWindow(const RECT& from, const RECT& to, int windowHeight) {
    // Asked first: the provider may make GL calls of its own to answer.
    const GLuint window = d3d_->Provider()->GetWindowFramebuffer();
    boundFramebuffer_ = kUnknownFramebuffer;
    const auto height = static_cast<LONG>(backBuffer_->Height());
    BindForReading(backBuffer_->ColorTexture());
    BindDrawFramebuffer(window);
    // Equal sizes copy pixel for pixel; a linear filter is used just when the picture is stretched
    // or shrunk.
    const bool scaled =
        (from.right - from.left) != (to.right - to.left) || (from.bottom - from.top) != (to.bottom - to.top);
    // Direct3D counts rows from the top and both framebuffers from the bottom, so top and bottom
    // are mirrored on each side with that side's own height. The top 100 rows of a 480-row back
    // buffer are GL's rows 380 to 480.
    glBlitFramebuffer(from.left, height - from.bottom, from.right, height - from.top, to.left,
                      windowHeight - to.bottom, to.right, windowHeight - to.top, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    // The window's framebuffer is bound now. The next draw has to go through ApplyFramebuffer to
    // get its own target back.
    dirty_ |= kFramebuffer;
}

HRESULT GLDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                                 IDirect3DSurface9** surface) {
    if (!surface || swapChain != 0 || index != 0 || !backBuffer_) return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *surface = backBuffer_;
    return D3D_OK;
}

// ---------------------------------------------------------------- resources

HRESULT GLDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const HRESULT injected = faults::TakeTextureCreationResult();
    if (FAILED(injected)) return injected;
    const D3DCAPS9 caps = Caps();
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if (!GLDirect3D9::IsTextureFormat(format)) return D3DERR_INVALIDCALL;
    // Render targets have to be in the default pool, and a managed texture cannot be dynamic; both
    // are Direct3D's own rules.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    const UINT chain = MipChainLength(width, height);
    // Zero asks for the full chain, and a longer one than the size allows is cut: 256 x 64 has 9
    // levels, so both 0 and 20 give 9.
    levels = (levels == 0) ? chain : std::min(levels, chain);
    return CreateWatchingMemory(
        texture, [&] { return new GLTexture9(this, width, height, levels, usage, format, pool); });
}

HRESULT GLDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      IDirect3DVertexBuffer9** buffer, HANDLE*) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0) return D3DERR_INVALIDCALL;
    return CreateWatchingMemory(buffer, [&] { return new GLVertexBuffer9(this, length, usage, fvf, pool); });
}

HRESULT GLDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE multiSample, DWORD, BOOL,
                                             IDirect3DSurface9** surface, HANDLE*) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const D3DCAPS9 caps = Caps();
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if (!GLDirect3D9::IsDepthFormat(format) || multiSample != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    // Its storage now, so that running out of memory is the creation's answer.
    return CreateWatchingMemory(surface, [&] {
        GLSurface9* made =
            GLSurface9::CreateOwned(this, GLSurface9::Kind::DepthStencil, width, height, format, true);
        made->Renderbuffer();
        return made;
    });
}

HRESULT GLDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                               IDirect3DSurface9** surface, HANDLE*) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const D3DCAPS9 caps = Caps();
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // These surfaces live in system memory, where GetRenderTargetData delivers its pixels; other
    // pools and formats are refused.
    if ((pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    *surface = GLSurface9::CreateInMemory(width, height, format, pool);
    return *surface ? D3D_OK : E_OUTOFMEMORY;
}

// Copies a target's pixels into a memory surface without scaling or converting, so size and format
// have to agree exactly. GL is read directly, which limits the call to the device's own thread.
HRESULT GLDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) {
    auto* from = static_cast<GLSurface9*>(renderTarget);
    auto* to = static_cast<GLSurface9*>(destSurface);
    if (!from || !to || !OnDeviceThread() || !from->HoldsColor() || !to->InMemory() ||
        from->Width() != to->Width() || from->Height() != to->Height() || from->Format() != to->Format())
        return D3DERR_INVALIDCALL;
    return ReadPixels(from, to->Pixels()) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Leaves the upload unit active. ApplyTextures selects a unit before each bind of its own, so
// nothing has to be put back.
void GLDevice9::BindTextureForUpload(GLuint name) {
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTextures_[kShaderStages] = name;
}

void GLDevice9::BindDrawFramebuffer(GLuint framebuffer) {
    if (framebuffer == boundFramebuffer_) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    boundFramebuffer_ = framebuffer;
}

// The back buffer stays attached from one Present to the next: attaching it again every frame
// would have GL check the framebuffer again every frame.
void GLDevice9::BindForReading(GLuint texture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    if (readAttached_ == texture) return;
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    readAttached_ = texture;
}

// Has to hear of every deleted texture name. GL may reuse the name, and a cache that still held it
// would take the new texture for one already bound and skip the bind.
void GLDevice9::ForgetTexture(GLuint name) {
    for (GLuint& bound : boundTextures_) {
        if (bound == name) bound = 0;
    }
    // A deleted texture stays attached to a framebuffer that is not bound, and its name may
    // come back for a new texture.
    if (readAttached_ == name) readAttached_ = 0;
    if (attachedColor_ == name) {
        attachedColor_ = 0;
        dirty_ |= kFramebuffer;
    }
}

// A new buffer with the same name would otherwise look attached already, and ApplyVertexStream
// would leave the attributes as they were.
void GLDevice9::ForgetBuffer(GLuint name) {
    if (attachedStream_ == name) attachedStream_ = 0;
}

// Reads a colour surface as rows from the top, each pixel 0xAARRGGBB with straight colour.
// Recorded drawing has to reach GL first, and the result is then turned the right way up, made
// opaque where the format has no alpha, and divided by alpha where the surface holds premultiplied
// colour.
bool GLDevice9::ReadPixels(GLSurface9* surface, std::uint32_t* pixels) {
    if (!surface || !surface->HoldsColor()) return false;
    // After a swap the window's back buffer holds nothing known: a held frame is drawn to be read.
    if (recording_) StopRecording();
    if (frameHeld_) DrawHeldFrame();
    const bool backBuffer = surface == backBuffer_;
    if (backBuffer && backBufferInWindow_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, windowFramebuffer_);
    } else {
        BindForReading(surface->ColorTexture());
    }
    const auto width = static_cast<std::size_t>(surface->Width());
    const auto height = static_cast<std::size_t>(surface->Height());
    // BGRA with this packed type gives 32-bit values laid out as 0xAARRGGBB, the form in which
    // Direct3D keeps them, so no channel has to be moved afterwards.
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    if (backBuffer) {
        // Swaps rows from the outside in; with an odd height the middle row stays where it is. The
        // test for zero height keeps the unsigned subtraction from wrapping.
        for (std::size_t top = 0, bottom = height ? height - 1 : 0; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels + top * width, pixels + (top + 1) * width, pixels + bottom * width);
    }
    // The X byte of this format carries nothing, so it is read as full alpha. That comes before
    // the division below, which leaves opaque pixels unchanged.
    if (surface->Format() == D3DFMT_X8R8G8B8) {
        for (std::size_t i = 0; i < width * height; ++i)
            pixels[i] |= 0xFF000000u;
    }
    if (surface->HoldsPremultiplied()) std::transform(pixels, pixels + width * height, pixels, StraightPixel);
    return true;
}

// ---------------------------------------------------------------- targets

HRESULT GLDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    capturedCurrent_ = false;
    if (index != 0 || !surface) return D3DERR_INVALIDCALL;
    auto* target = static_cast<GLSurface9*>(surface);
    if (!target->HoldsColor()) return D3DERR_INVALIDCALL;
    // A level of an ordinary texture holds colour too, but it can be drawn into only if the
    // texture was created as a render target.
    if (target->GetKind() == GLSurface9::Kind::TextureLevel &&
        !(target->Container()->Usage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    AssignReference(renderTarget_, target);
    viewport_ = D3DVIEWPORT9{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    dirty_ |= kFramebuffer | kViewport;
    return D3D_OK;
}

HRESULT GLDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    if (index != 0 || !surface) return D3DERR_INVALIDCALL;
    *surface = renderTarget_;
    if (!renderTarget_) return D3DERR_NOTFOUND;
    renderTarget_->AddRef();
    return D3D_OK;
}

// Null is allowed and takes the depth buffer away. ApplyDepthStencil then switches depth and
// stencil testing off, whatever the render states say.
HRESULT GLDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    capturedCurrent_ = false;
    auto* depth = static_cast<GLSurface9*>(surface);
    if (depth && depth->GetKind() != GLSurface9::Kind::DepthStencil) return D3DERR_INVALIDCALL;
    AssignReference(depthStencil_, depth);
    dirty_ |= kFramebuffer | kDepthStencil;
    return D3D_OK;
}

HRESULT GLDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = depthStencil_;
    if (!depthStencil_) return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    return D3D_OK;
}

// ---------------------------------------------------------------- frame

HRESULT GLDevice9::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    // A second scene before the Present draws over the held frame: it has to be there.
    if (frameHeld_) DrawHeldFrame();
    // skip
    inScene_ = true;
    frame_.Clear();
    // Recording starts only when no straight frames are left to go. A held frame drawn just above
    // has set that count again, so the second scene goes straight to GL on top of it.
    recording_ = ReusesFrames() && framesStraight_ == 0;
    if (framesStraight_ > 0) --framesStraight_;
    return D3D_OK;
}

HRESULT GLDevice9::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    if (!recording_) return D3D_OK;
    recording_ = false;
    // The picture is the one already drawn, so nothing is sent to GL. The record is kept in
    // frame_, because Present, ReadPixels or another scene may still need it drawn.
    if (drawnValid_ && frame_.SameAs(drawn_)) {
        frameHeld_ = true;
        return D3D_OK;
    }
    // A frame unlike a valid last one: the picture moves.
    if (drawnValid_) framesStraight_ = kFramesStraightWhileMoving;
    Replay(frame_);
    // A finished record serves for comparison only, and the content versions tell a rewritten
    // texture from the old one. Without this the record would keep the caller's textures alive.
    frame_.ReleaseReferences();
    // The frame just drawn becomes the one to compare with, and the storage of the older record is
    // taken over for the next recording.
    drawn_.Swap(frame_);
    frame_.Clear();
    drawnValid_ = true;
    return D3D_OK;
}

// A negative override means none is set. Then frames are reused only with a window, where leaving
// one out saves a swap.
bool GLDevice9::ReusesFrames() const {
    if (reuseOverride_ >= 0) return reuseOverride_ != 0;
    return d3d_->Provider()->HasWindow();
}

// Gives up recording in the middle of a scene: what was recorded goes to GL now, in order, and the
// rest of the scene follows directly. No complete record of this picture exists, so drawnValid_ is
// cleared and the next recorded frame has nothing to be compared with.
void GLDevice9::StopRecording() {
    framesStraight_ = kFramesStraightWhileMoving;
    recording_ = false;
    drawnValid_ = false;
    Replay(frame_);
    frame_.Clear();
}

// Unlike StopRecording this leaves drawnValid_ set: the held record equals drawn_, so once it is
// replayed the back buffer holds the very picture drawn_ describes.
void GLDevice9::DrawHeldFrame() {
    framesStraight_ = kFramesStraightWhileMoving;
    frameHeld_ = false;
    Replay(frame_);
    frame_.Clear();
}

// Throws recorded work away without drawing it and forgets what was drawn and shown. Used where
// the picture is lost anyway: at a reset, at shutdown and after an injected Present failure.
void GLDevice9::DropFrames() {
    framesStraight_ = 0;
    recording_ = false;
    frameHeld_ = false;
    drawnValid_ = false;
    shownValid_ = false;
    frame_.Clear();
    drawn_.Clear();
}

void GLDevice9::TextureWritten() {
    // Recorded draws read the texture's content when they are replayed, not when they were
    // recorded, so they have to be drawn before it changes. With an empty record nothing can
    // depend on it and recording goes on.
    if (recording_ && !frame_.Empty()) StopRecording();
}

// Copies the states that drawing and clearing depend on into one block. No references are taken
// here; a caller that keeps the block past a change of bindings has to add them, as Replay does.
// Only the stages the shader reads are copied, and neither the vertex stream nor the format is
// part of it.
void GLDevice9::CaptureState(GLDrawState& state) {
    GLStateBlock& states = state.states;
    GLDrawBindings& bindings = state.bindings;
    std::memcpy(states.renderStates, renderStates_, sizeof states.renderStates);
    for (int s = 0; s < kShaderStages; ++s) {
        std::memcpy(states.stageStates[s], stageStates_[s], sizeof states.stageStates[s]);
        std::memcpy(states.samplerStates[s], samplerStates_[s], sizeof states.samplerStates[s]);
        bindings.textures[s] = textures_[s];
        bindings.textureVersions[s] = StageTextureVersion(s);
    }
    bindings.renderTarget = renderTarget_;
    bindings.renderTargetVersion = renderTarget_ ? renderTarget_->ContentVersion() : 0;
    bindings.depthStencil = depthStencil_;
    bindings.depthStencilVersion = depthStencil_ ? depthStencil_->ContentVersion() : 0;
    bindings.world = world_;
    bindings.view = view_;
    bindings.projection = projection_;
    bindings.viewport = viewport_;
    // A new number for each capture, so two draws with the same serial are known to share one
    // state without comparing the blocks.
    state.serial = ++captureSerial_;
}

GLTexture9* GLDevice9::StageTexture(int stage) const {
    // Every texture of this device is a GLTexture9 (null stays null).
    return static_cast<GLTexture9*>(static_cast<IDirect3DTexture9*>(textures_[stage]));
}

std::uint64_t GLDevice9::StageTextureVersion(int stage) const {
    const GLTexture9* texture = StageTexture(stage);
    return texture ? texture->ContentVersion() : 0;
}

// Many draws share a state, so the last capture is handed out again until a setter clears
// capturedCurrent_. Texture and target contents can change without a setter being called, which is
// why their versions are compared here as well.
const GLDrawState& GLDevice9::CurrentState() {
    bool current = capturedCurrent_;
    for (int s = 0; s < kShaderStages && current; ++s) {
        if (StageTextureVersion(s) != captured_.bindings.textureVersions[s]) current = false;
    }
    if (current && renderTarget_ && renderTarget_->ContentVersion() != captured_.bindings.renderTargetVersion)
        current = false;
    if (!current) {
        CaptureState(captured_);
        capturedCurrent_ = true;
    }
    return captured_;
}

// The reverse of CaptureState. It writes the fields directly, past the setters, so it has to do
// their work in bulk: mark all groups dirty, have the combined matrix rebuilt and raise the
// versions of the uniforms that come from render states.
void GLDevice9::RestoreState(const GLStateBlock& states, const GLDrawBindings& bindings) {
    capturedCurrent_ = false;
    std::memcpy(renderStates_, states.renderStates, sizeof renderStates_);
    for (int s = 0; s < kShaderStages; ++s) {
        std::memcpy(stageStates_[s], states.stageStates[s], sizeof states.stageStates[s]);
        std::memcpy(samplerStates_[s], states.samplerStates[s], sizeof states.samplerStates[s]);
        AssignReference(textures_[s], bindings.textures[s]);
    }
    AssignReference(renderTarget_, bindings.renderTarget);
    AssignReference(depthStencil_, bindings.depthStencil);
    world_ = bindings.world;
    view_ = bindings.view;
    projection_ = bindings.projection;
    viewport_ = bindings.viewport;
    combinedDirty_ = true;
    ++factorVersion_;
    ++alphaRefVersion_;
    dirty_ = kAll;
}

// Draws a record through the same DrawNow and ClearNow that direct drawing uses, changing the
// device's states from command to command and putting the caller's back at the end. While
// replaying_ is set, ClearNow does not take its clears for drawing that went past the record.
void GLDevice9::Replay(const GLFrameRecord& record) {
    if (record.Empty()) return;
    replaying_ = true;
    // The states the caller set stay the caller's: kept (with references, as replaying lets go
    // of the device's) and put back at the end.
    GLDrawState live;
    CaptureState(live);
    live.AddReferences();
    // Every recorded vertex goes up at once; each draw reads its part.
    const std::vector<std::uint8_t>& vertices = record.Vertices();
    // A frame made of clears alone has no vertices and needs no buffer.
    if (!vertices.empty()) {
        if (!replayBuffer_) glGenBuffers(1, &replayBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, replayBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(),
                     GL_STREAM_DRAW);
        AttachVertices(replayBuffer_, 0);
    }
    // No command has these indices, so the first one restores its states in any case.
    std::uint32_t currentStates = ~0u;
    std::uint32_t currentBindings = ~0u;
    for (const GLFrameRecord::Command& command : record.Commands()) {
        if (command.states != currentStates || command.bindings != currentBindings) {
            RestoreState(record.States(command), record.Bindings(command));
            // RestoreState has marked everything dirty, the caller's vertex stream included. Left
            // set, the flag would make DrawNow attach that stream in place of the replay buffer.
            dirty_ &= ~kVertexStream;
            currentStates = command.states;
            currentBindings = command.bindings;
        }
        if (command.kind == GLFrameRecord::Command::Kind::Clear) {
            ClearNow(command.rectCount, record.Rects(command), command.flags, command.color, command.z,
                     command.stencil);
            continue;
        }
        GLenum mode = 0;
        UINT count = 0;
        // The answer needs no check: DrawPrimitive accepted the type before it recorded the draw.
        VertexCount(command.type, command.primitives, mode, count);
        // The attributes point at the start of the replay buffer, so a draw's place in bytes
        // becomes a vertex number: byte 192 is vertex 6.
        DrawNow(mode, static_cast<GLint>(command.firstByte / kDeviceVertexStride),
                static_cast<GLsizei>(count), vertices.data());
    }
    RestoreState(live.states, live.bindings);
    live.ReleaseReferences();
    // The next draw attaches the caller's vertex stream again.
    attachedStream_ = 0;
    replaying_ = false;
}

// Checks its arguments before anything is recorded, because a replayed clear has no caller left to
// report an error to.
HRESULT GLDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil) {
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !depthStencil_->HasStencil()) return D3DERR_INVALIDCALL;
    if (recording_) {
        frame_.AddClear(CurrentState(), count, rects, flags, color, z, stencil);
        return D3D_OK;
    }
    return ClearNow(count, rects, flags, color, z, stencil);
}

HRESULT GLDevice9::ClearNow(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) {
    // Drawn past the record: the back buffer no longer holds the frame drawn last.
    if (!replaying_) drawnValid_ = false;
    // Has to come first: it settles bottomUp_ and targetHeight_, which the mirroring of the
    // rectangles below depends on.
    if (dirty_ & kFramebuffer) ApplyFramebuffer();
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits) return D3D_OK;

    // GL's clears obey the write masks and Direct3D's do not, so a state such as depth writes off
    // must not stop a depth clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // A render-target texture keeps its colour premultiplied.
    const bool premultiplied = renderTarget_ && renderTarget_->HoldsPremultiplied();
    const std::array<float, 4> clearColor =
        ColorComponents(premultiplied ? PremultipliedPixel(color) : color);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    // GL's clear ignores the viewport and covers the whole framebuffer. The scissor rectangle is
    // what confines it.
    glEnable(GL_SCISSOR_TEST);
    // Only the viewport is cleared, intersected with each rectangle given.
    const LONG vx0 = static_cast<LONG>(viewport_.X);
    const LONG vy0 = static_cast<LONG>(viewport_.Y);
    const LONG vx1 = vx0 + static_cast<LONG>(viewport_.Width);
    const LONG vy1 = vy0 + static_cast<LONG>(viewport_.Height);
    auto clearArea = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        // A rectangle outside the viewport, or an empty one, clears nothing. Going on would hand
        // glScissor a size that is zero or negative.
        if (x1 <= x0 || y1 <= y0) return;
        // Scissor rows count from GL's bottom. On a bottom-first target 720 high, rows 10 to 50
        // start at 720 - 50 = 670 and are 40 high.
        glScissor(x0, bottomUp_ ? static_cast<LONG>(targetHeight_) - y1 : y0, x1 - x0, y1 - y0);
        glClear(bits);
    };
    if (count == 0) {
        clearArea(vx0, vy0, vx1, vy1);
    } else {
        for (DWORD i = 0; i < count; ++i)
            clearArea(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    // Left on, the test would cut later draws, and the copy into the window as well, to the last
    // rectangle cleared.
    glDisable(GL_SCISSOR_TEST);
    // The masks were overwritten above; the next draw has to set the caller's colour, depth and
    // stencil masks again.
    dirty_ |= kBlend | kDepthStencil;
    return D3D_OK;
}

// ---------------------------------------------------------------- transforms and viewport

D3DMATRIX* GLDevice9::Transform(D3DTRANSFORMSTATETYPE state) {
    switch (state) {
    case D3DTS_WORLD:
        return &world_;
    case D3DTS_VIEW:
        return &view_;
    case D3DTS_PROJECTION:
        return &projection_;
    default:
        if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + static_cast<int>(kD3DMaxTextureStages))
            return &textureTransforms_[state - D3DTS_TEXTURE0];
        return nullptr;
    }
}

HRESULT GLDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    capturedCurrent_ = false;
    D3DMATRIX* slot = Transform(state);
    if (!matrix || !slot) return D3DERR_INVALIDCALL;
    *slot = *matrix;
    // The product is computed when a draw needs it, so setting all three matrices costs one
    // multiplication round. Texture matrices are not part of it.
    if (slot == &world_ || slot == &view_ || slot == &projection_) combinedDirty_ = true;
    return D3D_OK;
}

HRESULT GLDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    const D3DMATRIX* slot = Transform(state);
    if (!matrix || !slot) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT GLDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
    capturedCurrent_ = false;
    if (!viewport || !renderTarget_) return D3DERR_INVALIDCALL;
    // Direct3D refuses a viewport that leaves the render target.
    if (static_cast<unsigned long long>(viewport->X) + viewport->Width > renderTarget_->Width() ||
        static_cast<unsigned long long>(viewport->Y) + viewport->Height > renderTarget_->Height())
        return D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    dirty_ |= kViewport;
    return D3D_OK;
}

HRESULT GLDevice9::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

// ---------------------------------------------------------------- state cache

// Which state groups a render state belongs to.
std::uint32_t GLDevice9::RenderStateGroups(D3DRENDERSTATETYPE state) {
    switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
        return kBlend | kProgram; // the alpha test may be left out (see AlphaTestLeavesNoMark)
    case D3DRS_COLORWRITEENABLE:
        return kBlend;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_STENCILENABLE:
        return kDepthStencil | kProgram;
    case D3DRS_ZFUNC:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
        return kDepthStencil;
    case D3DRS_CULLMODE:
        return kRaster;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
        return kProgram;
    default:
        return 0;
    }
}

HRESULT GLDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    capturedCurrent_ = false;
    if (state < 0 || state >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
    if (renderStates_[state] == value) return D3D_OK;
    renderStates_[state] = value;
    // The reference is both a uniform, reloaded through its version, and part of the choice of
    // program, covered by its group.
    if (state == D3DRS_ALPHAREF) ++alphaRefVersion_;
    // The factor has no group of its own: raising the version is enough for ApplyProgram to load
    // the new colour.
    if (state == D3DRS_TEXTUREFACTOR) ++factorVersion_;
    dirty_ |= RenderStateGroups(state);
    return D3D_OK;
}

HRESULT GLDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state < 0 || state >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT GLDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (!texture || stage >= kD3DMaxTextureStages) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT GLDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    capturedCurrent_ = false;
    if (stage >= kD3DMaxTextureStages) return D3DERR_INVALIDCALL;
    if (textures_[stage] == texture) return D3D_OK;
    if (stage < static_cast<DWORD>(kShaderStages)) {
        dirty_ |= kTextures;
        // Programs are built for the way a stage reads its texture. Swapping one ordinary texture
        // for another needs just a bind, but going from one to a render-target texture (1 to 2),
        // or to none (1 to 0), needs another program. Asked before the old texture is released
        // below.
        if (TextureReading(textures_[stage]) != TextureReading(texture)) dirty_ |= kProgram;
    }
    AssignReference(textures_[stage], texture);
    return D3D_OK;
}

HRESULT GLDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= kD3DMaxTextureStages || type < 0 || type >= kD3DTextureStageStateCount)
        return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HRESULT GLDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    capturedCurrent_ = false;
    if (stage >= kD3DMaxTextureStages || type < 0 || type >= kD3DTextureStageStateCount)
        return D3DERR_INVALIDCALL;
    if (stageStates_[stage][type] == value) return D3D_OK;
    stageStates_[stage][type] = value;
    // Stage states are compiled into the program, so a change means choosing another one. Stages
    // past those of the shader are stored and have no effect on drawing.
    if (stage < static_cast<DWORD>(kShaderStages)) dirty_ |= kProgram;
    return D3D_OK;
}

HRESULT GLDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (!value || sampler >= kD3DMaxTextureStages || type < 0 || type >= kD3DSamplerStateCount)
        return D3DERR_INVALIDCALL;
    *value = samplerStates_[sampler][type];
    return D3D_OK;
}

HRESULT GLDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    capturedCurrent_ = false;
    if (sampler >= kD3DMaxTextureStages || type < 0 || type >= kD3DSamplerStateCount)
        return D3DERR_INVALIDCALL;
    if (samplerStates_[sampler][type] == value) return D3D_OK;
    samplerStates_[sampler][type] = value;
    if (sampler < static_cast<DWORD>(kShaderStages)) dirty_ |= kSamplers;
    return D3D_OK;
}

// ---------------------------------------------------------------- drawing

HRESULT GLDevice9::SetFVF(DWORD fvf) {
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT GLDevice9::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = fvf_;
    return D3D_OK;
}

// Takes a reference, so the buffer outlives the caller's own until another is set. Offset and
// stride are checked by DrawPrimitive, when the vertex range is known.
HRESULT GLDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    AssignReference(stream_, static_cast<GLVertexBuffer9*>(buffer));
    streamOffset_ = offset;
    streamStride_ = stride;
    dirty_ |= kVertexStream;
    return D3D_OK;
}

HRESULT GLDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
    if (stream != 0 || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    *buffer = stream_;
    if (stream_) stream_->AddRef();
    *offset = streamOffset_;
    *stride = streamStride_;
    return D3D_OK;
}

// Checks everything a draw needs, then either adds it to the record with the current states or
// sends it to GL at once. Errors are thus reported at the call itself, also for draws that are
// replayed later or left out.
HRESULT GLDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (!inScene_) return D3DERR_INVALIDCALL;
    if (!stream_ || fvf_ != kDeviceVertexFormat || streamStride_ != kDeviceVertexStride)
        return D3DERR_INVALIDCALL;
    GLenum mode = 0;
    UINT count = 0;
    if (!VertexCount(type, primitiveCount, mode, count)) return D3DERR_INVALIDCALL;
    // Returns before the count is used, since for a strip it would be 2 vertices even with no
    // primitives.
    if (primitiveCount == 0) return D3D_OK;
    // One past the last byte read, in 64 bits so that a large start vertex cannot wrap. Two listed
    // triangles from vertex 4 at offset 0 end at (4 + 6) * 32 = 320.
    const unsigned long long end =
        streamOffset_ + (static_cast<unsigned long long>(startVertex) + count) * streamStride_;
    if (end > stream_->Length()) return D3DERR_INVALIDCALL;

    if (recording_) {
        // A frame another thread unlocked reaches GL before this draw, which must not come
        // before the recorded ones that read the texture's previous content.
        for (int s = 0; s < kShaderStages && recording_; ++s) {
            const GLTexture9* texture = StageTexture(s);
            if (texture && texture->HasPendingUpload()) StopRecording();
        }
    }
    if (recording_) {
        const GLDrawState& state = CurrentState();
        const std::size_t first = streamOffset_ + static_cast<std::size_t>(startVertex) * streamStride_;
        frame_.AddDraw(state, type, primitiveCount, stream_->Bytes() + first,
                       static_cast<std::size_t>(count) * streamStride_);
        return D3D_OK;
    }
    // This draw is in no record, so drawn_ no longer describes what the back buffer holds and the
    // next recorded frame must not be taken for a repeat.
    if (!replaying_) drawnValid_ = false;
    return DrawNow(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(count),
                   stream_->Bytes() + streamOffset_);
}

// Brings GL in line with the dirty groups and draws. `vertices` is the memory copy of what the
// attached buffer holds from its attribute offset on; it is read only to measure the slope of the
// texture coordinates. The program comes late because the steps before it may change which one is
// needed.
HRESULT GLDevice9::DrawNow(GLenum mode, GLint first, GLsizei count, const std::uint8_t* vertices) {
    // The framebuffer goes first: attaching a depth buffer changes what depth testing needs.
    if (dirty_ & kFramebuffer) ApplyFramebuffer();
    // Taken after ApplyFramebuffer, which may add the viewport and depth groups when the target
    // changes; taken earlier, those would be lost when the flags are cleared.
    const std::uint32_t dirty = dirty_;
    dirty_ = 0;
    if (dirty & kViewport) ApplyViewport();
    if (dirty & kBlend) ApplyBlend();
    if (dirty & kDepthStencil) ApplyDepthStencil();
    if (dirty & kRaster) ApplyRaster();
    if (dirty & kSamplers) ApplySamplers();
    if (dirty & kTextures) ApplyTextures();
    // Frames unlocked by another thread reach GL here (on a unit of their own).
    for (int s = 0; s < kShaderStages; ++s) {
        GLTexture9* texture = StageTexture(s);
        if (texture && texture->HasPendingUpload()) texture->UploadPending();
    }
    if (dirty & kProgram) program_ = nullptr;
    // Needs the viewport and bottomUp_ of this draw, and may drop program_ to ask for the other
    // variant, so it stands between the state groups and ApplyProgram.
    PlaceTextureCoordinates(mode, vertices + static_cast<std::size_t>(first) * kDeviceVertexStride, count);
    if (!ApplyProgram()) return D3DERR_DRIVERINTERNALERROR;
    if (dirty & kVertexStream) ApplyVertexStream();
    glDrawArrays(mode, first, count);
    return D3D_OK;
}

// ---------------------------------------------------------------- applying states to GL

void GLDevice9::ApplyFramebuffer() {
    dirty_ &= ~kFramebuffer;
    const bool bottomUp = renderTarget_ && renderTarget_->GetKind() == GLSurface9::Kind::BackBuffer;
    if (bottomUp != bottomUp_) {
        bottomUp_ = bottomUp;
        // Turning the picture over reverses the winding of its triangles. Changing the front face
        // with it lets ApplyRaster and the stencil states stay the same for both kinds of target.
        glFrontFace(bottomUp ? GL_CW : GL_CCW);
        dirty_ |= kViewport;
    }
    targetHeight_ = renderTarget_ ? renderTarget_->Height() : 0;
    if (bottomUp && backBufferInWindow_) {
        // The window's drawable brings its own depth-stencil buffer, used for whichever
        // depth-stencil surface is set (the engine sets the automatic one).
        BindDrawFramebuffer(windowFramebuffer_);
        const bool depth = depthStencil_ != nullptr;
        const bool stencil = depth && depthStencil_->HasStencil();
        if (depth != targetHasDepth_ || stencil != targetHasStencil_) dirty_ |= kDepthStencil;
        targetHasDepth_ = depth;
        targetHasStencil_ = stencil;
        return;
    }
    BindDrawFramebuffer(drawFramebuffer_);
    const GLuint color = renderTarget_ ? renderTarget_->ColorTexture() : 0;
    // The device's own framebuffer keeps its attachments while the window's is bound, so the
    // tracked names still hold on return and equal ones need no GL call.
    if (color != attachedColor_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        attachedColor_ = color;
    }
    const GLuint depth = depthStencil_ ? depthStencil_->Renderbuffer() : 0;
    const bool stencil = depthStencil_ && depthStencil_->HasStencil();
    if (depth != attachedDepth_ || stencil != attachedStencil_) {
        // Clears both attachment points first. A surface with depth alone fills only one of them,
        // and the stencil part of the one before would stay attached.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depth) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                      stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, depth);
        }
        attachedDepth_ = depth;
        attachedStencil_ = stencil;
    }
    // Depth and stencil testing depend on what the target has.
    if ((attachedDepth_ != 0) != targetHasDepth_ || attachedStencil_ != targetHasStencil_)
        dirty_ |= kDepthStencil;
    targetHasDepth_ = attachedDepth_ != 0;
    targetHasStencil_ = attachedStencil_;
}

void GLDevice9::ApplyViewport() {
    auto y = static_cast<GLint>(viewport_.Y);
    // GL places a viewport by its lowest row. On a bottom-first target 1080 high, a viewport at Y
    // 100 with a height of 200 starts at 1080 - 100 - 200 = 780.
    if (bottomUp_) y = static_cast<GLint>(targetHeight_) - y - static_cast<GLint>(viewport_.Height);
    glViewport(static_cast<GLint>(viewport_.X), y, static_cast<GLsizei>(viewport_.Width),
               static_cast<GLsizei>(viewport_.Height));
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    // The programs' pixel shift depends on the viewport's size and on which way up the target is.
    // A change of either ends up here, so this one counter covers both.
    ++viewportVersion_;
}

void GLDevice9::ApplyBlend() {
    const DWORD* rs = renderStates_;
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // Set before the early return, since write masks hold whether or not blending is on.
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    if (!rs[D3DRS_ALPHABLENDENABLE]) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    GLenum source = 0;
    GLenum dest = 0;
    ResolveBlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], source, dest);
    // Without separate alpha blending the alpha channel goes through the same factors and
    // operation as the colour.
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        GLenum alphaSource = 0;
        GLenum alphaDest = 0;
        ResolveBlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], alphaSource, alphaDest);
        glBlendFuncSeparate(source, dest, alphaSource, alphaDest);
        glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
    } else {
        glBlendFunc(source, dest);
        glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
}

void GLDevice9::ApplyDepthStencil() {
    const DWORD* rs = renderStates_;
    // Depth writes go off together with the test, as they do in Direct3D. A target without a depth
    // buffer is treated as if depth testing were disabled.
    if (rs[D3DRS_ZENABLE] && targetHasDepth_) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    if (!rs[D3DRS_STENCILENABLE] || !targetHasStencil_) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // The stencil buffer has 8 bits, so reference and masks are cut to the low byte; the reset
    // value 0xFFFFFFFF becomes 0xFF.
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    const GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
    // GL front faces are Direct3D's clockwise faces; the counter-clockwise states go to the back.
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    const DWORD backFunc = twoSided ? rs[D3DRS_CCW_STENCILFUNC] : rs[D3DRS_STENCILFUNC];
    const DWORD backFail = twoSided ? rs[D3DRS_CCW_STENCILFAIL] : rs[D3DRS_STENCILFAIL];
    const DWORD backZFail = twoSided ? rs[D3DRS_CCW_STENCILZFAIL] : rs[D3DRS_STENCILZFAIL];
    const DWORD backPass = twoSided ? rs[D3DRS_CCW_STENCILPASS] : rs[D3DRS_STENCILPASS];
    glStencilFuncSeparate(GL_FRONT, CompareFunction(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilFuncSeparate(GL_BACK, CompareFunction(backFunc), ref, mask);
    glStencilOpSeparate(GL_FRONT, StencilOperation(rs[D3DRS_STENCILFAIL]),
                        StencilOperation(rs[D3DRS_STENCILZFAIL]), StencilOperation(rs[D3DRS_STENCILPASS]));
    glStencilOpSeparate(GL_BACK, StencilOperation(backFail), StencilOperation(backZFail),
                        StencilOperation(backPass));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
}

void GLDevice9::ApplyRaster() {
    const DWORD cull = renderStates_[D3DRS_CULLMODE];
    if (cull == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    // Direct3D's counter-clockwise faces are GL's back faces (see the top of this file).
    glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
}

// Binds the cached sampler object for each stage's addressing, filtering and border colour.
// Samplers override a texture's own parameters, so one texture can be read differently by two
// stages.
void GLDevice9::ApplySamplers() {
    for (int s = 0; s < kShaderStages; ++s) {
        const DWORD* ss = samplerStates_[s];
        const SamplerKey key{AddressMode(ss[D3DSAMP_ADDRESSU]), AddressMode(ss[D3DSAMP_ADDRESSV]),
                             FilterMode(ss[D3DSAMP_MINFILTER]), FilterMode(ss[D3DSAMP_MAGFILTER]),
                             static_cast<std::uint32_t>(ss[D3DSAMP_BORDERCOLOR])};
        bool cleared = false;
        const GLuint sampler = samplerCache_.Get(key, cleared);
        if (cleared) {
            // Deleting a bound sampler unbinds it: every stage binds again.
            std::fill(std::begin(boundSamplers_), std::end(boundSamplers_), 0u);
            // The loop's increment makes this 0, so the stages already handled are looked up and
            // bound again too.
            s = -1;
            continue;
        }
        if (sampler == boundSamplers_[s]) continue;
        glBindSampler(s, sampler);
        boundSamplers_[s] = sampler;
    }
}

void GLDevice9::ApplyTextures() {
    dirty_ &= ~kTextures;
    for (int s = 0; s < kShaderStages; ++s) {
        const GLTexture9* texture = StageTexture(s);
        const GLuint name = texture ? texture->Name() : 0;
        if (boundTextures_[s] == name) continue;
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, name);
        boundTextures_[s] = name;
    }
}

// Makes up for the 64th of a pixel by which bottom-first targets are drawn higher. Where one slope
// fits the whole draw, the shift is a uniform: a coordinate growing by 1/256 per pixel moves by
// 1/16384. Where none can be measured, a program variant does the correction itself. Top-first
// targets and draws without textures keep a shift of zero.
void GLDevice9::PlaceTextureCoordinates(GLenum mode, const std::uint8_t* vertices, GLsizei count) {
    std::fill(std::begin(uvShift_), std::end(uvShift_), 0.0f);
    bool derivative = false;
    if (bottomUp_ && (textures_[0] || textures_[1])) {
        // The slope is measured in pixels on the target, so the matrix has to be up to date before
        // the vertices are projected.
        if (combinedDirty_) UpdateCombinedMatrix();
        GLUvSlope slope;
        if (slope.Measure(mode, vertices, count, kDeviceVertexStride, combined_,
                          static_cast<float>(viewport_.Width) / 2.0f,
                          static_cast<float>(viewport_.Height) / 2.0f, 1.0f)) {
            // Both coordinate sets are handled, two numbers each.
            for (int i = 0; i < 4; ++i)
                uvShift_[i] = slope.perPixel[i] * kTieNudgePixels;
        } else {
            derivative = true;
        }
    }
    // The variant is part of the program key, so program_ is dropped only when the choice changes,
    // not for each draw.
    if (derivative == derivativeNudge_) return;
    derivativeNudge_ = derivative;
    program_ = nullptr;
}

// Picks the program for the current states if none is chosen, then loads the uniforms that
// changed. GL keeps uniform values per program, so each program carries the versions it last
// received: one that was out of use while the matrix changed catches up when it comes back. False
// means no program could be had, and the draw is given up.
bool GLDevice9::ApplyProgram() {
    if (!program_) {
        FixedFunctionKey key;
        bool off = false;
        for (int s = 0; s < kShaderStages; ++s) {
            const DWORD* ts = stageStates_[s];
            // As in Direct3D, the first disabled stage ends the chain. Later ones keep their
            // default key, so leftover states there do not lead to programs that differ for
            // nothing.
            if (off || ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
                off = true;
                continue;
            }
            FixedFunctionKey::Stage& stage = key.stages[s];
            stage.colorOp = static_cast<std::uint8_t>(ts[D3DTSS_COLOROP]);
            // The six bits kept are the argument's source and its complement and alpha-replicate
            // flags.
            stage.colorArg[0] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG0] & 0x3F);
            stage.colorArg[1] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG1] & 0x3F);
            stage.colorArg[2] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG2] & 0x3F);
            stage.alphaOp = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAOP]);
            stage.alphaArg[0] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG0] & 0x3F);
            stage.alphaArg[1] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG1] & 0x3F);
            stage.alphaArg[2] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG2] & 0x3F);
            // Vertices carry two sets of coordinates, so one bit selects between them.
            stage.texCoordIndex = static_cast<std::uint8_t>(ts[D3DTSS_TEXCOORDINDEX] & 1);
            stage.hasTexture = textures_[s] != nullptr;
            stage.premultiplied = TextureReading(textures_[s]) == 2;
            // Set only for a textured stage: without a texture both variants would draw the same,
            // and one program is enough.
            if (stage.hasTexture) key.derivativeNudge = derivativeNudge_ ? 1 : 0;
        }
        // Zero stands for no test, a value no Direct3D comparison has.
        const DWORD alphaFunc = renderStates_[D3DRS_ALPHATESTENABLE] ? renderStates_[D3DRS_ALPHAFUNC] : 0;
        // A discard costs every fragment of the draw on a software rasteriser, even where it
        // could change nothing.
        if (alphaFunc != 0 && alphaFunc != D3DCMP_ALWAYS && !AlphaTestLeavesNoMark())
            key.alphaFunc = static_cast<std::uint8_t>(alphaFunc);
        program_ = shaders_.Get(key);
        if (!program_) return false;
    }
    if (program_->program != currentProgram_) {
        glUseProgram(program_->program);
        currentProgram_ = program_->program;
    }
    if (combinedDirty_) UpdateCombinedMatrix();
    if (program_->mvpVersion != mvpVersion_) {
        glUniformMatrix4fv(program_->mvp, 1, GL_FALSE, combined_);
        program_->mvpVersion = mvpVersion_;
    }
    if (program_->viewportVersion != viewportVersion_) {
        // An empty viewport must not lead to a division by zero.
        const float width = viewport_.Width ? static_cast<float>(viewport_.Width) : 1.0f;
        const float height = viewport_.Height ? static_cast<float>(viewport_.Height) : 1.0f;
        // Half a pixel towards the picture's bottom row, which is GL's top on a top-first target.
        const float down = bottomUp_ ? -1.0f + 2.0f * kTieNudgePixels : 1.0f;
        // A pixel is 2 / size wide in clip space, so 1 / size is the half pixel between Direct3D
        // 9's pixel centres and GL's. Bottom-first, -1 + 2/64 = -0.96875 combines half a pixel
        // down with the 64th up that settles ties.
        glUniform2f(program_->pixelShift, 1.0f / width, down / height);
        glUniform1f(program_->yDirection, bottomUp_ ? 1.0f : -1.0f);
        glUniform1f(program_->nudge, bottomUp_ ? kTieNudgePixels : 0.0f);
        program_->viewportVersion = viewportVersion_;
    }
    if (program_->factorVersion != factorVersion_) {
        glUniform4fv(program_->textureFactor, 1, ColorComponents(renderStates_[D3DRS_TEXTUREFACTOR]).data());
        program_->factorVersion = factorVersion_;
    }
    if (program_->alphaRefVersion != alphaRefVersion_) {
        // Passed as a level from 0 to 255 and not as a fraction.
        glUniform1f(program_->alphaRef, static_cast<float>(renderStates_[D3DRS_ALPHAREF] & 0xFF));
        program_->alphaRefVersion = alphaRefVersion_;
    }
    // Compared by value instead of by version, since the shift is worked out for each draw and
    // usually comes out the same for neighbouring ones.
    if (!std::equal(std::begin(uvShift_), std::end(uvShift_), std::begin(program_->uvShiftValue))) {
        glUniform4fv(program_->uvShift, 1, uvShift_);
        std::copy(std::begin(uvShift_), std::end(uvShift_), std::begin(program_->uvShiftValue));
    }
    return true;
}

// True when the test could be dropped without changing a pixel. Either it lets everything pass, or
// it rejects alpha 0 alone and the blending would leave the target untouched for such a pixel
// anyway. In doubt the answer is false, which costs speed but not correctness.
bool GLDevice9::AlphaTestLeavesNoMark() const {
    const DWORD* rs = renderStates_;
    const DWORD reference = rs[D3DRS_ALPHAREF] & 0xFF;
    const DWORD func = rs[D3DRS_ALPHAFUNC];
    if (func == D3DCMP_GREATEREQUAL && reference == 0) return true; // drops nothing
    // With 8-bit alpha, at least 1, greater than 0 and not equal to 0 all reject the same single
    // level.
    const bool dropsOnlyZero = (func == D3DCMP_GREATEREQUAL && reference == 1) ||
                               ((func == D3DCMP_GREATER || func == D3DCMP_NOTEQUAL) && reference == 0);
    // Without blending a pixel of alpha 0 would overwrite the target, and with stencil on it could
    // change the stencil buffer, which a rejected pixel does not.
    if (!dropsOnlyZero || !rs[D3DRS_ALPHABLENDENABLE] || rs[D3DRS_STENCILENABLE]) return false;
    // An invisible pixel would still write its depth and hide what is drawn behind it later.
    if (rs[D3DRS_ZENABLE] && rs[D3DRS_ZWRITEENABLE]) return false;
    // Source alpha 0 takes the source out (alpha times anything is 0); the target must stay whole.
    const auto keeps = [](DWORD source, DWORD dest, DWORD op) {
        // At alpha 0 the source factor is 0 and the destination factor, 1 - 0 or ONE, is 1, so the
        // sum is the old colour. BOTHSRCALPHA brings its own destination factor, whatever is set.
        return op == D3DBLENDOP_ADD && (source == D3DBLEND_SRCALPHA || source == D3DBLEND_BOTHSRCALPHA) &&
               (dest == D3DBLEND_INVSRCALPHA || dest == D3DBLEND_ONE || source == D3DBLEND_BOTHSRCALPHA);
    };
    if (!keeps(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP])) return false;
    if (!rs[D3DRS_SEPARATEALPHABLENDENABLE]) return true;
    // The source factor does not matter for this channel, as the source's alpha is 0 itself. Only
    // the destination has to be kept in full.
    const DWORD alphaDest = rs[D3DRS_DESTBLENDALPHA];
    return rs[D3DRS_BLENDOPALPHA] == D3DBLENDOP_ADD &&
           (alphaDest == D3DBLEND_INVSRCALPHA || alphaDest == D3DBLEND_ONE ||
            rs[D3DRS_SRCBLENDALPHA] == D3DBLEND_BOTHSRCALPHA);
}

void GLDevice9::UpdateCombinedMatrix() {
    const D3DMATRIX m = Multiply(Multiply(world_, view_), projection_);
    // Row-major rows read as GL columns: the shader's matrix is the transpose, so M^T * v = v * M.
    std::memcpy(combined_, m.m, sizeof combined_);
    combinedDirty_ = false;
    // A program whose stored version is older loads the new matrix when it is next used.
    ++mvpVersion_;
}

void GLDevice9::ApplyVertexStream() {
    const GLuint name = stream_ ? stream_->Name() : 0;
    // Both have to agree: the same buffer at another offset needs its attribute pointers set
    // again.
    if (name == attachedStream_ && streamOffset_ == attachedStreamOffset_) return;
    AttachVertices(name, streamOffset_);
}

// Describes the device's one vertex layout to GL, starting at `offset`, and notes what is attached
// so that ApplyVertexStream can skip repeats. Replay uses it with its own buffer and then clears
// the note.
void GLDevice9::AttachVertices(GLuint buffer, std::size_t offset) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto at = [offset](std::size_t field) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset + field));
    };
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kDeviceVertexStride, at(0));
    // A D3DCOLOR lies in memory as blue, green, red, alpha. The BGRA size lets GL reorder the
    // bytes, and normalising turns 0..255 into 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kDeviceVertexStride, at(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kDeviceVertexStride, at(16));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, kDeviceVertexStride, at(24));
    attachedStream_ = buffer;
    attachedStreamOffset_ = static_cast<UINT>(offset);
}

} // namespace d3d9
