// The reader's answers to a page's question; leans on the user-input notifier, game memory
// and the cast.
#include "actions/vylActTextEntry.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "actions/vylPropMessage.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "story/vylActionSerializer.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"
#include "story/vylUserInputNotifier.h"

// Asks the player for text and puts the reply either into a game variable or into a cast member's
// name, as response_ decides. That choice is not stored as a number: "output" carries it, written
// as "actor" for a rename and turned back into response_ on loading, where any other text means
// the variable. Negative lengths are raised to 0 on loading, so -5 becomes 0. Execute builds one
// request from the loaded fields, waits for the reply and then follows one of the two branches.
void vylActTextEntry::Sync(vylActionSerializer& s) {
    s.Sync("variable", variable_, "");
    s.Sync("message", message_, "");
    s.Sync("default", defaultText_, "");
    s.Sync("allow-empty", allowEmpty_, false);
    s.Sync("max-length", maxLength_, 0);
    if (s.IsLoading()) maxLength_ = std::max(0, maxLength_);
    const bool renames = response_ == kRenameActor;
    s.Sync("actor", actor_, "", renames);
    std::string output = renames ? "actor" : "";
    s.Sync("output", output, "", renames);
    if (s.IsLoading()) response_ = output == "actor" ? kRenameActor : kStoreInVariable;
}

void vylActTextEntry::Execute() {
    // Checked before the request, so the player is not asked a question whose answer has nowhere
    // to go. A rename needs no variable and passes.
    if (response_ == kStoreInVariable && variable_.empty()) {
        ReportError("Variable name is undefined");
        return;
    }
    vylUserInputRequest request;
    request.message = message_;
    request.defaultText = defaultText_;
    request.allowEmpty = allowEmpty_;
    request.maxLength = maxLength_;
    std::string reply;
    // The reply must be complete when this returns, since the code below uses it straight away; if
    // nothing is written to it, it stays an empty string.
    vylUserInputNotifier::Instance()->RequestInput(request, &reply);

    if (response_ == kStoreInVariable) {
        // The variable is looked up only after the reply has arrived, and a null result drops the
        // reply without a report.
        if (ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(variable_, true))
            variable->SetString(reply);
        return;
    }
    vylStoryManager* story = vylStoryManager::Current();
    // The cast member is found by the key in actor_ after the question has been answered, so an
    // unknown actor is reported only then and the reply is discarded.
    vylActor* member = story ? story->GetCast().GetMember(actor_) : nullptr;
    if (!member) {
        ReportError("Unable to rename actor");
        return;
    }
    member->SetName(reply);
}

std::string vylActTextEntry::GetCaption() const {
    return "Prompt \"#LINE[" + message_ + "]#END\" and store reply in#ICON:Variable##LINE[" + variable_ +
           "]#END";
}

void vylActTextEntry::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddString("Message", &message_, &vylAction::OnPropertyChanged, this);
    // This choice decides which row follows, so changing it has to rebuild the sheet; the plain
    // OnPropertyChanged is enough for the message and the variable name.
    qrPropEnum* response =
        sheet->AddEnum("Response action", &response_, &vylAction::OnPropertyChangedRefresh, this);
    response->AddChoice("Store in game variable");
    response->AddChoice("Rename actor");
    if (response_ == kStoreInVariable) {
        sheet->AddString("Variable name", &variable_, &vylAction::OnPropertyChanged, this);
    } else {
        qrPropStringEnum* actor = sheet->AddStringEnum("Actor", &actor_);
        vylStoryManager* story = vylStoryManager::Current();
        bool any = false;
        if (story) {
            for (const auto& member : story->GetCast().GetMembers()) {
                // The choice is the member's key in the cast, the same key Execute passes to
                // GetMember; the name that SetName changes is not used for the lookup.
                actor->AddChoice(member.first);
                any = true;
            }
        }
        // Covers both an empty cast and the case without a story manager, where the list of
        // choices would otherwise be empty without explanation.
        if (!any) sheet->AddProperty(std::make_unique<vylPropMessage>("There are no actors available", 4, 2));
    }
    sheet->AddTitle("Options");
    sheet->AddString("Default value", &defaultText_);
    sheet->AddInt("Max length", &maxLength_, 0, std::numeric_limits<std::int32_t>::max());
    sheet->AddBool("Allow empty", &allowEmpty_);
}
