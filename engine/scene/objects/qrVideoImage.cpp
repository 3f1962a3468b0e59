// Video images: the generated texture over the channel's, the channel's announcements, drawing
// under the frame lock, and the XML.
#include "scene/objects/qrVideoImage.h"

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

// Wraps the current device texture of one video channel in a generated qrTexture and hands it to
// the image base for drawing. SetChannel picks the player and builds the wrapper; the notifier's
// callbacks rebuild it on a start or texture change and release it on a close or stop, acting only
// on this image's own player. Until SetChannel has run, player_ is null, so the callbacks do
// nothing and DrawSelf takes no lock.
qrVideoImage::qrVideoImage(qrObject* parent, std::string name) : qrImage(parent, std::move(name)) {
    qrVideoNotifier::Instance()->AddObserver(this);
}

qrVideoImage::~qrVideoImage() {
    if (qrVideoNotifier::Exists()) qrVideoNotifier::Instance()->RemoveObserver(this);
    // After the asset manager's shutdown there is no use count left to give back.
    if (qrAssetManager::Exists())
        SetTexture(nullptr);
    else
        texture_ = nullptr;
    delete generated_;
    generated_ = nullptr;
}

void qrVideoImage::SetChannel(int index) {
    // Indices such as -1 or 7 land on 2, so the unsigned cast below gets no negative number.
    channel_ = index == 0 || index == 1 ? index : 2;
    player_ = qrVideoPlayerBank::Instance()->GetChannel(static_cast<unsigned>(channel_));
    RebuildTexture();
}

void qrVideoImage::ReleaseVideoTexture() {
    // The texture's use goes back while the texture still exists.
    SetTexture(nullptr);
    delete generated_;
    generated_ = nullptr;
    Invalidate();
}

void qrVideoImage::RebuildTexture() {
    // The old wrapper goes before the player is checked, so a channel without a player leaves the
    // image with no texture.
    ReleaseVideoTexture();
    if (!player_) return;
    // Texture and video size are read under one lock; no path may return before UnlockFrame.
    player_->LockFrame();
    qrDXTexture* channelTexture = player_->GetTexture();
    int videoWidth = 0, videoHeight = 0;
    if (channelTexture) {
        generated_ = new qrTexture("[Generated]");
        generated_->AttachDeviceTexture(channelTexture, false);
        player_->GetVideoSize(videoWidth, videoHeight);
        generated_->SetImageSize(videoWidth, videoHeight);
    }
    player_->UnlockFrame();
    if (!generated_) return;
    SetTexture(generated_);
    // An image without a size takes the video's, so 640 by 480 gives 640.0 by 480.0; a size
    // already set survives a rebuild.
    if (sizeUnset_) SetSizeXY(static_cast<float>(videoWidth), static_cast<float>(videoHeight));
    Invalidate();
}

void qrVideoImage::OnVideoClosed(qrVideoPlayer* player) {
    if (player && player == player_) ReleaseVideoTexture();
}

void qrVideoImage::OnVideoStarted(qrVideoPlayer* player) {
    if (player && player == player_) RebuildTexture();
}

void qrVideoImage::OnVideoStopped(qrVideoPlayer* player) {
    if (player && player == player_) ReleaseVideoTexture();
}

void qrVideoImage::OnVideoTextureChanged(qrVideoPlayer* player) {
    if (player && player == player_) RebuildTexture();
}

void qrVideoImage::DrawSelf() {
    if (!player_) {
        qrImage::DrawSelf();
        return;
    }
    player_->LockFrame();
    qrImage::DrawSelf();
    player_->UnlockFrame();
}

bool qrVideoImage::Load(qrXML* cursor) {
    if (!qrFlipable::Load(cursor)) return false;
    // Reset first, so that loading an element without "tile" drops the values of an earlier load.
    wrap_ = false;
    tile_ = {1.0f, 1.0f};
    if (cursor->HasAttribute("tile")) ReadTile(cursor);
    mask_.Load(cursor);
    SetChannel(cursor->ReadInt("channel", 0));
    Invalidate();
    return true;
}

bool qrVideoImage::Save(qrXML* cursor, int flags) {
    if (!qrFlipable::Save(cursor, flags)) return false;
    mask_.Save(cursor);
    cursor->WriteInt("channel", channel_);
    if (wrap_) cursor->WriteVector2("tile", tile_);
    return true;
}

void qrVideoImage::OnChannelPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    if (auto* video = static_cast<qrVideoImage*>(user)) video->SetChannel(video->editedChannel_);
}

void qrVideoImage::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The callback casts the void* back to qrVideoImage*, so it must be made from exactly that
    // type: with two bases, another base's pointer may hold a different address.
    void* const self = static_cast<qrVideoImage*>(this);
    BuildNameProperty(sheet);
    sheet->AddTitle("Video");
    // The sheet edits a copy, so that the change reaches channel_ through SetChannel, which also
    // swaps the player and texture.
    editedChannel_ = channel_;
    qrPropEnum* channel = sheet->AddEnum("Channel", &editedChannel_, &OnChannelPropertyChanged, self);
    for (const char* choice : {"0", "1", "2"})
        channel->AddChoice(choice);
    BuildColorProperties(sheet);
    BuildFlipProperties(sheet);
    sheet->AddBool("Pixelate", &pixelated_);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
