// Videos from a page.
#include "actions/vylActPlayVideo.h"

#include <memory>

#include "assets/qrAssetDependencies.h"
#include "core/ContentPath.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/editing/vylPropDynamicFileProvider.h"
#include "story/vylActionSerializer.h"
#include "story/vylPropDynamic.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

// Starts the named video on one channel of the player bank, then gives that channel the page's
// volume and loop. Sync moves the fields to and from the page, the property sheet edits them in
// place, and Execute reads them when the action runs. A missing channel, a refused path or a
// failed load is reported and ends Execute early, so volume and loop are set only after a
// successful load.
void vylActPlayVideo::Sync(vylActionSerializer& s) {
    s.Sync("filename", fileName_, "");
    // Pages written before the volume existed play silently.
    s.Sync("volume", volume_, 0.0f);
    s.Sync("loop", loop_, true);
    // The channel number is not stored in the page, so loading sets it back to 0 even on an action
    // object that is being reused.
    if (s.IsLoading()) channel_ = 0;
}

void vylActPlayVideo::Execute() {
    qrVideoPlayer* channel = qrVideoPlayerBank::Instance()->GetChannel(static_cast<unsigned>(channel_));
    if (!channel) {
        ReportError("Invalid video channel");
        return;
    }
    // A page names the file: it may not reach outside the content folder.
    std::string path;
    // The order matters: path is filled by the resolver, and Load is tried only when resolving
    // succeeded. Passing fileName_ to Load directly would bypass the content folder rule.
    if (!ResolveContentFile(fileName_, path) || !channel->Load(path, true)) {
        ReportError("Unable to play video: " + fileName_);
        return;
    }
    channel->SetVolume(volume_);
    channel->SetLoop(loop_);
}

std::string vylActPlayVideo::GetCaption() const {
    return "Play video #LINE[" + fileName_ + "]#END";
}

void vylActPlayVideo::CollectAssets(qrAssetDependencies& dependencies) {
    // An action with no file chosen yet adds no dependency.
    if (!fileName_.empty()) dependencies.AddExternal("Video", fileName_);
}

void vylActPlayVideo::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylPropDynamic::AddTo(
        sheet, "Video source", &fileName_,
        std::make_unique<vylPropDynamicFileProvider>(
            "Video Files (*.avi;*.mpg;*.mpeg;*.m1v;*.wmv)|*.avi;*.mpg;*.mpeg;*.m1v;*.wmv|All files "
            "(*.*)|*.*"),
        &vylAction::OnPropertyChanged, this);
    sheet->AddSlider("Volume", &volume_, 0.0f, 1.0f);
    sheet->AddBool("Looping", &loop_);
}
