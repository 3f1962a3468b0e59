// Game variables in shown texts: the reference scan and the refresh.
#include "widgets/vylDynamicTextBase.h"

#include "script/ASVariant.h"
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
    std::size_t p = 0;
    for (;;) {
        p = text.find('[', p);
        if (p == std::string::npos) return;
        if (p + 2 >= text.size() || text[p + 1] != '$') {
            ++p;
            continue;
        }
        const std::size_t end = text.find(']', p + 1);
        if (end == std::string::npos) return;
        // A reference never spans white space: what follows stays as written.
        if (text.find_first_of(" \r\t\n", p + 1) < end) return;
        const std::string name = text.substr(p + 2, end - p - 2);
        std::string replacement = "[#FFE000][$" + name + "][/#]";
        if (ASVariant* variable = memory.GetVariable(name, create)) {
            replacement = variable->AsString();
            AttachVariableSubscriber(variable, object);
        }
        text.replace(p, end - p + 1, replacement);
        p += replacement.size();
    }
}
