// Device and channel groups of the player's audio.
#include "fmod/SetUpAudio.h"

#include <vector>

#include "audio/qrAudioDeviceRegistry.h"
#include "fmod/vylFMODAudioGroup.h"
#include "fmod/vylFMODDevice.h"
#include "story/vylAudioManager.h"

std::unique_ptr<qrAudioDevice> SetUpAudio(const AudioChannelAssign& assign) {
    static const char* const kChannelGroups[] = {"bgm", "sfx", "vocal", "reserved"};
    auto device = std::make_unique<vylFMODDevice>();
    vylFMODDevice* raw = device.get();
    if (qrAudioDeviceRegistry::Instance()->RegisterDevice(raw)) device.release(); // the registry owns it now
    for (int channel = 0; channel < 4; ++channel) {
        auto* group = new vylFMODAudioGroup(raw->GetSystem(), kChannelGroups[channel]);
        raw->AddGroup(group);
        if (assign) assign(channel, group);
    }
    return device; // still held only when refused
}

bool SetUpPlayerAudio() {
    // Every refused device is kept: a channel keeps the first group it was given.
    static std::vector<std::unique_ptr<qrAudioDevice>> refused;
    std::unique_ptr<qrAudioDevice> device = SetUpAudio([](int channel, qrAudioGroup* group) {
        vylAudioManager::Instance()->SetChannelGroup(channel, group);
    });
    if (!device) return true;
    refused.push_back(std::move(device));
    return false;
}
