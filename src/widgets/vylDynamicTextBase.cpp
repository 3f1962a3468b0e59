// Game variables in shown texts: the reference scan and the refresh.
#include "widgets/vylDynamicTextBase.h"

#include "script/ASVariant.h"
#include "story/vylActionEvent.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryPlayerLink.h"
#include "text/qrTextBase.h"
#include "widgets/vylVariableSubscriber.h"

void vylDynamicTextBase::RefreshIfDirty() {
    if (!refreshDue_) return;
    refreshDue_ = false;
    ApplyText();
}

void vylDynamicTextBase::SubstituteVariables(std::string& text, qrTextBase* object) {
    source_ = text;
    if (object)
        while (object->RemoveModifier(vylVariableSubscriber::kKey)) {
        }
    const bool create = vylStoryPlayerLink::IsStoryRunning();
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    // A reference never spans white space: what follows it stays as written.
    PutInVariables(text, true, [&](const std::string& name) {
        ASVariant* variable = memory.GetVariable(name, create);
        if (!variable) return "[#FFE000][$" + name + "][/#]";
        AttachVariableSubscriber(variable, object);
        return variable->AsString();
    });
}
