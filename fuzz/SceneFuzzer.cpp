// Fuzzes scene loading with arbitrary text as the scene: its resources go into the asset
// catalog and its objects are built by the whole engine, updated and drawn offscreen (EGL).
// The pictures it may name ("p", "grid", "wide") come from memory, and no file is read: the
// content folder does not exist. Nothing may crash, hang, overflow or take the memory.
#include <stb_image_write.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SceneHarness.h"
#include "assets/qrAssetManager.h"
#include "core/ContentPath.h"
#include "core/qrDebug.h"

namespace {

std::string Png(int width, int height, std::uint32_t seed) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>((i * 37u + seed) & 0xFF);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

const std::map<std::string, std::string>& Pictures() {
    static const std::map<std::string, std::string> pictures{
        {"p", Png(4, 4, 1)}, {"grid", Png(16, 16, 2)}, {"wide", Png(64, 8, 3)}};
    return pictures;
}

class PictureAsset : public qrExternalAsset {
public:
    explicit PictureAsset(const std::string& bytes) : bytes_(bytes) {}
    bool ReadAll(void*& data, int& size) override {
        data = const_cast<char*>(bytes_.data());
        size = static_cast<int>(bytes_.size());
        return true;
    }
    void Close() override {}

private:
    const std::string& bytes_;
};

class PictureProvider : public qrExternalAssetProvider {
public:
    qrExternalAsset* OpenAsset(const std::string& name) override {
        const auto found = Pictures().find(name);
        return found == Pictures().end() ? nullptr : new PictureAsset(found->second);
    }
    qrExternalAsset* OpenFile(const std::string& path) override { return OpenAsset(path); }
    bool HasAsset(const std::string& name) override { return Pictures().count(name) != 0; }
};

test::SceneHarness* g_harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every damaged input logs; the log goes nowhere rather than into a file that grows.
    qrDebug::SetFileName("/dev/null");
    SetContentFolder("/nonexistent/vyloria-fuzz-content");
    g_harness = new test::SceneHarness(64, 48); // lives as long as the process
    return g_harness->Ok() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qrAssetManager::Instance()->SetExternalProvider(new PictureProvider());
    if (g_harness->Load(std::string(reinterpret_cast<const char*>(data), size))) g_harness->Run(5);
    g_harness->Clear();
    // The next input starts from an empty catalog.
    qrAssetManager::Destroy();
    return 0;
}
