// The player as it starts for the saved-game tests: an application that records its message
// boxes instead of showing them, on the offscreen device at the story's canvas size (the window,
// and so the back buffer, is that size, as the player makes it), a content archive read through
// the archived-asset provider and a receiver of the test's, and saved games kept by the real
// provider over "Save/" of the working folder. Leans on the content loader.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "assets/qrAssetManager.h"
#include "input/qrInputManager.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylProjectManager.h"

// Reports boxes instead of showing them.
class RecordingApplication : public vylApplication {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back(caption + ": " + text);
    }
    std::vector<std::string> messages;
};

// Starts `app` on the archive, read through `receiver` (the story's reader, or the host's, which
// also builds the scripts); `provider` is the saved-game provider the application now owns.
inline void StartSavingPlayer(RecordingApplication& app, const std::string& archive,
                              vylContentReceiver& receiver, int width, int height,
                              vylWxGameStateProvider*& provider) {
    qrDisplaySettings settings;
    settings.width = width;
    settings.height = height;
    ASSERT_TRUE(app.Init(nullptr, settings, false, false));
    app.SetResolution(width, height);
    auto* assets = new vylArchivedAssetProvider();
    qrAssetManager::Instance()->SetExternalProvider(assets);
    ASSERT_TRUE(vylContentLoader(*assets, receiver).LoadFile(archive));
    app.FitStageToScreen();
    auto owned = std::make_unique<vylWxGameStateProvider>();
    provider = owned.get();
    app.GetGameStateManager().SetProvider(std::move(owned));
    provider->Scan("Save/", vylProjectManager::Instance()->GetProjectId());
}

// Frames of the story application, 20 ms each.
inline void PlayFrames(vylApplication& app, int count) {
    for (int i = 0; i < count; ++i)
        app.OnUpdate(0.02f);
}

// A click as the window sends it, then the two frames that carry it out.
inline void ClickAndPlay(vylApplication& app) {
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
    PlayFrames(app, 2);
}
