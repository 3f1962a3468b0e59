// Fonts: the point size becomes a character height at the screen's logical resolution
// (points x pixels-per-inch / 72, negative: a character height, not a cell height).
#include "render/qrDXFont.h"

#include "core/StringUtils.h"
#include "core/TextConversion.h"
#include "core/qrDebug.h"
#include "platform/win32/FontFace.h"
#include "render/qrDirectXDevice.h"
#include "render/qrHardwareException.h"

// Makes a D3DX font and the sprite it draws with, and makes both again from the stored description
// after a device reset. The constructor, Remake and OnDeviceReset share CreateFont, which stores
// the description before it asks D3DX, so a later reset repeats the last request even if that one
// failed. CreateFont and CreateSprite throw; the constructor frees what exists and passes the
// exception on, while Remake and OnDeviceReset log it.
qrDXFont::qrDXFont(IDirect3DDevice9* device, const std::string& face, int points, bool bold, bool italic) {
    try {
        CreateFont(device, face, points, bold, italic);
        CreateSprite(device);
    } catch (...) {
        FreeFont(); // no destructor runs for a constructor that throws
        throw;
    }
}

qrDXFont::~qrDXFont() {
    NotifyDestroyed();
    FreeFont();
}

void qrDXFont::FreeFont() {
    // Release, a device loss and the destructor can each come here for the same object; nulling
    // both pointers makes a second run do nothing.
    if (font_) font_->Release();
    if (sprite_) sprite_->Release();
    font_ = nullptr;
    sprite_ = nullptr;
}

void qrDXFont::CreateFont(IDirect3DDevice9* device, const std::string& face, int points, bool bold,
                          bool italic) {
    if (font_) font_->Release();
    font_ = nullptr;
    if (!device) throw qrHardwareException("Invalid device", -1);
    face_ = face;
    points_ = points;
    bold_ = bold;
    italic_ = italic;
    // Points come from content: the product is taken wide and the height saturates.
    const long long height64 = static_cast<long long>(points) * win32::ScreenPixelsPerInch() / -72;
    // With 10 points at 96 pixels per inch, 960 / -72 truncates toward zero to -13, a character
    // height of 13 pixels.
    const int height = TruncateToInt(static_cast<double>(height64));
    auto create = [&](const WString& name) {
        return D3DXCreateFontW(device, height, 0, bold ? FW_BOLD : FW_NORMAL, 1, italic ? TRUE : FALSE,
                               DEFAULT_CHARSET, 0, 0, 0, name.c_str(), &font_);
    };
    HRESULT hr = create(Utf8ToWide(face));
    // Only a refused request is tried again with the fallback face; running out of memory goes
    // straight to the throw. hr then holds the second result, so the message tells why the
    // fallback failed.
    if (hr == D3DERR_INVALIDCALL || hr == D3DERR_INVALIDDATA) hr = create(u"Microsoft Sans Serif");
    if (FAILED(hr)) {
        font_ = nullptr;
        if (hr == E_OUTOFMEMORY) throw qrHardwareException("Failed to create font: Out of memory", hr);
        if (hr == D3DERR_INVALIDCALL) throw qrHardwareException("Failed to create font: Invalid call", hr);
        if (hr == D3DERR_INVALIDDATA) throw qrHardwareException("Failed to create font: Invalid data", hr);
        throw qrHardwareException("Failed to create font: Unknown error", hr);
    }
}

bool qrDXFont::Remake(IDirect3DDevice9* device, const std::string& face, int points, bool bold, bool italic) {
    try {
        CreateFont(device, face, points, bold, italic);
    } catch (const qrHardwareException& failure) {
        qrDebug::Instance()->Error("%s", failure.what());
        return false;
    }
    return true;
}

void qrDXFont::CreateSprite(IDirect3DDevice9* device) {
    if (sprite_) sprite_->Release();
    sprite_ = nullptr;
    if (!device) throw qrHardwareException("Invalid device", -1);
    const HRESULT hr = D3DXCreateSprite(device, &sprite_);
    if (FAILED(hr)) {
        sprite_ = nullptr;
        if (hr == E_OUTOFMEMORY) throw qrHardwareException("Unable to create font sprite: Out of memory", hr);
        if (hr == D3DERR_INVALIDCALL)
            throw qrHardwareException("Unable to create font sprite: Invalid call", hr);
        throw qrHardwareException("Unable to create font sprite: Unknown error", hr);
    }
}

void qrDXFont::Release() {
    FreeFont();
    Notify(&qrObserver<qrHardwareResource>::OnResourceReleased, this);
}

void qrDXFont::OnDeviceLost() {
    FreeFont();
    Notify(&qrObserver<qrHardwareResource>::OnResourceLost, this);
}

void qrDXFont::OnDeviceReset() {
    IDirect3DDevice9* device = qrDirectXDevice::Instance()->GetDevice();
    try {
        CreateFont(device, face_, points_, bold_, italic_);
        CreateSprite(device);
    } catch (const qrHardwareException& failure) {
        qrDebug::Instance()->Error("%s", failure.what());
        // CreateSprite can fail after CreateFont has succeeded. Freeing both leaves no font
        // without its sprite, and observers get no restored notice.
        FreeFont();
        return;
    }
    Notify(&qrObserver<qrHardwareResource>::OnResourceRestored, this);
}
