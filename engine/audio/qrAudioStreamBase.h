// One loaded sound that plays once, as an audio back-end implements it. The engine keeps the
// volume and does the fades itself: Update moves the volume linearly towards a target, and
// a fade that ends below 0.1 stops the sound.
#pragma once

class qrAudioGroup;

class qrAudioStreamBase {
public:
    qrAudioStreamBase() = default;
    virtual ~qrAudioStreamBase() = default;
    qrAudioStreamBase(const qrAudioStreamBase&) = delete;
    qrAudioStreamBase& operator=(const qrAudioStreamBase&) = delete;

    // Loop count -1 repeats forever, 0 plays once. The stored volume is not changed.
    virtual bool Play(float volume, float pan, int loopCount) = 0;
    // Play as a member of the group (null: none), so that the sound never sounds without the
    // group's volume and pause. The base plays first and then adds the stream, which suits
    // back ends whose groups only keep a list; a back end that mixes by group joins it before
    // the sound starts.
    virtual bool PlayInGroup(qrAudioGroup* group, float volume, float pan, int loopCount);
    virtual bool Stop() = 0;
    virtual bool SetPaused(bool paused) = 0;
    // The sound is loaded.
    virtual bool IsValid() = 0;
    // The back end that made the stream.
    virtual const char* GetDeviceName() = 0;
    // One fade step of dt seconds.
    virtual void Update(float dt);
    // A volume that is not a number is 0.
    virtual void SetVolume(float volume);
    // Frees the loaded sound and its data.
    virtual void ReleaseSound() {}
    // Hands a volume to the library.
    virtual void ApplyVolume(float volume) = 0;

    // Fades from the stored volume to `target` over `seconds`; no time and a target of 0
    // stops at once, no time and another target sets that volume at once. A target or a time
    // that is not a number is 0.
    void FadeTo(float target, float seconds);
    void Close();

    float GetVolume() const { return volume_; }
    bool IsPlaying() const { return playing_; }
    bool IsFading() const { return fading_; }

protected:
    float volume_ = 1.0f;
    bool playing_ = false; // set and cleared by the back end

private:
    float fadeProgress_ = 0.0f;
    bool fading_ = false;
    float fadeStart_ = 0.0f;
    float fadeTarget_ = 0.0f;
    float fadeRate_ = 0.0f;
};
