// Texture loading through the device's factories, reload after a reset, and device textures
// attached from elsewhere.
#include "assets/qrTexture.h"

#include <algorithm>
#include <memory>

#include "assets/qrAssetManager.h"
#include "assets/qrAssetSceneHooks.h"
#include "assets/qrSharedPicture.h"
#include "core/ContentFile.h"
#include "core/ContentPath.h"
#include "core/StringUtils.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"

namespace {

// A definition's size pair: negative components become 0, the rest truncate toward zero.
void ReadSize(const qrXML& cursor, const char* attribute, int& width, int& height) {
    const qrVector2 size = cursor.ReadVector2(attribute, qrVector2{});
    width = TruncateToInt(std::max(size.x, 0.0f));
    height = TruncateToInt(std::max(size.y, 0.0f));
}

} // namespace

qrTexture::~qrTexture() {
    DropDeviceTexture();
}

void qrTexture::DropDeviceTexture() {
    qrDXTexture* texture = device_;
    const bool owned = device_ && !notOwned_;
    DetachDeviceTexture();
    if (owned) delete texture;
}

// ---------------------------------------------------------------- definition

bool qrTexture::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    source_ = cursor->ReadString("src", "");
    if (cursor->HasAttribute("source")) source_ = cursor->ReadString("source", "");

    const std::string source = source_;
    const bool ok = LoadSource(source);
    if (cursor->HasAttribute("size")) {
        ReadSize(*cursor, "size", definedWidth_, definedHeight_);
        hasDefinedSize_ = true;
        width_ = definedWidth_;
        height_ = definedHeight_;
    }
    if (cursor->HasAttribute("default-size")) ReadSize(*cursor, "default-size", customWidth_, customHeight_);

    if (!ok) {
        const std::string title = name_.empty() ? "Unnamed Texture" : "Texture named '" + name_ + "'";
        qrAssetErrorNotifier::Instance()->Report(qrAssetErrorNotifier::kLoadFailed,
                                                 "Unable to load source '" + source + "'", title);
    }
    return ok;
}

bool qrTexture::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteString("source", source_);
    cursor->WriteVector2("size", qrVector2{static_cast<float>(width_), static_cast<float>(height_)});
    if (customWidth_ != 0 && customHeight_ != 0)
        cursor->WriteVector2("default-size",
                             qrVector2{static_cast<float>(customWidth_), static_cast<float>(customHeight_)});
    return true;
}

void qrTexture::Inspect(qrXML* cursor) {
    if (!cursor || !cursor->AddChild("Texture")) return;
    auto pair = [](int x, int y) { return qrVector2{static_cast<float>(x), static_cast<float>(y)}; };
    cursor->WriteString("Name", name_);
    cursor->WriteVector2("Size", pair(width_, height_));
    cursor->WriteVector2("ActualSize", pair(actualWidth_, actualHeight_));
    cursor->WriteVector2("CustomSize", pair(customWidth_, customHeight_));
    cursor->WriteString("Source", source_);
    cursor->LeaveChild();
}

qrObject* qrTexture::CreatePreview() {
    const auto& create = AssetSceneHooks().createTexturePreview;
    return create ? create(this) : nullptr;
}

// ---------------------------------------------------------------- loading

bool qrTexture::LoadSource(const std::string& source) {
    qrAssetManager* manager = qrAssetManager::Instance();
    if (manager->HasExternalAsset(name_)) {
        qrExternalAssetProvider* provider = manager->GetExternalProvider();
        const std::string location = provider->GetAssetLocation(name_);
        // The picture of another place is let go of, never loaded into.
        if (shared_ && shared_->GetLocation() != location) DropDeviceTexture();
        if (!location.empty() && TakeSharedPicture(location)) return true;
        if (qrExternalAsset* opened = provider->OpenAsset(name_)) {
            const std::unique_ptr<qrExternalAsset> asset(opened);
            if (!LoadFromAsset(*asset)) return false;
            if (!location.empty()) SharePicture(location);
            return true;
        }
    }
    if (shared_) DropDeviceTexture();
    std::string path;
    if (!ResolveContentFile(source, path)) {
        if (!source.empty())
            qrDebug::Instance()->Warning("Refused texture path outside the content folder: %s",
                                         source.c_str());
        return false;
    }
    if (!LoadFromFile(path)) return false;
    source_ = source; // kept as the definition spells it
    return true;
}

bool qrTexture::ReadSourceBytes(const qrXML& definition, std::vector<std::uint8_t>& bytes) {
    const std::string name = definition.ReadString("name", "");
    std::string source = definition.ReadString("src", "");
    if (definition.HasAttribute("source")) source = definition.ReadString("source", "");
    qrAssetManager* manager = qrAssetManager::Instance();
    if (manager->HasExternalAsset(name)) {
        if (const std::unique_ptr<qrExternalAsset> asset{manager->GetExternalProvider()->OpenAsset(name)}) {
            void* data = nullptr;
            int size = 0;
            if (!ReadCheckedAsset(*asset, data, size)) return false;
            const auto* first = static_cast<const std::uint8_t*>(data);
            bytes.assign(first, first + size);
            return true;
        }
    }
    std::string path, why;
    return ResolveContentFile(source, path) && ReadContentFile(path, bytes, why);
}

// The header is judged from the asset's first bytes before the rest is read: an archive entry
// of hundreds of megabytes that is no picture, or a picture beyond the pixel budget, then costs
// a few kilobytes rather than its whole decompression.
bool qrTexture::ReadCheckedAsset(qrExternalAsset& asset, void*& data, int& size) {
    bool whole = false;
    if (!asset.ReadHead(static_cast<int>(qrDXTexture::kHeaderBytes), data, size, whole)) return false;
    if (!whole &&
        (!qrDXTexture::CheckHeader(data, static_cast<unsigned>(size)) || !asset.ReadAll(data, size)))
        return false;
    return data && size > 0;
}

// A refusal leaves the picture as it was.
bool qrTexture::LoadFromAsset(qrExternalAsset& asset) {
    void* data = nullptr;
    int size = 0;
    return ReadCheckedAsset(asset, data, size) && LoadFromMemory(data, size);
}

bool qrTexture::TakeSharedPicture(const std::string& location) {
    std::shared_ptr<qrSharedPicture> picture = qrSharedPicture::Find(location);
    if (!picture || !picture->IsLoaded()) return false;
    if (picture != shared_) {
        DropDeviceTexture();
        device_ = picture->GetTexture();
        notOwned_ = true;
        device_->AddObserver(this);
        shared_ = std::move(picture);
    }
    ReadDeviceSizes();
    return true;
}

void qrTexture::SharePicture(const std::string& location) {
    // Shared already (this load refilled it after a reset), or borrowed from elsewhere.
    if (shared_ || !device_ || notOwned_) return;
    shared_ = qrSharedPicture::Share(location, device_);
    notOwned_ = true;
}

bool qrTexture::LoadFromFile(const std::string& path) {
    if (!LoadPicture(Origin::File, path, nullptr, 0)) return false;
    source_ = path;
    return true;
}

bool qrTexture::LoadFromMemory(const void* data, int size) {
    if (!data || size <= 0) return false;
    return LoadPicture(Origin::Memory, "", data, size);
}

bool qrTexture::LoadPicture(Origin origin, const std::string& path, const void* data, int size) {
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    const auto bytes = static_cast<unsigned>(size);
    // A shared picture is loaded into only to refill it after a reset: the other textures
    // holding it show what it holds.
    if (shared_ && (shared_->IsLoaded() || !device_)) DropDeviceTexture();
    if (!device_) {
        qrDXTexture* texture = origin == Origin::File ? device->CreateTextureFromFile(path)
                                                      : device->CreateTextureFromMemory(data, bytes);
        if (!texture) return false;
        device_ = texture;
        notOwned_ = false;
        device_->AddObserver(this);
    } else {
        const bool loaded = origin == Origin::File
                                ? device_->LoadFromFile(device->GetDevice(), path)
                                : device_->LoadFromMemory(device->GetDevice(), data, bytes);
        if (!loaded) {
            // While the device texture is announcing its restoration it must stay alive; it is
            // left empty and the next reload tries again.
            if (!restoring_) DropDeviceTexture();
            return false;
        }
    }
    ReadDeviceSizes();
    return true;
}

void qrTexture::ReadDeviceSizes() {
    actualWidth_ = static_cast<int>(device_->GetActualWidth());
    actualHeight_ = static_cast<int>(device_->GetActualHeight());
    width_ = static_cast<int>(device_->GetWidth());
    height_ = static_cast<int>(device_->GetHeight());
}

bool qrTexture::Reload() {
    if (source_.empty()) return true;
    const std::string source = source_;
    if (LoadSource(source)) {
        // The definition's own size outlives the picture's reload.
        if (hasDefinedSize_) {
            width_ = definedWidth_;
            height_ = definedHeight_;
        }
        return true;
    }
    qrDebug::Instance()->Log("Failed to reload asset: %s", name_.c_str());
    return false;
}

// ---------------------------------------------------------------- device textures

void qrTexture::AttachDeviceTexture(qrDXTexture* texture, bool owned) {
    if (shared_ && texture == device_) return; // held already, with the other textures
    if (texture != device_)
        DropDeviceTexture();
    else
        DetachDeviceTexture();
    device_ = texture;
    if (!device_) return;
    ReadDeviceSizes();
    notOwned_ = !owned;
    device_->AddObserver(this);
}

void qrTexture::DetachDeviceTexture() {
    if (device_) device_->RemoveObserver(this);
    device_ = nullptr;
    notOwned_ = false;
    shared_.reset();
}

IDirect3DTexture9* qrTexture::GetD3DTexture() const {
    return device_ ? device_->GetTexture() : nullptr;
}

qrVector2 qrTexture::GetUVScale() const {
    const float u = actualWidth_ > 0 ? static_cast<float>(width_) / static_cast<float>(actualWidth_) : 1.0f;
    const float v =
        actualHeight_ > 0 ? static_cast<float>(height_) / static_cast<float>(actualHeight_) : 1.0f;
    return qrVector2{u, v};
}

// A shared picture is kept here while its device texture goes: the picture hears of it too
// and forgets it, so letting go of the picture afterwards deletes nothing twice.
void qrTexture::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource != device_) return;
    device_ = nullptr;
    notOwned_ = false;
}

void qrTexture::OnResourceRestored(qrHardwareResource* resource) {
    if (resource != device_) return;
    restoring_ = true;
    Reload();
    restoring_ = false;
}
