// Texture creation and its failure messages. Images larger than the device allows are loaded
// cropped to the maximum size with a warning; on devices that need powers of two D3DX rounds the
// size up and the picture keeps its own size inside.
#include "render/qrDXTexture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/ContentFile.h"
#include "core/qrDebug.h"
#include "render/qrDirectXDevice.h"
#include "render/qrHardwareException.h"

namespace {

// Creates textures empty, from a file or from bytes in memory, and counts the bytes they hold
// against a budget. Both image paths meet in CreateFromImage, which, when the header is readable,
// can refuse a picture by its pixel count or the budget before D3DX decodes it. Create and the
// CreateFrom methods throw on failure; the LoadFrom methods wrap them, log the exception and
// return false. Gaining a texture leads through ReadActualSize and losing one through FreeTexture,
// and both end in CountHeldBytes.
constexpr D3DCOLOR kColorKey = 0xFFFF00FF;

const char* CreateFailureText(HRESULT hr, bool fromImage) {
    if (hr == E_OUTOFMEMORY) return "Failed to create texture: Out of memory";
    if (hr == D3DERR_OUTOFVIDEOMEMORY) return "Failed to create texture: Out of video memory";
    // This code and the invalid-data one below have a text only for image loads; for an empty
    // texture both read "Unknown error".
    if (fromImage && hr == D3DERR_NOTAVAILABLE) return "Failed to create texture: Not available";
    if (hr == D3DERR_INVALIDCALL) return "Failed to create texture: Invalid call";
    if (fromImage && hr == D3DERR_INVALIDDATA) return "Failed to create texture: Invalid data";
    return "Unknown error";
}

[[noreturn]] void ThrowCreateFailure(HRESULT hr, bool fromImage) {
    throw qrHardwareException(CreateFailureText(hr, fromImage), hr);
}

// The header is enough to refuse a picture that would cost gigabytes to decode (with a warning
// that names it by `prefix` and `name`).
bool HasTooManyPixels(const D3DXIMAGE_INFO& info, const char* prefix, const std::string& name) {
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    if (static_cast<std::uint64_t>(info.Width) * info.Height <= d3d9::kMaxPicturePixels) return false;
    const std::string format = std::string(prefix) + "%u x %u pixels, more than the %llu a picture may have.";
    qrDebug::Instance()->Warning(format.c_str(), name.c_str(), info.Width, info.Height,
                                 static_cast<unsigned long long>(d3d9::kMaxPicturePixels));
    return true;
}

// Each prefix holds exactly one %s, for the name. Callers append further conversions and use the
// result as a format string, so the name must come first among the arguments.
constexpr const char* kMemoryPrefix = "Texture %s: ";
constexpr const char* kFilePrefix = "Texture (%s): ";

} // namespace

qrDXTexture::~qrDXTexture() {
    NotifyDestroyed();
    // The device answers the announcement by releasing us; a resource it never registered (or
    // one deleted while the device deletes them all) still must not leak its texture.
    FreeTexture();
}

void qrDXTexture::FreeTexture() {
    if (texture_) texture_->Release();
    texture_ = nullptr;
    // Has to come after the nulling: with texture_ null the count is 0, which takes this object's
    // bytes off the total.
    CountHeldBytes();
}

void qrDXTexture::ReadActualSize() {
    D3DSURFACE_DESC desc;
    // A texture that cannot be described counts as 0 x 0, and the callers' min against the actual
    // size then makes width_ and height_ 0 too.
    if (FAILED(texture_->GetLevelDesc(0, &desc))) desc = D3DSURFACE_DESC{};
    actualWidth_ = desc.Width;
    actualHeight_ = desc.Height;
    CountHeldBytes();
}

void qrDXTexture::CountHeldBytes() {
    const std::uint64_t bytes = texture_ ? std::uint64_t{actualWidth_} * actualHeight_ * 4 : 0;
    // The object's previous share is taken off before the new one goes on, so counting the same
    // texture twice changes nothing. A 256 x 256 texture has a share of 262144 bytes.
    heldTotal_ = heldTotal_ - heldBytes_ + bytes;
    heldBytes_ = bytes;
}

void qrDXTexture::CheckBudget(UINT width, UINT height) {
    // The budget belongs to the device object; without one there is no limit to check.
    if (!qrDirectXDevice::Exists()) return;
    const qrDirectXDevice* owner = qrDirectXDevice::Instance();
    const std::uint64_t bytes = std::uint64_t{width} * height * 4;
    if (owner->HasTextureRoomFor(bytes)) return;
    // A shift count, not a size: moving right by 20 bits divides by 1048576, so 268435456 bytes
    // print as 256 MB.
    constexpr int kMegabyte = 20;
    qrDebug::Instance()->Warning("Textures hold %llu MB: %u x %u more would pass their budget of %llu MB",
                                 static_cast<unsigned long long>(heldTotal_ >> kMegabyte), width, height,
                                 static_cast<unsigned long long>(owner->GetTextureBudget() >> kMegabyte));
    // Fails with the same code as a device that has run out of video memory, so callers need no
    // separate case for the budget.
    ThrowCreateFailure(D3DERR_OUTOFVIDEOMEMORY, false);
}

void qrDXTexture::Create(IDirect3DDevice9* device, unsigned width, unsigned height, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool) {
    FreeTexture();
    width_ = height_ = actualWidth_ = actualHeight_ = memorySize_ = 0;
    device_ = device;
    if (!device) throw qrHardwareException("Invalid device", -1);
    // Comes after FreeTexture, so the texture being replaced no longer counts against the budget.
    CheckBudget(width, height);
    const HRESULT hr = device->CreateTexture(width, height, 1, usage, format, pool, &texture_, nullptr);
    if (FAILED(hr)) {
        texture_ = nullptr;
        ThrowCreateFailure(hr, false);
    }
    ReadActualSize();
    width_ = std::min(width, actualWidth_);
    height_ = std::min(height, actualHeight_);
    memorySize_ = width * height * 32;
}

// The file is read once, as a regular file of bounded size (see ContentFile), and decoded from
// memory: asking a path twice (header, then picture) would read a second file if it changed.
bool qrDXTexture::CreateFromFile(IDirect3DDevice9* device, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadContentFile(path, bytes, why)) {
        // CreateFromImage, which otherwise clears the old picture, is not reached on this path, so
        // the same clearing happens here.
        FreeTexture();
        width_ = height_ = actualWidth_ = actualHeight_ = memorySize_ = 0;
        device_ = device;
        qrDebug::Instance()->Warning("Texture (%s): %s", path.c_str(), why.c_str());
        ThrowCreateFailure(D3DXERR_INVALIDDATA, true);
    }
    if (bytes.empty()) ThrowCreateFailure(D3DXERR_INVALIDDATA, true);
    return CreateFromImage(device, path, true, bytes.data(), static_cast<unsigned>(bytes.size()));
}

bool qrDXTexture::CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size) {
    return CreateFromImage(device, "", false, data, size);
}

// Judges a picture from its first bytes. A readable header decides by pixel count; an unreadable
// one passes if it may lie beyond these bytes, and otherwise is logged and refused. True therefore
// means "not refused so far", not that the picture will decode.
bool qrDXTexture::CheckHeader(const void* head, unsigned size) {
    D3DXIMAGE_INFO info;
    if (SUCCEEDED(D3DXGetImageInfoFromFileInMemory(head, size, &info)))
        return !HasTooManyPixels(info, kMemoryPrefix, "");
    if (d3d9::HeaderMayLieBeyond(head, size)) return true;
    qrDebug::Instance()->Error("%s", CreateFailureText(D3DXERR_INVALIDDATA, true));
    return false;
}

bool qrDXTexture::LoadFromFile(IDirect3DDevice9* device, const std::string& path) {
    try {
        // False can also come back without an exception, as for a picture with too many pixels,
        // which has already logged its own warning.
        return CreateFromFile(device, path);
    } catch (const qrHardwareException& failure) {
        qrDebug::Instance()->Error("%s", failure.what());
        return false;
    }
}

bool qrDXTexture::LoadFromMemory(IDirect3DDevice9* device, const void* data, unsigned size) {
    try {
        return CreateFromMemory(device, data, size);
    } catch (const qrHardwareException& failure) {
        qrDebug::Instance()->Error("%s", failure.what());
        return false;
    }
}

// The image's bytes; `name` (the file, for messages) is empty for bytes from memory.
bool qrDXTexture::CreateFromImage(IDirect3DDevice9* device, const std::string& name, bool fromFile,
                                  const void* data, unsigned size) {
    FreeTexture();
    width_ = height_ = actualWidth_ = actualHeight_ = memorySize_ = 0;
    device_ = device;
    if (!device) throw qrHardwareException("Invalid device", -1);

    const char* prefix = fromFile ? kFilePrefix : kMemoryPrefix;
    D3DXIMAGE_INFO info;
    // An unreadable header is not yet a failure: the pixel, size and budget checks are skipped,
    // and D3DX gives the verdict when it decodes.
    const bool known = SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data, size, &info));
    if (known && HasTooManyPixels(info, prefix, name)) return false;
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    UINT width = D3DX_DEFAULT;
    UINT height = D3DX_DEFAULT;
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_POW2)) {
        // Keeps the image's own sides, whereas D3DX_DEFAULT rounds each up to a power of two, 300
        // to 512 for example.
        width = height = D3DX_DEFAULT_NONPOW2;
        if (known) {
            const qrDirectXDevice* owner = qrDirectXDevice::Instance();
            const auto maxWidth = static_cast<int>(owner->GetMaxTextureWidth());
            const auto maxHeight = static_cast<int>(owner->GetMaxTextureHeight());
            // A side above the maximum is loaded cropped to it, with a warning.
            const auto cap = [&](const char* side, UINT size, int maximum, UINT& requested) {
                if (static_cast<int>(size) <= maximum) return;
                const std::string format =
                    std::string(prefix) + side + " exceeds hardware maximum (%d > %d).";
                qrDebug::Instance()->Warning(format.c_str(), name.c_str(), static_cast<int>(size), maximum);
                // Only the side that is too long gets a fixed size: with a maximum of 4096, a 5000
                // x 300 image asks for a width of 4096 and leaves the height at its default.
                requested = static_cast<UINT>(maximum);
            };
            cap("Width", info.Width, maxWidth, width);
            cap("Height", info.Height, maxHeight, height);
        }
    }
    // Judged from the header, before the picture is decoded: the size the texture will have.
    if (known) {
        const auto planned = [](UINT requested, UINT image) {
            // The two default values are markers, not sizes, so the image's own side replaces them
            // before D3DXCheckTextureRequirements adjusts the planned size to the device.
            return requested == D3DX_DEFAULT || requested == D3DX_DEFAULT_NONPOW2 ? image : requested;
        };
        UINT plannedWidth = planned(width, info.Width);
        UINT plannedHeight = planned(height, info.Height);
        D3DFORMAT plannedFormat = qrDirectXDevice::GetTextureFormat();
        D3DXCheckTextureRequirements(device, &plannedWidth, &plannedHeight, nullptr, 0, &plannedFormat,
                                     D3DPOOL_DEFAULT);
        CheckBudget(plannedWidth, plannedHeight);
    }

    D3DXIMAGE_INFO source;
    const D3DFORMAT format = qrDirectXDevice::GetTextureFormat();
    // D3DX_FILTER_NONE copies pixels without scaling, which is why a capped side crops the picture
    // instead of shrinking it. Pixels equal to kColorKey become transparent black.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, height, 1, 0, format,
                                                           D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                                           kColorKey, &source, nullptr, &texture_);
    if (FAILED(hr)) {
        texture_ = nullptr;
        ThrowCreateFailure(hr, true);
    }
    if (!texture_) return false;
    ReadActualSize();
    // Gives the part of the texture the picture fills: 300 for a 300 wide image in a 512 wide
    // texture, 4096 for a 5000 wide image cropped to 4096.
    width_ = std::min(source.Width, actualWidth_);
    height_ = std::min(source.Height, actualHeight_);
    memorySize_ = fromFile ? actualWidth_ * actualHeight_ * 32 : source.Width * source.Height * 32;
    return true;
}

void qrDXTexture::Release() {
    FreeTexture();
    Notify(&qrObserver<qrHardwareResource>::OnResourceReleased, this);
}

void qrDXTexture::OnDeviceLost() {
    // Default-pool textures must be released before Direct3D 9 can reset the device.
    FreeTexture();
    memorySize_ = 0;
    Notify(&qrObserver<qrHardwareResource>::OnResourceLost, this);
}

void qrDXTexture::OnDeviceReset() {
    // The pixels do not come back by themselves: loading stored neither path nor bytes here, so
    // whoever needs the picture has to load it again on this notice.
    Notify(&qrObserver<qrHardwareResource>::OnResourceRestored, this);
}
