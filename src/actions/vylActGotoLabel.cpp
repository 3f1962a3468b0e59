// Jumps to labels.
#include "actions/vylActGotoLabel.h"

#include <list>

#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylPage.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

// Sends the running story to a label given by name. Execute leaves the search to the player and
// reports an error when there is no player or the jump fails. The editor offers the labels of the
// current page, collected when the sheet is built.
void vylActGotoLabel::Sync(vylActionSerializer& s) {
    s.Sync("label", label_, "");
}

void vylActGotoLabel::Execute() {
    vylStoryPlayer* player = vylStoryPlayer::Current();
    if (!player || !player->GotoLabel(label_)) ReportError("Invalid destination");
}

std::string vylActGotoLabel::GetCaption() const {
    if (label_.empty()) return "Go to label ...";
    return "Go to #ICON:label##LINE[" + label_ + "]#END";
}

void vylActGotoLabel::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    const vylStoryManager* story = vylStoryManager::Current();
    vylPage* page = story ? story->GetCurrentPage() : nullptr;
    // Without a current page there are no names to offer, so the label is typed as plain text.
    if (!page) {
        sheet->AddString("Label name", &label_, &vylAction::OnPropertyChanged, this);
        return;
    }
    qrPropStringEnum* label =
        sheet->AddStringEnum("Label name", &label_, &vylAction::OnPropertyChanged, this);
    std::list<std::string> names;
    page->GetActionList().CollectLabelNames(names);
    for (const std::string& name : names)
        label->AddChoice(name);
}
