// The FMOD back end's audio device, registered under "FMOD": opens the sound output and
// makes streams from files or from memory.
#pragma once

#include "audio/qrAudioDevice.h"
#include "platform/fmod/fmod.h"

class vylFMODDevice : public qrAudioDevice {
public:
    vylFMODDevice() = default;
    ~vylFMODDevice() override;

    bool Init() override;
    void Shutdown() override;
    const char* GetName() override;
    bool SupportsExtension(const char* extension) override;
    int LoadStream(const char* path, qrAudioStreamBase** out) override;
    int LoadStreamFromMemory(void* data, int size, qrAudioStreamBase** out) override;

    // Null until Init succeeds.
    FMOD::System* GetSystem() const { return system_; }

private:
    FMOD::System* system_ = nullptr;
};
