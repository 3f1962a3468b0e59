// The FMOD device: 100 channels, streams decoded from files or memory blocks.
#include "fmod/vylFMODDevice.h"

#include <strings.h>

#include "core/TrackedAlloc.h"
#include "core/qrDebug.h"
#include "fmod/vylFMODStream.h"

namespace {

// Init opens one FMOD system, the two load methods make streams on it, and Shutdown takes it down.
// A non-null system_ is the sign that Init succeeded; without it, loading logs an error and
// returns -1. A loaded sound is wrapped in a vylFMODStream and passed to the base class's
// AddStream, whose result is the return value.
constexpr int kChannels = 100;
// Looping mode lets the loop count given to Play take effect on the channel.
constexpr FMOD::Mode kFileMode = FMOD::LOOP_NORMAL | FMOD::HARDWARE;
constexpr FMOD::Mode kMemoryMode = FMOD::LOOP_NORMAL | FMOD::HARDWARE | FMOD::OPENMEMORY;
const char* const kExtensions[] = {"aiff", "it",  "mid", "mod", "mp2", "mp3",
                                   "ogg",  "raw", "s3m", "wav", "wma", "xm"};

} // namespace

vylFMODDevice::~vylFMODDevice() {
    Shutdown();
}

bool vylFMODDevice::Init() {
    if (system_) return true;
    FMOD::System* system = nullptr;
    FMOD::Result result = FMOD::System_Create(&system);
    if (result == FMOD::OK) result = system->init(kChannels, 0, nullptr);
    if (result != FMOD::OK) {
        // A system that was created but failed to initialise is released here, and system_ stays
        // null.
        if (system) system->release();
        qrDebug::Instance()->Error("Failed to initialize FMOD (%s)", FMOD::ErrorString(result));
        return false;
    }
    system_ = system;
    return true;
}

// Streams go first, because their sounds belong to the system. The destructor calls this again
// after an explicit Shutdown; system_ is null by then, so the system is released once.
void vylFMODDevice::Shutdown() {
    ReleaseStreams(true);
    if (system_) system_->release();
    qrAudioDevice::Shutdown();
    system_ = nullptr;
}

const char* vylFMODDevice::GetName() {
    return "FMOD";
}

// Matches without regard to case and without the dot: "MP3" is found, ".mp3" is not.
bool vylFMODDevice::SupportsExtension(const char* extension) {
    if (!extension) return false;
    for (const char* known : kExtensions)
        if (strcasecmp(known, extension) == 0) return true;
    return false;
}

int vylFMODDevice::LoadStream(const char* path, qrAudioStreamBase** out) {
    if (!system_) {
        qrDebug::Instance()->Error("Can't load sound. FMOD is not initialized.");
        return -1;
    }
    FMOD::Sound* sound = nullptr;
    const FMOD::Result result = system_->createStream(path, kFileMode, nullptr, &sound);
    if (result != FMOD::OK) {
        qrDebug::Instance()->Error("Failed to load audio stream '%s' (%s)", path ? path : "",
                                   FMOD::ErrorString(result));
        return -1;
    }
    auto* stream = new vylFMODStream(system_, sound);
    if (out) *out = stream;
    return AddStream(stream);
}

// Takes over `data` in every case: a failure frees it here, otherwise the stream keeps it, since
// FMOD reads from the block while playing.
int vylFMODDevice::LoadStreamFromMemory(void* data, int size, qrAudioStreamBase** out) {
    if (!system_) {
        qrDebug::Instance()->Error("Can't load sound. FMOD is not initialized.");
        TrackedFree(data, __FILE__, __LINE__);
        return -1;
    }
    FMOD::CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    // A bare block has no end FMOD could find, so its length is stated; a negative size counts as
    // 0.
    info.length = size > 0 ? static_cast<unsigned>(size) : 0u;
    FMOD::Sound* sound = nullptr;
    const FMOD::Result result =
        system_->createStream(static_cast<const char*>(data), kMemoryMode, &info, &sound);
    if (result != FMOD::OK) {
        qrDebug::Instance()->Error("Failed to load audio stream buffer (%s)", FMOD::ErrorString(result));
        // Nothing else will ever free it.
        TrackedFree(data, __FILE__, __LINE__);
        return -1;
    }
    auto* stream = new vylFMODStream(system_, sound, data);
    if (out) *out = stream;
    return AddStream(stream);
}
