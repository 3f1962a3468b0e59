// The AngelScript context of one owner, and the further ones of its nested firings.
#include "script/vylAngelScriptContext.h"

#include <angelscript.h>

#include <typeinfo>

#include "script/vylAngelScriptEngine.h"
#include "script/vylAngelScriptEvent.h"

using namespace AngelScript;

// Runs one owner's event handlers on a list of library contexts, with current_ naming the one that
// arguments, execution and results go to. Prepare picks a context that is not running and makes it
// current, the SetArg calls fill it, Execute runs it and the GetReturn calls read it. When a
// handler fires another event of its owner, Prepare moves current_ to a different context, and
// Execute points it back once its own run returns.
vylAngelScriptContext::vylAngelScriptContext(vylAngelScriptEngine* engine, asIScriptContext* context)
    : qrScriptContext(engine), engine_(engine) {
    SetContext(context);
}

vylAngelScriptContext::~vylAngelScriptContext() {
    Release();
}

// Gives back one reference for each held context; a second call finds an empty list and does
// nothing.
int vylAngelScriptContext::Release() {
    for (asIScriptContext* context : contexts_)
        context->Release();
    contexts_.clear();
    current_ = nullptr;
    return 0;
}

// Takes over the caller's reference without adding one; Release gives it back later.
void vylAngelScriptContext::SetContext(asIScriptContext* context) {
    Release();
    if (!context) return;
    contexts_.push_back(context);
    current_ = context;
}

// The list grows to the deepest nesting reached: while A runs, an event fired by its handler gets
// B, and with B running too the next gets C; later firings reuse them.
asIScriptContext* vylAngelScriptContext::IdleContext() {
    // The one that ran last has nearly always ended: asked first, it spares a look at the list.
    if (current_ && current_->GetState() != asEXECUTION_ACTIVE) return current_;
    // After Release no new context is made, so Prepare answers -1.
    if (contexts_.empty()) return nullptr;
    for (asIScriptContext* context : contexts_) {
        if (context->GetState() != asEXECUTION_ACTIVE) return context;
    }
    // Comes with the engine's line callback, so nested runs stop at the deadline too.
    asIScriptContext* context = engine_->NewScriptContext();
    if (context) contexts_.push_back(context);
    return context;
}

int vylAngelScriptContext::Prepare(qrScriptEvent* event) {
    // The engine's one event class, asked by its exact type: a dynamic_cast would search the
    // class tree at every firing.
    if (!event || typeid(*event) != typeid(vylAngelScriptEvent)) return asINVALID_ARG;
    const auto* scriptEvent = static_cast<const vylAngelScriptEvent*>(event);
    // A context that outlived its engine runs nothing more.
    if (engine_ != vylAngelScriptEngine::Current) return asERROR;
    asIScriptContext* context = IdleContext();
    if (!context) return -1;
    current_ = context;
    // The build number must match the engine's present one: an event bound in build 3 gets null in
    // build 4, rather than whatever function now has its id.
    asIScriptFunction* function = engine_->GetFunction(scriptEvent->GetFunctionId(), scriptEvent->GetBuild());
    if (!function) return asNO_FUNCTION;
    return context->Prepare(function);
}

// Passes on the library's result, such as 1 when the line callback suspended the run at its
// deadline. The caller then has to call Abort before preparing that context again, since the
// library refuses to prepare a suspended one.
int vylAngelScriptContext::Execute() {
    asIScriptContext* context = current_;
    if (!context) return -1;
    // A context that outlived its engine runs nothing more.
    if (engine_ != vylAngelScriptEngine::Current) return asERROR;
    const vylAngelScriptEngine::Running running(*engine_);
    const int result = context->Execute();
    // A nested firing made another context current; the caller reads this one.
    current_ = context;
    return result;
}

int vylAngelScriptContext::GetState() const {
    return current_ ? current_->GetState() : -1;
}

int vylAngelScriptContext::Unprepare() {
    return current_ ? current_->Unprepare() : -1;
}
int vylAngelScriptContext::Abort() {
    return current_ ? current_->Abort() : -1;
}
int vylAngelScriptContext::Suspend() {
    return current_ ? current_->Suspend() : -1;
}
// Arguments count from 0 and are set between Prepare and Execute.
int vylAngelScriptContext::SetArgByte(unsigned index, std::uint8_t value) {
    return current_ ? current_->SetArgByte(index, value) : -1;
}
int vylAngelScriptContext::SetArgWord(unsigned index, std::uint16_t value) {
    return current_ ? current_->SetArgWord(index, value) : -1;
}
int vylAngelScriptContext::SetArgDWord(unsigned index, std::uint32_t value) {
    return current_ ? current_->SetArgDWord(index, value) : -1;
}
int vylAngelScriptContext::SetArgQWord(unsigned index, std::uint64_t value) {
    return current_ ? current_->SetArgQWord(index, value) : -1;
}
int vylAngelScriptContext::SetArgFloat(unsigned index, float value) {
    return current_ ? current_->SetArgFloat(index, value) : -1;
}
int vylAngelScriptContext::SetArgDouble(unsigned index, double value) {
    return current_ ? current_->SetArgDouble(index, value) : -1;
}
int vylAngelScriptContext::SetArgAddress(unsigned index, void* address) {
    return current_ ? current_->SetArgAddress(index, address) : -1;
}
int vylAngelScriptContext::SetArgObject(unsigned index, void* object) {
    return current_ ? current_->SetArgObject(index, object) : -1;
}
void* vylAngelScriptContext::GetAddressOfArg(unsigned index) {
    return current_ ? current_->GetAddressOfArg(index) : nullptr;
}
// 0 also stands for no context, so the value means something only after Execute answered 0,
// finished.
std::uint8_t vylAngelScriptContext::GetReturnByte() {
    return current_ ? current_->GetReturnByte() : 0;
}
std::uint16_t vylAngelScriptContext::GetReturnWord() {
    return current_ ? current_->GetReturnWord() : 0;
}
std::uint32_t vylAngelScriptContext::GetReturnDWord() {
    return current_ ? current_->GetReturnDWord() : 0;
}
std::uint64_t vylAngelScriptContext::GetReturnQWord() {
    return current_ ? current_->GetReturnQWord() : 0;
}
float vylAngelScriptContext::GetReturnFloat() {
    return current_ ? current_->GetReturnFloat() : 0.0f;
}
double vylAngelScriptContext::GetReturnDouble() {
    return current_ ? current_->GetReturnDouble() : 0.0;
}
void* vylAngelScriptContext::GetReturnAddress() {
    return current_ ? current_->GetReturnAddress() : nullptr;
}
// The context keeps its own reference to the object; a caller that holds on to it must add
// another.
void* vylAngelScriptContext::GetReturnObject() {
    return current_ ? current_->GetReturnObject() : nullptr;
}
void* vylAngelScriptContext::GetAddressOfReturnValue() {
    return current_ ? current_->GetAddressOfReturnValue() : nullptr;
}
