// The story log trait.
#include "widgets/vylTraitStoryLog.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylPage.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"
#include "text/qrTextBase.h"

namespace {

// The first "[name]", then in the result the first "[phrase]"; later ones stay as written.
std::string Fill(std::string format, const std::string& name, const std::string& phrase) {
    // With "Ann" and "Hi", "[name]: [phrase]" becomes "Ann: Hi"; 6 and 8 are the lengths of the
    // placeholders. The phrase is sought after the name is in place, so a name that itself
    // contains "[phrase]" can receive it.
    const std::size_t at = format.find("[name]");
    if (at != std::string::npos) format.replace(at, 6, name);
    const std::size_t phraseAt = format.find("[phrase]");
    if (phraseAt != std::string::npos) format.replace(phraseAt, 8, phrase);
    return format;
}

} // namespace

vylTraitStoryLog::~vylTraitStoryLog() {
    // The log holds a plain pointer to this observer, which must not outlive the trait.
    StopObserving();
}

void vylTraitStoryLog::OnAttach(qrObject* target, bool) {
    // CanAttachTo accepts objects of other types too; on those the trait stays idle, with no text.
    // The check is also what makes the static_cast below valid.
    if (!IsOfType(target, "TextBase")) return;
    text_ = static_cast<qrTextBase*>(target);
    vylStoryPlayer* player = vylStoryPlayer::Current();
    // Without a playing story the text is remembered but no log is followed, so Rebuild leaves the
    // text as the author wrote it.
    if (!StoryPlays() || !player) return;
    // Attaching again must not leave this trait registered with the log it followed before.
    StopObserving();
    observed_ = &player->GetStoryLog();
    observed_->AddObserver(this);
    Rebuild();
}

void vylTraitStoryLog::OnDetach(qrObject*) {
    StopObserving();
    text_ = nullptr;
}

void vylTraitStoryLog::StopObserving() {
    // The log belongs to the player, which may be gone by now.
    vylStoryPlayer* player = vylStoryPlayer::Current();
    // observed_ is used only when it is the present player's log; otherwise its owner may be gone,
    // and the pointer is just dropped without being followed.
    if (observed_ && player && observed_ == &player->GetStoryLog()) observed_->RemoveObserver(this);
    observed_ = nullptr;
}

void vylTraitStoryLog::OnParagraphAdded(const vylStoryLogEntry&) {
    // The new entry is not appended: the whole text is made again from the log, which also brings
    // the revision up to date.
    Rebuild();
}

bool vylTraitStoryLog::Update(float dt, qrObject* target) {
    // A saved game's log is loaded after its page was entered and its paragraph shown again,
    // and loading tells nobody: without this the text would show that paragraph twice until
    // the next one.
    if (observed_ && observed_->GetRevision() != rebuiltRevision_) Rebuild();
    return vylObjectTrait::Update(dt, target);
}

void vylTraitStoryLog::Rebuild() {
    if (!text_ || !observed_) return;
    // Noted before the checks for a page and entries, so that Update does not try again every
    // frame when there is nothing to list. The text then keeps its old content until the log
    // changes.
    rebuiltRevision_ = observed_->GetRevision();
    const vylStoryManager* story = vylStoryManager::Current();
    vylPage* page = story ? story->GetCurrentPage() : nullptr;
    if (!page) return;
    const vylStoryLog::Entries* entries = observed_->FindPage(page->GetUID());
    if (!entries) return;
    std::string text;
    for (const vylStoryLogEntry& entry : *entries) {
        // A format number outside the enum, which Load does not refuse, is shown like kNameColon.
        switch (format_) {
        case kNameLine:
            text += entry.Format("\n") + "\n\n";
            break;
        case kCustom:
            // An entry without a name has its own format, so no stray colon is left over. Unlike
            // the other two formats nothing is added after the entry: line breaks must be in the
            // custom text.
            text += entry.GetName().empty() ? Fill(customUnnamed_, "", entry.GetPhrase())
                                            : Fill(customNamed_, entry.GetName(), entry.GetPhrase());
            break;
        default:
            text += entry.Format(": ") + "\n\n";
            break;
        }
    }
    text_->SetText(text, true);
}

bool vylTraitStoryLog::Load(qrXML* cursor) {
    if (!qrObjectModifier::Load(cursor)) return false;
    format_ = cursor->ReadInt("format", kNameColon);
    // For the other formats the custom texts keep the values they had. For the custom one a
    // missing attribute replaces the built-in text with an empty one, and such entries add nothing
    // to the list.
    if (format_ == kCustom) {
        customNamed_ = cursor->ReadString("custom", "");
        customUnnamed_ = cursor->ReadString("custom-unnamed", "");
    }
    return true;
}

bool vylTraitStoryLog::Save(qrXML* cursor, int flags) {
    if (!qrObjectModifier::Save(cursor, flags)) return false;
    cursor->WriteInt("format", format_);
    // Custom texts are not saved while another format is chosen.
    if (format_ == kCustom) {
        cursor->WriteString("custom", customNamed_);
        cursor->WriteString("custom-unnamed", customUnnamed_);
    }
    return true;
}

void vylTraitStoryLog::AddFormatProperties(qrPropertySheet* sheet, const std::string& label) {
    qrPropEnum* format = sheet->AddEnum(label, &format_, &vylTraitStoryLog::OnFormatChanged, this);
    // The choices stand in the order of the Format values 0, 1 and 2; keep the two in step.
    for (const char* choice : {"[name]: [phrase]", "[name](linebreak)[phrase]", "Custom format"})
        format->AddChoice(choice);
    if (format_ != kCustom) return;
    sheet->AddString("Custom format (with name)", &customNamed_);
    sheet->AddString("Custom format (without name)", &customUnnamed_);
}

void vylTraitStoryLog::BuildPropertySheet(qrPropertySheet* sheet) {
    if (sheet) AddFormatProperties(sheet, "Log format");
}

bool vylTraitStoryLog::BuildExposedProperties(qrPropertySheet* sheet) {
    if (!sheet || !IsExposed("format")) return false;
    AddFormatProperties(sheet, GetExposedLabel("format"));
    return true;
}

void vylTraitStoryLog::OnFormatChanged(qrProperty* property, void*) {
    // The custom text rows exist only for one format, so the sheet must hear that its set of rows
    // may differ.
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}
