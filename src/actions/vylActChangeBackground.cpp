// Changing the page background.
#include "actions/vylActChangeBackground.h"

#include <memory>

#include "assets/qrAssetDependencies.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylPage.h"
#include "story/vylPageBackground.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAssetTreeProvider.h"
#include "story/vylStoryManager.h"

namespace {

// Replaces the picture behind the current page, at play time with an optional fade and in the
// editor as an instant preview. Execute hands the texture to the page's background and starts the
// timer inherited from the wait action. The preview records the page, its picture and its custom
// flag before changing them, and RevertPreview puts those back on the recorded page, not on
// whichever page is current by then.
vylPage* CurrentPage() {
    const vylStoryManager* story = vylStoryManager::Current();
    return story ? story->GetCurrentPage() : nullptr;
}

} // namespace

vylActChangeBackground::vylActChangeBackground() : vylActionTexts(1) {
    time_ = 1.0f;
    SetWait(true, false);
}

void vylActChangeBackground::Sync(vylActionSerializer& s) {
    vylWaitAction::Sync(s);
    s.Sync("texture", texture_, "");
    s.Sync("fade", fade_, false, fade_);
}

void vylActChangeBackground::Execute() {
    if (vylPage* page = CurrentPage()) {
        vylPageBackground& background = page->GetBackground();
        // Without the fade the stored time is ignored: time_ 1.0 with fade_ false passes 0.0.
        background.FadeToImage(texture_, fade_ ? time_ : 0.0f);
        // The page is marked custom when a picture is present afterwards; a change that leaves
        // none keeps the flag as it was.
        if (background.GetTexture() && !background.IsCustom()) background.SetCustom(true);
    }
    // Started even without a current page, so the action's timing does not depend on finding one.
    StartTimer();
}

bool vylActChangeBackground::ApplyPreview(bool) {
    // Nothing is chosen yet, so nothing is changed or recorded.
    if (texture_.empty()) return true;
    vylPage* page = CurrentPage();
    if (!page) return false;
    vylPageBackground& background = page->GetBackground();
    previewPage_ = page;
    previewCustom_ = background.IsCustom();
    previewTexture_ = background.GetTextureName();
    background.SetImage(texture_, true);
    background.SetCustom(true);
    return true;
}

void vylActChangeBackground::RevertPreview() {
    if (!previewPage_) return;
    vylPageBackground& background = previewPage_->GetBackground();
    background.SetImage(previewTexture_, true);
    background.SetCustom(previewCustom_);
    // Clearing the page makes a second revert do nothing.
    previewPage_ = nullptr;
}

std::string vylActChangeBackground::GetCaption() const {
    if (texture_.empty()) return "Change background ...";
    if (texture_ == "null") return "Change background to nothing";
    return "Change background to #ICON:Texture##LINE[" + texture_ + "]#END";
}

void vylActChangeBackground::CollectAssets(qrAssetDependencies& dependencies) {
    // The name "null" means no picture, so it must not be listed as an asset.
    if (!texture_.empty() && texture_ != "null") dependencies.AddAsset("Texture", texture_);
}

void vylActChangeBackground::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylPropDynamic::AddTo(sheet, "Background image", &texture_,
                          std::make_unique<vylPropDynamicAssetTreeProvider>("Texture"),
                          &vylAction::OnPropertyChangedPreview, this);
    sheet->AddBool("Fade", &fade_, &vylAction::OnPropertyChangedRefresh, this);
    if (fade_) AddTimingProperties(sheet);
}
