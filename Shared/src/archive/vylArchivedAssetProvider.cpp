// Archived assets: archives in load order and the catalog offer of their definitions.
#include "archive/vylArchivedAssetProvider.h"

#include "archive/vylArchive.h"
#include "assets/qrAssetManager.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"

// The constructor and destructor are defined here, where vylArchive is a complete type, because
// archives_ holds it by unique_ptr and the header only declares it.
vylArchivedAssetProvider::vylArchivedAssetProvider() = default;
vylArchivedAssetProvider::~vylArchivedAssetProvider() = default;

bool vylArchivedAssetProvider::LoadArchive(const std::string& path, int group) {
    auto archive = std::make_unique<vylArchive>();
    if (!archive->OpenFile(path, "index.xml")) {
        qrDebug::Instance()->Error("vylArchiveResources: Failed to load %s", path.c_str());
        return false;
    }
    AddArchive(std::move(archive), group);
    return true;
}

bool vylArchivedAssetProvider::LoadArchiveResource(HRSRC resource, int group) {
    auto archive = std::make_unique<vylArchive>();
    if (!archive->OpenResource(resource, "index.xml")) {
        qrDebug::Instance()->Print("vylArchiveResources: Failed to load assets from resources",
                                   qrDebug::kError, true);
        return false;
    }
    AddArchive(std::move(archive), group);
    return true;
}

void vylArchivedAssetProvider::AddArchive(std::unique_ptr<vylArchive> archive, int group) {
    if (!archive) return;
    if (archive->IsFromResource())
        qrDebug::Instance()->Print("Loading assets from resources", qrDebug::kVerbose, true);
    else
        qrDebug::Instance()->Verbose("Loading assets from %s", archive->GetGivenPath().c_str());
    // The archive sits behind a unique_ptr, so this reference stays valid when the vector grows.
    // It is stored before its definitions are offered, so lookups here already find an asset when
    // the catalog learns of it.
    vylArchive& added = *archives_.emplace_back(std::move(archive));
    RegisterAssets(&added.GetIndex(), added.GetPath(), group);
}

void vylArchivedAssetProvider::RegisterAssets(qrXML* index, const std::string& source, int group) {
    if (!index) return;
    qrAssetManager* manager = qrAssetManager::Instance();
    const bool inResources = index->EnterChild("Resources");
    if (index->EnterFirstChild()) {
        do {
            const std::string name = index->ReadString("name", "");
            const std::string type = index->GetName();
            const float version = index->ReadFloat("version", 0.0f);
            // HasEntry is asked first, so GetEntry runs only for a known entry. Against a
            // catalogued version 1.0, another 1.0 is ignored and 1.5 is offered; a missing version
            // counts as 0.
            if (manager->HasEntry(type, name, qrAssetManager::kAnyCatalog) &&
                !(manager->GetEntry(type, name, qrAssetManager::kAnyCatalog).version < version)) {
                qrDebug::Instance()->Verbose("Ignoring compressed asset: %s", name.c_str());
                // In a do-while loop, continue jumps to the condition, so NextElement still moves
                // the cursor on.
                continue;
            }
            qrDebug::Instance()->Verbose("Loading compressed asset: %s", name.c_str());
            manager->LoadCatalog(*index, source, false, kOriginArchive, group);
        } while (index->NextElement());
        index->LeaveChild();
    }
    if (inResources) index->LeaveChild();
}

// The first archive in load order that lists the name decides, even if the entry it points at is
// missing; later archives are not tried.
qrExternalAsset* vylArchivedAssetProvider::OpenAsset(const std::string& name) {
    for (const auto& archive : archives_)
        if (archive->HasAsset(name)) return archive->OpenAsset(name);
    return nullptr;
}

// Takes an entry name inside the archives, not an asset name, so it also reaches entries that no
// index lists.
qrExternalAsset* vylArchivedAssetProvider::OpenFile(const std::string& path) {
    for (const auto& archive : archives_)
        if (qrExternalAsset* asset = archive->OpenEntry(path)) return asset;
    return nullptr;
}

bool vylArchivedAssetProvider::HasAsset(const std::string& name) {
    for (const auto& archive : archives_)
        if (archive->HasAsset(name)) return true;
    return false;
}

std::string vylArchivedAssetProvider::GetAssetLocation(const std::string& name) {
    for (const auto& archive : archives_)
        if (archive->HasAsset(name)) return archive->GetAssetLocation(name);
    return {};
}

// An archive without a thumbnail for the name is passed over, so the picture can come from a
// different archive than the asset's bytes.
qrExternalAsset* vylArchivedAssetProvider::OpenThumbnail(const std::string& name) {
    for (const auto& archive : archives_)
        if (qrExternalAsset* asset = archive->OpenThumbnail(name)) return asset;
    return nullptr;
}
