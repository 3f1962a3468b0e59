// Helpers of the asset tests: an external provider over an in-memory map (its buffers are
// tracked blocks, as the host's are), a catalog filled from XML text, and a fixture that gives
// every test a fresh asset manager with the engine's asset types registered.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetSceneHooks.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/TrackedAlloc.h"
#include "core/qrXML.h"

namespace test {

// Reads its bytes as an archive entry does: a head read stops early. Every byte read is
// counted in `read` when given.
class MemoryAsset : public qrExternalAsset {
public:
    explicit MemoryAsset(const std::string& bytes, std::size_t* read = nullptr)
        : bytes_(bytes), read_(read) {}
    ~MemoryAsset() override { Close(); }
    bool ReadAll(void*& data, int& size) override {
        Copy(bytes_.size(), data, size);
        return true;
    }
    bool ReadHead(int count, void*& data, int& size, bool& whole) override {
        whole = bytes_.size() <= static_cast<std::size_t>(count);
        Copy(std::min(bytes_.size(), static_cast<std::size_t>(count)), data, size);
        return true;
    }
    void Close() override {
        if (buffer_) TrackedFree(buffer_, __FILE__, __LINE__);
        buffer_ = nullptr;
    }

private:
    void Copy(std::size_t count, void*& data, int& size) {
        Close();
        buffer_ = TrackedMalloc(count + 1, __FILE__, __LINE__);
        std::memcpy(buffer_, bytes_.data(), count);
        if (read_) *read_ += count;
        data = buffer_;
        size = static_cast<int>(count);
    }

    std::string bytes_;
    std::size_t* read_;
    void* buffer_ = nullptr;
};

class MemoryProvider : public qrExternalAssetProvider {
public:
    explicit MemoryProvider(int* alive = nullptr) : alive_(alive) {
        if (alive_) ++*alive_;
    }
    ~MemoryProvider() override {
        if (alive_) --*alive_;
    }
    qrExternalAsset* OpenAsset(const std::string& name) override {
        ++opened;
        const auto found = assets.find(name);
        return found == assets.end() || unopenable ? nullptr : new MemoryAsset(found->second, &bytesRead);
    }
    qrExternalAsset* OpenFile(const std::string& path) override { return OpenAsset(path); }
    bool HasAsset(const std::string& name) override { return assets.count(name) != 0; }

    std::map<std::string, std::string> assets;
    bool unopenable = false; // HasAsset answers, OpenAsset fails
    int opened = 0;
    std::size_t bytesRead = 0; // by every asset opened

private:
    int* alive_;
};

// Registers every definition (children of the root) of `xml` into catalog `group`.
inline void LoadCatalogText(const std::string& xml, int group = 0) {
    qrXML cursor;
    ASSERT_TRUE(cursor.Parse(xml)) << cursor.GetError();
    qrAssetManager::Instance()->LoadCatalog(cursor, "", true, 0, group);
}

class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineAssetTypes(); }
    void TearDown() override {
        qrAssetManager::Destroy();
        AssetSceneHooks() = qrAssetSceneHooks{};
    }
    qrAssetManager* Manager() { return qrAssetManager::Instance(); }
    ScopedWorkDir dir_;
};

} // namespace test
