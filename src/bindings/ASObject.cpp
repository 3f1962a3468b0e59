// Script object handles: the common members of every object-family type, and their
// registration.
#include "bindings/ASObject.h"

#include <angelscript.h>

#include <memory>

#include "app/qrApplication.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "platform/win32/CRuntime.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrMouseCursor.h"
#include "script/ASKeptText.h"
#include "script/ASSetup.h"
#include "script/ASVariant.h"
#include "story/vylCastManager.h"
#include "story/vylGraveyard.h"
#include "story/vylProjectManager.h"
#include "story/vylSceneLayer.h"
#include "story/vylSceneNotifier.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayerLink.h"

using namespace AngelScript;

namespace {

// Joins the two components with a comma and no space; the position, pivot and size setters store
// this text in the definition.
std::string Vector2Text(const qrVector2& v) {
    return win32::FormatG(v.x) + "," + win32::FormatG(v.y);
}

std::string BoolText(bool value) {
    return value ? "true" : "false";
}

// The text goes in as an argument to "%s", so a percent sign in it is printed and not read as a
// format.
void Warn(const char* text) {
    qrDebug::Instance()->Warning("%s", text);
}

// The story object's "color" attribute, or opaque white when it has none.
qrColor DefinitionColor(const vylObject* story) {
    std::string text = "#FFFFFFFF";
    if (story) story->GetStringAttribute("color", text);
    return qrColor(text);
}

// Returns a reference into the colour passed in, so the caller can read or assign one component
// through it. Indices 0, 1 and 2 are red, green and blue; any other index lands on alpha, not only
// 3.
float& Component(qrColor& color, int index) {
    switch (index) {
    case 0:
        return color.r;
    case 1:
        return color.g;
    case 2:
        return color.b;
    default:
        return color.a;
    }
}

} // namespace

// The live object is looked up once, here. A handle made before the story object has an instance
// keeps working on the definition alone, even if an instance is built later; a new handle is
// needed to reach it.
ASObject::ASObject(vylObject* object) : story_(object), scene_(object ? object->GetInstance() : nullptr) {}

ASObject::ASObject(qrObject* object) : scene_(object) {}

// The count starts at 1 for whoever made the handle, so that first holder must release it too. The
// destructor is virtual, which lets handles of derived types be deleted from here.
void ASObject::Release() {
    if (--refCount_ == 0) delete this;
}

// A handle made on a story object stops reaching the scene object as soon as the story object is
// gone, even if the scene object itself is still alive. A bare handle depends on the scene object
// alone.
qrObject* ASObject::GetSceneObject() const {
    return StoryGone() ? nullptr : scene_.Get();
}

std::uint32_t ASObject::GetUID() const {
    // Tests whether a story object was ever set, not whether it is still there. Once it is gone
    // the answer must be 0; falling through to the scene object's serial would give the same
    // handle a second identity, and with it another set of variables.
    if (story_.WasSet()) {
        const vylObject* story = story_.Get();
        return story ? static_cast<std::uint32_t>(story->GetUID()) : 0;
    }
    const qrObject* live = scene_.Get();
    return live ? live->GetLifetime().GetSerial() : 0;
}

// Does nothing on a bare or emptied handle, so the setters call it without checking first.
void ASObject::WriteAttribute(const std::string& name, const std::string& text) const {
    if (vylObject* story = story_.Get()) story->SetAttribute(name, text);
}

bool ASObject::KeepText(const std::string& slot, std::size_t liveBytesPerByte, std::size_t textBytes,
                        const std::function<bool()>& take) const {
    const vylObject* story = story_.Get();
    const qrObject* live = GetSceneObject();
    // Either keeper may be null: a bare handle has no story object to count against, and a story
    // object without an instance has no live one.
    const ASTextKeepers keepers{story ? &story->GetLifetime() : nullptr,
                                live ? &live->GetLifetime() : nullptr};
    return ASKeepText(
        keepers, slot, textBytes, liveBytesPerByte, take ? take : [] { return true; });
}

// Empties this handle only. Other handles on the same object keep their weak references and turn
// null when the object itself is freed.
void ASObject::Forget() {
    story_.Reset();
    scene_.Reset();
}

// ---------------------------------------------------------------- transform

qrVector2& ASObject::GetPosition() {
    // Scripts write through the reference: the live object's own field is what they change.
    if (qrObject* live = GetSceneObject()) return const_cast<qrVector2&>(live->GetPosition());
    // Without a live object the reference points at the handle's own field, filled again from the
    // definition at each call. What a script writes through it does not reach the definition;
    // SetPosition does that.
    if (const vylObject* story = story_.Get())
        story->GetVector2Attribute("position", position_);
    else
        position_ = {0, 0};
    return position_;
}

// Works as GetPosition does: the live object's own field when there is one, else this handle's
// copy of the definition's value, or zero when there is neither.
qrVector2& ASObject::GetPivot() {
    if (qrObject* live = GetSceneObject()) return const_cast<qrVector2&>(live->GetPivot());
    if (const vylObject* story = story_.Get())
        story->GetVector2Attribute("pivot", pivot_);
    else
        pivot_ = {0, 0};
    return pivot_;
}

// The same scheme as GetPosition. A write through the returned reference does not call Invalidate,
// which SetSize does.
qrVector2& ASObject::GetSize() {
    if (qrObject* live = GetSceneObject()) return const_cast<qrVector2&>(live->GetSize());
    if (const vylObject* story = story_.Get())
        story->GetVector2Attribute("size", size_);
    else
        size_ = {0, 0};
    return size_;
}

// Answers 0, not 1, when the handle refers to nothing.
float ASObject::GetScale() const {
    if (const qrObject* live = GetSceneObject()) return live->GetScale();
    float value = 0.0f;
    if (const vylObject* story = story_.Get()) story->GetFloatAttribute("scale", value);
    return value;
}

float ASObject::GetRotation() const {
    if (const qrObject* live = GetSceneObject()) return live->GetRotation();
    float value = 0.0f;
    if (const vylObject* story = story_.Get()) story->GetFloatAttribute("rotation", value);
    return value;
}

bool ASObject::GetVisible() const {
    if (const qrObject* live = GetSceneObject()) return live->IsVisible();
    bool value = false;
    if (const vylObject* story = story_.Get()) story->GetBoolAttribute("visible", value);
    return value;
}

// The two writes are independent: the live object changes at once, and the definition gets the
// same value as text. With only one of the two present, the other step does nothing.
void ASObject::SetPosition(const qrVector2& value) {
    if (qrObject* live = GetSceneObject()) live->SetPosition(value);
    WriteAttribute("position", Vector2Text(value));
}

void ASObject::SetPivot(const qrVector2& value) {
    if (qrObject* live = GetSceneObject()) live->SetPivot(value);
    WriteAttribute("pivot", Vector2Text(value));
}

void ASObject::SetSize(const qrVector2& value) {
    if (qrObject* live = GetSceneObject()) {
        live->SetSize(value);
        // The other transform setters do not ask for this; a new size also invalidates the live
        // object.
        live->Invalidate();
    }
    WriteAttribute("size", Vector2Text(value));
}

void ASObject::SetScale(float value) {
    if (qrObject* live = GetSceneObject()) live->SetScale(value);
    WriteAttribute("scale", win32::FormatG(value));
}

void ASObject::SetRotation(float value) {
    if (qrObject* live = GetSceneObject()) live->SetRotation(value);
    WriteAttribute("rotation", win32::FormatG(value));
}

void ASObject::SetVisible(bool value) {
    if (qrObject* live = GetSceneObject()) live->SetVisible(value);
    WriteAttribute("visible", BoolText(value));
}

// ---------------------------------------------------------------- identity and tree

std::string ASObject::GetName() const {
    // The live object's name wins over the definition's, and a handle on nothing gives an empty
    // string.
    if (const qrObject* live = GetSceneObject()) return live->GetName();
    if (const vylObject* story = story_.Get()) return story->GetName();
    return {};
}

void ASObject::SetName(const std::string& name) {
    // A name over the limit has already raised the script exception inside ASNameFits. Returning
    // before either write keeps the live object and the definition on the same old name.
    if (!ASNameFits(name)) return;
    if (qrObject* live = GetSceneObject()) live->SetName(name);
    WriteAttribute("name", name);
}

std::string ASObject::GetTypeName() const {
    if (const qrObject* live = GetSceneObject()) return live->GetTypeName();
    if (const vylObject* story = story_.Get()) return story->GetTypeName();
    return {};
}

// With a live object its IsA decides. From a definition alone the type name must match exactly.
bool ASObject::IsOfType(const std::string& type) const {
    if (const qrObject* live = GetSceneObject()) return live->IsA(type);
    if (const vylObject* story = story_.Get()) return story->GetTypeName() == type;
    return false;
}

// Built from the other getters, so it also works on nothing: both names are empty and the uid is
// 0, which gives " <> (UID = 0)".
std::string ASObject::AsString() const {
    return GetName() + " <" + GetTypeName() + "> (UID = " + win32::Format("%d", static_cast<int>(GetUID())) +
           ")";
}

// Makes a new handle at each call, with its one reference passed to the caller. Two calls
// therefore give two handles on the same parent, so comparing handle addresses says nothing about
// the objects.
ASObject* ASObject::GetParent() const {
    const qrObject* live = GetSceneObject();
    return live ? new ASObject(live->GetParent()) : nullptr;
}

unsigned ASObject::GetChildCount() const {
    const qrObject* live = GetSceneObject();
    return live ? live->GetChildCount() : 0;
}

ASObject* ASObject::GetChild(unsigned index) const {
    const qrObject* live = GetSceneObject();
    // Valid indices run from 0 to the count less one: with 3 children, 2 is the last and 3 gives
    // null. The check must come before the list is indexed.
    if (!live || index >= live->GetChildCount()) return nullptr;
    return new ASObject(live->GetChildren()[index]);
}

ASObject* ASObject::GetChildByName(const std::string& name) const {
    const qrObject* live = GetSceneObject();
    if (!live) return nullptr;
    // Looks at direct children only, in list order, and stops at the first match; later children
    // of the same name are not reached this way. Empty entries in the list are skipped.
    for (qrObject* child : live->GetChildren())
        if (child && child->GetName() == name) return new ASObject(child);
    return nullptr;
}

void ASObject::Refresh() {
    if (qrObject* live = GetSceneObject()) live->Invalidate();
}

// Each link is tested before the next is used, so a missing application, cursor or live object
// answers false.
bool ASObject::IsMouseOver() const {
    const qrObject* live = GetSceneObject();
    const qrApplication* application = qrApplication::GetCurrent();
    const qrMouseCursor* cursor = application ? application->GetMouseCursor() : nullptr;
    return live && cursor && live->HitTest(cursor->GetX(), cursor->GetY());
}

// ---------------------------------------------------------------- colour

qrColor ASObject::GetColor() const {
    // Order of preference: the live colour, then the definition's text, then opaque white. White
    // also covers a story object that has no "color" attribute.
    if (const qrObject* live = GetSceneObject()) return live->GetColor();
    if (const vylObject* story = story_.Get()) {
        std::string text;
        if (story->GetStringAttribute("color", text)) return qrColor(text);
    }
    return qrColor(1.0f, 1.0f, 1.0f, 1.0f);
}

float ASObject::GetComponent(int index) const {
    if (const qrObject* live = GetSceneObject()) {
        qrColor color = live->GetColor();
        return Component(color, index);
    }
    if (const vylObject* story = story_.Get()) {
        std::string text;
        // A definition without a colour gives 0 for each component here, while GetColor gives
        // white for the same object.
        if (!story->GetStringAttribute("color", text)) return 0.0f;
        qrColor color(text);
        return Component(color, index);
    }
    return 0.0f;
}

// Changes one component and keeps the other three. The live object and the definition are each
// updated from their own current colour, so what the live object shows at the moment does not leak
// into the definition's other components.
void ASObject::SetComponent(int index, float value) {
    if (qrObject* live = GetSceneObject()) {
        qrColor color = live->GetColor();
        Component(color, index) = value;
        live->SetColor(color);
        live->Invalidate();
    }
    if (const vylObject* story = story_.Get()) {
        // A definition without a colour starts from white: setting index 3 to 0.5 turns (1, 1, 1,
        // 1) into (1, 1, 1, 0.5), and that is stored as text.
        qrColor color = DefinitionColor(story);
        Component(color, index) = value;
        WriteAttribute("color", color.AsString());
    }
}

void ASObject::SetColor(const qrColor& color) {
    if (qrObject* live = GetSceneObject()) {
        live->SetColor(color);
        live->Invalidate();
    }
    WriteAttribute("color", color.AsString());
}

void ASObject::SetRGB(float r, float g, float b) {
    if (qrObject* live = GetSceneObject()) live->SetRGB(r, g, b);
    // The definition always receives an alpha of 1 here, whatever it held before; SetRGBA is the
    // one to use to store another.
    WriteAttribute("color", qrColor(r, g, b, 1.0f).AsString());
}

void ASObject::SetRGBA(float r, float g, float b, float a) {
    if (qrObject* live = GetSceneObject()) live->SetColorRGBA(r, g, b, a);
    WriteAttribute("color", qrColor(r, g, b, a).AsString());
}

// ---------------------------------------------------------------- drawing

int ASObject::GetBlending() const {
    if (const qrObject* live = GetSceneObject()) return live->GetBlending();
    // The attribute is read as a float and cut to a whole number, though SetBlending writes it as
    // an integer.
    float value = 0.0f;
    if (const vylObject* story = story_.Get()) story->GetFloatAttribute("blending", value);
    return TruncateToInt(value);
}

void ASObject::SetBlending(int mode) {
    // Accepts 0, 1 and 2. Any other number is ignored without a warning, and this must come first
    // because the value is cast to the enum below.
    if (mode < 0 || mode >= 3) return;
    if (qrObject* live = GetSceneObject()) live->SetBlending(static_cast<qrBlendingMode>(mode));
    WriteAttribute("blending", win32::Format("%d", mode));
}

bool ASObject::GetPixelated() const {
    if (const qrObject* live = GetSceneObject()) return live->IsPixelated();
    bool value = false;
    if (const vylObject* story = story_.Get()) story->GetBoolAttribute("pixelated", value);
    return value;
}

void ASObject::SetPixelated(bool value) {
    if (qrObject* live = GetSceneObject()) live->SetPixelated(value);
    WriteAttribute("pixelated", BoolText(value));
}

// ---------------------------------------------------------------- visibility, handlers

void ASObject::Show(float time) {
    // Needs a story object, so a bare scene handle does nothing. Without a live object only the
    // definition changes; with one, a time above 0 hands the change to the story object, and a
    // time of 0 or less shows it at once. With a live object this method writes no "visible"
    // attribute, unlike SetVisible.
    vylObject* story = story_.Get();
    if (!story) return;
    qrObject* live = GetSceneObject();
    if (!live) {
        story->SetAttribute("visible", "true");
    } else if (time > 0.0f) {
        story->ChangeVisibility(vylObject::kShow, time);
    } else {
        live->SetVisible(true);
    }
}

// The mirror of Show, with the same three cases and the same need for a story object.
void ASObject::Hide(float time) {
    vylObject* story = story_.Get();
    if (!story) return;
    qrObject* live = GetSceneObject();
    if (!live) {
        story->SetAttribute("visible", "false");
    } else if (time > 0.0f) {
        story->ChangeVisibility(vylObject::kHide, time);
    } else {
        live->SetVisible(false);
    }
}

std::string ASObject::GetHandler(vylObject::Event event) const {
    const vylObject* story = story_.Get();
    return story ? story->GetHandler(event) : std::string();
}

void ASObject::SetHandler(vylObject::Event event, const std::string& name) {
    vylObject* story = story_.Get();
    if (!story || !ASNameFits(name)) return;
    // While a story runs, the new handler is set on the story object only and its attribute is
    // left as it was. Outside play the name is written into the attribute as well, under the name
    // EventName gives for the event.
    if (vylStoryPlayerLink::IsStoryRunning()) {
        story->SetHandler(event, name, true);
        return;
    }
    story->SetAttribute(vylObject::EventName(event), name);
    story->SetHandler(event, name, false);
}

// ---------------------------------------------------------------- variables

ASVariant& ASNoVariable() {
    // Never read: the script that asked has stopped with an exception.
    static ASVariant* placeholder = new ASVariant();
    // One instance serves each failed lookup. It is allocated once and never deleted, so the
    // reference stays valid for the rest of the run.
    return *placeholder;
}

// asGetActiveContext gives null when no script is running on this thread, so a call from plain C++
// code raises nothing.
void ASRaise(const char* text) {
    asIScriptContext* context = asGetActiveContext();
    // The first reason a script stops is the one it is told (a lookup that game memory's
    // bound refused has said so already).
    if (context && context->GetState() != asEXECUTION_EXCEPTION) context->SetException(text);
}

bool ASTextFits(const std::string& text, const char* what, std::size_t bound) {
    // The bound is inclusive and counts bytes, not characters: a name of 1024 bytes passes, and
    // one of 1025 raises "A name is longer than 1024 bytes".
    if (text.size() <= bound) return true;
    const std::string message = win32::Format("%s is longer than %zu bytes", what, bound);
    ASRaise(message.c_str());
    return false;
}

bool ASNameFits(const std::string& name) {
    return ASTextFits(name, "A name", kASMaxNameLength);
}

std::size_t ASStoryKeeps(std::size_t textBytes, std::size_t liveBytesPerByte) {
    // The added 1 is the definition's own copy: 100 bytes of text at 4 live bytes each come to 100
    // * 5 = 500.
    return textBytes * (liveBytesPerByte + 1);
}

ASVariant& ASObject::GetVariable(const std::string& name) const {
    const std::uint32_t uid = GetUID();
    // Zero is the uid of a handle on nothing. It is refused before the lookup, or all dead handles
    // would share the variables stored under 0.
    if (uid == 0) {
        ASRaise("The object is gone: it has no variables");
        return ASNoVariable();
    }
    // Exists is asked first, so that a lookup without a project does not go through Instance. The
    // last argument asks for a missing variable to be made.
    ASVariant* variable = vylProjectManager::Exists()
                              ? vylProjectManager::Instance()->GetGameMemory().GetObjectVariable(
                                    static_cast<int>(uid), name, true)
                              : nullptr;
    // Null also comes back when game memory refused to make the variable. ASRaise then leaves the
    // earlier exception in place, so "No game memory" is heard only when nothing was raised before
    // it.
    if (!variable) {
        ASRaise("No game memory");
        return ASNoVariable();
    }
    return *variable;
}

// ---------------------------------------------------------------- lifetime

void ASObject::Destroy() {
    // Outside play nothing is touched, and the handle still refers to its object afterwards.
    if (!vylStoryPlayerLink::IsStoryRunning()) {
        Warn("Scripts are only allowed to destroy objects during play");
        return;
    }
    vylObject* story = story_.Get();
    if (story) {
        // OnDestroy runs first, while the object is still whole and in its layer. It can run
        // script code, so the raw pointer held from before the call must not be used after it
        // without asking the weak reference again.
        story->FireDestroy();
        // The handler may have destroyed it already, through this handle or another.
        story = story_.Get();
    }
    if (story) {
        story->DestroyInstance();
        std::unique_ptr<vylObject> owned;
        if (vylSceneLayer* layer = story->GetLayer()) {
            // Ownership passes to `owned` only when the layer really gave the object up. If there
            // is no layer, or it refuses, the pointer stays empty and this method frees nothing it
            // does not own.
            if (layer->RemoveObject(story, false)) owned.reset(story);
        }
        vylSceneNotifier::Instance()->Notify(&qrObserver<vylSceneNotifier>::OnSceneChanged,
                                             static_cast<int>(vylSceneNotifier::kObjectRemoved),
                                             static_cast<qrObject*>(nullptr));
        // An actor's entry would name freed memory for the next actor action.
        if (vylStoryManager* structure = vylStoryManager::Current())
            structure->GetCast().ForgetActorObject(story);
        // The object's own handler may be running this script: it goes at the end of the
        // story player's update, not under the running script.
        vylGraveyard::Bury(std::move(owned));
    }
    // Reached for bare scene handles too. For those this is all that Destroy does: the scene
    // object stays, and DestroyAfter is the call that removes it.
    Forget();
}

void ASObject::DestroyAfter(float time) {
    if (!vylStoryPlayerLink::IsStoryRunning()) {
        Warn("Scripts are only allowed to destroy objects during play");
        return;
    }
    // The one way a script takes a scene object out of the tree: what the stage or a widget
    // keeps by pointer (a layer's or a screen's container, the camera, a part of an object)
    // stays, or its holder would reach freed memory.
    if (const qrObject* live = GetSceneObject(); live && live->IsPinned()) {
        qrDebug::Instance()->Warning("Script: Destroy: %s is the player's own (a container of the stage or a "
                                     "part of an object): it stays",
                                     AsString().c_str());
        return;
    }
    // OnDestroy runs now, not when the delay ends, and not at all for a pinned object, since that
    // check comes first. The handler may destroy the object, which is why the live object is
    // fetched again below.
    if (vylObject* story = story_.Get()) story->FireDestroy();
    // A negative time counts as 0. The handle is not emptied here: it keeps reaching the object
    // until the object is gone.
    if (qrObject* live = GetSceneObject())
        live->AddModifier(new qrObjectModDestroy(time < 0.0f ? 0.0f : time), false, true);
}

void ASObject::SetPersistent(float persistent) {
    if (!vylStoryPlayerLink::IsStoryRunning()) {
        Warn("Scripts are only allowed to alter object persistence during play");
        return;
    }
    // The float serves as a flag: exactly 0 marks the object as not saved, and any other value,
    // such as 0.5 or -1, clears the mark. A bare scene handle has nothing to mark.
    if (vylObject* story = story_.Get()) story->SetNotSaved(persistent == 0.0f);
}

// ---------------------------------------------------------------- registration

namespace {

// The engine calls a plain function with no room for an extra argument, so the event is fixed as a
// template parameter and each event gets a function of its own.
template <vylObject::Event E>
std::string GetHandlerOf(const ASObject* self) {
    return self->GetHandler(E);
}

// The object comes last in the parameter list because these are registered as
// asCALL_CDECL_OBJLAST; moving it would hand the arguments over in the wrong places.
template <vylObject::Event E>
void SetHandlerOf(const std::string& name, ASObject* self) {
    self->SetHandler(E, name);
}

template <int I>
float GetComponentOf(const ASObject* self) {
    return self->GetComponent(I);
}

template <int I>
void SetComponentOf(float value, ASObject* self) {
    self->SetComponent(I, value);
}

// Returns a plain int where the script declaration says BlendingMode, which the engine passes as
// an integer.
int GetBlendingOf(const ASObject* self) {
    return self->GetBlending();
}

// The new handle holds one reference, which belongs to the caller of the hook and is given back
// through ReleaseHandle.
ASObject* MakeHandle(vylObject* object) {
    return new ASObject(object);
}

void ReleaseHandle(ASObject* handle) {
    handle->Release();
}

struct HandlerNames {
    vylObject::Event event;
    const char* getter;
    const char* setter;
    asSFuncPtr get;
    asSFuncPtr set;
};

} // namespace

// Adjacent string literals join, so the name must be a literal: "OnShow" gives "string
// get_OnShow() const" and "void set_OnShow(const string& in)".
#define AS_HANDLER(E, N)                                                                                     \
    HandlerNames {                                                                                           \
        vylObject::E, "string get_" N "() const", "void set_" N "(const string& in)",                        \
            asFUNCTION(GetHandlerOf<vylObject::E>), asFUNCTION(SetHandlerOf<vylObject::E>)                   \
    }

// The type must already be registered, and so must each type the declarations name (Object,
// Vector2, Color, Variant, BlendingMode, UID), because the engine parses a declaration when it is
// registered.
void RegisterObjectMembers(asIScriptEngine* engine, const char* type) {
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        AS_CHECK(engine->RegisterObjectMethod(type, declaration, function, asCALL_THISCALL));
    };
    const auto objectLast = [&](const char* declaration, const asSFuncPtr& function) {
        AS_CHECK(engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST));
    };
    // These two let the engine count script references on the handle. Methods that return
    // "Object@" hand over a fresh handle whose first reference the script then owns and releases.
    AS_CHECK(engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(ASObject, AddRef),
                                             asCALL_THISCALL));
    AS_CHECK(engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(ASObject, Release),
                                             asCALL_THISCALL));

    method("Vector2& get_position()", asMETHOD(ASObject, GetPosition));
    method("Vector2& get_pivot()", asMETHOD(ASObject, GetPivot));
    method("Vector2& get_size()", asMETHOD(ASObject, GetSize));
    method("float get_scale() const", asMETHOD(ASObject, GetScale));
    method("float get_rotation() const", asMETHOD(ASObject, GetRotation));
    method("bool get_visible() const", asMETHOD(ASObject, GetVisible));
    method("Object@ get_parent() const", asMETHOD(ASObject, GetParent));
    method("string get_name() const", asMETHOD(ASObject, GetName));

    method("void set_position(const Vector2& in)", asMETHOD(ASObject, SetPosition));
    method("void set_pivot(const Vector2& in)", asMETHOD(ASObject, SetPivot));
    method("void set_size(const Vector2& in)", asMETHOD(ASObject, SetSize));
    method("void set_scale(float)", asMETHOD(ASObject, SetScale));
    method("void set_rotation(float)", asMETHOD(ASObject, SetRotation));
    method("void set_visible(bool)", asMETHOD(ASObject, SetVisible));
    method("void set_name(const string& in)", asMETHOD(ASObject, SetName));

    objectLast("float get_red() const", asFUNCTION(GetComponentOf<0>));
    objectLast("float get_green() const", asFUNCTION(GetComponentOf<1>));
    objectLast("float get_blue() const", asFUNCTION(GetComponentOf<2>));
    objectLast("float get_opacity() const", asFUNCTION(GetComponentOf<3>));
    objectLast("void set_red(float)", asFUNCTION(SetComponentOf<0>));
    objectLast("void set_green(float)", asFUNCTION(SetComponentOf<1>));
    objectLast("void set_blue(float)", asFUNCTION(SetComponentOf<2>));
    objectLast("void set_opacity(float)", asFUNCTION(SetComponentOf<3>));

    const HandlerNames handlers[] = {
        AS_HANDLER(kOnUpdate, "OnUpdate"),
        AS_HANDLER(kOnShow, "OnShow"),
        AS_HANDLER(kOnHide, "OnHide"),
        AS_HANDLER(kOnCreate, "OnCreate"),
        AS_HANDLER(kOnDestroy, "OnDestroy"),
        AS_HANDLER(kOnMouseEnter, "OnMouseEnter"),
        AS_HANDLER(kOnMouseLeave, "OnMouseLeave"),
        AS_HANDLER(kOnMouseClick, "OnMouseClick"),
        AS_HANDLER(kOnMouseRelease, "OnMouseRelease"),
        AS_HANDLER(kOnMouseMove, "OnMouseMove"),
        AS_HANDLER(kOnMouseWheel, "OnMouseWheel"),
    };
    // Two passes over the table, so all the getters are registered before the first setter; one
    // merged loop would change the order scripts see.
    for (const HandlerNames& handler : handlers)
        objectLast(handler.getter, handler.get);
    for (const HandlerNames& handler : handlers)
        objectLast(handler.setter, handler.set);

    objectLast("BlendingMode get_blending() const", asFUNCTION(GetBlendingOf));
    method("void set_blending(BlendingMode)", asMETHOD(ASObject, SetBlending));
    method("bool get_pixelated() const", asMETHOD(ASObject, GetPixelated));
    method("void set_pixelated(bool)", asMETHOD(ASObject, SetPixelated));
    method("string get_type() const", asMETHOD(ASObject, GetTypeName));

    // Lets a script write object["score"]. It returns a reference, so assigning to the result
    // changes the stored variable.
    method("Variant& opIndex(const string& in) const", asMETHOD(ASObject, GetVariable));

    method("Color GetColor() const", asMETHOD(ASObject, GetColor));
    method("void SetColor(const Color& in)", asMETHOD(ASObject, SetColor));
    // The script overloads map to C++ methods with different names, so asMETHOD can take each one
    // without having to pick an overload.
    method("void SetColor(float, float, float)", asMETHOD(ASObject, SetRGB));
    method("void SetColor(float, float, float, float)", asMETHOD(ASObject, SetRGBA));
    method("uint GetChildCount() const", asMETHOD(ASObject, GetChildCount));
    method("Object@ GetChild(uint) const", asMETHOD(ASObject, GetChild));
    method("Object@ GetChild(const string& in) const", asMETHOD(ASObject, GetChildByName));
    method("void Hide(float)", asMETHOD(ASObject, Hide));
    method("void Show(float)", asMETHOD(ASObject, Show));
    method("void Refresh()", asMETHOD(ASObject, Refresh));
    method("bool IsMouseOver() const", asMETHOD(ASObject, IsMouseOver));
    method("bool IsOfType(const string& in) const", asMETHOD(ASObject, IsOfType));
    // The two script overloads differ in more than the delay: the first removes the story object
    // from its layer, the second sends the live scene object away.
    method("void Destroy()", asMETHOD(ASObject, Destroy));
    method("void Destroy(float)", asMETHOD(ASObject, DestroyAfter));
    method("void SetPersistent(float)", asMETHOD(ASObject, SetPersistent));
    method("string AsString() const", asMETHOD(ASObject, AsString));
    method("UID GetUID() const", asMETHOD(ASObject, GetUID));
}

#undef AS_HANDLER

void RegisterScriptObject(asIScriptEngine* engine) {
    // The type comes before its members, since those are attached to it by name and some of them
    // return "Object@".
    AS_CHECK(engine->RegisterObjectType("Object", 0, asOBJ_REF));
    RegisterObjectMembers(engine, "Object");
    // Through these hooks the story objects can make and release script handles without knowing
    // the ASObject class.
    vylObject::HandleHooks().create = MakeHandle;
    vylObject::HandleHooks().release = ReleaseHandle;
}
