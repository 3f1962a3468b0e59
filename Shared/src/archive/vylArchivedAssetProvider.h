// The engine's source of asset bytes from content archives: every archive loaded, searched in
// load order, answers for the assets its index lists. Loading an archive also offers each of
// its asset definitions to the asset manager's catalog, where a definition already catalogued
// gives way only to a higher version. Installed in the asset manager, which owns it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/qrExternalAssetProvider.h"
#include "platform/win32/Resources.h"

class qrXML;
class vylArchive;

class vylArchivedAssetProvider : public qrExternalAssetProvider {
public:
    vylArchivedAssetProvider();
    ~vylArchivedAssetProvider() override;

    // Opens the archive file and takes in its assets; false (logged) when it does not open.
    bool LoadArchive(const std::string& path, int group);
    // The same for the archive embedded in the program.
    bool LoadArchiveResource(HRSRC resource, int group);
    // Takes in an archive opened elsewhere (the content loader's).
    void AddArchive(std::unique_ptr<vylArchive> archive, int group);
    // Offers each definition of the index's "Resources" list to catalog `group`; the cursor
    // rests on the index root before and after.
    void RegisterAssets(qrXML* index, const std::string& source, int group);

    qrExternalAsset* OpenAsset(const std::string& name) override;
    qrExternalAsset* OpenFile(const std::string& path) override;
    bool HasAsset(const std::string& name) override;
    std::string GetAssetLocation(const std::string& name) override;
    qrExternalAsset* OpenThumbnail(const std::string& name);

    std::size_t GetArchiveCount() const { return archives_.size(); }
    // The archives in load order; index below GetArchiveCount.
    const vylArchive& GetArchive(std::size_t index) const { return *archives_.at(index); }

private:
    std::vector<std::unique_ptr<vylArchive>> archives_;
};
