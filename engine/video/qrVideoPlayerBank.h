// The process's three video channels (0, 1, 2). The frame loop drives them: UpdateAll every
// frame, PauseAll and ResumeAll when the application is suspended and resumed,
// RestoreAfterReset after the device was reset, Destroy at shutdown. Story actions and scripts
// reach a channel through GetChannel and use StopAll and IsAnyPlaying.
#pragma once

#include <array>

#include "core/qrSingleton.h"
#include "video/qrVideoPlayer.h"

class qrVideoPlayerBank : public qrSingleton<qrVideoPlayerBank> {
public:
    static constexpr unsigned kChannelCount = 3;

    // Null for an index of kChannelCount or more.
    qrVideoPlayer* GetChannel(unsigned index);
    void UpdateAll();
    // Pauses the playing channels and remembers them; ResumeAll runs exactly those again.
    void PauseAll();
    void ResumeAll();
    // Gives every channel a new texture; the channels that were playing go on playing, the
    // paused and stopped ones stay as they were.
    void RestoreAfterReset();
    void StopAll(bool close);
    bool IsAnyPlaying() const;

private:
    friend class qrSingleton<qrVideoPlayerBank>;
    qrVideoPlayerBank() = default;
    ~qrVideoPlayerBank() = default;
    qrVideoPlayerBank(const qrVideoPlayerBank&) = delete;
    qrVideoPlayerBank& operator=(const qrVideoPlayerBank&) = delete;

    std::array<qrVideoPlayer, kChannelCount> players_;
    std::array<bool, kChannelCount> wasPlaying_{};
};
