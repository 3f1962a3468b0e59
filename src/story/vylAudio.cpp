// Archive bytes of the story's audio asset.
#include "story/vylAudio.h"

#include <cstring>

#include "assets/qrAssetManager.h"
#include "core/TrackedAlloc.h"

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
    void* block = nullptr;
    if (count > 0) {
        block = TrackedMalloc(static_cast<std::size_t>(count), __FILE__, __LINE__);
        std::memcpy(block, bytes, static_cast<std::size_t>(count));
    }
    data = block;
    size = count;
    return true;
}

void vylAudio::CloseData() {
    delete openEntry_;
    openEntry_ = nullptr;
}
