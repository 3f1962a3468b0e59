// The video image ("Video"): shows the texture of one of the three video channels and follows
// the channel as it opens, starts, stops and re-creates its texture. It draws under the
// channel's frame lock, so a frame is never drawn while it is being written. The story's video
// object derives from it.
#pragma once

#include <cstdint>
#include <string>

#include "core/qrVideoNotifier.h"
#include "scene/objects/qrImage.h"

class qrVideoPlayer;

class qrVideoImage : public qrImage, public qrObserver<qrVideoNotifier> {
public:
    explicit qrVideoImage(qrObject* parent = nullptr, std::string name = {});
    ~qrVideoImage() override;

    bool IsA(std::string_view type) const override { return type == "Video" || qrImage::IsA(type); }
    const char* GetTypeName() const override { return "Video"; }

    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void DrawSelf() override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    void OnVideoClosed(qrVideoPlayer* player) override;
    void OnVideoStarted(qrVideoPlayer* player) override;
    void OnVideoStopped(qrVideoPlayer* player) override;
    void OnVideoTextureChanged(qrVideoPlayer* player) override;

    // 0 and 1 as given, anything else 2; the channel's texture is taken at once.
    void SetChannel(int index);
    int GetChannel() const { return channel_; }
    qrVideoPlayer* GetPlayer() const { return player_; }

    static void OnChannelPropertyChanged(qrProperty* property, void* user);

private:
    // A generated texture on the channel's current texture (none while the channel has none).
    void RebuildTexture();
    // Gives the texture's use back, then deletes the generated texture.
    void ReleaseVideoTexture();

    qrVideoPlayer* player_ = nullptr;
    std::int32_t channel_ = 0;
    std::int32_t editedChannel_ = 0;
    qrTexture* generated_ = nullptr;
};
