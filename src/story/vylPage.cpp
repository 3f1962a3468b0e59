// Pages: XML, uids, threads, page script events and the property sheet.
#include "story/vylPage.h"

#include <algorithm>

#include "assets/qrAssetManager.h"
#include "assets/qrPictureCollector.h"
#include "assets/qrPicturePrefetch.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASWeakHandle.h"
#include "script/qrScriptContext.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "script/vylScriptEventId.h"
#include "story/vylGraveyard.h"
#include "story/vylObjectMouseHandler.h"
#include "story/vylPageChangeNotifier.h"
#include "story/vylPageThread.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicScriptProvider.h"
#include "story/vylStoryManager.h"

namespace {

// One row per page event: name is both the XML attribute that Load and Save use for the handler
// and the row label in the property sheet, so changing a name stops saved pages from finding their
// handler.
struct EventInfo {
    const char* name;
    unsigned id;
};

// Rows are looked up by vylPage::Event value, as in kEvents[event] and handlers_[event], so their
// order has to follow that enum.
constexpr EventInfo kEvents[vylPage::kEventCount] = {
    {"OnEnter", kScriptOnEnter},           {"OnExit", kScriptOnExit},
    {"OnMouseClick", kScriptOnMouseClick}, {"OnMouseRelease", kScriptOnMouseRelease},
    {"OnMouseMove", kScriptOnMouseMove},   {"OnMouseWheel", kScriptOnMouseWheel},
    {"OnKeyDown", kScriptOnKeyDown},       {"OnKeyUp", kScriptOnKeyUp},
};

// The label colour of the page's name in its sheet.
constexpr int kNameLabelColor = 0xDDFFDD;
// What vylPageChangeNotifier announces for an edited name or comment.
constexpr int kPageTextChanged = 4;

// Turns a script event id back into the row index that events_ and handlers_ share; -1 for an id
// that is no page event, which FireEvent ignores.
int EventIndex(int id) {
    for (int i = 0; i < vylPage::kEventCount; ++i)
        if (static_cast<int>(kEvents[i].id) == id) return i;
    return -1;
}

} // namespace

const char* vylPage::EventName(Event event) {
    return event < kEventCount ? kEvents[event].name : "";
}

unsigned vylPage::EventId(Event event) {
    return event < kEventCount ? kEvents[event].id : kScriptEventCount;
}

vylPage::vylPage() = default;

vylPage::~vylPage() {
    lifetime_.End();
    DropContext();
    threads_.clear();
}

// Afterwards FireEvent does nothing until PrepareScripts makes a new context.
void vylPage::DropContext() {
    if (!context_) return;
    context_->Abort();
    // A handler of this page may be running (it loaded a saved game that leaves the page).
    vylGraveyard::Bury(std::move(context_));
}

// ---------------------------------------------------------------- XML

bool vylPage::Load(qrXML* cursor) {
    if (!cursor) return false;
    // The context was prepared for the handlers that are about to be replaced, so the loaded page
    // stays silent until PrepareScripts runs again.
    DropContext();
    name_ = cursor->ReadString("name", "");
    // 0 stands for no uid yet; GetUID then takes one from the current story.
    uid_ = cursor->ReadInt("uid", 0);
    disableLoad_ = cursor->ReadBool("disable-load", false);
    disableSave_ = cursor->ReadBool("disable-save", false);
    disableScripts_ = cursor->ReadBool("disable-scripts", false);
    comment_ = cursor->ReadString("comment", "");
    background_.Load(cursor);
    if (cursor->EnterChild("Scene")) {
        // The page's uid is settled first: objects read without a uid take theirs from it.
        scene_.Load(cursor, static_cast<std::uint32_t>(GetUID()), name_);
        cursor->LeaveChild();
    }
    // The runner may be inside one of them.
    for (auto& thread : threads_)
        vylGraveyard::Bury(std::move(thread));
    // Burying moved the threads out, and FindThread and Save dereference each entry, so the
    // emptied ones must not stay.
    threads_.clear();
    // EnterChild stands on the first Thread and NextSibling moves along the same level, so one
    // LeaveChild is enough: three Thread elements give three passes and a single step back up.
    if (cursor->EnterChild("Thread")) {
        do {
            auto thread = std::make_unique<vylPageThread>(this);
            thread->Load(cursor);
            threads_.push_back(std::move(thread));
        } while (cursor->NextSibling("Thread"));
        cursor->LeaveChild();
    }
    // The element's presence is the flag itself. Save writes it only while the transition is
    // enabled, so the settings of a switched-off transition are not kept in the XML.
    transitionEnabled_ = cursor->EnterChild("Transition");
    if (transitionEnabled_) {
        transition_.Load(cursor);
        cursor->LeaveChild();
    }
    // A missing attribute clears the handler, so none survives from an earlier load.
    for (int event = 0; event < kEventCount; ++event)
        handlers_[event] = cursor->ReadString(kEvents[event].name, "");
    actions_.Load(cursor);
    return true;
}

// The uid is written as it stands, 0 included, because a const method can't call GetUID to take
// one. Every AddChild is paired with LeaveChild so that what follows, down to the actions, lands
// on the page's own element.
bool vylPage::Save(qrXML* cursor) const {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteInt("uid", uid_);
    cursor->WriteBoolIfTrue("disable-load", disableLoad_);
    cursor->WriteBoolIfTrue("disable-save", disableSave_);
    cursor->WriteBoolIfTrue("disable-scripts", disableScripts_);
    background_.Save(cursor);
    if (!comment_.empty()) cursor->WriteString("comment", comment_);
    for (int event = 0; event < kEventCount; ++event)
        if (!handlers_[event].empty()) cursor->WriteString(kEvents[event].name, handlers_[event]);

    cursor->AddChild("Scene");
    scene_.Save(cursor);
    cursor->LeaveChild();
    for (const auto& thread : threads_) {
        cursor->AddChild("Thread");
        thread->Save(cursor);
        cursor->LeaveChild();
    }
    if (transitionEnabled_) {
        cursor->AddChild("Transition");
        transition_.Save(cursor);
        cursor->LeaveChild();
    }
    actions_.Save(cursor);
    return true;
}

// Not const, since the first call may settle the uid. Without a current story it returns 0 and the
// next call tries again.
std::int32_t vylPage::GetUID() {
    if (uid_ == 0) AssignUID();
    return uid_;
}

// Replaces whatever uid the page had; without a current story the old one stays.
void vylPage::AssignUID() {
    if (vylStoryManager* story = vylStoryManager::Current()) uid_ = story->TakeNextPageUID();
}

// With duplicate names the first in the list wins, which after Load is document order. The page
// keeps ownership, and the next Load retires the thread.
vylPageThread* vylPage::FindThread(const std::string& name) const {
    for (const auto& thread : threads_)
        if (thread->GetName() == name) return thread.get();
    return nullptr;
}

// ---------------------------------------------------------------- scripts

void vylPage::PrepareScripts() {
    // Goes before the early returns, so a page whose scripts can't be prepared ends up with no
    // context and fires nothing.
    DropContext();
    if (disableScripts_) return;
    if (!vylScriptEngineHolder::Exists() || !vylScriptEngineHolder::Instance()->HasEngine(nullptr)) return;
    qrScriptEngine* engine = vylScriptEngineHolder::Instance()->GetEngine();
    if (!engine->IsBuilt()) return;

    bool anyBound = false;
    for (int event = 0; event < kEventCount; ++event) {
        // An event without its own handler is bound by the page's name: on a page "Intro" with
        // only OnEnter set to "Greet", OnEnter binds with "Greet" and the other events with
        // "Intro".
        const std::string& key = handlers_[event].empty() ? name_ : handlers_[event];
        // BindEvent stands left of the || so that it runs for each event; the other way round, the
        // first success would short-circuit and leave the later ones unbound.
        anyBound = events_[event].BindEvent(key, kEvents[event].id) || anyBound;
    }
    hasMouseHandlers_ = !handlers_[kOnMouseClick].empty() || !handlers_[kOnMouseRelease].empty() ||
                        !handlers_[kOnMouseMove].empty() || !handlers_[kOnMouseWheel].empty();
    hasKeyHandlers_ = !handlers_[kOnKeyDown].empty() || !handlers_[kOnKeyUp].empty();
    if (anyBound) context_.reset(engine->CreateContext());
}

void vylPage::FireEvent(int id) {
    if (!context_ || disableScripts_) return;
    const int index = EventIndex(id);
    if (index < 0 || !events_[index].IsBound()) return;
    vylAngelScriptEvent& event = events_[index];
    // A failed Prepare unbinds this one event, so the error isn't logged again at each mouse move;
    // the other events go on, and PrepareScripts binds it anew.
    if (context_->Prepare(&event) < 0) {
        qrDebug::Instance()->Error("Script: Failed to prepare context");
        event.Unbind();
        return;
    }
    const qrVector2 pointer = vylObjectMouseHandler::PointerPosition();
    // Fills two arguments in a row, x then y: 1 and 2 for a move, 2 and 3 where a button or wheel
    // value comes before them.
    auto pointerArguments = [&](unsigned first) {
        context_->SetArgFloat(first, pointer.x);
        context_->SetArgFloat(first + 1, pointer.y);
    };
    switch (index) {
    case kOnEnter:
    case kOnExit:
        if (ASWeakHandle<vylPage>* handle = ASWeakHandle<vylPage>::Make(this)) {
            // The context takes its own reference.
            context_->SetArgObject(0, handle);
            handle->Release();
        }
        break;
    case kOnMouseMove:
        context_->SetArgObject(0, nullptr);
        pointerArguments(1);
        break;
    case kOnMouseClick:
    case kOnMouseRelease:
    case kOnMouseWheel: {
        // The value comes from the page's fields, which must be set before FireEvent is called. A
        // negative wheel delta wraps to unsigned, -1 passing as 0xFFFFFFFF.
        const std::uint32_t value = index == kOnMouseClick     ? clickButton_
                                    : index == kOnMouseRelease ? releaseButton_
                                                               : static_cast<std::uint32_t>(wheelDelta_);
        context_->SetArgObject(0, nullptr);
        context_->SetArgDWord(1, value);
        pointerArguments(2);
        break;
    }
    case kOnKeyDown:
        context_->SetArgDWord(0, static_cast<std::uint32_t>(keyDownCode_));
        break;
    case kOnKeyUp:
        context_->SetArgDWord(0, static_cast<std::uint32_t>(keyUpCode_));
        break;
    default:
        break;
    }
    // Comes last because the handler may replace or drop this page's context while it runs; no
    // member is read after it.
    event.Execute(context_.get());
}

// ---------------------------------------------------------------- property sheet

void vylPage::OnTextPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    (void)user;
    vylPageChangeNotifier::Instance()->Notify(&qrObserver<vylPageChangeNotifier>::OnPageChanged,
                                              kPageTextChanged);
}

void vylPage::OnSheetShapeChanged(qrProperty* property, void* user) {
    (void)user;
    // The two switches using this callback decide which rows BuildPropertySheet adds: the
    // transition's settings and the event handlers.
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

void vylPage::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddTitle("Page");
    BuildNameProperties(sheet);
    sheet->AddTitle("Settings");
    sheet->AddBool("Disable loading", &disableLoad_);
    sheet->AddBool("Disable saving", &disableSave_);
    sheet->AddBool("Disable scripts", &disableScripts_, OnSheetShapeChanged, this);
    background_.BuildPropertySheet(sheet);
    sheet->AddTitle("Transition");
    sheet->AddBool("Enable transition", &transitionEnabled_, OnSheetShapeChanged, this);
    if (transitionEnabled_) transition_.BuildPropertySheet(sheet);
    // Only the rows are left out; the handler names stay in the page and are still saved.
    if (disableScripts_) return;
    BuildEventProperties(sheet);
}

void vylPage::BuildNameProperties(qrPropertySheet* sheet) {
    sheet->AddString("Name", &name_, OnTextPropertyChanged, this)->SetLabelColor(kNameLabelColor);
    sheet->AddString("Comment", &comment_, OnTextPropertyChanged, this);
}

void vylPage::BuildEventProperties(qrPropertySheet* sheet) {
    sheet->AddTitle("Events");
    for (int event = 0; event < kEventCount; ++event)
        vylPropDynamic::AddTo(sheet, kEvents[event].name, &handlers_[event],
                              std::make_unique<vylPropDynamicScriptProvider>(kEvents[event].id));
}

// ---------------------------------------------------------------- the stage

std::unique_ptr<qrPicturePrefetch> vylPage::PrefetchPictures(bool sceneFirst) const {
    // The names go to the prefetch in the order collected, so sceneFirst only decides whether the
    // background leads or trails the scene's pictures.
    qrPictureCollector pictures;
    if (!sceneFirst) pictures.AddTexture(background_.GetTextureName());
    scene_.CollectPictures(pictures);
    if (sceneFirst) pictures.AddTexture(background_.GetTextureName());
    // Null means there is nothing to fetch, so the caller has to check for it.
    if (pictures.GetNames().empty()) return nullptr;
    return qrAssetManager::Instance()->PrefetchPictures(pictures.GetNames());
}
