// The asset manager: the catalog of asset definitions (two catalogs, searched in order), the
// loaded assets shared by every user (made on first use through the asset-type registry),
// their use counts and the purge of assets nobody uses, the reload of everything after a
// device reset, textures made at run time under keys of their own, and the external provider
// of asset bytes. A process-wide singleton used on the window's thread only.
//
// Assets that nobody counts are deleted only by an explicit purge, never when the last user
// lets go; deleting an asset (purge, Clear, replacement) also forgets its count, so a new
// asset that happens to get the same address starts uncounted.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/qrAssetCatalog.h"
#include "assets/qrExternalAssetProvider.h"
#include "assets/qrResource.h"
#include "core/qrInspectable.h"
#include "core/qrObservable.h"
#include "core/qrSingleton.h"

class WorkerPool;
class qrAssetManager;
class qrPicturePrefetch;
class qrTexture;
class qrObject;

template <>
class qrObserver<qrAssetManager> {
public:
    virtual ~qrObserver() = default;
    // The set of generated textures changed (added, replaced or dropped).
    virtual void OnAssetsChanged() {}
};

class qrAssetManager : public qrSingleton<qrAssetManager>,
                       public qrInspectable,
                       public qrObservable<qrAssetManager> {
public:
    // The catalog groups: two catalogs, the first searched first (the player fills only the
    // first), and for GetEntry and HasEntry both, the first, then the second.
    enum CatalogGroup : int { kFirstCatalog = 0, kSecondCatalog = 1, kAnyCatalog = 3 };

    // The shared empty texture named "null": found under "texture.null" when nothing is loaded
    // there; never loaded and never deleted.
    static qrTexture* GetNullTexture();

    // Registers the definition under the cursor (or, with allChildren, each child element of
    // it) into catalog `group`; a group other than the two registers nothing and succeeds. Types
    // neither asset types nor scene-object types are skipped silently; a stored entry is
    // replaced only by a higher version. False only when allChildren finds no child.
    bool LoadCatalog(qrXML& cursor, const std::string& source, bool allChildren, int origin, int group);
    // The entry of the group's catalog, or with kAnyCatalog the first found of both; a shared
    // invalid entry (valid false) when there is none.
    const qrAssetEntry& GetEntry(const std::string& type, const std::string& name, int group) const;
    bool HasEntry(const std::string& type, const std::string& name, int group) const;
    // Appends the names of entries whose type equals `type` exactly (first catalog first, key
    // order).
    void ListNamesOfType(const std::string& type, std::vector<std::string>& out) const;
    void ListTypesOfName(const std::string& name, std::vector<std::string>& out) const;

    // The shared asset, loaded on first use; null when there is no entry, no creator, or the
    // load fails (a failed load is tried again on the next request). Not owned by the caller.
    qrResource* GetAsset(const std::string& type, const std::string& name);
    qrResource* GetAudio(const std::string& name) { return GetAsset("Audio", name); }
    qrResource* FindLoaded(const std::string& type, const std::string& name) const;
    // Starts decoding, on worker threads, the pictures of the named textures that are not
    // loaded yet (each name once, in the order given), so that loading them while the result
    // lives takes the decoded pictures; null when there is nothing to decode. Nothing is
    // loaded or reported here; when the textures have no room for these pictures beside what
    // they hold, the unused assets other than the named textures are purged first.
    std::unique_ptr<qrPicturePrefetch> PrefetchPictures(const std::vector<std::string>& textureNames);
    // Stores an asset under its own type and `name`, deleting a different one stored there.
    qrResource* AddLoaded(const std::string& name, qrResource* asset);
    std::size_t GetLoadedCount() const { return loaded_.size(); }
    // Every loaded asset with its key (type and name joined by a point, in lower case), in key
    // order.
    void ForEachLoaded(const std::function<void(const std::string& key, qrResource* asset)>& visit) const;

    // A new scene object built from a catalog definition, owned by the caller (null until the
    // scene graph installs its hook, or when there is no entry or the load fails).
    qrObject* CreateObject(const std::string& type, const std::string& name);
    qrObject* CreateButton(const std::string& name) { return CreateObject("Button", name); }

    // Use counts: AddRef creates a count at 0 and adds one; ReleaseRef never goes below 0.
    void AddRef(qrResource* asset);
    void ReleaseRef(qrResource* asset);
    // The asset's count, -1 when it has none.
    int GetUseCount(const qrResource* asset) const;
    // Deletes every loaded asset that was counted and now has no user.
    void PurgeUnused();
    // The same, but the assets under these keys (type and name joined by a point, in lower
    // case) stay, counts and all.
    void PurgeUnused(const std::set<std::string>& keep);
    // After a device reset: drops the generated textures, reloads textures, then the rest.
    void ReloadAll();
    // Deletes every loaded asset and the generated textures; catalogs and provider stay.
    void Clear();

    // Textures made at run time (thumbnails), under the caller's key (case kept). Storing under
    // a used key moves the new picture into the stored texture and deletes the new one.
    qrTexture* AddGeneratedTexture(const std::string& key, qrTexture* texture);
    qrTexture* FindGeneratedTexture(const std::string& key) const;
    void ClearGeneratedTextures();

    // Takes ownership; the previous provider is deleted. Null allowed.
    void SetExternalProvider(qrExternalAssetProvider* provider);
    qrExternalAssetProvider* GetExternalProvider() const { return provider_.get(); }
    bool HasExternalAsset(const std::string& name) const;

    // An "AssetManager" child holding a "Cache" child with every loaded asset's description.
    void Inspect(qrXML* cursor) override;

private:
    friend class qrSingleton<qrAssetManager>;
    qrAssetManager();
    ~qrAssetManager() override;
    qrAssetManager(const qrAssetManager&) = delete;
    qrAssetManager& operator=(const qrAssetManager&) = delete;

    void RegisterDefinition(qrXML& cursor, const std::string& source, int origin, qrAssetCatalog& catalog);
    const qrAssetEntry* FindEntry(const std::string& key, int group) const;
    qrResource* FindLoadedKey(const std::string& key) const;
    // Forgets the asset's use count, then deletes it.
    void DeleteAsset(std::unique_ptr<qrResource> asset);

    qrAssetCatalog catalogs_[kSecondCatalog + 1];
    std::map<std::string, std::unique_ptr<qrResource>> loaded_;
    std::map<std::string, std::unique_ptr<qrTexture>> generated_;
    std::map<qrResource*, int> useCounts_;
    std::unique_ptr<qrExternalAssetProvider> provider_;
    std::unique_ptr<WorkerPool> pictureWorkers_; // started by the first prefetch
};
