// Loads a story's content archive, from a file or from the archive embedded in the program:
// opens it and parses its "index.xml" (logging the player's messages when that fails), hands
// the index's parts to the story side (vylContentReceiver) and gives the archive to the
// archived-asset provider, which serves its asset bytes from then on. Loose files that assets
// fall back to are looked for in the archive file's folder (the working folder for the
// embedded archive), never outside it.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/Resources.h"

class vylArchive;
class vylArchivedAssetProvider;
class vylContentReceiver;

class vylContentLoader {
public:
    vylContentLoader(vylArchivedAssetProvider& provider, vylContentReceiver& receiver);

    // False, with the reason as the log's last line, when the archive or its index fails.
    bool LoadFile(const std::string& path);
    bool LoadResource(HRSRC resource);

private:
    void Deliver(std::unique_ptr<vylArchive> archive);

    vylArchivedAssetProvider& provider_;
    vylContentReceiver& receiver_;
};
