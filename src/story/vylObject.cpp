// Story objects: definitions, live objects, scripted events, visibility and the property sheet.
#include "story/vylObject.h"

#include <algorithm>

#include "assets/qrPictureCollector.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "script/qrScriptContext.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "script/vylScriptEventId.h"
#include "story/vylGameVariableLink.h"
#include "story/vylProjectManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicScriptProvider.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryPlayerLink.h"
#include "text/qrLaidOutText.h"

namespace {

// Ties an event's attribute name, under which its handler is read and written in the definition,
// to the script event id it is bound with.
struct EventInfo {
    const char* name;
    unsigned id;
};

// Indexed directly by vylObject::Event, so the rows must stay in the order of that enum. A row out
// of place would store one event's handler under another's attribute and bind it with the wrong
// id.
constexpr EventInfo kEvents[vylObject::kEventCount] = {
    {"OnUpdate", kScriptOnUpdate},
    {"OnCreate", kScriptOnCreate},
    {"OnDestroy", kScriptOnDestroy},
    {"OnShow", kScriptOnShow},
    {"OnHide", kScriptOnHide},
    {"OnMouseEnter", kScriptOnMouseEnter},
    {"OnMouseMove", kScriptOnMouseMove},
    {"OnMouseLeave", kScriptOnMouseLeave},
    {"OnMouseClick", kScriptOnMouseClick},
    {"OnMouseRelease", kScriptOnMouseRelease},
    {"OnMouseWheel", kScriptOnMouseWheel},
};

// The order of the "Scripted events" section of the property sheet.
constexpr vylObject::Event kSheetOrder[] = {
    vylObject::kOnUpdate,    vylObject::kOnCreate,     vylObject::kOnDestroy,      vylObject::kOnShow,
    vylObject::kOnHide,      vylObject::kOnMouseClick, vylObject::kOnMouseRelease, vylObject::kOnMouseEnter,
    vylObject::kOnMouseMove, vylObject::kOnMouseLeave, vylObject::kOnMouseWheel,
};

// The events that need mouse notes: BindScripts switches the mouse handler on only when at least
// one of these is bound and a story runs.
constexpr vylObject::Event kMouseEvents[] = {
    vylObject::kOnMouseEnter, vylObject::kOnMouseMove,    vylObject::kOnMouseLeave,
    vylObject::kOnMouseClick, vylObject::kOnMouseRelease, vylObject::kOnMouseWheel,
};

// The installed engine when its scripts are built.
qrScriptEngine* BuiltEngine() {
    // No holder, no engine and an engine without a build all come out as null, which BindScripts
    // takes as the sign to unbind everything.
    if (!vylScriptEngineHolder::Exists()) return nullptr;
    qrScriptEngine* engine = vylScriptEngineHolder::Instance()->GetEngine();
    return engine && engine->IsBuilt() ? engine : nullptr;
}

// Unlike BuiltEngine this does not ask for a build; SetHandler calls it only after an event has
// bound.
qrScriptEngine* InstalledEngine() {
    return vylScriptEngineHolder::Exists() ? vylScriptEngineHolder::Instance()->GetEngine() : nullptr;
}

} // namespace

// One table shared by all story objects, made on the first call and returned by reference so that
// the script bindings can fill it in place. Both hooks are null until then, and MakeHandle and
// ReleaseHandle test for that.
vylObject::ScriptHandleHooks& vylObject::HandleHooks() {
    static ScriptHandleHooks hooks;
    return hooks;
}

const char* vylObject::EventName(Event event) {
    return event < kEventCount ? kEvents[event].name : "";
}

// An event out of range gives kScriptEventCount, as EventName gives an empty string, instead of
// reading past the table.
unsigned vylObject::EventId(Event event) {
    return event < kEventCount ? kEvents[event].id : kScriptEventCount;
}

vylObject::vylObject() : definition_("Objects"), uid_(static_cast<std::int32_t>(RandomUInt32())) {}

vylObject::~vylObject() {
    // References read null from here on, while the handle and links are let go.
    lifetime_.End();
    // The links go before the handle and the context. The live object is left alone, since the
    // scene tree owns it.
    links_.clear();
    ReleaseHandle();
    context_.reset();
    mouse_.Reset();
}

// ---------------------------------------------------------------- definition

bool vylObject::Load(qrXML* cursor) {
    if (!cursor) return false;
    SetDefinition(*cursor);
    name_ = cursor->ReadString("name", "");
    // An element without "uid" leaves the present one, so a new object keeps the random uid from
    // its constructor and a reloaded one stays the same for whoever looks it up.
    if (cursor->HasAttribute("uid")) uid_ = cursor->ReadInt("uid", 0);
    return true;
}

bool vylObject::Save(qrXML* cursor, bool withUid) const {
    if (!cursor || !definition_.HasElement()) return false;
    // An object marked as not saved counts as a success, so the caller does not take the gap for a
    // failure. The test for a missing definition comes first and still gives false.
    if (notSaved_) return true;
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition || !cursor->InsertCopy(*definition, true)) return false;
    // The cursor stands on the inserted copy here, so the uid lands on that copy and not on the
    // parent element; LeaveChild then brings the cursor back to where the caller had it.
    if (withUid) cursor->WriteInt("uid", uid_);
    cursor->LeaveChild();
    return true;
}

void vylObject::CaptureDefinition(int saveFlags) {
    CaptureDefinitionFrom(live_.Get(), saveFlags);
}

void vylObject::CaptureDefinitionFrom(qrObject* live, int saveFlags) {
    if (!live) return;
    qrXML definition(live->GetTypeName());
    live->Save(&definition, saveFlags);
    // The live object's own save knows nothing of handlers, so they are added here. Without
    // scripts_ the loop ends at once, and empty handlers leave no attribute.
    for (int event = 0; scripts_ && event < kEventCount; ++event)
        if (!scripts_->handlers[event].empty())
            definition.WriteString(kEvents[event].name, scripts_->handlers[event]);
    // Bindings without a variable are written too, as a "Connect" with an empty "var"; BindScripts
    // skips those when it makes links.
    for (const auto& [socket, variable] : propertyBindings_) {
        definition.AddChild("Connect");
        definition.WriteString("socket", socket);
        definition.WriteString("var", variable);
        definition.LeaveChild();
    }
    SetDefinition(definition);
}

void vylObject::SetDefinition(qrXML& cursor) {
    // The old count has to be read before Assign replaces the definition. If an element with one
    // scene object gives way to one with three, the layer is told 1 and 3 and can correct its
    // total.
    const std::size_t before = definition_.GetSceneObjectCount();
    definition_.Assign(cursor);
    if (layer_) layer_->RecountObject(before, definition_.GetSceneObjectCount());
}

void vylObject::ReadHandlers(const qrXML& definition) {
    for (int event = 0; event < kEventCount; ++event) {
        std::string handler = definition.ReadString(kEvents[event].name, "");
        // An empty handler is stored only when scripts_ exists already, where it must clear the
        // text of an earlier definition. An object that never had handlers is thus spared the
        // allocation.
        if (!handler.empty() || scripts_) MakeScripts().handlers[event] = std::move(handler);
    }
}

std::unique_ptr<qrXML> vylObject::OpenDefinition() const {
    return definition_.Open();
}

// ---------------------------------------------------------------- the live object

void vylObject::CollectPictures(qrPictureCollector& pictures) const {
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (definition && qrObjectTypeRegistry::IsRegistered(definition->GetName()))
        pictures.CollectFromXml(*definition);
}

qrObject* vylObject::CreateInstance(bool replace) {
    leftOut_ = false;
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition) return nullptr;
    // The refusal counter is shared by all texts, so only its change across the load matters: a
    // different number afterwards means that a text of this object was refused.
    const std::size_t refusals = qrLaidOutText::Refusals();
    qrObject* object = qrObjectTypeRegistry::Create(definition->GetName());
    LoadInstance(object, *definition);
    if (qrLaidOutText::Refusals() != refusals) {
        // Built, it would stand without those words, and a save or a page change, which takes
        // the definition back from the live object, would lose them.
        delete object;
        leftOut_ = true;
        qrDebug::Instance()->Warning("Scene: \"%s\" is left out: a text of it would take what the texts lay "
                                     "out together past %zu MB",
                                     name_.c_str(), qrLaidOutText::Limit() >> 20);
        // This return comes before the replace step, so a live object that was there stays in
        // place. The name, handlers and bindings have already been read from the definition by
        // then.
        return nullptr;
    }
    // Without replace the caller owns the new object and live_ is untouched; RestoreFromElement
    // relies on this to put it into the tree itself.
    if (!replace) return object;
    DeleteLive();
    live_ = object;
    mouse_.SetTarget(object);
    // The old handle was made for the instance before; the next one comes from BindScripts or
    // AttachInstance.
    ReleaseHandle();
    return object;
}

void vylObject::LoadInstance(qrObject* object) {
    if (const std::unique_ptr<qrXML> definition = definition_.Open()) LoadInstance(object, *definition);
}

void vylObject::LoadInstance(qrObject* object, qrXML& definition) {
    if (!object) return;
    object->Load(&definition);
    name_ = definition.ReadString("name", "");
    ReadHandlers(definition);

    // The bindings are rebuilt from what the object offers, each with an empty variable at first.
    // A "Connect" whose socket is not among the offered names is dropped, so a later
    // CaptureDefinition will not write it back.
    propertyBindings_.clear();
    std::vector<std::string> offered;
    object->CollectAttributeNames(offered);
    for (const std::string& name : offered)
        propertyBindings_[name] = std::string();
    if (!definition.EnterChild("Connect")) return;
    // EnterChild already stands on the first "Connect", hence the test at the end of the loop. The
    // siblings are walked on one level, so a single LeaveChild returns to the object's element. If
    // two name the same socket, the later one wins.
    do {
        const auto binding = propertyBindings_.find(definition.ReadString("socket", ""));
        if (binding != propertyBindings_.end()) binding->second = definition.ReadString("var", "");
    } while (definition.NextSibling("Connect"));
    definition.LeaveChild();
}

ASObject* vylObject::AttachInstance(qrObject* object, bool destroyOld) {
    // This must come before live_ is set, or the new object would be the one deleted. It also
    // clears the links and the name; the name is then taken from the new object below.
    if (destroyOld) DestroyInstance();
    live_ = object;
    mouse_.SetTarget(object);
    if (object) {
        // The definition is taken from the attached object together with the handlers and bindings
        // this story object already holds, so those survive the change of instance.
        CaptureDefinition(0);
        name_ = object->GetName();
    } else {
        mouse_.SetActive(false);
    }
    ReleaseHandle();
    if (!object) return nullptr;
    MakeHandle();
    return handle_;
}

// A live object its holder keeps where it stands (pinned) is refused by its parent, with a line:
// it stays there, its holder's to take away, and the story object only lets go of it.
void vylObject::DeleteLive() {
    qrObject* const live = live_.Get();
    // Forgotten before it is deleted, so that code reached during the deletion finds no live
    // object here.
    live_ = nullptr;
    if (!live) return;
    if (qrObject* parent = live->GetParent()) {
        parent->RemoveChild(live, true);
        return;
    }
    if (!live->IsPinned()) delete live;
}

// Handlers, bindings and the definition remain, so CreateInstance can build the object again.
// Events that stay bound do not run from Update meanwhile, because it returns when there is no
// live object.
void vylObject::DestroyInstance() {
    links_.clear();
    DeleteLive();
    name_.clear();
    ReleaseHandle();
    mouse_.SetTarget(nullptr);
    mouse_.SetActive(false);
}

bool vylObject::RestoreFromElement(qrXML* element) {
    if (!element) return false;
    // With nothing on stage there is nothing to swap, and loading the definition is the whole
    // restore.
    if (!live_) return Load(element);
    // A handler still under way belongs to the state being replaced, so it is stopped before the
    // definition changes.
    if (context_) context_->Abort();
    Load(element);
    qrObject* parent = live_->GetParent();
    // Load has already replaced the definition, so the type tested here is the one from the
    // element, not that of the old live object.
    if (!parent || !qrObjectTypeRegistry::IsRegistered(definition_.GetName())) {
        live_ = nullptr;
        mouse_.SetTarget(nullptr);
        return false;
    }
    // The old live object goes before its replacement is built, which takes the room it held
    // (what its texts laid out) instead of being weighed beside it; a stand-in keeps its place.
    auto place = std::make_unique<qrObject>();
    place->SetBehindParent(live_->IsBehindParent());
    // Refused, with a line, for one its holder keeps where it stands: it stays, and stays ours.
    qrObject* const old = parent->ReplaceChild(live_.Get(), place.get());
    if (!old) return false;
    delete old;
    qrObject* const standIn = place.release();
    live_ = nullptr;
    mouse_.SetTarget(nullptr);
    std::unique_ptr<qrObject> replacement(CreateInstance(false));
    if (!replacement) {
        parent->RemoveChild(standIn, true);
        // Left out for its texts, it is restored without a live object.
        return leftOut_;
    }
    // Nobody pins the stand-in: only a stand-in gone from the parent meanwhile is not replaced.
    const std::unique_ptr<qrObject> replaced(parent->ReplaceChild(standIn, replacement.get()));
    // The replacement was not taken into the tree, so its unique_ptr deletes it on the way out,
    // and the story object is left without a live object.
    if (!replaced) return false;
    live_ = replacement.release();
    mouse_.SetTarget(live_.Get());
    // The links, the handle and the context go back to the old instance, so all are made anew for
    // the one now in the tree.
    BindScripts();
    return true;
}

std::string vylObject::GetName() const {
    return live_ ? live_->GetName() : name_;
}

std::string vylObject::GetTypeName() const {
    return live_ ? live_->GetTypeName() : definition_.GetName();
}

bool vylObject::IsA(const char* typeName) const {
    return live_ && typeName && live_->IsA(typeName);
}

// ---------------------------------------------------------------- definition attributes

void vylObject::SetAttribute(const std::string& name, const std::string& text) {
    // Written straight to the definition without a recount, since an attribute does not change how
    // many scene objects it holds. The live object is not touched and shows the change only when
    // built again.
    definition_.WriteAttribute(name, text);
}

bool vylObject::GetStringAttribute(const std::string& name, std::string& out) const {
    const std::unique_ptr<qrXML> definition = definition_.Open();
    return definition && definition->QueryString(name, out);
}

bool vylObject::GetVector2Attribute(const std::string& name, qrVector2& out) const {
    const std::unique_ptr<qrXML> definition = definition_.Open();
    // The attribute is looked for first, so a missing one leaves the caller's value as it was. The
    // value passed in also serves as the reader's default. The getters below work the same way.
    if (!definition || !definition->HasAttribute(name)) return false;
    out = definition->ReadVector2(name, out);
    return true;
}

bool vylObject::GetVector4Attribute(const std::string& name, qrVector4& out) const {
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition || !definition->HasAttribute(name)) return false;
    out = definition->ReadVector4(name, out);
    return true;
}

bool vylObject::GetFloatAttribute(const std::string& name, float& out) const {
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition || !definition->HasAttribute(name)) return false;
    out = definition->ReadFloat(name, out);
    return true;
}

bool vylObject::GetBoolAttribute(const std::string& name, bool& out) const {
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition || !definition->HasAttribute(name)) return false;
    out = definition->ReadBool(name, out);
    return true;
}

// ---------------------------------------------------------------- placement

vylObjectTransform vylObject::GetTransform() const {
    vylObjectTransform transform;
    // The live object comes first, because it may have moved since the definition was last
    // captured.
    if (live_) {
        transform.position = live_->GetPosition();
        transform.size = live_->GetSize();
        transform.pivot = live_->GetPivot();
        transform.scale = live_->GetScale();
        transform.rotation = live_->GetRotation();
        return transform;
    }
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition) return transform;
    // What the scene object's loader would take for attributes that are missing.
    transform.position = definition->ReadVector2("position", qrVector2{});
    transform.pivot = definition->ReadVector2("pivot", qrVector2{});
    transform.size = definition->ReadVector2("size", qrVector2{});
    transform.rotation = definition->ReadAngle("rotation", 0.0f);
    transform.scale = definition->ReadFloat("scale", 1.0f);
    return transform;
}

void vylObject::SetTransform(const vylObjectTransform& transform) {
    if (live_) {
        live_->SetPosition(transform.position);
        live_->SetPivot(transform.pivot);
        live_->SetSize(transform.size);
        live_->SetRotation(transform.rotation);
        live_->SetScale(transform.scale);
    }
    // Open gives a cursor on a copy, so the writes below have no effect until SetDefinition stores
    // that copy again. With a live object both sides are changed, which keeps them in step.
    const std::unique_ptr<qrXML> definition = definition_.Open();
    if (!definition) return;
    definition->WriteVector2("position", transform.position);
    definition->WriteVector2("pivot", transform.pivot);
    definition->WriteVector2("size", transform.size);
    definition->WriteFloat("rotation", transform.rotation);
    definition->WriteFloat("scale", transform.scale);
    SetDefinition(*definition);
}

// ---------------------------------------------------------------- scripts

vylObject::Scripts& vylObject::MakeScripts() {
    if (!scripts_) scripts_ = std::make_unique<Scripts>();
    return *scripts_;
}

const std::string& vylObject::GetHandler(Event event) const {
    // The result is a reference, so the empty text must outlive the call. Reading a handler this
    // way does not create scripts_.
    static const std::string none;
    return scripts_ ? scripts_->handlers[event] : none;
}

void vylObject::ReleaseHandle() {
    if (!handle_) return;
    ASObject* handle = handle_;
    // Cleared before the hook runs, so a call that comes back here during the release finds
    // nothing and the one reference is given up once.
    handle_ = nullptr;
    if (HandleHooks().release) HandleHooks().release(handle);
}

void vylObject::MakeHandle() {
    // An earlier handle is given up first; simply overwriting it would leak its reference.
    ReleaseHandle();
    if (HandleHooks().create) handle_ = HandleHooks().create(this);
}

void vylObject::BindScripts() {
    // Old links go first, even when no story runs, so a second call never doubles them. New ones
    // are made only for a running story with a project.
    links_.clear();
    const bool running = vylStoryPlayerLink::IsStoryRunning();
    if (live_ && running && vylProjectManager::Exists()) {
        vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
        for (const auto& [attribute, variableName] : propertyBindings_) {
            if (attribute.empty() || variableName.empty()) continue;
            qrAttributeSocket* socket = live_->FindSocket(attribute);
            ASVariant* variable = memory.GetVariable(variableName, true);
            // Both ends are needed: a binding whose attribute has no socket on this live object
            // makes no link.
            if (socket && variable) links_.push_back(std::make_unique<vylGameVariableLink>(socket, variable));
        }
    }

    mouse_.Reset();
    ReleaseHandle();
    context_.reset();

    qrScriptEngine* engine = BuiltEngine();
    if (!engine) {
        // Without a build the earlier bindings are dropped: they name functions that are gone.
        for (int event = 0; scripts_ && event < kEventCount; ++event)
            scripts_->events[event].Unbind();
    } else {
        // Kept only when a handler is set or an event binds.
        std::unique_ptr<Scripts> scripts = scripts_ ? std::move(scripts_) : std::make_unique<Scripts>();
        bool kept = false;
        for (int event = 0; event < kEventCount; ++event) {
            const std::string& handler = scripts->handlers[event];
            // An object named "Door" without an OnShow handler tries to bind "Door" with the
            // OnShow id; with the handler "Open" it tries "Open" instead. A failed bind just
            // leaves the event unbound.
            scripts->events[event].BindEvent(handler.empty() ? GetName() : handler, kEvents[event].id);
            kept = kept || !handler.empty() || scripts->events[event].IsBound();
        }
        if (kept) scripts_ = std::move(scripts);
    }

    mouse_.SetTarget(live_.Get());
    const bool mouseBound = std::any_of(std::begin(kMouseEvents), std::end(kMouseEvents),
                                        [this](Event event) { return IsBound(event); });
    // Outside a running story the mouse stays inactive even when mouse events are bound.
    mouse_.SetActive(running && mouseBound);

    const bool anyBound = scripts_ && std::any_of(scripts_->events.begin(), scripts_->events.end(),
                                                  [](const vylAngelScriptEvent& e) { return e.IsBound(); });
    // Leaving context_ null is what keeps Update, FireCreate and FireDestroy from running anything
    // for this object.
    if (!anyBound || !engine) return;
    context_.reset(engine->CreateContext());
    MakeHandle();
}

// The events stay bound and the variable links stay in place. Nothing runs without a context,
// though, until BindScripts makes a new one.
void vylObject::ReleaseScripts() {
    mouse_.Reset();
    ReleaseHandle();
    context_.reset();
}

bool vylObject::SetHandler(Event event, const std::string& handler, bool bind) {
    if (event >= kEventCount) return false;
    MakeScripts().handlers[event] = handler;
    if (!bind) return true;
    // The text is bound as given, without falling back to the object's name as BindScripts does.
    // When this fails the handler is stored all the same.
    if (!scripts_->events[event].BindEvent(handler, kEvents[event].id)) return false;
    if (!context_) {
        if (qrScriptEngine* engine = InstalledEngine()) context_.reset(engine->CreateContext());
    }
    return true;
}

template <class Arguments>
bool vylObject::Run(Event event, Arguments arguments) {
    // Only a bound event runs, and only an object with scripts has one.
    vylAngelScriptEvent& script = scripts_->events[event];
    // An event that cannot be prepared is unbound, so the error is logged once and not on every
    // frame.
    if (context_->Prepare(&script) < 0) {
        qrDebug::Instance()->Error("Script: Failed to prepare context");
        script.Unbind();
        return false;
    }
    // Argument 0 is the object's handle in every event, which is why the callers number their own
    // arguments from 1.
    context_->SetArgObject(0, handle_);
    arguments(*context_);
    // What holds the live object stays while its handler runs, whatever the handler frees.
    const qrObject::RunningScope running(live_.Get());
    script.Execute(context_.get());
    // True means that the handler was prepared and started; the outcome of Execute is not
    // reported.
    return true;
}

bool vylObject::RunMouse(Event event, int value, bool withValue) {
    const qrVector2 pointer = vylObjectMouseHandler::PointerPosition();
    return Run(event, [&](qrScriptContext& context) {
        unsigned index = 1;
        // With a value the order is handle, value, x, y, at 0 to 3; without one x and y move up to
        // 1 and 2. The cast keeps the bits of a negative value.
        if (withValue) context.SetArgDWord(index++, static_cast<std::uint32_t>(value));
        context.SetArgFloat(index++, pointer.x);
        context.SetArgFloat(index, pointer.y);
    });
}

void vylObject::FireCreate() {
    // Done even when OnCreate is not bound, so that mouse notes from before the creation do not
    // reach the handlers.
    mouse_.Reset();
    if (!context_ || !IsBound(kOnCreate)) return;
    Run(kOnCreate, [](qrScriptContext&) {});
}

void vylObject::FireDestroy() {
    if (!context_ || !IsBound(kOnDestroy)) return;
    Run(kOnDestroy, [](qrScriptContext&) {});
}

void vylObject::Update(float dt) {
    if (!context_ || !live_) return;
    if (IsBound(kOnUpdate) && !Run(kOnUpdate, [dt](qrScriptContext& context) { context.SetArgFloat(1, dt); }))
        return;
    // A handler may have let go of the context or the live object.
    if (!context_ || !live_) return;

    // With no change pending this picks kOnHide, which is harmless because the next line tests
    // pendingMode_ as well.
    const Event visibilityEvent = pendingMode_ == kShow ? kOnShow : kOnHide;
    if (pendingMode_ != kNoChange && IsBound(visibilityEvent)) {
        // The mode is copied because pendingMode_ is cleared before the handler of the last step
        // runs. That handler may call ChangeVisibility, and its new request must not be wiped
        // afterwards.
        const int mode = pendingMode_;
        if (mode == kShow) live_->SetVisible(true);
        pendingProgress_ += dt;
        if (pendingFirstStep_) pendingProgress_ += 0.001f;
        if (pendingProgress_ >= pendingDuration_) {
            pendingProgress_ = pendingDuration_;
            pendingMode_ = kNoChange;
            if (mode == kHide) live_->SetVisible(false);
        }
        // Over 1 second with frames of 0.25 the handler gets 0, 0.501, 0.751 and 1: the first call
        // always reports 0, and the last is held to the duration. The duration is above 0, since
        // ChangeVisibility handles other times at once.
        const float progress = pendingFirstStep_ ? 0.0f : pendingProgress_ / pendingDuration_;
        pendingFirstStep_ = false;
        if (!Run(visibilityEvent, [progress](qrScriptContext& context) { context.SetArgFloat(1, progress); }))
            return;
        if (!context_ || !live_) return;
    }

    struct MouseStep {
        Event event;
        bool (vylObjectMouseHandler::*take)();
    };
    // The order of delivery within a frame: a press comes before a release, and entering comes
    // before moving and leaving.
    static constexpr MouseStep kSteps[] = {
        {kOnMouseEnter, &vylObjectMouseHandler::TakeEntered},
        {kOnMouseMove, &vylObjectMouseHandler::TakeMoved},
        {kOnMouseLeave, &vylObjectMouseHandler::TakeLeft},
        {kOnMouseClick, &vylObjectMouseHandler::TakeDown},
        {kOnMouseRelease, &vylObjectMouseHandler::TakeUp},
        {kOnMouseWheel, &vylObjectMouseHandler::TakeWheel},
    };
    for (const MouseStep& step : kSteps) {
        // The note is taken only for a bound event, and an event without a note is passed over.
        if (!IsBound(step.event) || !(mouse_.*step.take)()) continue;
        bool prepared = true;
        switch (step.event) {
        case kOnMouseClick:
            prepared = RunMouse(step.event, mouse_.GetDownButton(), true);
            break;
        case kOnMouseRelease:
            prepared = RunMouse(step.event, mouse_.GetUpButton(), true);
            break;
        case kOnMouseWheel:
            prepared = RunMouse(step.event, mouse_.GetWheelSteps(), true);
            break;
        default:
            prepared = RunMouse(step.event, 0, false);
            break;
        }
        // Tested after each handler, since any of them may destroy the object or release its
        // scripts; the remaining notes then wait.
        if (!prepared || !context_ || !live_) return;
    }
}

void vylObject::ChangeVisibility(int mode, float time) {
    if (!live_) return;
    // The next change replaces a scripted one still running.
    pendingMode_ = kNoChange;
    if (mode == kShow) {
        if (time <= 0.0f) {
            // An earlier fade-out may have left the opacity at 0, so making the object visible
            // would not be enough to show it.
            live_->SetOpacity(1.0f);
            live_->SetVisible(true);
        } else if (IsBound(kOnShow)) {
            pendingMode_ = kShow;
        } else {
            live_->AddModifier(new qrObjectModAlpha(live_->GetOpacity(), 1.0f, time), false, true);
        }
    } else if (mode == kHide) {
        if (time <= 0.0f) {
            live_->SetVisible(false);
        } else if (IsBound(kOnHide)) {
            pendingMode_ = kHide;
        } else {
            live_->AddModifier(new qrObjectModAlpha(live_->GetOpacity(), 0.0f, time), false, true);
        }
    }
    // The instant changes and the opacity fades are finished with here. Only a scripted change
    // goes on to set up the progress that Update advances.
    if (pendingMode_ == kNoChange) return;
    pendingProgress_ = 0.0f;
    pendingDuration_ = time;
    pendingFirstStep_ = true;
}

// ---------------------------------------------------------------- property sheet

void vylObject::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    if (live_) live_->BuildPropertySheet(sheet);
    const bool scripts =
        vylScriptEngineHolder::Exists() && vylScriptEngineHolder::Instance()->HasEngine("angelscript");
    // The "Hotspot" type marks its objects kEditNoScriptEvents: their events are not edited here.
    if (scripts && (!live_ || !(live_->GetEditingFlags() & qrObject::kEditNoScriptEvents))) {
        sheet->AddTitle("Scripted events");
        for (Event event : kSheetOrder)
            vylPropDynamic::AddTo(sheet, kEvents[event].name, &MakeScripts().handlers[event],
                                  std::make_unique<vylPropDynamicScriptProvider>(kEvents[event].id));
    }
    if (propertyBindings_.empty()) return;
    sheet->AddTitle("Property bindings");
    for (auto& [attribute, variable] : propertyBindings_)
        sheet->AddString(attribute, &variable);
}
