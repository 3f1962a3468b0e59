// Screens: their attributes, opening and closing.
#include "story/vylScreenPage.h"

#include "core/qrXML.h"
#include "script/vylScriptEventId.h"

bool vylScreenPage::Load(qrXML* cursor) {
    if (!vylPage::Load(cursor)) return false;
    transition_ = cursor->ReadInt("transition", 0);
    transitionTime_ = cursor->ReadFloat("transition-time", 0.0f);
    exclusive_ = cursor->ReadBool("exclusive", false);
    return true;
}

bool vylScreenPage::Save(qrXML* cursor) const {
    if (!vylPage::Save(cursor)) return false;
    cursor->WriteInt("transition", transition_);
    cursor->WriteFloat("transition-time", transitionTime_);
    cursor->WriteBool("exclusive", exclusive_);
    return true;
}

void vylScreenPage::Open(qrObject* root) {
    GetScene().Instantiate(root, true);
    if (HasAnimation()) PlayEnterTransition(root);
    GetBackground().ResolveTexture();
    PrepareScripts();
    FireEvent(kScriptOnEnter);
    GetScene().BroadcastObjectEvent(vylScene::kFireCreate, 0.0f);
}

void vylScreenPage::Close() {
    GetScene().BroadcastObjectEvent(vylScene::kFireDestroy, 0.0f);
    FireEvent(kScriptOnExit);
    GetScene().DetachObjectInstances();
}

void vylScreenPage::PlayEnterTransition(qrObject* root) {
    // The slide, fade and zoom modifiers come with the screens of the story widgets.
    (void)root;
}

void vylScreenPage::PlayLeaveTransition(qrObject* root) {
    // The modifiers, and the one that removes the root when the time is up, come with the
    // screens of the story widgets.
    (void)root;
}
