// The offscreen scene harness.
#include "SceneHarness.h"

#include "app/qrApplication.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"

namespace test {

// Brings up the context, then an application on top of it; if either step fails, ok_ stays false
// and Load and Run do nothing. Load parses the text into a fresh root that the application owns,
// and Run updates that root before drawing it once. The root is the state these calls share, so a
// second Load or a Clear replaces or drops what the first one built.
class SceneHarness::App : public qrApplication {
public:
    void OnUpdate(float dt) override {
        if (root) root->Update(dt);
    }
    void OnRender() override {
        if (root) root->Render();
    }
    std::unique_ptr<qrObject> root;
};

SceneHarness::SceneHarness(int width, int height) {
    if (!context_.Create()) return;
    context_.SetDisplayMode(static_cast<unsigned>(width), static_cast<unsigned>(height));
    d3d9::SetContextProvider(&context_);
    app_ = std::make_unique<App>();
    qrDisplaySettings settings;
    settings.width = width;
    settings.height = height;
    settings.vsync = false;
    if (!app_->Init(nullptr, settings, false, false)) return;
    app_->SetResolution(width, height);
    ok_ = true;
}

SceneHarness::~SceneHarness() {
    // The scene goes while the application still exists. The provider is unset last, because
    // context_ dies right after this body and d3d9 would be left pointing at it.
    if (app_) app_->root.reset();
    app_.reset();
    d3d9::SetContextProvider(nullptr);
}

bool SceneHarness::Load(const std::string& text) {
    if (!ok_) return false;
    app_->root.reset();
    qrXML xml;
    if (!xml.Parse(text)) {
        error_ = xml.GetError();
        return false;
    }
    // Entering and leaving must pair up, so that LoadChildren below starts from the document's
    // root element again.
    if (xml.EnterChild("Resources")) {
        qrAssetManager::Instance()->LoadCatalog(xml, "scene", true, 0, 0);
        xml.LeaveChild();
    }
    auto root = std::make_unique<qrContainer>("Scene");
    const float width = static_cast<float>(app_->GetWidth());
    const float height = static_cast<float>(app_->GetHeight());
    // Half the size is taken off each axis: 64 x 48 puts the root at (-32, -24).
    root->SetPositionXY(-width / 2.0f, -height / 2.0f);
    root->SetSizeXY(width, height);
    root->LoadChildren(&xml, true);
    app_->root = std::move(root);
    return true;
}

void SceneHarness::Run(int frames) {
    if (!ok_) return;
    for (int i = 0; i < frames; ++i) {
        if (qrApplication::Hooks().updateVideos) qrApplication::Hooks().updateVideos();
        app_->OnUpdate(1.0f / 30.0f);
    }
    // Reached with zero frames too, so Run(0) draws the scene without updating it.
    if (!app_->BeginScene()) return;
    app_->OnRender();
    app_->EndScene();
}

void SceneHarness::Clear() {
    if (app_) app_->root.reset();
}

qrObject* SceneHarness::Root() const {
    return app_ ? app_->root.get() : nullptr;
}

} // namespace test
