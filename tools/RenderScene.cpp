// vyl_render_scene: draws a scene file offscreen (EGL, no display) after some seconds of
// updates and writes the picture as a PNG. Authors use it to look at a scene without a story;
// tests use it to check a whole scene end to end.
//
// The scene file's root element (any name) may hold a "Resources" element with asset
// definitions (as a story's index names them) and the scene's objects. Its optional "size"
// ("width,height") and "background" (a colour) attributes set the picture; asset sources are
// read relative to the scene file's folder and never outside it.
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

void Usage() {
    std::fprintf(stderr, "usage: vyl_render_scene SCENE.xml OUT.png [--size WxH] [--seconds S] [--fps N]\n"
                         "  Draws the scene after S seconds of updates (N a second) and writes OUT.png.\n");
}

bool UsableSize(int width, int height) {
    return width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    width = win32::atoi(text.substr(0, x).c_str());
    height = win32::atoi(text.substr(x + 1).c_str());
    return UsableSize(width, height);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (!ParseSize(argv[++i], options.width, options.height)) return false;
        } else if (arg == "--seconds" && hasValue) {
            options.seconds = static_cast<float>(win32::atof(argv[++i]));
            if (!(options.seconds >= 0.0f) || options.seconds > 3600.0f) return false;
        } else if (arg == "--fps" && hasValue) {
            options.fps = win32::atoi(argv[++i]);
            if (options.fps <= 0 || options.fps > 1000) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return false;
    options.scene = positional[0];
    options.output = positional[1];
    return true;
}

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
    return 2;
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

int Run(const Options& given) {
    namespace fs = std::filesystem;
    Options options = given;
    std::error_code error;
    const fs::path scene = fs::absolute(options.scene, error);
    const fs::path output = fs::absolute(options.output, error);
    qrDebug::SetFileName((output.parent_path() / (output.filename().string() + ".log")).string());

    qrXML xml;
    if (!xml.LoadFile(scene.string())) return Fail("cannot read " + scene.string() + ": " + xml.GetError());
    if (options.width == 0) {
        const qrVector2 size = xml.ReadVector2("size", qrVector2{800.0f, 600.0f});
        options.width = static_cast<int>(size.x);
        options.height = static_cast<int>(size.y);
        if (!UsableSize(options.width, options.height)) return Fail("the scene's size is not usable");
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
            return Fail("the graphics engine did not start (see the log)");
        }
        app.SetResolution(options.width, options.height);
        status = DrawScene(app, xml, scene, output, options);
        app.root.reset();
    }
    d3d9::SetContextProvider(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 1;
    }
    return Run(options);
}
