// The debug bindings: reports go to the script engine's observers as information.
#include "script/ASDebug.h"

#include <angelscript.h>

#include <cstdint>

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "platform/win32/CRuntime.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"
#include "script/ASReport.h"
#include "script/ASSetup.h"

using namespace AngelScript;

namespace {

const char* const kRule = "------------------------------\n";

// The video memory of a texture asset whose device texture the device holds; 0 otherwise.
unsigned TextureMemory(qrResource* asset) {
    // The type name is tested first because the static_cast below checks nothing itself.
    if (asset->GetTypeName() != "Texture" || !qrDirectXDevice::Exists()) return 0;
    const qrDXTexture* texture = static_cast<qrTexture*>(asset)->GetDeviceTexture();
    // The device is asked about the pointer before GetMemorySize reads through it, so a texture it
    // does not hold counts as 0.
    if (!texture || !qrDirectXDevice::Instance()->IsRegistered(texture)) return 0;
    return texture->GetMemorySize();
}

void PrintVideoMemory() {
    ASReportScriptInformation(BuildVideoMemoryReport());
    ASReportScriptInformation("");
}

void FlushVideoMemory() {
    ASReportScriptInformation("Deleting unused assets");
    qrAssetManager::Instance()->PurgeUnused();
}

} // namespace

// Both halves ask Exists first, so the report can be built without an asset manager or a device;
// with no device the last line reads 0/0 (0).
std::string BuildVideoMemoryReport() {
    std::string report = std::string("Memory report\n") + kRule + "Vyloria assets in cache:\n";
    if (qrAssetManager::Exists()) {
        qrAssetManager::Instance()->ForEachLoaded([&report](const std::string& key, qrResource* asset) {
            const unsigned size = TextureMemory(asset);
            // An asset with no known video memory is listed by its key alone, without a byte
            // column.
            report += size ? win32::Format("[%s]\t%d bytes\n", key.c_str(), static_cast<int>(size))
                           : "[" + key + "]\n";
        });
    }
    report += std::string(kRule) + "Allocated video memory:\n";
    unsigned total = 0;
    unsigned available = 0;
    if (qrDirectXDevice::Exists()) {
        const qrDirectXDevice* device = qrDirectXDevice::Instance();
        // Only this list feeds the total, so a texture that also appears among the assets is
        // counted once.
        device->ForEachResource([&report, &total](qrHardwareResource* resource) {
            const unsigned size = resource->GetMemorySize();
            report +=
                win32::Format("%s\t[0x%06llX]\t%d bytes\n", resource->GetTypeName(),
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(resource)),
                              static_cast<int>(size));
            total += size;
        });
        available = device->GetAvailableTextureMemory();
    }
    report += kRule;
    // A fraction, not a percentage: 50 bytes of 200 give 0.25. The cast comes before the division,
    // which in integers would give 0, and zero available memory skips it.
    const double share = available ? static_cast<double>(total) / available : 0.0;
    report += win32::Format("Total memory usage: %d/%d (%g)\n", static_cast<int>(total),
                            static_cast<int>(available), share);
    return report;
}

void RegisterDebugBindings(asIScriptEngine* engine) {
    AS_CHECK(engine->RegisterGlobalFunction("void PrintVideoMemory()", asFUNCTION(PrintVideoMemory),
                                            asCALL_CDECL));
    AS_CHECK(engine->RegisterGlobalFunction("void FlushVideoMemory()", asFUNCTION(FlushVideoMemory),
                                            asCALL_CDECL));
}
