// Texts changed by a page; leans on the variable substitution of shown texts and the
// project's player settings.
#include "actions/vylActSetText.h"

#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionEvent.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"
#include "story/vylPlayerSettings.h"
#include "story/vylProjectManager.h"
#include "text/qrSystemText.h"
#include "text/qrTextBase.h"

namespace {

// Puts a new phrase into a live text object and restarts its reveal. TextOf guards each access: it
// yields null for a missing object or one that is not a text, so its callers need just one check.
// Execute shows the phrase with variables replaced, while the preview and the editor callback show
// it raw. ApplyPreview saves the old text for RevertPreview.
qrTextBase* TextOf(qrObject* live) {
    return live && live->IsA("TextBase") ? static_cast<qrTextBase*>(live) : nullptr;
}

} // namespace

void vylActSetText::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("phrase", phrase_, "");
}

void vylActSetText::Execute() {
    // Set before anything can fail, so the early return below also leaves the action finished.
    SetDone(true);
    qrTextBase* text = TextOf(FindLiveTarget());
    if (!text) {
        ReportError("Object not found or not a Text object");
        return;
    }
    // Colours left by an earlier text would tint the start of the new one.
    if (text->IsA("SystemText")) static_cast<qrSystemText*>(text)->GetColorList().clear();
    // The value -1 stands both for a missing project manager and for a setting of -1; in either
    // case the text keeps its own speed.
    const int speed = vylProjectManager::Exists()
                          ? vylProjectManager::Instance()->GetPlayerSettings().defaultTextSpeed
                          : -1;
    if (speed != -1) text->SetSpeed(static_cast<float>(speed));
    // The replaced text goes to the object and phrase_ keeps its references, so a later run can
    // pick up new values.
    text->SetText(SubstituteVariables(phrase_), true);
    text->StartAnimation(false);
    text->Update(0.0f);
}

bool vylActSetText::ApplyPreview(bool) {
    qrTextBase* text = TextOf(FindLiveTarget());
    // Returning before the save leaves previewed_ as it was, and false tells the caller that
    // nothing was shown.
    if (!text) return false;
    previewed_ = text->GetText();
    text->SetText(phrase_, true);
    return true;
}

void vylActSetText::RevertPreview() {
    if (qrTextBase* text = TextOf(FindLiveTarget())) text->SetText(previewed_, true);
}

std::string vylActSetText::GetCaption() const {
    if (target_.empty()) return "Set text in ...";
    return "Set text in #ICON:Text##LINE[" + target_ + "]#END to \"#LINE[" + phrase_ + "]#END\"";
}

void vylActSetText::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "TextBase");
    // The phrase can be edited here only while the target is a live text object.
    if (TextOf(FindLiveTarget()))
        sheet->AddLongString("Text", &phrase_, &vylActSetText::OnPhraseChanged, this);
}

void vylActSetText::OnPhraseChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActSetText*>(user);
    if (!action) return;
    // Typing shows at once in the scene. The notification below is sent even when there is no text
    // to update.
    if (qrTextBase* text = TextOf(action->FindLiveTarget())) text->SetText(action->phrase_, true);
    action->NotifyPropertyChanged();
}
