// The view shaken by a page: the shake modifier on the application's camera container.
#include "actions/vylActShakeScene.h"

#include <limits>

#include "scene/modifiers/qrObjectModShake.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylStage.h"

// Shakes the picture as a whole by putting a qrObjectModShake on the current stage's camera
// container. Strength and directions come from Sync or the property sheet, and time_ serves both
// the modifier and the timer.
vylActShakeScene::vylActShakeScene() : vylActionTexts(1) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActShakeScene::Sync(vylActionSerializer& s) {
    vylWaitAction::Sync(s);
    s.Sync("magnitude", magnitude_, 0.0f);
    s.Sync("mode", mode_, 0);
}

void vylActShakeScene::Execute() {
    const vylStage* application = vylStage::GetCurrent();
    // Without a stage or a camera the shake is skipped, yet the timer below still starts, so the
    // action keeps its usual timing. Of the two flags the first allows horizontal motion and the
    // second vertical: mode_ 1 gives true, false.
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
