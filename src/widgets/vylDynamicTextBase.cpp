// Game variables in shown texts: the reference scan and the refresh.
#include "widgets/vylDynamicTextBase.h"

#include <unordered_set>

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

void vylDynamicTextBase::SubstituteVariables(std::string& text) {
    const bool playing = vylStoryPlayerLink::IsStoryRunning();
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    shown_.clear();
    std::unordered_set<std::string> named;
    // A reference never spans white space: what follows it stays as written.
    PutInVariables(text, true, [&](const std::string& name) {
        const ASVariant* variable = memory.GetVariable(name, false);
        if (!variable && !playing) return "[#FFE000][$" + name + "][/#]";
        if (named.insert(name).second) shown_.push_back(name);
        return variable ? variable->AsString() : std::string();
    });
}

void vylDynamicTextBase::FollowVariables(qrTextBase& object) {
    source_ = object.GetText();
    // In one pass: a text of many references would otherwise move what stays once per reference.
    object.RemoveModifiers(vylVariableSubscriber::kKey);
    const bool playing = vylStoryPlayerLink::IsStoryRunning();
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    for (const std::string& name : shown_)
        AttachVariableSubscriber(memory.GetVariable(name, playing), &object);
    shown_.clear();
}
