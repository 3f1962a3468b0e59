// Content loading: the index's messages and the order in which the story side hears of it.
#include "archive/vylContentLoader.h"

#include <filesystem>

#include "archive/vylArchive.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentReceiver.h"
#include "assets/qrAssetManager.h"
#include "core/ContentPath.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"

namespace {

// The player's message for an index that failed for a reason both sources share; false when
// the reason is the archive's own (its wording differs between file and resource).
bool LogIndexFailure(vylArchive::Failure failure) {
    if (failure == vylArchive::Failure::kNoMemory) {
        qrDebug::Instance()->Error("Failed to allocate memory buffer");
        return true;
    }
    if (failure == vylArchive::Failure::kBadIndex) {
        qrDebug::Instance()->Error("Invalid file or corrupted XML format");
        return true;
    }
    return false;
}

} // namespace

vylContentLoader::vylContentLoader(vylArchivedAssetProvider& provider, vylContentReceiver& receiver)
    : provider_(provider), receiver_(receiver) {}

bool vylContentLoader::LoadFile(const std::string& path) {
    receiver_.ClearContent();
    auto archive = std::make_unique<vylArchive>();
    if (!archive->OpenFile(path, "index.xml")) {
        if (!LogIndexFailure(archive->GetFailure()))
            qrDebug::Instance()->Error("Unable to open %s", path.c_str());
        return false;
    }
    SetContentFolder(std::filesystem::path(archive->GetPath()).parent_path().string());
    Deliver(std::move(archive));
    return true;
}

bool vylContentLoader::LoadResource(HRSRC resource) {
    if (!resource) return false;
    receiver_.ClearContent();
    auto archive = std::make_unique<vylArchive>();
    if (!archive->OpenResource(resource, "index.xml")) {
        if (!LogIndexFailure(archive->GetFailure()))
            qrDebug::Instance()->Print("Unable to load project", qrDebug::kError, true);
        return false;
    }
    SetContentFolder("");
    Deliver(std::move(archive));
    return true;
}

void vylContentLoader::Deliver(std::unique_ptr<vylArchive> archive) {
    // The story reads the archive's own index (a copy would hold the whole document twice); the
    // archive itself stays put when the provider takes it over, and every reader leaves the
    // cursor on the root, where the provider expects it.
    qrXML& root = archive->GetIndex();
    receiver_.ReadProject(root);
    provider_.AddArchive(std::move(archive), qrAssetManager::kFirstCatalog);
    if (root.EnterChild("Resources")) {
        receiver_.ReadResources(root);
        root.LeaveChild();
    }
    receiver_.FinishContent(root);
    qrDebug::Instance()->Print("-------------------------------", qrDebug::kLog, true);
}
