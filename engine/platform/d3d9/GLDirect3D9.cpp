// Adapter answers from the GL context: the renderer string names the adapter, the version
// string names the driver, GL limits give the capabilities. The only display format is
// X8R8G8B8; textures are A8R8G8B8 or X8R8G8B8; depth buffers D24S8, D24X8 or D16.
#include "platform/d3d9/GLDirect3D9.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/GLContextProvider.h"
#include "platform/d3d9/GLDevice9.h"

namespace d3d9 {

namespace {

// glGetString returns null on error, for instance with no current context, and building a
// std::string from null is undefined, so a failed query becomes an empty string.
std::string GLString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// A core profile no longer returns one extension string, so the names are fetched by index.
// Comparing whole names keeps a longer name that merely begins the same from matching.
bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

// The last "a.b.c" in the version string: Mesa's own version after the GL version.
void ParseDriverVersion(const std::string& version, unsigned out[4]) {
    // Every start position is tried and a later match overwrites an earlier one. In "OpenGL 4.5
    // (Core Profile) Mesa 23.2.1" the "4.5" lacks a third part and only 23, 2, 1 are stored.
    // Without the test for a preceding space, the next position would match "3.2.1" and replace
    // them. With no match, out keeps the caller's values.
    for (std::size_t at = 0; at < version.size(); ++at) {
        unsigned parts[3] = {};
        int read = 0;
        if (std::sscanf(version.c_str() + at, "%u.%u.%u%n", &parts[0], &parts[1], &parts[2], &read) == 3 &&
            (at == 0 || version[at - 1] == ' ')) {
            out[0] = parts[0];
            out[1] = parts[1];
            out[2] = parts[2];
            out[3] = 0;
        }
    }
}

// Returns bytes. Each vendor query runs only once its extension is found, since an unknown enum
// would raise a GL error, and a result of zero or less falls through to the next source.
unsigned long long QueryTextureMemory() {
    constexpr GLenum kNvxTotalMemoryKb = 0x9048;
    constexpr GLenum kAtiTextureFreeMemory = 0x87FC;
    if (HasExtension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(kNvxTotalMemoryKb, &kb);
        // Widened before multiplying: 8388608 KB is 8 GiB, which does not fit in 32 bits.
        if (kb > 0) return static_cast<unsigned long long>(kb) * 1024;
    }
    if (HasExtension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(kAtiTextureFreeMemory, info);
        // The extension fills four integers, so the array must hold them all; the first is the
        // total free memory of the pool, in KB.
        if (info[0] > 0) return static_cast<unsigned long long>(info[0]) * 1024;
    }
    // Software renderers and drivers without a query: half the machine's memory.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) return static_cast<unsigned long long>(pages) * pageSize / 2;
    // 512 MiB, when sysconf cannot tell either value.
    return 512ull << 20;
}

bool Windowable(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8;
}

} // namespace

GLDirect3D9* GLDirect3D9::Create(GLContextProvider* provider) {
    // The context has to be current before any glGet call here or in ReadAdapter.
    if (!provider || !provider->MakeCurrent()) return nullptr;
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The minor version counts only within major 3: 3.2 is refused, 4.0 accepted.
    if (major < 3 || (major == 3 && minor < 3)) return nullptr;
    auto* d3d = new GLDirect3D9(provider);
    d3d->ReadAdapter();
    return d3d;
}

// Runs once, from Create with the context current. The strings, limits and memory size are kept,
// so later identifier and capability queries need no GL call.
void GLDirect3D9::ReadAdapter() {
    renderer_ = GLString(GL_RENDERER);
    version_ = "OpenGL " + GLString(GL_VERSION);
    ParseDriverVersion(version_, driverVersion_);

    GLint maxSize = 0;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    caps_.DeviceType = D3DDEVTYPE_HAL;
    caps_.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps_.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps_.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    caps_.TextureCaps = D3DPTEXTURECAPS_ALPHA;
    caps_.MaxTextureWidth = static_cast<DWORD>(maxSize);
    caps_.MaxTextureHeight = static_cast<DWORD>(maxSize);
    caps_.FVFCaps = 8; // texture-coordinate sets per vertex
    caps_.MaxTextureBlendStages = 8;
    // Kept within the 8 blend stages reported above, however many units GL offers.
    caps_.MaxSimultaneousTextures = static_cast<DWORD>(std::min(units, 8));
    caps_.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_DIRECTIONALLIGHTS;
    caps_.MaxStreams = 16;
    textureMemory_ = QueryTextureMemory();
}

// Works on a copy, so caps_ keeps the GL limits and the injected limit is read afresh on each
// call. Zero means no limit, and a limit can only lower the size: 16384 with a limit of 2048 gives
// 2048, with 32768 it stays 16384.
D3DCAPS9 GLDirect3D9::Caps() const {
    D3DCAPS9 caps = caps_;
    if (const UINT limit = faults::MaxTextureSizeLimit()) {
        caps.MaxTextureWidth = std::min<DWORD>(caps.MaxTextureWidth, limit);
        caps.MaxTextureHeight = std::min<DWORD>(caps.MaxTextureHeight, limit);
    }
    return caps;
}

HRESULT GLDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9{};
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s", renderer_.c_str());
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", version_.c_str());
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "%s", "\\\\.\\DISPLAY1");
    // Two 16-bit parts go into each half: 23.2.1 gives a HighPart of 0x00170002 and a LowPart of
    // 0x00010000.
    identifier->DriverVersion.HighPart = static_cast<LONG>((driverVersion_[0] << 16) | driverVersion_[1]);
    identifier->DriverVersion.LowPart = (driverVersion_[2] << 16) | driverVersion_[3];
    return D3D_OK;
}

HRESULT GLDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
    unsigned width = 0;
    unsigned height = 0;
    unsigned refresh = 0;
    // The mode is filled only after the provider succeeds, so a failure leaves the caller's
    // structure untouched.
    if (!provider_->GetDisplayMode(width, height, refresh)) return D3DERR_NOTAVAILABLE;
    mode->Width = width;
    mode->Height = height;
    mode->RefreshRate = refresh;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT GLDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                     D3DFORMAT backBufferFormat, BOOL windowed) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !Windowable(displayFormat)) return D3DERR_NOTAVAILABLE;
    // An unknown back buffer format stands for the display's own format, which Direct3D allows
    // only for windowed devices.
    if (backBufferFormat == D3DFMT_UNKNOWN) return windowed ? D3D_OK : D3DERR_NOTAVAILABLE;
    return (backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8) ? D3D_OK
                                                                                        : D3DERR_NOTAVAILABLE;
}

bool GLDirect3D9::IsTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool GLDirect3D9::IsDepthFormat(D3DFORMAT format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16;
}

HRESULT GLDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                       D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !Windowable(adapterFormat)) return D3DERR_NOTAVAILABLE;
    // The usage picks which list applies: D24S8 passes with depth-stencil usage and is refused
    // without it, while A8R8G8B8 is the reverse.
    const bool format =
        (usage & D3DUSAGE_DEPTHSTENCIL) ? IsDepthFormat(checkFormat) : IsTextureFormat(checkFormat);
    const bool ok = (resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE) && format;
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GLDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *caps = Caps();
    return D3D_OK;
}

HRESULT GLDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                                  D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!device || !params || adapter != 0) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // A window handle is demanded only when the provider has a window; a windowless provider can
    // create a device without one.
    if (!focusWindow && !params->hDeviceWindow && provider_->HasWindow()) return D3DERR_INVALIDCALL;
    GLDevice9* created = nullptr;
    // Created into a local, so after a failure the caller's pointer is still the null set above.
    const HRESULT hr = GLDevice9::Create(this, params, &created);
    if (FAILED(hr)) return hr;
    *device = created;
    return D3D_OK;
}

} // namespace d3d9

// Null stands for every failure: another SDK version, a context that cannot be made current, or
// one older than GL 3.3.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return d3d9::GLDirect3D9::Create(d3d9::GetContextProvider());
}
