// Fuzzes the content archive reader with arbitrary bytes as the embedded archive: the entry
// map, the index and its parse, the asset and thumbnail maps, every listed asset's bytes and
// the catalog offer of its definitions. Nothing may crash, hang or leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/vylArchive.h"
#include "archive/vylArchivedAssetProvider.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "platform/win32/Resources.h"

namespace {

// Reads every asset and thumbnail the index lists, by the names the index gives.
void ReadListedAssets(vylArchive& archive) {
    qrXML names(archive.GetIndex());
    names.EnterChild("Resources"); // without one the root's children are the list
    if (!names.EnterFirstChild()) return;
    do {
        const std::string name = names.ReadString("name", "");
        for (qrExternalAsset* opened : {archive.OpenAsset(name), archive.OpenThumbnail(name)}) {
            std::unique_ptr<qrExternalAsset> asset(opened);
            void* data = nullptr;
            int size = 0;
            if (asset) asset->ReadAll(data, size);
        }
    } while (names.NextElement());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every damaged input logs; the log goes nowhere rather than into a file that grows.
    qrDebug::SetFileName("/dev/null");
    RegisterEngineAssetTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    win32::RegisterResource("FUZZ", data, size);
    auto archive = std::make_unique<vylArchive>();
    if (archive->OpenResource(FindResource(nullptr, "FUZZ", RT_RCDATA), "index.xml")) {
        ReadListedAssets(*archive);
        vylArchivedAssetProvider provider;
        provider.AddArchive(std::move(archive), 0);
        qrAssetManager::Destroy();
    }
    win32::RegisterResource("FUZZ", nullptr, 0);
    return 0;
}
