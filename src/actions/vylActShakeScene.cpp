// The view shaken by a page: the shake modifier on the application's camera container.
#include "actions/vylActShakeScene.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylStage.h"

vylActShakeScene::vylActShakeScene() : vylWaitAction(1) {
    SetWait(true, true);
    time_ = 1.0f;
}

bool vylActShakeScene::Load(qrXML* cursor) {
    if (!vylWaitAction::Load(cursor)) return false;
    magnitude_ = cursor->ReadFloat("magnitude", 0.0f);
    mode_ = cursor->ReadInt("mode", 0);
    return true;
}

bool vylActShakeScene::Save(qrXML* cursor) {
    if (!vylWaitAction::Save(cursor)) return false;
    cursor->WriteFloat("magnitude", magnitude_);
    cursor->WriteInt("mode", mode_);
    return true;
}

void vylActShakeScene::Execute() {
    const vylStage* application = vylStage::GetCurrent();
    if (qrObject* camera = application ? application->GetCamera() : nullptr)
        camera->AddModifier(new qrObjectModShake(magnitude_, time_, mode_ < 2, mode_ != 1), false, true);
    StartTimer();
}

void vylActShakeScene::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddFloat("Magnitude", &magnitude_, 0.0f, std::numeric_limits<float>::max());
    qrPropEnum* mode = sheet->AddEnum("Directions", &mode_);
    for (const char* choice : {"All", "Horizontal only", "Vertical only"})
        mode->AddChoice(choice);
    AddTimingProperties(sheet);
}
