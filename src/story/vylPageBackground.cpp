// Page backgrounds: texture references, the page attributes, drawing and the property sheet.
#include "story/vylPageBackground.h"

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "render/qrPrimitiveBatch.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrImage.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAssetTreeProvider.h"
#include "story/vylStage.h"

namespace {

// The default fill, and the band's colour at the bottom edge.
const qrColor kDarkGrey{32.0f / 255.0f, 32.0f / 255.0f, 32.0f / 255.0f, 1.0f};
const qrColor kGrey{64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1.0f};

// Room for the rectangles of one background: a fill and a picture, or a fill and a band.
constexpr unsigned kCustomVertices = 8;
constexpr unsigned kDefaultVertices = 40;

} // namespace

vylPageBackground::vylPageBackground(const vylPageBackground& other)
    : qrPropertyOwner(other), color_(other.color_), custom_(other.custom_), textureName_(other.textureName_) {
    SetTexture(other.texture_);
}

vylPageBackground& vylPageBackground::operator=(const vylPageBackground& other) {
    if (this == &other) return *this;
    color_ = other.color_;
    custom_ = other.custom_;
    textureName_ = other.textureName_;
    SetTexture(other.texture_);
    return *this;
}

vylPageBackground::~vylPageBackground() {
    // The asset manager may already be gone at shutdown; its assets went with it.
    SetTexture(nullptr);
}

void vylPageBackground::SetTexture(qrTexture* texture) {
    if (texture == texture_) return;
    if (texture_ && qrAssetManager::Exists()) qrAssetManager::Instance()->ReleaseRef(texture_);
    texture_ = texture;
    if (texture_) qrAssetManager::Instance()->AddRef(texture_);
}

void vylPageBackground::ResolveTexture() {
    if (textureName_.empty() || textureName_ == "null") {
        textureName_.clear();
        SetTexture(nullptr);
        return;
    }
    SetTexture(dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", textureName_)));
}

void vylPageBackground::SetImage(const std::string& name, bool resolve) {
    textureName_ = name;
    if (resolve)
        ResolveTexture();
    else
        SetTexture(nullptr);
}

void vylPageBackground::FadeToImage(const std::string& name, float seconds) {
    // The picture takes its own use of the old texture before the background lets it go.
    FadeOut(texture_, seconds);
    SetImage(name, true);
}

void vylPageBackground::FadeOut(qrTexture* old, float seconds) {
    const vylStage* application = vylStage::GetCurrent();
    qrObject* root = application ? application->GetSceneRoot() : nullptr;
    qrObject* camera = application ? application->GetCamera() : nullptr;
    if (!root || !camera || !old || !(seconds > 0.0f)) return;
    auto* picture = new qrImage();
    picture->SetTexture(old);
    picture->SetSize(root->GetSize());
    picture->AddModifier(new qrObjectModAlpha(1.0f, 0.0f, seconds), false, true);
    picture->AddModifier(new qrObjectModDestroy(seconds), false, true);
    // First child of the camera: over the page background, under every layer of the scene.
    camera->AddChild(picture, true);
}

void vylPageBackground::Load(qrXML* cursor) {
    if (!cursor) return;
    custom_ = false;
    textureName_.clear();
    SetTexture(nullptr);
    std::string color;
    if (cursor->QueryString("color", color)) {
        // Text that names no colour is transparent black, so that only a picture would show.
        if (color.find(',') != std::string::npos)
            color_.ParseComponents(color);
        else if (!color_.Parse(color))
            color_ = qrColor(0.0f, 0.0f, 0.0f, 0.0f);
        custom_ = true;
    }
    if (cursor->HasAttribute("background")) {
        textureName_ = cursor->ReadString("background", "");
        custom_ = true;
    }
}

void vylPageBackground::Save(qrXML* cursor) const {
    if (!cursor || !custom_) return;
    cursor->WriteColor("color", color_);
    if (!textureName_.empty()) cursor->WriteString("background", textureName_);
}

qrColor vylPageBackground::GetColor() const {
    return custom_ ? color_ : kDarkGrey;
}

void vylPageBackground::Draw(const qrVector2& stageSize, const qrMatrix* transform) const {
    if (!qrDirectXDevice::Exists()) return;
    const qrVector2 offset = qrDirectXDevice::Instance()->GetPixelOffset();
    qrPrimitiveBatch batch;
    if (!batch.Begin(qrDirectXDevice::Instance()->GetDevice(), custom_ ? kCustomVertices : kDefaultVertices))
        return;
    if (custom_) {
        batch.AddFilledRect(offset, stageSize, color_);
        if (texture_)
            batch.AddTexturedRect(offset, stageSize, texture_->GetDeviceTexture(), qrVector2{0.0f, 0.0f},
                                  texture_->GetUVScale(), qrColor(1.0f, 1.0f, 1.0f, 1.0f));
    } else {
        batch.AddFilledRect(offset, stageSize, kDarkGrey);
        // The band keeps to whole stage coordinates: the offset does not move it.
        const qrRectF band{0.0f, stageSize.y - kBandHeight, stageSize.x, stageSize.y};
        batch.AddGradientRect(band, 2, kDarkGrey, kGrey);
    }
    if (transform)
        batch.DrawTransformed(*transform);
    else
        batch.Draw();
}

void vylPageBackground::OnCustomChanged(qrProperty* property, void* user) {
    (void)user;
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

void vylPageBackground::OnImageChanged(qrProperty* property, void* user) {
    auto* background = static_cast<vylPageBackground*>(user);
    // The scene manipulator suppresses callbacks while it writes what the stage changed.
    if (!background || (property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed()))
        return;
    background->ResolveTexture();
}

void vylPageBackground::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddTitle("Background");
    sheet->AddBool("Custom background", &custom_, OnCustomChanged, this);
    if (!custom_) return;
    sheet->AddColor("Background color", &color_, OnImageChanged, this);
    vylPropDynamic::AddTo(sheet, "Background image", &textureName_,
                          std::make_unique<vylPropDynamicAssetTreeProvider>("Texture"), OnImageChanged, this);
}
