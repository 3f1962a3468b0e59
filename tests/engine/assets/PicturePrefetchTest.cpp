// Pictures decoded ahead on worker threads: loading the textures afterwards, in any order,
// takes the decoded pictures and gives the same texels as decoding them on the spot, and every
// picture that fails or is refused (bytes that are no picture, a picture cut short, one above
// the pixel limit, a missing file) fails with the same result and the same log lines as
// without the prefetch. Also the worker pool the pictures are decoded on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AssetTestSupport.h"
#include "GraphicsFixture.h"
#include "assets/qrPicturePrefetch.h"
#include "assets/qrTexture.h"
#include "core/WorkerPool.h"

namespace {

// A picture of its own for every seed: colours that change along both axes, and the colour key
// (magenta) at one pixel, which the load turns transparent.
std::string Picture(unsigned seed) {
    std::vector<std::uint32_t> argb(48 * 32);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 48; ++x)
            argb[y * 48 + x] =
                0xFF000000u | ((x * 5 + seed * 40) & 0xFF) << 16 | ((y * 7) & 0xFF) << 8 | seed;
    argb[5 * 48 + 7] = 0xFFFF00FFu;
    return test::EncodePng(48, 32, argb);
}

// The same picture's header claiming 9000 x 9000 pixels: above the limit, refused unread.
std::string HugeHeader() {
    return test::WithClaimedSize(Picture(9), 9000, 9000);
}

struct Outcome {
    bool loaded = false;
    std::vector<std::uint32_t> texels;
    bool operator==(const Outcome&) const = default;
};

// What each load gave, and every line logged meanwhile.
struct Loads {
    std::vector<Outcome> outcomes;
    std::vector<std::pair<std::string, int>> log;
};

class PicturePrefetch : public test::AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        ASSERT_TRUE(device_.Ok());
        auto* provider = new test::MemoryProvider();
        for (unsigned i = 0; i < 4; ++i)
            provider->assets["Good" + std::to_string(i)] = Picture(i);
        provider->assets["Twin"] = Picture(0); // the same bytes as Good0
        provider->assets["NoPicture"] = "\x89PNG\r\n\x1a\n not a picture at all";
        const std::string cut = Picture(5);
        provider->assets["CutShort"] = cut.substr(0, cut.size() / 2);
        provider->assets["Huge"] = HugeHeader();
        Manager()->SetExternalProvider(provider);
        std::filesystem::create_directory("art");
        test::WriteFile("art/file.png", Picture(6));
        std::string catalog = "<R>";
        for (const std::string& name : Names())
            catalog += "<Texture name=\"" + name + "\" src=\"art/" + name + ".png\"/>";
        test::LoadCatalogText(catalog + "<Texture name=\"File\" src=\"art/file.png\"/></R>");
    }

    static std::vector<std::string> Names() {
        return {"Good0", "NoPicture", "Good1", "CutShort", "Twin", "Huge", "Good2", "Missing", "Good3"};
    }
    static std::vector<std::string> AllNames() {
        std::vector<std::string> names = Names();
        names.push_back("File");
        return names;
    }

    // Loads every texture in the order given.
    Loads LoadAll(const std::vector<std::string>& order) {
        test::LogCapture log;
        std::vector<Outcome> outcomes;
        for (const std::string& name : order) {
            Outcome outcome;
            auto* texture = dynamic_cast<qrTexture*>(Manager()->GetAsset("Texture", name));
            outcome.loaded = texture != nullptr;
            if (texture) outcome.texels = test::ReadTexture(texture->GetD3DTexture()).argb;
            outcomes.push_back(outcome);
        }
        return {outcomes, log.messages};
    }

    test::ScopedDevice device_{64, 64};
};

TEST_F(PicturePrefetch, LoadsTakeThePicturesAndFailAsWithoutIt) {
    // Asked for in another order than prefetched: each load finds its own picture.
    std::vector<std::string> order = AllNames();
    std::reverse(order.begin(), order.end());

    const Loads plain = LoadAll(order);
    Manager()->Clear();
    Loads prefetched;
    {
        const std::unique_ptr<qrPicturePrefetch> prefetch = Manager()->PrefetchPictures(AllNames());
        ASSERT_NE(prefetch, nullptr);
        // No picture, the one above the limit and the missing file are left to their loads.
        EXPECT_EQ(prefetch->GetQueued(), 7u);
        prefetched = LoadAll(order);
        // The four good ones, the twin and the file; the picture cut short decoded again.
        EXPECT_EQ(prefetch->GetTaken(), 6u);
    }
    EXPECT_EQ(prefetched.outcomes, plain.outcomes);
    EXPECT_EQ(prefetched.log, plain.log);
    EXPECT_EQ(std::count_if(plain.outcomes.begin(), plain.outcomes.end(),
                            [](const Outcome& o) { return o.loaded; }),
              6);
    const auto logged = [&](const std::string& fragment) {
        return std::any_of(plain.log.begin(), plain.log.end(),
                           [&](const auto& line) { return line.first.find(fragment) != std::string::npos; });
    };
    EXPECT_TRUE(logged("Unable to load source 'art/CutShort.png'"));
    EXPECT_TRUE(logged("Unable to load source 'art/Missing.png'"));
    EXPECT_TRUE(logged("more than the"));
    // The colour key was applied to the picture taken as to the one decoded on the spot.
    EXPECT_EQ(prefetched.outcomes.back().texels[5 * 48 + 7] >> 24, 0u);
}

TEST_F(PicturePrefetch, LoadedTexturesAndPicturesNobodyTakesCostNothingLater) {
    ASSERT_NE(Manager()->GetAsset("Texture", "Good0"), nullptr);
    EXPECT_EQ(Manager()->PrefetchPictures({"Good0", "Missing", "NoPicture", "Unknown"}), nullptr);
    {
        // Pictures prefetched but never loaded are dropped with the prefetch, decoded or not.
        const auto prefetch = Manager()->PrefetchPictures(AllNames());
        ASSERT_NE(prefetch, nullptr);
    }
    auto* texture = dynamic_cast<qrTexture*>(Manager()->GetAsset("Texture", "Good1"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 48);
}

TEST(WorkerPool, RunsJobsInOrderAndDropsWaitingOnesWhenDestroyed) {
    std::mutex mutex;
    std::vector<int> ran;
    const auto record = [&](int job) {
        const std::lock_guard<std::mutex> lock(mutex);
        ran.push_back(job);
    };
    const auto recorded = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return ran;
    };
    std::atomic<bool> started{false}, release{false};
    std::thread releaser;
    {
        WorkerPool pool(1);
        for (int job = 0; job < 4; ++job)
            pool.Submit([&record, job] { record(job); });
        EXPECT_TRUE(test::WaitFor([&] { return recorded().size() == 4; }));
        EXPECT_EQ(recorded(), (std::vector<int>{0, 1, 2, 3}));
        // A job in hand holds the only thread while the pool is destroyed; the one behind it
        // waits.
        pool.Submit([&] {
            started = true;
            while (!release)
                std::this_thread::yield();
            record(8);
        });
        pool.Submit([&record] { record(9); });
        EXPECT_TRUE(test::WaitFor([&] { return started.load(); }));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    EXPECT_EQ(recorded(), (std::vector<int>{0, 1, 2, 3, 8}));
    const unsigned spare = WorkerPool::SpareCores();
    EXPECT_GE(spare, 1u);
    EXPECT_LE(spare, 7u);
    EXPECT_LE(WorkerPool::Cores(), std::thread::hardware_concurrency());
}

} // namespace
