// The device registry and its release timer, measured with GetTickCount.
#include "audio/qrAudioDeviceRegistry.h"

#include "audio/qrAudioDevice.h"
#include "platform/win32/TickCount.h"

namespace {
// A longer step between frames is a pause or a stall, not play time.
constexpr std::int32_t kLongestStep = 1000;
} // namespace

qrAudioDeviceRegistry::~qrAudioDeviceRegistry() {
    Clear(true);
}

bool qrAudioDeviceRegistry::RegisterDevice(qrAudioDevice* device) {
    if (!device) return false;
    const std::string name = device->GetName();
    if (devices_.count(name)) return false;
    if (!device->Init()) return false;
    devices_[name] = device;
    return true;
}

qrAudioDevice* qrAudioDeviceRegistry::GetDevice() const {
    return devices_.empty() ? nullptr : devices_.begin()->second;
}

void qrAudioDeviceRegistry::Update(float dt) {
    for (auto& [name, device] : devices_)
        device->Update(dt);
    const std::uint32_t now = GetTickCount();
    std::int32_t step = static_cast<std::int32_t>(now - lastTick_);
    lastTick_ = now;
    // Unsigned subtraction survives the 49-day wrap; a clock set back counts as nothing.
    if (step < 0 || step > kLongestStep) step = 0;
    elapsed_ += static_cast<std::uint32_t>(step);
    if (elapsed_ <= kReleaseInterval) return;
    ReleaseStreams(true);
    elapsed_ = 0;
}

void qrAudioDeviceRegistry::StopAll() {
    for (auto& [name, device] : devices_)
        device->StopAll();
}

void qrAudioDeviceRegistry::ReleaseStreams(bool keepPlaying) {
    for (auto& [name, device] : devices_)
        device->ReleaseStreams(keepPlaying);
}

void qrAudioDeviceRegistry::Clear(bool shutDown) {
    if (shutDown) {
        for (auto& [name, device] : devices_) {
            device->Shutdown();
            delete device;
        }
    }
    devices_.clear();
}
