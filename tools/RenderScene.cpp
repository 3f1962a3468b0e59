// vyl_render_scene: draws a scene file offscreen (EGL, no display) after some seconds of
// updates and writes the picture as a PNG. Authors use it to look at a scene without a story;
// tests use it to check a whole scene end to end.
//
// The scene file's root element (any name) may hold a "Resources" element with asset
// definitions (as a story's index names them) and the scene's objects. Its optional "size"
// ("width,height") and "background" (a colour) attributes set the picture; asset sources are
// read relative to the scene file's folder and never outside it. Every warning and error of the
// run is printed on standard error (and kept in OUT.png.log).
#include <stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/qrApplication.h"
#include "assets/qrAssetManager.h"
#include "core/StringUtils.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "platform/d3d9/EglContextProvider.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/win32/CRuntime.h"
#include "render/qrDirectXDevice.h"
#include "scene/objects/qrContainer.h"

namespace {

struct Options {
    std::string scene;
    std::string output;
    int width = 0;
    int height = 0;
    float seconds = 0.0f;
    int fps = 30;
};

// Exit codes: 0 drawn; 1 bad arguments; 2 nothing drawn (the scene or the engine failed);
// 3 drawn, but some asset of the scene failed to load.
constexpr int kBadArguments = 1;
constexpr int kFailed = 2;
constexpr int kAssetsFailed = 3;
constexpr int kMaxSide = 8192;

void Usage() {
    std::fprintf(stderr,
                 "usage: vyl_render_scene SCENE.xml OUT.png [--size WxH] [--seconds S] [--fps N]\n"
                 "  Draws the scene after S seconds of updates (N a second) and writes OUT.png.\n"
                 "  Exit codes: 0 drawn, 1 bad arguments, 2 nothing drawn, 3 drawn with assets missing.\n");
}

// A usage error naming the argument, then the usage; always false.
bool BadArgument(const std::string& message) {
    std::fprintf(stderr, "vyl_render_scene: %s\n", message.c_str());
    return false;
}

bool UsableSide(int side) {
    return side >= 1 && side <= kMaxSide;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x != std::string::npos) {
        width = win32::atoi(text.substr(0, x).c_str());
        height = win32::atoi(text.substr(x + 1).c_str());
    }
    if (x != std::string::npos && UsableSide(width) && UsableSide(height)) return true;
    return BadArgument("--size " + text + ": give WIDTHxHEIGHT, each side 1 to " + std::to_string(kMaxSide));
}

bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool option = arg == "--size" || arg == "--seconds" || arg == "--fps";
        if (option && i + 1 >= argc) return BadArgument(arg + ": needs a value");
        if (arg == "--size") {
            if (!ParseSize(argv[++i], options.width, options.height)) return false;
        } else if (arg == "--seconds") {
            const std::string value = argv[++i];
            options.seconds = static_cast<float>(win32::atof(value));
            if (!(options.seconds >= 0.0f) || options.seconds > 3600.0f)
                return BadArgument("--seconds " + value + ": must be 0 to 3600");
        } else if (arg == "--fps") {
            const std::string value = argv[++i];
            options.fps = win32::atoi(value);
            if (options.fps <= 0 || options.fps > 1000)
                return BadArgument("--fps " + value + ": must be 1 to 1000");
        } else if (!arg.empty() && arg[0] == '-') {
            return BadArgument(arg + ": unknown option");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return BadArgument("give the scene file and the picture to write (" +
                           std::to_string(positional.size()) + " given)");
    options.scene = positional[0];
    options.output = positional[1];
    return true;
}

// Every warning and error of the run goes to standard error as well as to the log file, and
// asset failures are counted for the exit code.
class RunReport : public qrObserver<qrDebug>, public qrObserver<qrAssetErrorNotifier> {
public:
    RunReport() {
        qrDebug::Instance()->AddObserver(this);
        qrAssetErrorNotifier::Instance()->AddObserver(this);
    }
    ~RunReport() override {
        if (qrAssetErrorNotifier::Exists()) qrAssetErrorNotifier::Instance()->RemoveObserver(this);
        if (qrDebug::Exists()) qrDebug::Instance()->RemoveObserver(this);
    }
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    void OnDebugMessage(const std::string& text, int type) override {
        if (type == qrDebug::kWarning) std::fprintf(stderr, "warning: %s\n", text.c_str());
        if (type == qrDebug::kError) std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    void OnAssetError(qrAssetError* error) override {
        (void)error;
        ++assetFailures;
    }

    int assetFailures = 0;
};

// The frame loop's application, driven by hand so the updates are a fixed number of steps.
class RenderApp : public qrApplication {
public:
    void OnUpdate(float dt) override {
        if (root) root->Update(dt);
    }
    void OnRender() override {
        if (root) root->Render();
    }
    std::unique_ptr<qrObject> root;
};

bool WritePng(const std::string& path, unsigned width, unsigned height,
              const std::vector<std::uint32_t>& argb) {
    std::vector<unsigned char> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgba[4 * i + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[4 * i + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[4 * i + 2] = static_cast<unsigned char>(argb[i]);
        rgba[4 * i + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "vyl_render_scene: %s\n", message.c_str());
    return kFailed;
}

// Loads the scene into the started application, updates it and writes its picture.
int DrawScene(RenderApp& app, qrXML& xml, const std::filesystem::path& scene,
              const std::filesystem::path& output, const Options& options) {
    // Asset sources are content paths: they resolve inside the scene's folder.
    if (chdir(scene.parent_path().c_str()) != 0) return Fail("cannot enter " + scene.parent_path().string());
    if (xml.EnterChild("Resources")) {
        qrAssetManager::Instance()->LoadCatalog(xml, scene.filename().string(), true, kOriginStory,
                                                qrAssetManager::kFirstCatalog);
        xml.LeaveChild();
    }
    app.root = std::make_unique<qrContainer>("Scene");
    app.root->SetPositionXY(-options.width / 2.0f, -options.height / 2.0f);
    app.root->SetSizeXY(static_cast<float>(options.width), static_cast<float>(options.height));
    app.root->LoadChildren(&xml, true);

    const int steps = static_cast<int>(options.seconds * static_cast<float>(options.fps) + 0.5f);
    const float dt = 1.0f / static_cast<float>(options.fps);
    for (int i = 0; i < steps; ++i) {
        if (qrApplication::Hooks().updateVideos) qrApplication::Hooks().updateVideos();
        app.OnUpdate(dt);
    }

    if (!app.BeginScene()) return Fail("the frame could not begin");
    app.OnRender();
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
    IDirect3DSurface9* target = nullptr;
    if (SUCCEEDED(qrDirectXDevice::Instance()->GetDevice()->GetRenderTarget(0, &target))) {
        d3d9::ReadSurfacePixels(target, pixels, width, height);
        target->Release();
    }
    app.EndScene();
    if (pixels.empty()) return Fail("the picture could not be read back");
    if (!WritePng(output.string(), width, height, pixels)) return Fail("cannot write " + output.string());
    return 0;
}

// "file:line: message" for a scene that is not XML (the file as it was named).
std::string XmlError(const std::string& file, const qrXML& xml) {
    const int line = xml.GetErrorLine();
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + xml.GetError();
}

int Run(const Options& given) {
    namespace fs = std::filesystem;
    Options options = given;
    std::error_code error;
    const fs::path scene = fs::absolute(options.scene, error);
    const fs::path output = fs::absolute(options.output, error);
    qrDebug::SetFileName((output.parent_path() / (output.filename().string() + ".log")).string());
    RunReport report;

    qrXML xml;
    if (!xml.LoadFile(scene.string())) return Fail(XmlError(options.scene, xml));
    if (options.width == 0) {
        const qrVector2 size = xml.ReadVector2("size", qrVector2{800.0f, 600.0f});
        options.width = TruncateToInt(size.x);
        options.height = TruncateToInt(size.y);
        if (!UsableSide(options.width) || !UsableSide(options.height))
            return Fail("the scene's size \"" + xml.ReadString("size", "") +
                        "\" is not usable: each side must be 1 to " + std::to_string(kMaxSide));
    }

    d3d9::EglContextProvider context;
    if (!context.Create()) return Fail("no offscreen GL context: " + context.Error());
    context.SetDisplayMode(static_cast<unsigned>(options.width), static_cast<unsigned>(options.height));
    d3d9::SetContextProvider(&context);

    int status = 0;
    {
        RenderApp app;
        qrDisplaySettings settings;
        settings.width = options.width;
        settings.height = options.height;
        settings.vsync = false;
        settings.clearColor = xml.ReadColor("background", qrColor(0.0f, 0.0f, 0.0f, 1.0f));
        if (!app.Init(nullptr, settings, false, false)) {
            d3d9::SetContextProvider(nullptr);
            return Fail("the graphics engine did not start");
        }
        app.SetResolution(options.width, options.height);
        status = DrawScene(app, xml, scene, output, options);
        app.root.reset();
    }
    d3d9::SetContextProvider(nullptr);
    if (status == 0 && report.assetFailures > 0) {
        std::fprintf(stderr, "vyl_render_scene: drawn, but %d asset%s failed to load\n", report.assetFailures,
                     report.assetFailures == 1 ? "" : "s");
        return kAssetsFailed;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return kBadArguments;
    }
    return Run(options);
}
