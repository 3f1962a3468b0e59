// The host's audio set-up: one FMOD device in the audio-device registry and one group per
// story channel, 0 "bgm", 1 "sfx", 2 "vocal", 3 "reserved", handed to the story's audio manager.
#pragma once

#include <functional>
#include <memory>

class qrAudioDevice;
class qrAudioGroup;

// Receives each story channel's group in channel order; the host passes the audio
// manager's SetChannelGroup here.
using AudioChannelAssign = std::function<void(int channel, qrAudioGroup* group)>;

// Creates and registers the device, then its four groups. When the device cannot start
// the registry refuses it; it is returned then, still holding the four groups (which do
// nothing), and the caller keeps it as long as the channels may use them. Null when the
// registry took the device.
std::unique_ptr<qrAudioDevice> SetUpAudio(const AudioChannelAssign& assign);

// What the host calls once at start-up: SetUpAudio with the audio manager's SetChannelGroup.
// False when no sound output could be opened; the story then plays silently, and the refused
// device with its idle groups is kept until the process ends, since the manager still points
// at the groups.
bool SetUpPlayerAudio();
