// What the asset manager makes of loading a page's pictures: 50 PNG textures of 1280 x 720
// prefetched as a page's pictures are (decoded on worker threads) and then requested by name
// through the manager from an in-memory provider (catalog lookup, asset creation, the
// provider's buffer, the device's texture path), against the same images decoded with
// stb_image and uploaded straight to GL one after another on one thread. Rounds alternate so
// both see the same machine state; each round starts with an empty manager and finishes the
// GL work before the clock stops. The engine runs as the player starts it (the engine
// application, with its heap). The workers need cores: the target is for 4 or more.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "app/qrApplication.h"
#include "assets/qrAssetManager.h"
#include "assets/qrPicturePrefetch.h"
#include "assets/qrTexture.h"
#include "core/TrackedAlloc.h"
#include "core/WorkerPool.h"
#include "core/qrDisplaySettings.h"
#include "core/qrXML.h"

namespace {

constexpr int kCount = 50;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A picture that compresses like artwork: smooth gradients with some grain.
std::string MakePng(int seed) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    unsigned grain = 12345u + static_cast<unsigned>(seed);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            grain = grain * 1103515245u + 12345u;
            const int noise = static_cast<int>((grain >> 16) & 7);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<unsigned char>((x / 5 + seed * 9 + noise) & 0xFF);
            p[1] = static_cast<unsigned char>((y / 3 + noise) & 0xFF);
            p[2] = static_cast<unsigned char>(((x + y) / 7 + seed) & 0xFF);
            p[3] = 0xFF;
        }
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, kWidth, kHeight, 4, rgba.data(), kWidth * 4);
    return png;
}

// The host's archive provider in miniature: each read copies the entry into a tracked buffer.
class MemoryAsset : public qrExternalAsset {
public:
    explicit MemoryAsset(const std::string& bytes) : bytes_(bytes) {}
    ~MemoryAsset() override { Close(); }
    bool ReadAll(void*& data, int& size) override {
        Close();
        buffer_ = TrackedMalloc(bytes_.size(), __FILE__, __LINE__);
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
    const std::string& bytes_;
    void* buffer_ = nullptr;
};

class MemoryProvider : public qrExternalAssetProvider {
public:
    explicit MemoryProvider(const std::map<std::string, std::string>& assets) : assets_(assets) {}
    qrExternalAsset* OpenAsset(const std::string& name) override {
        const auto found = assets_.find(name);
        return found == assets_.end() ? nullptr : new MemoryAsset(found->second);
    }
    qrExternalAsset* OpenFile(const std::string& path) override { return OpenAsset(path); }
    bool HasAsset(const std::string& name) override { return assets_.count(name) != 0; }

private:
    const std::map<std::string, std::string>& assets_;
};

std::string Name(int index) {
    return "Picture" + std::to_string(index);
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The page's pictures through the manager: prefetched, then each asked for by name (new assets:
// the manager is emptied after every round).
bool LoadThroughManager(const std::vector<std::string>& names, double& ms) {
    const auto start = Clock::now();
    bool ok = true;
    {
        const std::unique_ptr<qrPicturePrefetch> prefetch =
            qrAssetManager::Instance()->PrefetchPictures(names);
        for (const std::string& name : names)
            ok = qrAssetManager::Instance()->GetAsset("Texture", name) != nullptr && ok;
        ok = ok && prefetch && prefetch->GetTaken() == names.size();
    }
    glFinish();
    ms = Since(start);
    return ok;
}

// The same pictures decoded and uploaded straight into new GL textures.
bool LoadStraight(const std::vector<const std::string*>& pngs, std::vector<GLuint>& textures, double& ms) {
    const auto start = Clock::now();
    for (const std::string* png : pngs) {
        int width = 0, height = 0, components = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png->data()),
                                  static_cast<int>(png->size()), &width, &height, &components, 4);
        if (!pixels) return false;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
        textures.push_back(texture);
    }
    glFinish();
    ms = Since(start);
    return true;
}

// One round: the manager's side, then the straight one.
bool Round(const std::map<std::string, std::string>& assets, double& managerMs, double& straightMs) {
    std::vector<std::string> names;
    std::vector<const std::string*> pngs;
    for (int i = 0; i < kCount; ++i) {
        names.push_back(Name(i));
        pngs.push_back(&assets.at(Name(i)));
    }
    std::vector<GLuint> textures;
    bool ok = LoadThroughManager(names, managerMs);
    qrAssetManager::Instance()->Clear();
    ok = ok && LoadStraight(pngs, textures, straightMs);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return ok;
}

class BenchApp : public qrApplication {
public:
    void OnUpdate(float) override {}
    void OnRender() override {}
};

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "asset_load")) return 1;
    BenchApp application;
    qrDisplaySettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    if (!application.Init(nullptr, settings, false, false)) {
        std::fprintf(stderr, "bench asset_load: the engine did not start\n");
        return 1;
    }

    std::map<std::string, std::string> assets;
    qrXML catalog("Resources");
    for (int i = 0; i < kCount; ++i) {
        assets[Name(i)] = MakePng(i);
        catalog.AddChild("Texture");
        catalog.WriteString("name", Name(i));
        catalog.WriteString("src", "art/" + Name(i) + ".png");
        catalog.LeaveChild();
    }
    qrAssetManager* manager = qrAssetManager::Instance();
    manager->LoadCatalog(catalog, "", true, 0, 0);
    manager->SetExternalProvider(new MemoryProvider(assets));

    double managerMs = 0.0, straightMs = 0.0;
    std::vector<double> managerTimes, straightTimes;
    bool ok = Round(assets, managerMs, straightMs); // warm-up
    for (int round = 0; ok && round < 5; ++round) {
        ok = Round(assets, managerMs, straightMs);
        managerTimes.push_back(managerMs);
        straightTimes.push_back(straightMs);
    }
    if (!ok) {
        std::fprintf(stderr, "bench asset_load: a picture failed to load\n");
        return 1;
    }
    managerMs = Median(managerTimes);
    straightMs = Median(straightTimes);
    // With fewer cores the workers have little to run on: the manager must then only keep up.
    const unsigned cores = WorkerPool::Cores();
    std::printf(
        "bench asset_load: ratio %.3f (%d PNG textures of %dx%d prefetched and loaded through the asset "
        "manager against stb_image + upload on one thread, %.1f ms vs %.1f ms, %u cores), target ≤ %s\n",
        managerMs / straightMs, kCount, kWidth, kHeight, managerMs, straightMs, cores,
        cores >= 4 ? "0.5" : "1.10");
    application.Shutdown();
    d3d9::SetContextProvider(nullptr);
    return 0;
}
