// The story's slider: its outputs, their XML and the editor's sheet.
#include "widgets/vylSlider.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/StringUtils.h"
#include "core/qrAttributeSocket.h"
#include "core/qrDebug.h"
#include "core/qrWeakRef.h"
#include "core/qrXML.h"
#include "scene/objects/qrScrollCanvas.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "script/qrScriptContext.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylObject.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayerLink.h"
#include "widgets/IsOnTopmostScreen.h"

namespace {

// "output" values, by Output.
constexpr const char* kOutputWords[] = {"var", "script", "binding", "scroll-x", "scroll-y"};
// Kept in the order of Output, like the words above, because the sheet's choice works directly on
// output_.
constexpr const char* kOutputChoices[] = {"Game variable", "Script function", "Property binding",
                                          "Horizontal scrolling (Scroll canvas)",
                                          "Vertical scrolling (Scroll canvas)"};

// The search starts at kOutputScript: "var" needs no test, since it ends in the same fallback as
// an empty or unknown word. "scroll-x", for example, matches at index 3.
std::int32_t OutputFromWord(const std::string& word) {
    for (std::int32_t output = vylSlider::kOutputScript; output <= vylSlider::kOutputScrollY; ++output)
        if (word == kOutputWords[output]) return output;
    return vylSlider::kOutputVariable;
}

// The built script engine, or null.
qrScriptEngine* RunningEngine() {
    // Existence is asked before Instance(), and HasEngine before GetEngine(), so each step relies
    // on the one before it.
    if (!vylScriptEngineHolder::Exists() || !vylScriptEngineHolder::Instance()->HasEngine(nullptr))
        return nullptr;
    qrScriptEngine* engine = vylScriptEngineHolder::Instance()->GetEngine();
    // An engine that exists but is not built counts as absent, so the caller reports both cases in
    // the same way.
    return engine->IsBuilt() ? engine : nullptr;
}

// The live object of that name in the current scene, or null.
qrObject* FindLiveObject(const std::string& name) {
    // Each link may be missing (no story, no current scene, no object of that name), and a gap at
    // one of them gives null instead of a crash.
    const vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    const vylObject* object = scene ? scene->FindObject(name) : nullptr;
    return object ? object->GetInstance() : nullptr;
}

// The first word of the text (blanks and tabs separate words); empty for an all-blank text.
std::string FirstWord(const std::string& text) {
    // For "  onMove fast" the start is 2 and the end 8, so six characters, "onMove", are returned.
    // With no blank after the word, everything from the start is taken.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    const std::size_t end = text.find_first_of(" \t", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

vylSlider::vylSlider() = default;

vylSlider::~vylSlider() = default;

bool vylSlider::IsInteractive() {
    return IsOnTopmostScreen(this);
}

// ---------------------------------------------------------------- outputs

void vylSlider::OnValueChanged(float value) {
    // SetValue has already stored the value and placed the thumb when this runs, so returning here
    // holds back the output and not the change itself.
    if (!vylStoryPlayerLink::IsStoryRunning() || !IsInteractive()) return;
    switch (output_) {
    case kOutputVariable:
        if (variableName_.empty()) return;
        // A null variable drops the value without an error; the next change looks it up again.
        if (ASVariant* variable =
                vylProjectManager::Instance()->GetGameMemory().GetVariable(variableName_, true))
            variable->SetFloat(value);
        return;
    case kOutputScript:
        CallScript(value);
        return;
    case kOutputBinding:
        WriteBinding(value);
        return;
    case kOutputScrollX:
    case kOutputScrollY:
        WriteScroll(value);
        return;
    // SetOutput stores its number unchecked, so a number outside Output arrives here and sends
    // nothing.
    default:
        return;
    }
}

// Puts the script state back to "not looked up yet". With the event unbound and failed_ cleared,
// the next CallScript resolves the function again.
void vylSlider::ReleaseScript() {
    context_.reset();
    event_.Unbind();
    failed_ = false;
}

void vylSlider::ResolveScriptFunction() {
    ReleaseScript();
    qrScriptEngine* engine = RunningEngine();
    if (!engine) {
        qrDebug::Instance()->Error("Slider (%s): Script engine is not running", GetName().c_str());
        // CallScript tests this flag first, so a drag with many changes logs the error once and
        // not at every change.
        failed_ = true;
        return;
    }
    // The order in which signatures are tried decides which of two overloads wins.
    const std::pair<const char*, std::int32_t> signatures[] = {
        {"(int)", kArgumentInt}, {"(double)", kArgumentDouble}, {"(float)", kArgumentFloat}};
    for (const auto& [parameters, kind] : signatures) {
        event_.SetDeclaration("void " + functionName_ + parameters);
        if (!event_.Bind()) continue;
        // Recorded together with the binding, because CallScript picks the argument setter from it
        // and the setter has to match the bound signature.
        argumentKind_ = kind;
        context_.reset(engine->CreateContext());
        return;
    }
    // The event still carries the last declaration tried, so for a function named onMove the log
    // shows "void onMove(float)" although all three forms were tried.
    qrDebug::Instance()->Error("Slider (%s): Can't find matching script function: %s ", GetName().c_str(),
                               event_.GetDeclaration().c_str());
    failed_ = true;
}

void vylSlider::CallScript(float value) {
    if (functionName_.empty() || failed_) return;
    // The lookup waits for the first change that needs it; later changes reuse the bound event and
    // its context.
    if (!event_.IsBound()) ResolveScriptFunction();
    if (!context_ || !event_.IsBound()) return;
    if (context_->Prepare(&event_) < 0) {
        qrDebug::Instance()->Error("Slider: Failed to prepare script context");
        // Unbinding leaves failed_ false, so unlike a failed lookup this is tried again at the
        // next change.
        event_.Unbind();
        return;
    }
    switch (argumentKind_) {
    case kArgumentInt:
        // The integer travels as its 32-bit pattern: -1 is passed as 0xFFFFFFFF, which an int
        // parameter reads as -1 again.
        context_->SetArgDWord(0, static_cast<std::uint32_t>(TruncateToInt(static_cast<double>(value))));
        break;
    case kArgumentDouble:
        context_->SetArgDouble(0, static_cast<double>(value));
        break;
    default:
        context_->SetArgFloat(0, value);
        break;
    }
    // The function may delete this slider (a script destroying its story object): the run holds
    // the context and the event itself, and the slider is touched afterwards only while it is
    // still there. A change the function makes to this slider's value calls nothing meanwhile.
    const qrWeakRef<qrObject> self(this);
    // Moving the context out leaves context_ null. As long as event_ stays bound, a nested
    // CallScript then skips the lookup and returns at its context check, which stops the function
    // from re-entering itself through SetValue.
    std::unique_ptr<qrScriptContext> context = std::move(context_);
    vylAngelScriptEvent event = event_;
    const bool finished = event.Execute(context.get());
    // The local unique_ptr still owns the context here, so it is freed even though the slider that
    // held it is gone.
    if (!self) return;
    context_ = std::move(context);
    // A handler that failed is looked up again at the next change.
    if (!finished) ReleaseScript();
}

void vylSlider::WriteBinding(float value) const {
    if (objectName_.empty() || bindingName_.empty()) return;
    // The object is looked up by name at every change and no pointer is kept, so a change of scene
    // cannot leave a stale one behind. A missing object or socket drops the value.
    qrObject* object = FindLiveObject(objectName_);
    qrAttributeSocket* socket = object ? object->FindSocket(bindingName_) : nullptr;
    if (socket) socket->SetValue(value);
}

void vylSlider::WriteScroll(float value) const {
    if (objectName_.empty()) return;
    qrObject* object = FindLiveObject(objectName_);
    auto* canvas = object && object->IsA("ScrollCanvas") ? dynamic_cast<qrScrollCanvas*>(object) : nullptr;
    if (!canvas) return;
    // The current position is read first so that the other axis keeps its place: from (30, 80), a
    // vertical slider output of 200 gives (30, 200). The value is used as the position without
    // scaling, so the slider's range has to be in the canvas's scroll units.
    qrVector2 scroll = canvas->GetScrollPosition();
    (output_ == kOutputScrollX ? scroll.x : scroll.y) = value;
    canvas->SetScrollPosition(scroll);
}

// ---------------------------------------------------------------- XML

bool vylSlider::Load(qrXML* cursor) {
    if (!cursor) return false;
    // The binding belongs to the old function name. CallScript resolves only an unbound event, so
    // a binding kept here would go on calling the old function after the name is replaced.
    ReleaseScript();
    if (!vylSliderBase::Load(cursor)) return false;
    // All four names are read whatever the output is. A missing one becomes empty, and the output
    // that needs it then does nothing.
    variableName_ = cursor->ReadString("variable", "");
    functionName_ = cursor->ReadString("function", "");
    objectName_ = cursor->ReadString("object-name", "");
    bindingName_ = cursor->ReadString("binding-name", "");
    output_ = OutputFromWord(cursor->ReadString("output", ""));
    return true;
}

bool vylSlider::Save(qrXML* cursor, int flags) {
    if (!vylSliderBase::Save(cursor, flags)) return false;
    // The index is checked because SetOutput accepts any number: 7 is written as "var", in step
    // with the default branch below, which writes the variable's name.
    cursor->WriteString("output", kOutputWords[output_ >= 0 && output_ <= kOutputScrollY ? output_ : 0]);
    switch (output_) {
    case kOutputScript:
        cursor->WriteString("function", functionName_);
        break;
    case kOutputBinding:
        cursor->WriteString("object-name", objectName_);
        cursor->WriteString("binding-name", bindingName_);
        break;
    case kOutputScrollX:
    case kOutputScrollY:
        cursor->WriteString("object-name", objectName_);
        break;
    default:
        cursor->WriteString("variable", variableName_);
        break;
    }
    return true;
}

// ---------------------------------------------------------------- property sheet

void vylSlider::OnDirectionChanged(qrProperty* property, void* user) {
    (void)property;
    // The row edits vertical_ in place, so what remains is to place the thumb along the new
    // direction.
    if (auto* slider = static_cast<vylSlider*>(user)) slider->LayoutThumb();
}

// The row edits a copy, so the typed number passes through SetValue, which clamps it and moves the
// thumb.
void vylSlider::OnValueEdited(qrProperty* property, void* user) {
    (void)property;
    if (auto* slider = static_cast<vylSlider*>(user)) slider->SetValue(slider->editedValue_);
}

// Both ends go in together whichever was edited. SetRange sorts them, so 5 and 2 become the range
// 2 to 5.
void vylSlider::OnRangeEdited(qrProperty* property, void* user) {
    (void)property;
    if (auto* slider = static_cast<vylSlider*>(user))
        slider->SetRange({slider->editedMin_, slider->editedMax_});
}

// The choice of rows depends on the output and, for a binding, on the object's name; both rows use
// this handler to tell the sheet.
void vylSlider::OnOutputChanged(qrProperty* property, void* user) {
    (void)user;
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

// Blanks must stay out of functionName_, since ResolveScriptFunction builds a declaration from it.
// The typed text is held apart and only its first word is taken.
void vylSlider::OnFunctionTyped(qrProperty* property, void* user) {
    (void)property;
    if (auto* slider = static_cast<vylSlider*>(user))
        slider->functionName_ = FirstWord(slider->typedFunction_);
}

void vylSlider::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The handlers cast the void* back to vylSlider*, so exactly that type has to go in: with
    // several bases, a pointer to another base may hold a different address.
    void* const self = static_cast<vylSlider*>(this);
    BuildNameProperty(sheet);
    sheet->AddTitle("Slider");
    qrPropEnum* direction = sheet->AddEnum("Direction", &vertical_, &OnDirectionChanged, self);
    direction->AddChoice("Horizontal");
    direction->AddChoice("Vertical");
    // The copies are refreshed at every build, before their rows are added, because the value and
    // range may have changed since the last one.
    editedValue_ = GetValue();
    sheet->AddFloat("Value", &editedValue_, -FLT_MAX, FLT_MAX, &OnValueEdited, self);
    editedMin_ = GetMin();
    editedMax_ = GetMax();
    sheet->AddFloat("Min/Max", &editedMin_, -FLT_MAX, FLT_MAX, &OnRangeEdited, self)->SetSameRow(1);
    sheet->AddFloat("", &editedMax_, -FLT_MAX, FLT_MAX, &OnRangeEdited, self);
    qrPropEnum* output = sheet->AddEnum("Output to", &output_, &OnOutputChanged, self);
    for (const char* choice : kOutputChoices)
        output->AddChoice(choice);
    switch (output_) {
    case kOutputVariable:
        sheet->AddString("Variable name", &variableName_);
        break;
    case kOutputScript:
        typedFunction_ = functionName_;
        sheet->AddString("Function name", &typedFunction_, &OnFunctionTyped, self);
        break;
    case kOutputBinding: {
        sheet->AddString("Object", &objectName_, &OnOutputChanged, self);
        qrObject* object = FindLiveObject(objectName_);
        // Without a live object there are no names to offer; the binding row is left out and
        // bindingName_ keeps its text.
        if (!object) break;
        std::vector<std::string> names;
        object->CollectAttributeNames(names);
        // std::unique removes only neighbouring duplicates, hence the sort first: "x", "alpha",
        // "x" becomes "alpha", "x". Repeats can occur because an object may add its parts' names
        // to its own, as sliders do.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        qrPropStringEnum* binding = sheet->AddStringEnum("Binding name", &bindingName_);
        for (const std::string& name : names)
            binding->AddChoice(name);
        break;
    }
    // Both scroll outputs need the canvas's name and nothing more.
    default:
        sheet->AddString("Object", &objectName_);
        break;
    }
}
