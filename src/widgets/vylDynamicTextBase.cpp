// Game variables in shown texts: the reference scan and the refresh.
#include "widgets/vylDynamicTextBase.h"

#include <string_view>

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
    // Put together part after part, so that each byte is copied once however many references
    // the text holds. Once it holds more than a text may lay out, the rest stays as written: the
    // text is refused all the same, and values put in past that could make it any size.
    const std::size_t most = qrTextBase::MaxLaidOutTextBytes();
    std::string shown;
    std::size_t copied = 0;
    for (std::size_t p = text.find('['); p != std::string::npos && shown.size() <= most;
         p = text.find('[', p)) {
        if (p + 2 >= text.size() || text[p + 1] != '$') {
            ++p;
            continue;
        }
        const std::size_t end = text.find(']', p + 1);
        if (end == std::string::npos) break;
        // A reference never spans white space: what follows stays as written.
        const std::string_view inside = std::string_view(text).substr(p + 1, end - p - 1);
        if (inside.find_first_of(" \r\t\n") != std::string_view::npos) break;
        const std::string name = text.substr(p + 2, end - p - 2);
        shown.append(text, copied, p - copied);
        if (ASVariant* variable = memory.GetVariable(name, create)) {
            shown += variable->AsString();
            AttachVariableSubscriber(variable, object);
        } else {
            shown += "[#FFE000][$" + name + "][/#]";
        }
        copied = p = end + 1;
    }
    if (copied == 0) return;
    shown.append(text, copied);
    text = std::move(shown);
}
