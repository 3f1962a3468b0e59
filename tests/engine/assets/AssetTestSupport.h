// Helpers of the asset tests: an external provider over an in-memory map (its buffers are
// tracked blocks, as the host's are), a catalog filled from XML text, and a fixture that gives
// every test a fresh asset manager with the engine's asset types registered.
#pragma once

#include <gtest/gtest.h>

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

class MemoryAsset : public qrExternalAsset {
public:
    explicit MemoryAsset(const std::string& bytes) : bytes_(bytes) {}
    ~MemoryAsset() override { Close(); }
    bool ReadAll(void*& data, int& size) override {
        Close();
        buffer_ = TrackedMalloc(bytes_.size() + 1, __FILE__, __LINE__);
        std::memcpy(buffer_, bytes_.data(), bytes_.size());
        data = buffer_;
        size = static_cast<int>(bytes_.size());
        return true;
    }
    void Close() override {
        if (buffer_) TrackedFree(buffer_, __FILE__, __LINE__);
        buffer_ = nullptr;
    }

private:
    std::string bytes_;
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
        return found == assets.end() || unopenable ? nullptr : new MemoryAsset(found->second);
    }
    qrExternalAsset* OpenFile(const std::string& path) override { return OpenAsset(path); }
    bool HasAsset(const std::string& name) override { return assets.count(name) != 0; }

    std::map<std::string, std::string> assets;
    bool unopenable = false; // HasAsset answers, OpenAsset fails
    int opened = 0;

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
