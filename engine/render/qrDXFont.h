// A system font as a Direct3D font and the sprite it draws with, described by face name, point
// size, bold and italic. A face the font system refuses is replaced by "Microsoft Sans Serif"
// (the described face stays the requested one). A reset rebuilds both.
#pragma once

#include <string>

#include "platform/d3d9/d3dx9.h"
#include "render/qrHardwareResource.h"

class qrDXFont : public qrHardwareResource {
public:
    // Throws qrHardwareException when the font or its sprite cannot be created (only the
    // device's factory makes fonts, and catches it).
    qrDXFont(IDirect3DDevice9* device, const std::string& face, int points, bool bold, bool italic);
    ~qrDXFont() override;

    // Makes the font again in place with another description, keeping the sprite. False when it
    // cannot be made (the reason is logged); the font is empty then.
    bool Remake(IDirect3DDevice9* device, const std::string& face, int points, bool bold, bool italic);

    void Release() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    unsigned GetMemorySize() const override { return 4096; }
    const char* GetTypeName() const override { return "Font"; }

    ID3DXFont* GetFont() const { return font_; }
    ID3DXSprite* GetSprite() const { return sprite_; }
    const std::string& GetFace() const { return face_; }
    int GetPointSize() const { return points_; }
    bool IsBold() const { return bold_; }
    bool IsItalic() const { return italic_; }

private:
    // Each throws qrHardwareException when the device cannot make it.
    void CreateFont(IDirect3DDevice9* device, const std::string& face, int points, bool bold, bool italic);
    void CreateSprite(IDirect3DDevice9* device);
    void FreeFont();

    ID3DXFont* font_ = nullptr;
    ID3DXSprite* sprite_ = nullptr;
    std::string face_;
    int points_ = 0;
    bool bold_ = false;
    bool italic_ = false;
};
