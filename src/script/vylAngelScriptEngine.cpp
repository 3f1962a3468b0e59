// The AngelScript engine of the story: set-up, builds, single statements, the declaration map
// and event tables with their XML, and the time-out every script runs under.
#include "script/vylAngelScriptEngine.h"

#include <angelscript.h>

#include <exception>
#include <vector>

#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "platform/win32/CRuntime.h"
#include "platform/win32/TickCount.h"
#include "script/ASColor.h"
#include "script/ASDebug.h"
#include "script/ASKeptText.h"
#include "script/ASKeyboard.h"
#include "script/ASMath.h"
#include "script/ASMemory.h"
#include "script/ASSetup.h"
#include "script/ASVariantBindings.h"
#include "script/ASVector2.h"
#include "script/ASVector3.h"
#include "script/ASVector4.h"
#include "script/vylAngelScriptContext.h"
#include "script/vylScriptNesting.h"
#include "script/vylScriptPreprocessor.h"

using namespace AngelScript;

namespace {

// Shared by every engine of the process, so that no two builds ever share a number.
std::uint64_t g_lastBuildNumber = 0;

const char* const kModuleName = "";

} // namespace

vylAngelScriptEngine::vylAngelScriptEngine() {
    qrInputManager::Instance()->AddMouseListener(this);
    Current = this;
}

vylAngelScriptEngine::~vylAngelScriptEngine() {
    if (qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
    if (Current == this) Current = nullptr;
    Shutdown();
}

bool vylAngelScriptEngine::Init() {
    SetBuilt(false);
    if (engine_) Shutdown();
    engine_ = ASCreateScriptEngine();
    if (!engine_) return false;
    AS_CHECK(engine_->SetMessageCallback(asFUNCTION(OnCompilerMessage), this, asCALL_CDECL));
    AS_CHECK(engine_->SetContextCallbacks(RequestContext, ReturnContext, this));
    RegisterInterface(engine_);
    qrDebug::Instance()->Log("Angelscript version: %s", asGetLibraryVersion());
    return true;
}

void vylAngelScriptEngine::RegisterInterface(asIScriptEngine* engine) {
    ASRegisterAddOns(engine);
    AS_CHECK(engine->RegisterTypedef("UID", "uint32"));
    AS_CHECK(engine->RegisterEnum("BlendingMode"));
    AS_CHECK(engine->RegisterEnumValue("BlendingMode", "BLEND_NORMAL", 0));
    AS_CHECK(engine->RegisterEnumValue("BlendingMode", "BLEND_ADD", 2));
    AS_CHECK(engine->RegisterEnumValue("BlendingMode", "BLEND_MULTIPLY", 1));
    RegisterScriptVector2(engine);
    RegisterScriptVector3(engine);
    RegisterScriptVector4(engine);
    RegisterScriptColor(engine);
    RegisterScriptVariant(engine);
    RegisterKeyboardBindings(engine);
    RegisterDebugBindings(engine);
    RegisterMathBindings(engine);
}

void vylAngelScriptEngine::Shutdown() {
    if (!engine_) return;
    DiscardModule();
    engine_->ShutDownAndRelease();
    engine_ = nullptr;
}

void vylAngelScriptEngine::DiscardModule() {
    buildNumber_ = ++g_lastBuildNumber;
    if (engine_) engine_->DiscardModule(kModuleName);
}

void vylAngelScriptEngine::Discard() {
    if (engine_) DiscardModule();
    SetBuilt(false);
}

void vylAngelScriptEngine::ClearFunctionMap() {
    functions_.clear();
    mapBuild_ = 0;
    SetBuilt(false);
}

void vylAngelScriptEngine::AddFunction(int id, const std::string& declaration) {
    functions_[declaration] = id;
}

int vylAngelScriptEngine::FindFunction(const std::string& declaration) const {
    if (declaration.empty()) return -1;
    const auto it = functions_.find(declaration);
    return it == functions_.end() ? -1 : it->second;
}

int vylAngelScriptEngine::FindEventHandler(const std::string& objectName, unsigned eventId) const {
    if (objectName.empty() || eventId >= kScriptEventCount) return -1;
    const vylScriptEventTable& table = eventTables_[eventId];
    const auto it = table.find(objectName);
    return it == table.end() ? -1 : FindFunction(it->second);
}

void vylAngelScriptEngine::ListEventHandlers(unsigned eventId, std::list<std::string>& out) const {
    if (eventId >= kScriptEventCount) return;
    for (const auto& [name, declaration] : eventTables_[eventId])
        out.push_back(name);
}

void vylAngelScriptEngine::ClearEventTables() {
    for (vylScriptEventTable& table : eventTables_)
        table.clear();
}

void vylAngelScriptEngine::SetTimeout(std::uint32_t milliseconds) {
    const std::uint32_t now = win32::CoarseTickCount();
    guard_.deadline = now + milliseconds;
    guard_.started = true;
    // An abort asked for after the last run had ended stopped nothing.
    guard_.outOfMemory = false;
    // A run nested in another (a handler a script fires, a statement it runs) goes on with the
    // outer run's heap base and readings: what the outer run made before it still counts.
    if (IsRunning()) return;
    guard_.heapReadAt = now;
    guard_.heapBase = 0;
}

void vylAngelScriptEngine::StartRun() {
    SetTimeout(kTimeout);
    if (!IsRunning()) TakeHeapBase(guard_, ASHeapInUse());
}

// Texts kept by objects that went since the last base are no longer held: given back before the
// run counts from what is held, so that giving them back later, when the heap let go of them
// long before, makes no room for what is not counted.
void vylAngelScriptEngine::TakeHeapBase(Guard& guard, std::size_t heap) {
    ASForgetGoneHolders();
    guard.heapBase = heap;
    guard.heldBase = ASMemoryHeld();
}

bool vylAngelScriptEngine::ReportOutOfMemory() {
    if (!guard_.outOfMemory) return false;
    guard_.outOfMemory = false;
    const std::string message = win32::Format(
        "Script: The script was aborted for using more than %zu MB of memory.", ASMemoryLimit() >> 20);
    ReportRunFailure(message);
    return true;
}

void vylAngelScriptEngine::ReportRunFailure(const std::string& message) {
    qrDebug::Instance()->Print(message.c_str(), qrDebug::kError, false);
    SendMessage(kError, message);
}

void vylAngelScriptEngine::ReportError(const std::string& message, bool error) {
    SendMessage(error ? kError : kInformation, message);
}

void vylAngelScriptEngine::Preprocess(std::string& text) {
    vylScriptPreprocessor(&eventTables_).Preprocess(text);
}

asIScriptFunction* vylAngelScriptEngine::GetFunction(int id, std::uint64_t build) const {
    if (!engine_ || build == 0 || build != buildNumber_) return nullptr;
    return engine_->GetFunctionById(id);
}

bool vylAngelScriptEngine::CheckNesting(const std::string& section, const std::string& text) {
    vylScriptNesting::Position at;
    if (vylScriptNesting::Check(text, at)) return true;
    const std::string message =
        at.templates ? win32::Format("Template types nested deeper than %d levels",
                                     vylScriptNesting::kMaxTemplateDepth)
                     : win32::Format("The script nests deeper than %d levels", vylScriptNesting::kMaxDepth);
    engine_->WriteMessage(section.c_str(), at.row, at.column, asMSGTYPE_ERROR, message.c_str());
    return false;
}

void vylAngelScriptEngine::Fail(const char* logLine, const char* message) {
    qrDebug::Instance()->Error("%s", logLine);
    SendMessage(kError, message);
}

void vylAngelScriptEngine::OnCompilerMessage(const asSMessageInfo* message, void* param) {
    auto* self = static_cast<vylAngelScriptEngine*>(param);
    const char* label = "INFO";
    int severity = kInformation;
    if (message->type == asMSGTYPE_ERROR) {
        label = "ERR";
        severity = kError;
    } else if (message->type == asMSGTYPE_WARNING) {
        label = "WARN";
        severity = kWarning;
    }
    const std::string line = win32::Format("Script: %s (%d, %d) : %s : %s", message->section, message->row,
                                           message->col, label, message->message);
    // Every compiler message is an error line of the log, whatever its type; the console hears
    // it once, through the engine.
    qrDebug::Instance()->Print(line.c_str(), qrDebug::kError, false);
    self->lastText_ = message->message;
    self->lastRow_ = message->row;
    self->lastColumn_ = message->col;
    self->lastSection_ = message->section;
    self->SendMessage(severity, line);
}

void vylAngelScriptEngine::TimeoutLineCallback(asIScriptContext* context, Guard* guard) {
    // The first callback of a run comes right after its deadline was set, and the library calls
    // once more after a run has ended, when nothing can be stopped: most handlers never loop,
    // and read the clock only for their deadline.
    if (guard->started) {
        guard->started = false;
        return;
    }
    if (context->GetState() != asEXECUTION_ACTIVE) return;
    const std::uint32_t now = win32::CoarseTickCount();
    // The tick count wraps every 49.7 days: compare through the signed difference.
    if (static_cast<std::int32_t>(now - guard->deadline) > 0) {
        context->Suspend();
        return;
    }
    if (!ASHeldOverLimit() && !HeapOverLimit(*guard, now)) return;
    guard->outOfMemory = true;
    context->Abort();
}

bool vylAngelScriptEngine::HeapOverLimit(Guard& guard, std::uint32_t now) {
    if (now - guard.heapReadAt < kHeapReadInterval) return false;
    guard.heapReadAt = now;
    const std::size_t heap = ASHeapInUse();
    if (guard.heapBase == 0) {
        TakeHeapBase(guard, heap);
        return false;
    }
    const std::size_t held = ASMemoryHeld();
    // What the heap grew by beyond what the count grew by since the run's base; either may
    // have shrunk, and what a script let go of that was counted makes no room for what is not.
    const auto change = [](std::size_t now, std::size_t base) {
        return static_cast<std::int64_t>(now) - static_cast<std::int64_t>(base);
    };
    const std::int64_t uncounted = change(heap, guard.heapBase) - change(held, guard.heldBase);
    return uncounted > 0 && static_cast<std::size_t>(uncounted) > ASMemoryLimit() - held;
}

// The contexts the library makes for itself (the global variables' initialisers that a build
// runs, a script object's destructor) stop at the deadline too, so a build never hangs on a
// script that does not end. The library holds one only while it runs a script in it: a run
// that starts meanwhile is nested in that one.
asIScriptContext* vylAngelScriptEngine::RequestContext(asIScriptEngine*, void* param) {
    auto* self = static_cast<vylAngelScriptEngine*>(param);
    asIScriptContext* context = self->NewScriptContext();
    if (context) ++self->running_;
    return context;
}

void vylAngelScriptEngine::ReturnContext(asIScriptEngine*, asIScriptContext* context, void* param) {
    --static_cast<vylAngelScriptEngine*>(param)->running_;
    context->Release();
}

asIScriptContext* vylAngelScriptEngine::NewScriptContext() {
    if (!engine_) return nullptr;
    asIScriptContext* context = engine_->CreateContext();
    if (!context) {
        Fail("Script engine: Failed to create context", "Failed to create context");
        return nullptr;
    }
    AS_CHECK(context->SetLineCallback(asFUNCTION(TimeoutLineCallback), &guard_, asCALL_CDECL));
    return context;
}

qrScriptContext* vylAngelScriptEngine::CreateContext() {
    asIScriptContext* context = NewScriptContext();
    return context ? new vylAngelScriptContext(this, context) : nullptr;
}

bool vylAngelScriptEngine::Build() {
    // The map goes with the tables: after a failed build no declaration names an old function.
    ClearFunctionMap();
    ClearEventTables();
    SetBuilt(false);
    if (GetScripts().empty()) return true;
    if (!engine_) {
        Fail("Script build: Script engine is not initialized", "Script engine is not initialized");
        return false;
    }
    buildNumber_ = ++g_lastBuildNumber;
    asIScriptModule* module = engine_->GetModule(kModuleName, asGM_ALWAYS_CREATE);
    bool nestedTooDeep = false;
    for (const auto& [name, entry] : GetScripts()) {
        const std::string& body = entry->GetBody();
        std::string text = body.substr(0, body.find('\0'));
        Preprocess(text);
        if (!CheckNesting(name, text)) {
            nestedTooDeep = true;
            continue;
        }
        if (module->AddScriptSection(name.c_str(), text.c_str(), text.size(), 0) < 0) {
            Fail("Script build: Failed to add script section", "Failed to add script section");
            return false;
        }
    }
    StartRun();
    if (nestedTooDeep || module->Build() < 0) {
        ReportOutOfMemory();
        SendMessage(kError, "Build failed");
        return false;
    }
    for (asUINT i = 0; i < module->GetFunctionCount(); ++i) {
        const asIScriptFunction* function = module->GetFunctionByIndex(i);
        if (function) AddFunction(function->GetId(), function->GetDeclaration(true));
    }
    mapBuild_ = buildNumber_;
    SendMessage(kBuildSucceeded, "All scripts successfully built. No errors found.");
    SetBuilt(true);
    return true;
}

bool vylAngelScriptEngine::BuildString(std::string code) {
    if (!engine_) {
        Fail("Script build: Script engine is not initialized", "No scriptengine");
        return false;
    }
    buildNumber_ = ++g_lastBuildNumber;
    asIScriptModule* module = engine_->GetModule(kModuleName, asGM_ALWAYS_CREATE);
    std::vector<std::string> includes;
    vylScriptPreprocessor::ScanIncludes(code, includes);
    bool nestedTooDeep = false;
    for (const std::string& name : includes) {
        const qrScriptEntry* entry = FindScript(name);
        if (entry && !CheckNesting(name, entry->GetBody())) {
            nestedTooDeep = true;
            continue;
        }
        if (!entry ||
            module->AddScriptSection(name.c_str(), entry->GetBody().c_str(), entry->GetBody().size(), 0) < 0)
            Fail("Script build: Failed to add script section", "Failed to add script section");
    }
    Preprocess(code);
    if (!CheckNesting("script", code)) nestedTooDeep = true;
    if (!nestedTooDeep && module->AddScriptSection("script", code.c_str(), code.size(), 0) < 0) {
        Fail("Script build: Failed to add script section", "Failed to add script section");
        return false;
    }
    StartRun();
    if (nestedTooDeep || module->Build() < 0) {
        ReportOutOfMemory();
        SendMessage(kError, "Build failed");
        return false;
    }
    SendMessage(kBuildSucceeded, "Script successfully built. No errors found.");
    return true;
}

bool vylAngelScriptEngine::ExecuteString(std::string statement) {
    if (!engine_) {
        Fail("Script: Script engine is not initialized", "Script engine is not initialized");
        return false;
    }
    Preprocess(statement);
    if (!CheckNesting("ExecuteString", statement)) {
        SendMessage(kError, "Invalid script statement");
        return false;
    }
    // A statement run from inside a handler gives the handler its own deadline back.
    const std::uint32_t outer = guard_.deadline;
    StartRun();
    int result = asERROR;
    try {
        result = RunStatement(statement);
    } catch (const std::exception& e) {
        SendMessage(kError, std::string("A critical error has occured in the script engine: ") + e.what());
        guard_.deadline = outer;
        return false;
    } catch (...) {
        SendMessage(kError, "A critical error has occured in the script engine: unknown exception");
        guard_.deadline = outer;
        return false;
    }
    guard_.deadline = outer;
    if (result < 0) {
        SendMessage(kError, "Invalid script statement");
        return false;
    }
    return result != asEXECUTION_EXCEPTION && result != asEXECUTION_SUSPENDED &&
           result != asEXECUTION_ABORTED;
}

int vylAngelScriptEngine::RunStatement(const std::string& statement) {
    const std::string code = "void ExecuteString() {\n" + statement + "\n;}";
    asIScriptModule* module = engine_->GetModule(kModuleName, asGM_ONLY_IF_EXISTS);
    if (!module) module = engine_->GetModule("ExecuteString", asGM_ALWAYS_CREATE);
    asIScriptFunction* function = nullptr;
    int result = module->CompileFunction("ExecuteString", code.c_str(), -1, 0, &function);
    if (result < 0) return result;
    asIScriptContext* context = NewScriptContext();
    result = context ? context->Prepare(function) : asERROR;
    if (result >= 0) {
        const Running running(*this);
        result = context->Execute();
        if (result == asEXECUTION_EXCEPTION) SendMessage(kError, context->GetExceptionString());
        if (result == asEXECUTION_SUSPENDED) {
            // Still running at the deadline: stopped for good, and the caller hears of it.
            context->Abort();
            ReportRunFailure("Script: The script was aborted due to timing out.");
        }
        if (result == asEXECUTION_ABORTED) ReportOutOfMemory();
    }
    if (context) context->Release();
    function->Release();
    return result;
}

bool vylAngelScriptEngine::Load(qrXML* cursor) {
    if (!qrScriptEngine::Load(cursor)) return false;
    if (cursor->EnterChild("ScriptMeta")) {
        ClearFunctionMap();
        if (cursor->EnterChild("Method")) {
            do {
                AddFunction(0, cursor->ReadString("decl", ""));
            } while (cursor->NextSibling("Method"));
            cursor->LeaveChild();
        }
        ClearEventTables();
        if (cursor->EnterChild("Events")) {
            do {
                const int index = cursor->ReadInt("index", 0);
                // An index outside the tables names no event: its entries are dropped.
                if (index < 0 || index >= static_cast<int>(kScriptEventCount) || !cursor->EnterChild("Event"))
                    continue;
                do {
                    eventTables_[index][cursor->ReadString("object", "")] = cursor->ReadString("decl", "");
                } while (cursor->NextSibling("Event"));
                cursor->LeaveChild();
            } while (cursor->NextSibling("Events"));
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
    SetBuilt(false);
    return true;
}

bool vylAngelScriptEngine::Save(qrXML* cursor) {
    if (!qrScriptEngine::Save(cursor)) return false;
    cursor->AddChild("ScriptMeta");
    for (const auto& [declaration, id] : functions_) {
        cursor->AddChild("Method");
        cursor->WriteString("decl", declaration);
        cursor->LeaveChild();
    }
    for (unsigned index = 0; index < kScriptEventCount; ++index) {
        cursor->AddChild("Events");
        cursor->WriteInt("index", static_cast<int>(index));
        for (const auto& [object, declaration] : eventTables_[index]) {
            cursor->AddChild("Event");
            cursor->WriteString("object", object);
            cursor->WriteString("decl", declaration);
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
    cursor->LeaveChild();
    return true;
}

void vylAngelScriptEngine::OnMouseMove(qrMouseEvent& event) {
    WindowToScene(event.x, event.y, mouseX_, mouseY_);
}

void vylAngelScriptEngine::WindowToScene(int x, int y, int& sceneX, int& sceneY) const {
    sceneX = x;
    sceneY = y;
}
