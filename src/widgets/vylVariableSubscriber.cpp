// Variable subscribers: watching one variable for one text.
#include "widgets/vylVariableSubscriber.h"

#include "scene/qrObject.h"
#include "story/vylStoryPlayerLink.h"
#include "widgets/vylDynamicTextBase.h"

vylVariableSubscriber::vylVariableSubscriber(ASVariant* variable) : variable_(variable) {
    // Watching begins here, before the trait is attached; changes that arrive earlier than
    // OnAttach find no text and are ignored.
    if (variable_) variable_->AddObserver(this);
}

vylVariableSubscriber::~vylVariableSubscriber() {
    StopWatching();
}

void vylVariableSubscriber::StopWatching() {
    // The pointer is cleared after the removal, so OnDetach followed by the destructor removes the
    // observer only once.
    if (variable_) variable_->RemoveObserver(this);
    variable_ = nullptr;
}

bool vylVariableSubscriber::Update(float dt, qrObject* target) {
    (void)dt;
    (void)target;
    return false;
}

bool vylVariableSubscriber::CanAttachTo(qrObject* object) const {
    return object && object->IsA("TextBase");
}

void vylVariableSubscriber::OnAttach(qrObject* target, bool restoring) {
    (void)restoring;
    // Any former text is dropped first. CanAttachTo accepts every "TextBase", but only these two
    // types are linked; for others text_ stays null and changes have no effect.
    text_ = nullptr;
    if (target && (target->IsA("Text") || target->IsA("SystemText")))
        text_ = dynamic_cast<vylDynamicTextBase*>(target);
}

void vylVariableSubscriber::OnDetach(qrObject* target) {
    (void)target;
    // Detaching is final: OnAttach does not start the watching again.
    StopWatching();
    text_ = nullptr;
}

void vylVariableSubscriber::OnVariableChanged(ASVariant* variable) {
    // The text is only marked here, not rebuilt.
    if (variable == variable_ && text_) text_->MarkDirty();
}

void vylVariableSubscriber::OnVariableDestroyed(ASVariant* variable) {
    if (variable != variable_) return;
    // The variable forgets its observers itself: only the pointer goes.
    variable_ = nullptr;
    if (text_) text_->MarkDirty();
}

void AttachVariableSubscriber(ASVariant* variable, qrObject* textObject) {
    // Checked before the subscriber is made, since its constructor already registers with the
    // variable; a refused call leaves nothing behind.
    if (!variable || !textObject || !vylStoryPlayerLink::IsStoryRunning()) return;
    textObject->AddModifier(new vylVariableSubscriber(variable), false, false);
}
