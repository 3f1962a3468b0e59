// Archive bytes of the story's audio asset.
#include "story/vylAudio.h"

#include <cstring>

#include "assets/qrAssetManager.h"
#include "core/TrackedAlloc.h"
#include "core/qrDebug.h"

namespace {

// Where the copies of the archive's sounds come from, in the allocation tracker's records.
constexpr const char* kCopyTag = "src/vylAudio";

} // namespace

vylAudio::~vylAudio() {
    CloseData();
}

bool vylAudio::HasExternalData() const {
    return qrAssetManager::Instance()->HasExternalAsset(name_);
}

bool vylAudio::LoadData(void*& data, int& size) {
    CloseData();
    qrExternalAssetProvider* provider = qrAssetManager::Instance()->GetExternalProvider();
    if (!provider || !provider->HasAsset(name_)) return false;
    openEntry_ = provider->OpenAsset(name_);
    if (!openEntry_) return false;
    void* bytes = nullptr;
    int count = 0;
    if (!openEntry_->ReadAll(bytes, count) || count < 0 || (count > 0 && !bytes)) {
        CloseData();
        return false;
    }
    if (count == 0) {
        data = nullptr;
        size = 0;
        return true;
    }
    void* block = TrackedMalloc(static_cast<std::size_t>(count), kCopyTag, __LINE__);
    // A large sound on a machine short of memory: it does not load, as a memory stream the sound
    // device has no memory for does not, and the story goes on without it.
    if (!block) {
        qrDebug::Instance()->Error("Failed to load audio stream buffer (Not enough memory or resources.)");
        CloseData();
        return false;
    }
    std::memcpy(block, bytes, static_cast<std::size_t>(count));
    data = block;
    size = count;
    return true;
}

void vylAudio::CloseData() {
    delete openEntry_;
    openEntry_ = nullptr;
}
