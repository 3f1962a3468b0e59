// Reading the display settings from "Config.xml".
#include "core/qrDisplaySettings.h"

#include "core/qrDebug.h"
#include "core/qrXML.h"

bool qrDisplaySettings::Read(const qrXML* xml) {
    if (!xml || !xml->HasElement()) return false;
    if (xml->HasAttribute("Resolution")) {
        const qrVector2 size = xml->ReadVector2("Resolution", qrVector2{});
        // Truncated like any size; at least one pixel, and within what an int holds.
        const auto usable = [](float v) { return v >= 1.0f && v < 2147483648.0f; };
        if (usable(size.x) && usable(size.y)) {
            width = static_cast<int>(size.x);
            height = static_cast<int>(size.y);
        } else {
            qrDebug::Instance()->Warning("Invalid resolution '%s' ignored; keeping %dx%d",
                                         xml->ReadString("Resolution", "").c_str(), width, height);
        }
    }
    fullscreen = xml->ReadBool("Fullscreen", false);
    vsync = xml->ReadBool("VSync", true);
    return true;
}
