// The action "wait": the story pauses for ever, for a number of seconds, until the reader
// clicks, or until a playing video ends. Timed and video waits may let the reader pass early
// ("skip"). A wait always blocks. Older pages say "timed", "infinite" and "can-skip"; they are
// read and written back in the current form.
#pragma once

#include <string>

#include "core/qrVideoNotifier.h"
#include "story/vylActionTexts.h"

class vylActWait : public vylActionTexts<vylActWait>, public qrObserver<qrVideoNotifier> {
public:
    static constexpr const char* kKey = "wait";
    static constexpr const char* kDisplayName = "Wait";
    static constexpr const char* kDescription = "Wait";

    enum Mode { kForever = 0, kTimed = 1, kUntilClick = 2, kUntilVideoEnds = 3 };

    vylActWait() : vylActionTexts(1) {}
    ~vylActWait() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool Load(qrXML* cursor) override;
    // "mode", "time" and "skip", always.
    bool Save(qrXML* cursor) override;
    void Execute() override;
    void Update(float dt) override;
    void Skip() override;
    // A video wait from a saved game waits for the video again (done at once when none plays).
    void Resume() override;
    std::string GetCaption() const override;

    void OnVideoFinished(qrVideoPlayer* player) override;

    int GetMode() const { return mode_; }
    float GetTime() const { return time_; }
    bool CanSkip() const { return skip_; }

private:
    void Complete();
    void StopWatchingVideo();
    static void OnModeChanged(qrProperty* property, void* user);

    std::int32_t mode_ = kTimed;
    float time_ = 1.0f;
    float counter_ = 0.0f;
    bool skip_ = true;
};
