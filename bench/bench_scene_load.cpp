// What the scene graph adds to reading a scene: 1,000 images sharing one texture loaded from
// XML text into a scene root (the cursor's parse, object creation, every attribute read and
// the texture found by name), against parsing the same text with TinyXML-2 and reading every
// attribute of every element (the floor). Also the cost of one object at 1,000 and at 10,000
// siblings, which must stay flat: nothing in loading may grow with the number of siblings.
// The engine runs as the player starts it (the engine application, whose heap keeps what a
// torn-down scene freed), since every round builds a scene and tears it down again.
#include <tinyxml2.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "app/qrApplication.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrDisplaySettings.h"
#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A scene of `count` images as the editor writes them: a name, the texture and the common
// attributes of each.
std::string SceneText(int count) {
    std::string text = "<Scene>\n";
    for (int i = 0; i < count; ++i)
        text +=
            "<Image name=\"Picture" + std::to_string(i) + "\" texture=\"shared\" position=\"" +
            std::to_string(i % 640) + "," + std::to_string(i % 480) +
            "\" size=\"32,32\" pivot=\"16,16\" rotation=\"0\" scale=\"1\" opacity=\"1\" visible=\"true\"/>\n";
    return text + "</Scene>\n";
}

// The floor: the text parsed and every attribute of every element read, name and value.
double ParseAndReadAttributes(const std::string& text, std::size_t& attributes) {
    const auto start = Clock::now();
    tinyxml2::XMLDocument doc;
    doc.Parse(text.data(), text.size());
    attributes = 0;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e;
         e = e->NextSiblingElement())
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            attributes += a->Name()[0] != '\0' && a->Value()[0] != '\0' ? 1 : 0;
    return Since(start);
}

// The scene graph: the same text through the cursor into a scene root (its teardown untimed).
double LoadScene(const std::string& text, std::size_t& objects) {
    qrContainer root("Scene");
    const auto start = Clock::now();
    qrXML xml;
    xml.Parse(text);
    root.LoadChildren(&xml, true);
    const double ms = Since(start);
    objects = root.GetChildren().size();
    return ms;
}

// Alternating rounds of both sides, settled over their ratio within each round (a busy moment
// of the machine then hits both sides of one ratio); false when the scene lost objects.
bool Measure(int count, const RoundLimits& limits, SettledRatio& measured) {
    const std::string text = SceneText(count);
    const auto round = [&](RoundFigures& figures) {
        std::size_t objects = 0, attributes = 0;
        figures.player = LoadScene(text, objects);
        figures.floor = ParseAndReadAttributes(text, attributes);
        if (objects == static_cast<std::size_t>(count)) return true;
        std::fprintf(stderr, "bench scene_load: the scene lost objects\n");
        return false;
    };
    return SettleRatio("scene_load", round, limits, measured);
}

// The texture every image shares: a small picture made in memory.
bool AddSharedTexture() {
    const std::string png = EncodePng(16, 16, std::vector<unsigned char>(16 * 16 * 4, 0xFF));
    auto* texture = new qrTexture();
    if (!texture->LoadFromMemory(png.data(), static_cast<int>(png.size()))) {
        delete texture;
        return false;
    }
    qrAssetManager::Instance()->AddLoaded("shared", texture);
    return true;
}

class BenchApp : public qrApplication {
public:
    void OnUpdate(float) override {}
    void OnRender() override {}
};

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "scene_load")) return 1;
    BenchApp application;
    qrDisplaySettings settings;
    settings.width = 640;
    settings.height = 480;
    if (!application.Init(nullptr, settings, false, false)) {
        std::fprintf(stderr, "bench scene_load: the engine did not start\n");
        return 1;
    }
    if (!AddSharedTexture()) {
        std::fprintf(stderr, "bench scene_load: the shared texture failed to load\n");
        return 1;
    }

    // Three rounds untimed first; then the ratio's size, and the large one for its figure only.
    SettledRatio warmUp, measured, large;
    const bool ok = Measure(1000, RoundLimits{.fewest = 3, .most = 3}, warmUp) &&
                    Measure(1000, RoundLimits{}, measured) &&
                    Measure(10000, RoundLimits{.seconds = 20.0, .leastSeconds = 10.0}, large);
    if (!ok) return 1;
    std::printf("bench scene_load: ratio %.3f (1000 images loaded from XML into a scene against TinyXML-2 "
                "parsing them and reading every attribute, %.2f ms vs %.2f ms, %s; per object %.2f us at "
                "1000 and %.2f us at 10000), target ≤ 3\n",
                measured.ratio, measured.player, measured.floor, measured.Rounds().c_str(),
                measured.player * 1000.0 / 1000, large.player * 1000.0 / 10000);
    application.Shutdown();
    d3d9::SetContextProvider(nullptr);
    return 0;
}
