// The portrait agent.
#include "widgets/vylTraitPortraitAgent.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylCastManager.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayerLink.h"

// Ties a state object to one actor by cast key. Attaching runs the base class's part first and
// then hides the object if a story is running. The key passes unchanged between file, field and
// sheet.
void vylTraitPortraitAgent::OnAttach(qrObject* target, bool restoring) {
    vylTraitStoryAgent::OnAttach(target, restoring);
    if (target && vylStoryPlayerLink::IsStoryRunning()) target->SetVisible(false);
}

bool vylTraitPortraitAgent::Load(qrXML* cursor) {
    if (!cursor) return false;
    actor_ = cursor->ReadString("actor", "");
    return true;
}

bool vylTraitPortraitAgent::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    cursor->WriteString("actor", actor_);
    return true;
}

void vylTraitPortraitAgent::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    qrPropStringEnum* actor = sheet->AddStringEnum("Actor", &actor_);
    // The key is picked from the list below; with no current story manager the list stays empty
    // and the stored key is kept.
    actor->SetReadOnly(true);
    // The dialogue matches the speaker's cast key, so the keys are offered.
    if (vylStoryManager* story = vylStoryManager::Current())
        for (const auto& member : story->GetCast().GetMembers())
            actor->AddChoice(member.first);
}
