// The player's story application, owned by the main window: it installs the archived-asset
// provider in the asset manager and the save-file provider in the saved-game manager, loads a content archive
// (a file or the one compiled into the program) into the story layer through the content loader, sets up the
// sound output when the engine starts, and shows the story's messages in a box. Leans on vylApplication for
// play and on vylContentLoader for the archive itself.
#pragma once

#include <string>

#include "app/vylApplication.h"
#include "archive/vylContentReceiver.h"
#include "platform/win32/Resources.h"

class vylArchivedAssetProvider;

class PlayerApp : public vylApplication, public vylContentReceiver {
public:
    // The providers installed (the asset manager and the saved-game manager own them); the
    // story is in play mode.
    PlayerApp();
    ~PlayerApp() override;

    // The story application, then the sound output; false only when the story's start fails.
    bool OnInit() override;
    // Then the save folder is read again, for the pictures the reset lost.
    void OnDeviceReset(IDirect3DDevice9* device) override;
    // A modal box with the text and caption.
    void ShowMessage(const std::string& text, const std::string& caption) override;

    // False, with the reason as the log's last line, when the archive or its index fails; the
    // story layer is cleared then. On success the archive path is the file's (empty for the
    // compiled-in archive).
    bool LoadContentFile(const std::string& path);
    bool LoadContentResource(HRSRC resource);

    const std::string& GetArchivePath() const { return archivePath_; }
    vylArchivedAssetProvider* GetAssetProvider() const { return provider_; }

    // vylContentReceiver
    void ClearContent() override;
    void ReadProject(qrXML& root) override;
    void ReadResources(qrXML& resources) override;
    void FinishContent(qrXML& root) override;

private:
    std::string archivePath_;
    vylArchivedAssetProvider* provider_ = nullptr; // owned by the asset manager
};
