// The engine's object types and the asset catalog's way into them: wiring between the scene,
// text and asset areas, so it lives on the engine's top floor.
#include "app/qrEngineObjectTypes.h"

#include "assets/qrAssetSceneHooks.h"
#include "assets/qrShape.h"
#include "assets/qrTexture.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrBorder.h"
#include "scene/objects/qrButton.h"
#include "scene/objects/qrContainer.h"
#include "scene/objects/qrContainerImage.h"
#include "scene/objects/qrGradient.h"
#include "scene/objects/qrGroupSet.h"
#include "scene/objects/qrImage.h"
#include "scene/objects/qrImageSet.h"
#include "scene/objects/qrScrollCanvas.h"
#include "scene/objects/qrVideoImage.h"
#include "scene/qrObjectTypeRegistry.h"
#include "text/qrSmartText.h"
#include "text/qrSystemText.h"

namespace {

// A catalog template (a "Button", a "Menu" ...) built into a new object; null when the type is
// unknown or the definition does not load.
qrObject* CreateFromDefinition(const std::string& type, qrXML* definition) {
    qrObject* object = qrObjectTypeRegistry::Create(type);
    if (!object) return nullptr;
    if (!object->Load(definition)) {
        delete object;
        return nullptr;
    }
    return object;
}

// The texture at its custom size, else at its image size.
qrObject* CreateTexturePreview(qrTexture* texture) {
    auto* image = new qrImage();
    image->SetTexture(texture);
    if (texture->GetCustomWidth() != 0 && texture->GetCustomHeight() != 0)
        image->SetSizeXY(static_cast<float>(texture->GetCustomWidth()),
                         static_cast<float>(texture->GetCustomHeight()));
    else
        image->SetSizeXY(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    image->Invalidate();
    return image;
}

qrObject* CreateShapePreview(qrShape* shape) {
    auto* image = new qrImage();
    image->SetSizeXY(256.0f, 256.0f);
    image->SetShape(shape);
    image->SetShowMeshOutline(true);
    image->Invalidate();
    return image;
}

// The font asset's preview: a "Text" drawn with the font, showing "Text object".
qrObject* CreateFontPreview(qrBitmapFont* font) {
    auto* text = dynamic_cast<qrSmartText*>(qrObjectTypeRegistry::Create("Text"));
    if (!text) return nullptr;
    text->SetBitmapFont(font);
    text->SetText("Text object", true);
    return text;
}

} // namespace

void RegisterEngineObjectTypes() {
    qrObjectTypeRegistry::RegisterType<qrSmartText>("Text");
    qrObjectTypeRegistry::RegisterType<qrImage>("Image");
    qrObjectTypeRegistry::RegisterType<qrBorder>("Border");
    qrObjectTypeRegistry::RegisterType<qrImageSet>("CanvasSet");
    qrObjectTypeRegistry::RegisterType<qrContainerImage>("Canvas");
    qrObjectTypeRegistry::RegisterType<qrActiveContainer>("SmartCanvas");
    qrObjectTypeRegistry::RegisterType<qrButton>("Button");
    qrObjectTypeRegistry::RegisterType<qrSystemText>("SystemText");
    qrObjectTypeRegistry::RegisterType<qrVideoImage>("Video");
    qrObjectTypeRegistry::RegisterType<qrGroupSet>("Set");
    qrObjectTypeRegistry::RegisterType<qrContainer>("Group");
    qrObjectTypeRegistry::RegisterType<qrScrollCanvas>("ScrollCanvas");
    qrObjectTypeRegistry::RegisterType<qrGradient>("Gradient");

    qrAssetSceneHooks& hooks = AssetSceneHooks();
    hooks.isObjectTypeRegistered = &qrObjectTypeRegistry::IsRegistered;
    hooks.createObject = &CreateFromDefinition;
    hooks.createTexturePreview = &CreateTexturePreview;
    hooks.createFontPreview = &CreateFontPreview;
    hooks.createShapePreview = &CreateShapePreview;
}
