// The asset manager's catalog, loading, counting and purge. The device's texture factories call
// the purge (through the hook installed here) when video memory runs out.
#include "assets/qrAssetManager.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "assets/qrAssetSceneHooks.h"
#include "assets/qrAssetTypeRegistry.h"
#include "assets/qrPicturePrefetch.h"
#include "assets/qrSharedPicture.h"
#include "assets/qrTexture.h"
#include "core/StringUtils.h"
#include "core/WorkerPool.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"

namespace {

const qrAssetEntry& InvalidEntry() {
    static const qrAssetEntry entry;
    return entry;
}

} // namespace

std::string MakeAssetKey(const std::string& type, const std::string& name) {
    // The type and name "Texture" and "Null" give "texture.null", the key FindLoadedKey answers
    // with the null texture.
    std::string key;
    key.reserve(type.size() + 1 + name.size());
    key.append(type).append(1, '.').append(name);
    ToLower(key);
    return key;
}

// ---------------------------------------------------------------- singleton

qrTexture* qrAssetManager::GetNullTexture() {
    // Belongs to no map of the manager, so neither the purge nor Clear deletes it.
    static qrTexture texture("null");
    return &texture;
}

qrAssetManager::qrAssetManager() {
    qrDirectXDevice::SetPurgeUnusedAssets([] {
        if (Exists()) Instance()->PurgeUnused();
    });
}

qrAssetManager::~qrAssetManager() {
    // Unhooked before clearing, so the device cannot start a purge while the assets are being torn
    // down.
    qrDirectXDevice::SetPurgeUnusedAssets(nullptr);
    Clear();
}

// ---------------------------------------------------------------- catalog

bool qrAssetManager::LoadCatalog(qrXML& cursor, const std::string& source, bool allChildren, int origin,
                                 int group) {
    // Other group numbers, kAnyCatalog among them, name no single catalog to write to; they are
    // passed over and reported as success.
    if (group != kFirstCatalog && group != kSecondCatalog) return true;
    qrAssetCatalog& catalog = catalogs_[group];
    // Either the element under the cursor is itself the definition, or its children are. In the
    // second case an element without children gives false.
    if (!allChildren) {
        RegisterDefinition(cursor, source, origin, catalog);
        return true;
    }
    if (!cursor.EnterFirstChild()) return false;
    do {
        RegisterDefinition(cursor, source, origin, catalog);
    } while (cursor.NextElement());
    cursor.LeaveChild();
    return true;
}

void qrAssetManager::RegisterDefinition(qrXML& cursor, const std::string& source, int origin,
                                        qrAssetCatalog& catalog) {
    const std::string type = cursor.GetName();
    const std::string name = cursor.ReadString("name", "");
    const std::string filter = cursor.ReadString("filter", "");
    const float version = cursor.ReadFloat("version", 0.0f);
    qrAssetMetaInfo meta;
    meta.Load(&cursor);
    // Elements of a type known neither as an asset nor as a scene object are dropped without a
    // report, so types must be registered before the catalog is loaded.
    if (!IsAssetTypeRegistered(type) && !IsObjectTypeRegistered(type)) return;

    const std::string key = MakeAssetKey(type, name);
    const auto stored = catalog.find(key);
    // Just a strictly higher version replaces an entry: over a stored 1.0, another 1.0 is ignored
    // and 1.5 wins. A missing version counts as 0. An asset already loaded from the older
    // definition stays in use, since GetAsset looks at the loaded ones first.
    if (stored != catalog.end() && !(stored->second.version < version)) return;

    qrAssetEntry& entry = catalog[key];
    entry.name = name;
    entry.type = type;
    entry.source = source;
    entry.filter = filter;
    entry.version = version;
    entry.origin = origin;
    entry.valid = true;
    entry.definition = cursor;
    entry.meta = meta;
}

const qrAssetEntry* qrAssetManager::FindEntry(const std::string& key, int group) const {
    // The first catalog is searched first, so its entry hides one of the same key in the second,
    // whatever their versions.
    for (const int index : {kFirstCatalog, kSecondCatalog}) {
        if (group != kAnyCatalog && group != index) continue;
        const auto found = catalogs_[index].find(key);
        if (found != catalogs_[index].end()) return &found->second;
    }
    return nullptr;
}

const qrAssetEntry& qrAssetManager::GetEntry(const std::string& type, const std::string& name,
                                             int group) const {
    const qrAssetEntry* entry = FindEntry(MakeAssetKey(type, name), group);
    return entry ? *entry : InvalidEntry();
}

bool qrAssetManager::HasEntry(const std::string& type, const std::string& name, int group) const {
    return FindEntry(MakeAssetKey(type, name), group) != nullptr;
}

void qrAssetManager::ListNamesOfType(const std::string& type, std::vector<std::string>& out) const {
    for (const qrAssetCatalog& catalog : catalogs_) {
        for (const auto& [key, entry] : catalog) {
            // Compares the type with its case, unlike lookups by key. A name present in both
            // catalogs is listed twice.
            if (entry.type == type) out.push_back(entry.name);
        }
    }
}

void qrAssetManager::ListTypesOfName(const std::string& name, std::vector<std::string>& out) const {
    for (const qrAssetCatalog& catalog : catalogs_) {
        for (const auto& [key, entry] : catalog) {
            if (entry.name == name) out.push_back(entry.type);
        }
    }
}

// ---------------------------------------------------------------- loaded assets

qrResource* qrAssetManager::GetAsset(const std::string& type, const std::string& name) {
    if (type.empty()) return nullptr;
    const std::string key = MakeAssetKey(type, name);
    if (qrResource* loaded = FindLoadedKey(key)) return loaded;
    const qrAssetEntry* found = FindEntry(key, kAnyCatalog);
    if (!found) return nullptr;
    // The load may register or load other assets; it works on its own copy of the definition.
    qrAssetEntry entry = *found;
    // Owned here until the load succeeds, so a failed asset is freed on return. The failure is not
    // remembered, and the next request tries again.
    std::unique_ptr<qrResource> asset(CreateAssetByType(type));
    if (!asset || !asset->Load(&entry.definition)) return nullptr;
    // The new asset has no use count yet. The purge walks the counts, so it passes over an asset
    // that nobody has ever taken a use of.
    return AddLoaded(name, asset.release());
}

qrResource* qrAssetManager::FindLoaded(const std::string& type, const std::string& name) const {
    return FindLoadedKey(MakeAssetKey(type, name));
}

// The pictures nothing shows are let go of before the named ones are decoded, once these would
// not fit beside them: a load past the textures' budget would purge them anyway, but only
// after the pictures the textures seemed to have no room for were left undecoded, and with
// them the loaded pictures the named textures are about to take again.
std::unique_ptr<qrPicturePrefetch>
qrAssetManager::PrefetchPictures(const std::vector<std::string>& textureNames) {
    std::unique_ptr<qrPicturePrefetch> prefetch;
    // The keys of the requested textures, handed to the purge so that it spares those already
    // loaded even when nothing uses them.
    std::set<std::string> named;
    for (const std::string& name : textureNames)
        named.insert(MakeAssetKey("Texture", name));
    std::set<std::string> seen;
    std::set<std::string> locations;
    std::uint64_t wanted = 0;
    bool purged = false;
    for (const std::string& name : textureNames) {
        const std::string key = MakeAssetKey("Texture", name);
        // Passes over names given twice, in any ASCII case, and textures that are already loaded.
        if (!seen.insert(key).second || FindLoadedKey(key)) continue;
        const qrAssetEntry* entry = FindEntry(key, kAnyCatalog);
        if (!entry) continue;
        // A picture that textures share is decoded once, and not at all while one holds it.
        const std::string location =
            provider_ ? provider_->GetAssetLocation(entry->definition.ReadString("name", "")) : "";
        if (!location.empty() && (!locations.insert(location).second || qrSharedPicture::Find(location)))
            continue;
        std::vector<std::uint8_t> bytes;
        if (!qrTexture::ReadSourceBytes(entry->definition, bytes)) continue;
        const std::uint64_t decodedBytes = qrPicturePrefetch::DecodedBytes(bytes);
        // A running total, since the pictures must fit side by side: sizes of 40 and then 30 ask
        // for room for 40 and then for 70. The purge runs at most once per call.
        wanted += decodedBytes;
        if (!purged && qrDirectXDevice::Exists() && !qrDirectXDevice::Instance()->HasTextureRoomFor(wanted)) {
            PurgeUnused(named);
            purged = true;
        }
        // The pool is made when first needed and then kept by the manager for later calls.
        if (!pictureWorkers_) pictureWorkers_ = std::make_unique<WorkerPool>(WorkerPool::SpareCores());
        if (!prefetch) prefetch = std::make_unique<qrPicturePrefetch>(*pictureWorkers_);
        prefetch->Add(std::move(bytes), decodedBytes);
    }
    // Null tells the caller that nothing was queued for decoding.
    if (prefetch && prefetch->GetQueued() == 0) prefetch.reset();
    return prefetch;
}

qrResource* qrAssetManager::FindLoadedKey(const std::string& key) const {
    const auto found = loaded_.find(key);
    if (found != loaded_.end()) return found->second.get();
    // Consulted after the map, so a texture loaded under that name comes before the built-in one.
    if (key == "texture.null") return GetNullTexture();
    return nullptr;
}

qrResource* qrAssetManager::AddLoaded(const std::string& name, qrResource* asset) {
    if (!asset) return nullptr;
    // The key uses the asset's own type name. The lookup leaves an empty slot for a new key,
    // filled below.
    std::unique_ptr<qrResource>& slot = loaded_[MakeAssetKey(asset->GetTypeName(), name)];
    // Adding the same object again has to stop here, or the next step would destroy the asset
    // being stored.
    if (slot.get() == asset) return asset;
    if (slot) DeleteAsset(std::move(slot));
    slot.reset(asset);
    return asset;
}

void qrAssetManager::DeleteAsset(std::unique_ptr<qrResource> asset) {
    // The count goes first and the asset itself is destroyed when the parameter leaves scope. A
    // count left behind could later be taken for that of a new asset at the same address.
    useCounts_.erase(asset.get());
}

qrObject* qrAssetManager::CreateObject(const std::string& type, const std::string& name) {
    const qrAssetEntry* found = FindEntry(MakeAssetKey(type, name), kAnyCatalog);
    if (!found) return nullptr;
    // Building may move the definition's cursor or register more entries, so it works on a copy.
    // Without the scene's hook there is no object.
    qrAssetEntry entry = *found;
    const auto& create = AssetSceneHooks().createObject;
    return create ? create(type, &entry.definition) : nullptr;
}

// ---------------------------------------------------------------- use counts

void qrAssetManager::AddRef(qrResource* asset) {
    if (!asset) return;
    ++useCounts_[asset];
}

void qrAssetManager::ReleaseRef(qrResource* asset) {
    if (!asset) return;
    const auto found = useCounts_.find(asset);
    // The count stops at zero and its record stays: a record at zero is what marks the asset as
    // unused for the purge.
    if (found != useCounts_.end() && found->second > 0) --found->second;
}

int qrAssetManager::GetUseCount(const qrResource* asset) const {
    const auto found = useCounts_.find(const_cast<qrResource*>(asset));
    // -1 means that no count is kept for the asset, 0 that its uses have all been given back.
    return found == useCounts_.end() ? -1 : found->second;
}

void qrAssetManager::ForEachLoaded(
    const std::function<void(const std::string& key, qrResource* asset)>& visit) const {
    for (const auto& [key, asset] : loaded_)
        visit(key, asset.get());
}

void qrAssetManager::PurgeUnused() {
    PurgeUnused({});
}

void qrAssetManager::PurgeUnused(const std::set<std::string>& keep) {
    auto count = useCounts_.begin();
    while (count != useCounts_.end()) {
        if (count->second > 0) {
            ++count;
            continue;
        }
        qrResource* asset = count->first;
        // Counts are kept by pointer, so the key has to be found by searching the loaded assets.
        const auto loaded = std::find_if(loaded_.begin(), loaded_.end(),
                                         [asset](const auto& entry) { return entry.second.get() == asset; });
        if (loaded != loaded_.end() && keep.count(loaded->first) != 0) {
            ++count;
            continue;
        }
        // Erased before the asset goes: its destructor may give back uses of other assets.
        count = useCounts_.erase(count);
        // The asset is not among the loaded ones, as with a generated texture, which generated_
        // owns. Its count record goes, but the asset stays.
        if (loaded == loaded_.end()) continue;
        qrDebug::Instance()->Verbose("Deleting unused asset from video memory (%s)", loaded->first.c_str());
        // Out of the map before it goes, like its count.
        std::unique_ptr<qrResource> owned = std::move(loaded->second);
        loaded_.erase(loaded);
        // The destructor may bring another asset's count to zero, as an animation does for its
        // textures. That asset goes in this pass if the walk has yet to reach it, otherwise in the
        // next purge.
        owned.reset();
    }
}

void qrAssetManager::ReloadAll() {
    qrDebug::Instance()->Log("Reloading (%d) assets", static_cast<int>(loaded_.size()));
    ClearGeneratedTextures();
    // Textures are reloaded in a pass of their own, ahead of the assets that may draw on them.
    for (const auto& [key, asset] : loaded_) {
        if (asset->GetTypeName() == "Texture") asset->Reload();
    }
    for (const auto& [key, asset] : loaded_) {
        if (asset->GetTypeName() != "Texture") asset->Reload();
    }
}

void qrAssetManager::Clear() {
    // Taken out first: a destructor that gives back uses of other assets sees a consistent map.
    std::map<std::string, std::unique_ptr<qrResource>> loaded;
    loaded.swap(loaded_);
    for (auto& [key, asset] : loaded)
        DeleteAsset(std::move(asset));
    ClearGeneratedTextures();
}

// ---------------------------------------------------------------- generated textures

qrTexture* qrAssetManager::AddGeneratedTexture(const std::string& key, qrTexture* texture) {
    if (!texture) return nullptr;
    const auto found = generated_.find(key);
    if (found != generated_.end() && found->second.get() != texture) {
        // A known key keeps its stored object, so pointers to it stay valid, and just the picture
        // changes hands. The passed texture is owned from here on and destroyed below; the caller
        // must go on with the returned pointer.
        std::unique_ptr<qrTexture> replaced(texture);
        qrTexture* stored = found->second.get();
        qrDXTexture* picture = replaced->GetDeviceTexture();
        // Detached before the other texture takes it, so the picture no longer hangs on the object
        // about to be deleted.
        replaced->DetachDeviceTexture();
        stored->AttachDeviceTexture(picture, true);
        DeleteAsset(std::move(replaced));
        NotifyAll(&qrObserver<qrAssetManager>::OnAssetsChanged);
        return stored;
    }
    if (found == generated_.end()) generated_[key].reset(texture);
    NotifyAll(&qrObserver<qrAssetManager>::OnAssetsChanged);
    return texture;
}

qrTexture* qrAssetManager::FindGeneratedTexture(const std::string& key) const {
    const auto found = generated_.find(key);
    return found == generated_.end() ? nullptr : found->second.get();
}

void qrAssetManager::ClearGeneratedTextures() {
    std::map<std::string, std::unique_ptr<qrTexture>> generated;
    // Emptied before the textures are destroyed, so a lookup made meanwhile finds nothing rather
    // than a dying texture. Observers are told once they are gone, even if there were none.
    generated.swap(generated_);
    for (auto& [key, texture] : generated)
        DeleteAsset(std::move(texture));
    NotifyAll(&qrObserver<qrAssetManager>::OnAssetsChanged);
}

// ---------------------------------------------------------------- provider and reports

void qrAssetManager::SetExternalProvider(qrExternalAssetProvider* provider) {
    // The manager owns its provider and deletes the old one on a change; resetting to the same
    // pointer would delete the one still in use.
    if (provider == provider_.get()) return;
    provider_.reset(provider);
}

bool qrAssetManager::HasExternalAsset(const std::string& name) const {
    return provider_ && provider_->HasAsset(name);
}

void qrAssetManager::Inspect(qrXML* cursor) {
    if (!cursor || !cursor->AddChild("AssetManager")) return;
    if (cursor->AddChild("Cache")) {
        for (const auto& [key, asset] : loaded_)
            asset->Inspect(cursor);
        cursor->LeaveChild();
    }
    cursor->LeaveChild();
}
