// The process's audio devices by name. The frame loop calls Update every frame: devices
// advance their fades with the frame time, and every 60 seconds of tick-counter time they
// free the streams that have stopped (a step of more than a second between two frames, a
// pause or the first frame, counts as nothing).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/qrSingleton.h"

class qrAudioDevice;

class qrAudioDeviceRegistry : public qrSingleton<qrAudioDeviceRegistry> {
public:
    // Null, a name already taken (Init is then not called) or a failing Init give false;
    // the device is not deleted then. Otherwise the registry owns it.
    bool RegisterDevice(qrAudioDevice* device);
    // The first device in name order; null when none.
    qrAudioDevice* GetDevice() const;
    void Update(float dt);
    void StopAll();
    void ReleaseStreams(bool keepPlaying);
    // With shutDown, every device is shut down and deleted; the map is emptied either way.
    void Clear(bool shutDown);

    // Milliseconds between two release passes.
    static constexpr std::uint32_t kReleaseInterval = 60000;

private:
    friend class qrSingleton<qrAudioDeviceRegistry>;
    qrAudioDeviceRegistry() = default;
    // Destroy shuts down and deletes every device, then the registry.
    ~qrAudioDeviceRegistry();

    std::map<std::string, qrAudioDevice*> devices_;
    std::uint32_t lastTick_ = 0;
    std::uint32_t elapsed_ = 0;
};
