// The action "background": the current page's background takes a new picture (a "Texture"
// asset, or "null" for none), optionally with the old picture fading out above it over "time"
// seconds; with "wait" the story waits that long. Leans on the story manager's current page, the
// page background's fade.
#pragma once

#include <string>

#include "actions/vylWaitAction.h"
#include "story/vylActionTexts.h"

class vylPage;

class vylActChangeBackground : public vylActionTexts<vylActChangeBackground, vylWaitAction> {
public:
    static constexpr const char* kKey = "background";
    static constexpr const char* kDisplayName = "Change background";
    static constexpr const char* kDescription = "Change the page background";

    // Timed, not waiting, one second.
    vylActChangeBackground();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The wait part, "texture", and "fade" only when set.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const std::string& GetTextureName() const { return texture_; }
    bool GetFade() const { return fade_; }

private:
    std::string texture_;
    bool fade_ = false;
    // What the editor preview changed.
    vylPage* previewPage_ = nullptr;
    bool previewCustom_ = false;
    std::string previewTexture_;
};
