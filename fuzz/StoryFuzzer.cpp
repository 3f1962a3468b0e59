// Fuzzes a story's index: the input is "index.xml", packed into a content archive beside small
// pictures and sounds under the names the sample story gives its own, loaded as the player
// loads an archive and played from its first page for a few frames, with a click between them
// to move the story on. Nothing may crash, hang, touch freed memory or take the memory,
// whatever the index holds.
#include <stb_image_write.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "StoryHarness.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"

namespace {

// A zip archive of stored entries, written here rather than by libzip: the entries before the
// index are the same for every input, so their headers and bytes are made once, and an input
// costs only its own entry and the central directory. Times are the earliest a zip can state.
class StoredZip {
public:
    void Add(const std::string& name, const std::string& data) {
        Append(name, data, body_, directory_);
        ++count_;
    }
    bool Empty() const { return count_ == 0; }
    // The archive of the entries added, then `name`.
    std::string With(const std::string& name, const std::string& data) const {
        std::string archive = body_;
        std::string directory = directory_;
        Append(name, data, archive, directory);
        const std::size_t offset = archive.size();
        archive += directory;
        archive += Word(0x06054b50u, 4) + Word(0, 2) + Word(0, 2) + Word(count_ + 1, 2) +
                   Word(count_ + 1, 2) + Word(static_cast<std::uint32_t>(directory.size()), 4) +
                   Word(static_cast<std::uint32_t>(offset), 4) + Word(0, 2);
        return archive;
    }

private:
    static std::string Word(std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    }
    // The entry's local header and bytes onto `archive`, its central header onto `directory`.
    static void Append(const std::string& name, const std::string& data, std::string& archive,
                       std::string& directory) {
        const auto crc = static_cast<std::uint32_t>(
            crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        // Version 2.0, no flags, stored, 1980-01-01 00:00, sizes, no extra field.
        const std::string common = Word(20, 2) + Word(0, 2) + Word(0, 2) + Word(0, 2) + Word(0x21, 2) +
                                   Word(crc, 4) + Word(size, 4) + Word(size, 4) + Word(nameSize, 2) +
                                   Word(0, 2);
        const auto offset = static_cast<std::uint32_t>(archive.size());
        archive += Word(0x04034b50u, 4) + common + name + data;
        directory += Word(0x02014b50u, 4) + Word(20, 2) + common + Word(0, 2) + Word(0, 2) + Word(0, 2) +
                     Word(0, 4) + Word(offset, 4) + name;
    }

    std::string body_;
    std::string directory_;
    std::uint32_t count_ = 0;
};

fuzz::StoryHarness* g_harness = nullptr;
// Every entry of the archive but the index, which is the input.
StoredZip g_assets;

// A picture of a few pixels: decoding the sample's own would cost more than the rest of a run.
std::string SmallPng(std::uint32_t seed) {
    unsigned char rgba[8 * 8 * 4];
    for (std::size_t i = 0; i < sizeof rgba; ++i)
        rgba[i] = static_cast<unsigned char>((i * 37u + seed) & 0xFF);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, 8, 8, 4, rgba, 8 * 4);
    return png;
}

// A sound of a hundredth of a second: 8-bit mono at 8 kHz.
std::string ShortWav() {
    const auto word = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    const std::string samples(80, '\x80');
    return "RIFF" + word(36 + static_cast<std::uint32_t>(samples.size()), 4) + "WAVEfmt " + word(16, 4) +
           word(1, 2) + word(1, 2) + word(8000, 4) + word(8000, 4) + word(1, 2) + word(8, 2) + "data" +
           word(static_cast<std::uint32_t>(samples.size()), 4) + samples;
}

// The entries the sample story's index lists, each with small bytes of its kind.
bool MakeAssets() {
    qrXML index;
    if (!index.LoadFile(VYL_SAMPLE_INDEX) || !index.EnterChild("Resources") || !index.EnterFirstChild())
        return false;
    std::uint32_t seed = 0;
    do {
        const std::string source = index.ReadString("source", "");
        if (source.size() < 4) continue;
        const std::string kind = source.substr(source.size() - 4);
        if (kind == ".png") g_assets.Add(source, SmallPng(++seed));
        if (kind == ".wav") g_assets.Add(source, ShortWav());
    } while (index.NextElement());
    return !g_assets.Empty();
}

void Click() {
    qrInputManager* input = qrInputManager::Instance();
    input->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
    input->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every damaged story logs; the log goes nowhere rather than into a file that grows.
    qrDebug::SetFileName("/dev/null");
    if (!MakeAssets()) {
        std::fprintf(stderr, "StoryFuzzer: the sample story's index %s does not load\n", VYL_SAMPLE_INDEX);
        return 1;
    }
    g_harness = fuzz::StoryHarness::Get();
    return g_harness ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string archive =
        g_assets.With("index.xml", std::string(reinterpret_cast<const char*>(data), size));
    if (g_harness->Load(archive) && g_harness->Play()) {
        g_harness->Run(3);
        for (int i = 0; i < 2; ++i) {
            Click();
            g_harness->Run(3);
        }
    }
    g_harness->Stop();
    return 0;
}
