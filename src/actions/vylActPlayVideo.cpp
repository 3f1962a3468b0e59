// Videos from a page.
#include "actions/vylActPlayVideo.h"

#include <memory>

#include "assets/qrAssetDependencies.h"
#include "core/ContentPath.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/editing/vylPropDynamicFileProvider.h"
#include "story/vylPropDynamic.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

bool vylActPlayVideo::Load(qrXML* cursor) {
    if (!cursor) return false;
    fileName_ = cursor->ReadString("filename", "");
    // Pages written before the volume existed play silently.
    volume_ = cursor->ReadFloat("volume", 0.0f);
    loop_ = cursor->ReadBool("loop", true);
    channel_ = 0;
    return true;
}

bool vylActPlayVideo::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("filename", fileName_);
    cursor->WriteFloat("volume", volume_);
    cursor->WriteBool("loop", loop_);
    return true;
}

void vylActPlayVideo::Execute() {
    qrVideoPlayer* channel = qrVideoPlayerBank::Instance()->GetChannel(static_cast<unsigned>(channel_));
    if (!channel) {
        ReportError("Invalid video channel");
        return;
    }
    // A page names the file: it may not reach outside the content folder.
    std::string path;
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
