// Loading, saving and previewing menu templates; leans on the asset catalog for the sample
// buttons and on the story application for the stage size.
#include "story/vylMenu.h"

#include <string>

#include "assets/qrAssetManager.h"
#include "scene/objects/qrButton.h"
#include "story/vylMenuTemplate.h"
#include "story/vylStage.h"

qrObject* vylMenu::Create() {
    return new vylMenu();
}

bool vylMenu::Load(qrXML* cursor) {
    if (!LoadDefinition(cursor)) return false;
    BuildPreview();
    return true;
}

bool vylMenu::Save(qrXML* cursor, int flags) {
    (void)flags;
    if (!cursor) return false;
    if (definition_) {
        cursor->ReplaceWith(*definition_);
        return true;
    }
    cursor->WriteString("name", GetName());
    return true;
}

bool vylMenu::LoadDefinition(qrXML* cursor) {
    if (!qrObject::Load(cursor)) return false;
    // A template without a size of its own covers the stage.
    if (IsSizeUnset()) {
        const vylStage* application = vylStage::GetCurrent();
        if (application && application->GetSceneRoot())
            SetSize(application->GetSceneRoot()->GetSize());
        else
            SetSizeXY(800.0f, 600.0f);
    }
    definition_ = std::make_unique<qrXML>(*cursor);
    return true;
}

void vylMenu::BuildPreview() {
    if (!definition_) return;
    vylMenuTemplate layout;
    layout.Read(*definition_);
    if (layout.buttonName.empty()) return;
    constexpr int kSamples = 3;
    for (int i = 0; i < kSamples; ++i) {
        qrObject* button = qrAssetManager::Instance()->CreateObject("Button", layout.buttonName);
        if (!button) return;
        button->SetPosition(layout.Position(i, kSamples, GetSize()));
        button->SetSize(layout.buttonSize);
        if (auto* caption = dynamic_cast<qrButton*>(button))
            caption->SetCaption("Option " + std::to_string(i + 1));
        AddChild(button);
    }
}
