// Action events: their XML form, what running one does, the editor's summary and sheet, and
// the substitution of variable references in shown texts. Leans on the story player and
// structure, game memory, the script engine holder, the asset catalog and the audio manager,
// and the story application's saved-game manager.
#include "story/vylActionEvent.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string_view>

#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "core/StringUtils.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylProjectManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAudioProvider.h"
#include "story/vylPropertyChangeNotifier.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"
#include "text/qrTextBase.h"

namespace {

// The "action" keyword written for each kind.
constexpr std::array<const char*, vylActionEvent::kKindCount> kKeywords = {
    "nothing", "goto", "thread", "label", "setvar",      "script",
    "sound",   "load", "save",   "exit",  "open-screen", "close-screen"};

// Older files numbered the kinds; "load" and "save" came later and have no number.
struct OldNumber {
    // The attribute text as Load sees it, compared as a string and not parsed as a number.
    const char* digit;
    std::int32_t kind;
};
// A digit can't simply be cast to a kind: "1" to "6" happen to equal their Kind values, but "7"
// means kEndStory, which is 9 today, and "8" and "9" mean 10 and 11.
constexpr std::array<OldNumber, 9> kOldNumbers = {{{"1", vylActionEvent::kGotoPage},
                                                   {"2", vylActionEvent::kPlayThread},
                                                   {"3", vylActionEvent::kGotoLabel},
                                                   {"4", vylActionEvent::kSetVariable},
                                                   {"5", vylActionEvent::kRunScript},
                                                   {"6", vylActionEvent::kPlaySound},
                                                   {"7", vylActionEvent::kEndStory},
                                                   {"8", vylActionEvent::kOpenScreen},
                                                   {"9", vylActionEvent::kCloseScreen}}};

// Indexed by Operator code and searched the other way by VariableOperatorFromText, so the order
// must follow the enum. These texts are also what Save writes, so changing one makes stored events
// read back as a plain assignment.
constexpr std::array<const char*, vylActionEvent::kOperatorCount> kOperators = {"=", "+", "-", "*", "/", "&"};

// Describe puts these before the value and the joins after it. The "#LINE[" opened here is closed
// by the "]#END" that starts each join, so the two tables must change together.
constexpr std::array<const char*, vylActionEvent::kOperatorCount> kOperatorSummaries = {
    "Assign #LINE[", "Add #LINE[", "Subtract #LINE[", "Multiply #LINE[", "Divide #LINE[", "Append #LINE["};
constexpr std::array<const char*, vylActionEvent::kOperatorCount> kOperatorJoins = {
    "]#END to ", "]#END to ", "]#END from ", "]#END to ", "]#END from ", "]#END to "};

// The sheet edits kind itself through these choices, so their order must follow Kind.
constexpr std::array<const char*, vylActionEvent::kKindCount> kKindChoices = {
    "Do nothing", "Change page", "Play thread", "Go to label", "Set variable", "Run script",
    "Play sound", "Load game",   "Save game",   "End novel",   "Open screen",  "Close screen"};
// Same rule as for the kinds: the position of a choice is the Operator code put into op.
constexpr std::array<const char*, vylActionEvent::kOperatorCount> kOperatorChoices = {
    "Assign", "Add", "Subtract", "Multiply", "Divide", "Append"};
// The page choices before the story's pages: none and the three jump codes.
constexpr std::array<const char*, 4> kPageCodes = {"(Not set)", "Next page", "Next chapter",
                                                   "Preceding page"};

// Expects lower-case text. Keywords are tried first, then the old digits, so "open-screen" and "8"
// both give kOpenScreen. Empty or unknown text gives kNothing, so such an event loads but does
// nothing.
std::int32_t KindFromKeyword(const std::string& keyword) {
    for (std::size_t kind = 0; kind < kKeywords.size(); ++kind)
        if (keyword == kKeywords[kind]) return static_cast<std::int32_t>(kind);
    for (const OldNumber& old : kOldNumbers)
        if (keyword == old.digit) return old.kind;
    return vylActionEvent::kNothing;
}

vylGameMemoryManager& Memory() {
    return vylProjectManager::Instance()->GetGameMemory();
}

// Serves both the page choices of the sheet and the text kept for the summary, so the two read
// alike. A page without a chapter gives ", " and its name.
std::string PageChoice(const vylPage& page) {
    const vylChapter* chapter = page.GetChapter();
    return (chapter ? chapter->GetName() : std::string()) + ", " + page.GetName();
}

// Empty when there is no current story. BuildPropertySheet lists the pages in this order and
// OnPageChosen counts through it again to find the chosen one, so both must use this function.
std::list<vylPage*> StoryPages() {
    std::list<vylPage*> pages;
    if (const vylStoryManager* story = vylStoryManager::Current()) story->CollectPages(pages);
    return pages;
}

// Slots below 1 mean the quick-save slot 0.
int SlotOf(std::int32_t slot) {
    // -3 and 0 both give 0, while 5 stays 5. There is no upper limit here.
    return slot < 1 ? 0 : slot;
}

} // namespace

// ---------------------------------------------------------------- XML

void vylActionEvent::Load(qrXML* cursor) {
    if (!cursor) return;
    // Lower-casing first lets "GoTo" match the keyword "goto".
    kind = KindFromKeyword(ToLowerCopy(cursor->ReadString("action", "")));
    // From here on, an attribute the element lacks sets its field back to the default given here,
    // so an event that is loaded a second time keeps no parameter of its earlier kind.
    pageUid = cursor->ReadInt("page-uid", 0);
    pageSelector = pageUid;
    threadName = cursor->ReadString("thread", "");
    label = cursor->ReadString("label", "");
    script = cursor->ReadString("script", "");
    audioName = cursor->ReadString("audio", "");
    volume = cursor->ReadFloat("volume", 1.0f);
    screenName = cursor->ReadString("screen", "");
    slot = cursor->ReadInt("slot", 0);
    op = VariableOperatorFromText(cursor->ReadString("op", ""));
    variableName = cursor->ReadString("variable", "");
    value = cursor->ReadString("value", "");
}

void vylActionEvent::Save(qrXML* cursor) const {
    // The range check protects the keyword lookup below. An event with an invalid kind writes
    // nothing at all, not even "action".
    if (!cursor || kind < 0 || kind >= kKindCount) return;
    cursor->WriteString("action", kKeywords[static_cast<std::size_t>(kind)]);
    switch (kind) {
    case kGotoPage:
        cursor->WriteInt("page-uid", pageUid);
        break;
    case kPlayThread:
        cursor->WriteString("thread", threadName);
        break;
    case kGotoLabel:
        cursor->WriteString("label", label);
        break;
    case kSetVariable:
        // An operator outside the table is left out, and Load then reads the missing attribute as
        // kAssign.
        if (op >= 0 && op < kOperatorCount)
            cursor->WriteString("op", kOperators[static_cast<std::size_t>(op)]);
        cursor->WriteString("variable", variableName);
        cursor->WriteString("value", value);
        break;
    case kRunScript:
        cursor->WriteString("script", script);
        break;
    case kPlaySound:
        cursor->WriteString("audio", audioName);
        cursor->WriteFloat("volume", volume);
        break;
    case kLoadGame:
    case kSaveGame:
        // Written as it stands: SlotOf is applied when the event runs, so a slot below 1 survives
        // loading and saving.
        cursor->WriteInt("slot", slot);
        break;
    case kOpenScreen:
        cursor->WriteString("screen", screenName);
        break;
    // Doing nothing, ending the story and closing a screen have no parameters beyond "action".
    default:
        break;
    }
}

// ---------------------------------------------------------------- running

void vylActionEvent::Execute() const {
    // The copy lives in this stack frame until Run returns, so the strings that Run hands on, such
    // as label or script, stay valid even if the original event is deleted meanwhile.
    const vylActionEvent copy(*this);
    copy.Run();
}

void vylActionEvent::Run() const {
    vylStoryPlayer* player = vylStoryPlayer::Current();
    // GotoPage fetches the player again without testing it and relies on this check, so it must
    // stay ahead of the switch.
    if (!player || !player->IsRunning()) return;
    vylStoryManager& story = player->GetStory();
    switch (kind) {
    case kGotoPage:
        GotoPage();
        break;
    case kPlayThread:
        // The name is looked up on the page that is current when the event runs, so one event can
        // play a different thread on another page.
        if (vylPage* page = story.GetCurrentPage()) player->PlayThread(page->FindThread(threadName));
        break;
    case kGotoLabel:
        player->GotoLabel(label);
        break;
    case kSetVariable:
        SetVariable();
        break;
    case kRunScript:
        // Asked first because the engine that GetEngine returns is used at once, without a test of
        // its own.
        if (vylScriptEngineHolder::Instance()->HasEngine(nullptr))
            vylScriptEngineHolder::Instance()->GetEngine()->ExecuteString(script);
        break;
    case kPlaySound:
        PlaySound();
        break;
    case kLoadGame:
        // Saved games belong to the story application. Without a current one, loading and saving
        // do nothing.
        if (vylStoryHost* application = vylStoryHost::GetCurrent())
            application->GetGameStateManager().LoadState(SlotOf(slot));
        break;
    case kSaveGame:
        if (vylStoryHost* application = vylStoryHost::GetCurrent())
            application->GetGameStateManager().SaveState(SlotOf(slot), "");
        break;
    case kEndStory:
        player->EndStory();
        break;
    case kOpenScreen:
        // Screens are found by exact name. The first match is opened and ends the loop, so a
        // second screen of the same name is not reached, and a name without a match does nothing.
        for (const auto& screen : story.GetScreens()) {
            if (screen->GetName() != screenName) continue;
            story.OpenScreen(screen.get());
            break;
        }
        break;
    case kCloseScreen:
        story.CloseTopScreen();
        break;
    default:
        break;
    }
}

void vylActionEvent::GotoPage() const {
    vylStoryPlayer* player = vylStoryPlayer::Current();
    // pageUid may be a jump code or a page's uid, and ResolveJump turns either into a page. If
    // there is none, the two "next" codes end the story below, while code 0, the preceding-page
    // code and the uid of a missing page leave it where it is.
    if (vylPage* page = player->ResolveJump(pageUid)) {
        player->GotoPage(page, true);
        return;
    }
    // No next page, or no next chapter: the story is over.
    if (pageUid == vylStoryManager::kNextPage || pageUid == vylStoryManager::kNextChapter) player->EndStory();
}

void vylActionEvent::SetVariable() const {
    // ApplyVariableOperator creates a missing variable, so without this check an unfilled event
    // would ask for one with an empty name.
    if (variableName.empty()) return;
    ApplyVariableOperator(variableName, op, value);
}

void vylActionEvent::PlaySound() const {
    qrAssetManager* assets = qrAssetManager::Instance();
    // The cast gives null for an asset that is not a vylAudio, and the event then plays nothing.
    auto* asset = dynamic_cast<vylAudio*>(assets->GetAudio(audioName));
    const std::string& soundClass = assets->GetEntry("Audio", audioName, 3).meta.className;
    // The catalog class picks the channel: "bgm" goes to music, "vocal" to voice, and any other
    // class, an empty one included, to the effects. The sheet offers effects, but a name read from
    // XML may belong to any class.
    const int channel = soundClass == "bgm"     ? vylAudioManager::kMusic
                        : soundClass == "vocal" ? vylAudioManager::kVoice
                                                : vylAudioManager::kSoundEffects;
    if (!asset) return;
    // Music cross-fades; voice and effects are played without flags.
    const int flags = channel == vylAudioManager::kMusic ? vylAudioManager::kCrossFade : 0;
    vylAudioManager::Instance()->Play(asset, channel, volume, 0.0f, flags);
}

// ---------------------------------------------------------------- editor

std::string vylActionEvent::Describe() const {
    switch (kind) {
    case kNothing:
        return "#LINE[Do nothing]#END";
    case kGotoPage:
        // A page jump with no page set reads the same as kNothing, which is also how it behaves
        // when no page resolves from it.
        if (pageUid == 0) return "#LINE[Do nothing]#END";
        if (pageUid == vylStoryManager::kNextPage) return "Go to #ICON:Page##LINE[Next page]#END";
        if (pageUid == vylStoryManager::kNextChapter) return "Go to #ICON:Chapter##LINE[Next chapter]#END";
        return "Go to #ICON:Page##LINE[" + pageDisplayText + "]#END";
    case kPlayThread:
        return "Play thread #ICON:Thread##LINE[" + threadName + "]#END";
    case kGotoLabel:
        return "Go to label #ICON:label##LINE[" + label + "]#END";
    case kSetVariable: {
        // op indexes both text tables below, so a value outside them gives an empty summary.
        if (op < 0 || op >= kOperatorCount) return "";
        const auto index = static_cast<std::size_t>(op);
        const std::string variable =
            variableName.empty() ? "variable ..." : "#ICON:Variable##LINE[" + variableName + "]#END";
        // With kSubtract, value "5" and variable "gold" this gives "Subtract #LINE[5]#END from
        // #ICON:Variable##LINE[gold]#END".
        return kOperatorSummaries[index] + value + kOperatorJoins[index] + variable;
    }
    case kRunScript:
        return "Run script";
    case kPlaySound:
        return "Play #ICON:playsnd##LINE[" + audioName + "]#END";
    case kLoadGame:
        return "Load game state #LINE[" + std::to_string(slot) + "]#END";
    case kSaveGame:
        return "Save game state #LINE[" + std::to_string(slot) + "]#END";
    case kEndStory:
        return "End novel";
    case kOpenScreen:
        return "Open screen #ICON:Screen##LINE[" + screenName + "]#END";
    case kCloseScreen:
        return "Close screen";
    default:
        return "Unknown";
    }
}

void vylActionEvent::CollectAssets(qrAssetDependencies* dependencies) const {
    // The kind is tested because audioName keeps its text when the kind is changed in the editor,
    // and a sound that is no longer played should not count as a dependency.
    if (dependencies && kind == kPlaySound) dependencies->AddAsset("Audio", audioName);
}

void vylActionEvent::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The sheet gets pointers to this event's own fields, and the event itself as the callbacks'
    // user data, so the event must outlive the sheet's use of them.
    qrPropEnum* kinds = sheet->AddEnum(name, &kind, &OnKindChanged, this);
    for (const char* choice : kKindChoices)
        kinds->AddChoice(choice);
    const vylStoryManager* story = vylStoryManager::Current();
    // Null without a story or a current page. The thread and label properties are still added
    // then, with no choices.
    vylPage* page = story ? story->GetCurrentPage() : nullptr;
    switch (kind) {
    case kGotoPage: {
        // Bound to pageSelector, an index, and not to pageUid. Choices 0 to 3 are the codes, the
        // story's pages follow from 4, and OnPageChosen turns the index into a uid.
        qrPropEnum* pages = sheet->AddEnum("Page", &pageSelector, &OnPageChosen, this);
        for (const char* code : kPageCodes)
            pages->AddChoice(code);
        for (const vylPage* storyPage : StoryPages())
            pages->AddChoice(PageChoice(*storyPage));
        break;
    }
    case kPlayThread: {
        qrPropStringEnum* threads = sheet->AddStringEnum("Thread", &threadName, &OnEdited, this);
        if (page)
            for (const auto& thread : page->GetThreads())
                threads->AddChoice(thread->GetName());
        break;
    }
    case kGotoLabel: {
        qrPropStringEnum* labels = sheet->AddStringEnum("Label name", &label, &OnEdited, this);
        std::list<std::string> names;
        // Offers the labels of the current page's own action list; those inside its threads are
        // not collected here.
        if (page) page->GetActionList().CollectLabelNames(names);
        for (const std::string& labelName : names)
            labels->AddChoice(labelName);
        break;
    }
    case kSetVariable: {
        sheet->AddString("Variable name", &variableName, &OnEdited, this);
        qrPropEnum* operators = sheet->AddEnum("Operator", &op, &OnEdited, this);
        for (const char* choice : kOperatorChoices)
            operators->AddChoice(choice);
        sheet->AddString("Value", &value, &OnEdited, this);
        break;
    }
    case kRunScript:
        sheet->AddLongString("Script command", &script, &OnEdited, this);
        break;
    case kPlaySound:
        vylPropDynamic::AddTo(
            sheet, "Audio asset", &audioName,
            // It plays on the effects channel: music and voice are not offered.
            std::make_unique<vylPropDynamicAudioProvider>(vylPropDynamicAudioProvider::kEffect), &OnEdited,
            this);
        sheet->AddFloat("Volume", &volume, 0.0f, 1.0f, &OnEdited, this);
        break;
    case kLoadGame:
    case kSaveGame:
        // The range limits what the editor offers; Load accepts any number.
        sheet->AddInt("Slot (0-100)", &slot, 0, 100, &OnEdited, this);
        break;
    case kOpenScreen: {
        qrPropStringEnum* screens = sheet->AddStringEnum("Screen", &screenName, &OnEdited, this);
        screens->AddChoice("(Not set)");
        if (story)
            for (const auto& screen : story->GetScreens())
                screens->AddChoice(screen->GetName());
        break;
    }
    default:
        break;
    }
}

void vylActionEvent::OnEdited(qrProperty* property, void* user) {
    (void)property;
    // user was a vylActionEvent pointer when it became void*, so it must be cast back to that type
    // before it is converted to the base class. Casting straight to qrPropertyOwner could give a
    // wrong address.
    vylPropertyChangeNotifier::Instance()->Notify(
        &qrObserver<vylPropertyChangeNotifier>::OnPropertyChanged,
        static_cast<qrPropertyOwner*>(static_cast<vylActionEvent*>(user)));
}

void vylActionEvent::OnKindChanged(qrProperty* property, void* user) {
    OnEdited(property, user);
    // The kind decides which properties BuildPropertySheet adds, so the sheet must hear of the
    // change as well as the observers. It is told last, and property is not touched afterwards.
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

void vylActionEvent::OnPageChosen(qrProperty* property, void* user) {
    auto* event = static_cast<vylActionEvent*>(user);
    if (!event) return;
    const std::int32_t choice = event->pageSelector;
    const auto codes = static_cast<std::int32_t>(kPageCodes.size());
    if (choice >= 0 && choice < codes) {
        // The position in kPageCodes is itself the stored code: choice 2, "Next chapter", is
        // stored as 2.
        event->pageUid = choice;
    } else {
        // Counts on from the codes: with four of them, choice 5 passes over the first page at
        // index 4 and takes the second. An index that fits no page leaves pageUid as it was.
        std::int32_t index = codes;
        for (vylPage* page : StoryPages()) {
            if (index++ != choice) continue;
            // Storing the uid and not the index keeps the event on its page when pages are added
            // or moved.
            event->pageUid = page->GetUID();
            event->pageDisplayText = PageChoice(*page);
            break;
        }
    }
    // Comes after the uid is stored, so that observers notified here find the new target in the
    // event.
    OnEdited(property, user);
}

// ---------------------------------------------------------------- variable references

void PutInVariables(std::string& text, bool blankEnds,
                    const std::function<std::string(const std::string& name)>& valueOf) {
    // Put together part after part, so that each byte is copied once however many references
    // the text holds. Once it holds more than a text may lay out, the rest stays as written:
    // whatever shows it refuses it all the same, and values put in past that could make it any
    // size.
    const std::size_t most = qrTextBase::MaxLaidOutTextBytes();
    std::string result;
    std::size_t copied = 0;
    // The limit is tested before each reference, against what has been put together so far, so the
    // last value put in may still carry the result past it.
    for (std::size_t open = text.find('['); open != std::string::npos && result.size() <= most;) {
        // A lone "[" is ordinary text. The search resumes one character on, so in "[[$a]" the
        // second bracket is still found. The length test comes first and keeps the look at the
        // next character inside the text.
        if (open + 2 >= text.size() || text[open + 1] != '$') {
            open = text.find('[', open + 1);
            continue;
        }
        const std::size_t close = text.find(']', open);
        // Leaving the loop keeps the references already replaced; the unfinished one goes out
        // unchanged with the rest below.
        if (close == std::string::npos) break;
        // Within the reference only: a text of many references holding no blank is not scanned
        // to its end for each.
        if (blankEnds && std::string_view(text).substr(open, close - open).find_first_of(" \r\t\n") !=
                             std::string_view::npos)
            break;
        // In "Hi [$n]!" open is 3 and close is 6: "Hi " is copied, the name is the 1 character
        // from position 5, and copied becomes 7, so the "!" is left for the final append. "[$]"
        // asks for an empty name.
        result.append(text, copied, open - copied);
        result += valueOf(text.substr(open + 2, close - open - 2));
        copied = close + 1;
        open = text.find('[', copied);
    }
    // A replaced reference moves copied past its "]", so 0 means that nothing was replaced and the
    // text can stay untouched.
    if (copied == 0) return;
    result.append(text, copied);
    text = std::move(result);
}

std::string SubstituteVariables(const std::string& text) {
    std::string result = text;
    // Blanks do not end the scan here, so "[$my name]" looks up the variable "my name".
    PutInVariables(result, false, [](const std::string& name) {
        const ASVariant* variable = Memory().GetVariable(name, false);
        return variable ? variable->AsString() : std::string("Undefined");
    });
    return result;
}

std::int32_t VariableOperatorFromText(const std::string& text) {
    // Starts at 1 because "=" has code 0, the same result as for unknown text. The match is exact:
    // " +" with a leading blank assigns.
    for (std::size_t op = 1; op < kOperators.size(); ++op)
        if (text == kOperators[op]) return static_cast<std::int32_t>(op);
    return vylActionEvent::kAssign;
}

const char* VariableOperatorText(std::int32_t op) {
    // Callers must be ready for null before using the result as a string.
    if (op < 0 || op >= vylActionEvent::kOperatorCount) return nullptr;
    return kOperators[static_cast<std::size_t>(op)];
}

void ApplyVariableOperator(const std::string& name, std::int32_t op, const std::string& value) {
    std::string operand = value;
    // The operand is settled before the target is created. If "x" is missing and the value is
    // "$x", the operand stays "$x"; in the other order the lookup would find the newly created
    // variable instead.
    if (!operand.empty() && operand[0] == '$') {
        if (const ASVariant* source = Memory().GetVariable(operand.substr(1), false))
            operand = source->AsString();
    }
    ASVariant* target = Memory().GetVariable(name, true);
    if (!target) return;
    const ASVariant other(operand);
    switch (op) {
    case vylActionEvent::kAssign:
        target->SetString(operand);
        break;
    case vylActionEvent::kAdd:
        target->AddValue(other);
        break;
    case vylActionEvent::kSubtract:
        target->SubtractValue(other);
        break;
    case vylActionEvent::kMultiply:
        target->MultiplyValue(other);
        break;
    case vylActionEvent::kDivide:
        target->DivideValue(other);
        break;
    case vylActionEvent::kAppend:
        // Joins the two as texts: "1" with operand "2" gives "12".
        target->SetString(target->AsString() + operand);
        break;
    // An unknown operator changes no value, but a missing variable has been created by now.
    default:
        break;
    }
}
