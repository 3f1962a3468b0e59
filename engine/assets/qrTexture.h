// The "Texture" asset: a named picture held in one device texture (owned, borrowed from render
// targets and video channels, or shared with the other textures whose picture the external
// provider reads from the same place). It remembers where the picture came from so it can load
// it again after a device reset: from the external provider when that has an asset of the
// texture's name, else from the file named by its source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/qrResource.h"
#include "core/qrMath.h"
#include "platform/d3d9/d3d9.h"
#include "render/qrHardwareResource.h"

class qrDXTexture;
class qrExternalAsset;
class qrSharedPicture;

class qrTexture : public qrResource, public qrObserver<qrHardwareResource> {
public:
    qrTexture() = default;
    explicit qrTexture(const std::string& name) { name_ = name; }
    ~qrTexture() override;
    qrTexture(const qrTexture&) = delete;
    qrTexture& operator=(const qrTexture&) = delete;

    static qrResource* Create() { return new qrTexture(); }

    // A "Texture" child with the name, the three sizes and the source; the cursor stays.
    void Inspect(qrXML* cursor) override;
    std::string GetTypeName() const override { return "Texture"; }
    // Reads "name", "src"/"source", "size" and "default-size" and loads the picture; a picture
    // that cannot be loaded is reported through the asset-error notifier.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    qrObject* CreatePreview() override;
    // Loads the source again; true without a source (textures made at run time).
    bool Reload() override;
    // The provider's asset of this texture's name, else the file `source` (a content path,
    // refused when it leads outside the working folder). A provider's asset that another
    // texture holds from the same location is not loaded again: the two share its picture.
    virtual bool LoadSource(const std::string& source);
    // The bytes Load would decode for the definition under the cursor, read from where
    // LoadSource reads them, without loading or reporting anything: false when they cannot be
    // had (the load itself then says why).
    static bool ReadSourceBytes(const qrXML& definition, std::vector<std::uint8_t>& bytes);

    bool LoadFromFile(const std::string& path);
    bool LoadFromMemory(const void* data, int size);

    // Makes a device texture made elsewhere this texture's picture; the previous one is deleted
    // when owned. With owned false the given one is never deleted here.
    void AttachDeviceTexture(qrDXTexture* texture, bool owned);
    // The picture's size inside the device texture (a video frame in a larger texture).
    void SetImageSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Forgets the device texture without deleting it; a shared picture is let go of (the last
    // of its textures deletes it).
    void DetachDeviceTexture();
    qrDXTexture* GetDeviceTexture() const { return device_; }
    IDirect3DTexture9* GetD3DTexture() const;

    // Image size / actual size per axis (1 where the actual size is 0): the part of the device
    // texture the picture covers.
    qrVector2 GetUVScale() const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetActualWidth() const { return actualWidth_; }
    int GetActualHeight() const { return actualHeight_; }
    int GetCustomWidth() const { return customWidth_; }
    int GetCustomHeight() const { return customHeight_; }
    const std::string& GetSource() const { return source_; }
    bool IsOwned() const { return device_ && !notOwned_; }

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

private:
    enum class Origin { File, Memory };
    bool LoadPicture(Origin origin, const std::string& path, const void* data, int size);
    bool LoadFromAsset(qrExternalAsset& asset);
    // The picture of `location` when another texture holds it loaded: taken, true.
    bool TakeSharedPicture(const std::string& location);
    // Offers the picture just loaded from `location` to the textures that load it later.
    void SharePicture(const std::string& location);
    static bool ReadCheckedAsset(qrExternalAsset& asset, void*& data, int& size);
    void ReadDeviceSizes();
    void DropDeviceTexture();

    int actualWidth_ = 0;
    int actualHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    int customWidth_ = 0;
    int customHeight_ = 0;
    std::string source_;
    bool notOwned_ = false;
    qrDXTexture* device_ = nullptr;
    // Set while device_ is a picture shared by location (not owned here, deleted by the last
    // texture holding it).
    std::shared_ptr<qrSharedPicture> shared_;
    // The definition's "size", which a reload of the picture keeps.
    bool hasDefinedSize_ = false;
    int definedWidth_ = 0;
    int definedHeight_ = 0;
    // Set while the device texture announces its restoration: it must not be deleted then.
    bool restoring_ = false;
};
