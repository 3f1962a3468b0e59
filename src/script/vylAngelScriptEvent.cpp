// Binding script events and running them under the time-out.
#include "script/vylAngelScriptEvent.h"

#include <angelscript.h>

#include <exception>

#include "core/qrDebug.h"
#include "platform/win32/CRuntime.h"
#include "script/vylAngelScriptContext.h"
#include "script/vylAngelScriptEngine.h"
#include "script/vylScriptEngineHolder.h"

using namespace AngelScript;

namespace {

// The installed engine when it is the live AngelScript one. Every firing asks, so it is known
// by its address rather than by comparing type names.
vylAngelScriptEngine* AngelScriptEngine() {
    // This runs at every bind and every firing, so an event keeps no engine pointer of its own. A
    // null result means there is nothing to bind to or run on, also when the live engine is not
    // the one the holder has installed.
    vylAngelScriptEngine* engine = vylAngelScriptEngine::Current;
    if (!engine || !vylScriptEngineHolder::Exists()) return nullptr;
    return vylScriptEngineHolder::Instance()->GetEngine() == engine ? engine : nullptr;
}

// Gives the outer run its deadline back when a nested run ends.
class NestedDeadline {
public:
    // The outer deadline is read in the initializer list, before SetTimeout overwrites it. If the
    // outer run must end at tick 12000 and a handler fires at 9000, the nested run gets 14000 and
    // the destructor puts 12000 back.
    explicit NestedDeadline(vylAngelScriptEngine* engine) : engine_(engine), outer_(engine->GetDeadline()) {
        engine_->SetTimeout(vylAngelScriptEngine::kTimeout);
    }
    ~NestedDeadline() { engine_->SetDeadline(outer_); }
    NestedDeadline(const NestedDeadline&) = delete;
    NestedDeadline& operator=(const NestedDeadline&) = delete;

private:
    vylAngelScriptEngine* engine_;
    std::uint32_t outer_;
};

} // namespace

bool vylAngelScriptEvent::Bind() {
    if (bound_) Unbind();
    vylAngelScriptEngine* engine = AngelScriptEngine();
    if (GetDeclaration().empty() || !engine) {
        Unbind();
        return false;
    }
    // A declaration the map does not hold comes back as -1, which BindTo turns into the unbound
    // state.
    BindTo(engine->FindFunction(GetDeclaration()), engine->GetFunctionMapBuild());
    return bound_;
}

bool vylAngelScriptEvent::BindEvent(const std::string& objectName, unsigned eventId) {
    if (bound_) Unbind();
    vylAngelScriptEngine* engine = AngelScriptEngine();
    if (!engine) {
        Unbind();
        return false;
    }
    BindTo(engine->FindEventHandler(objectName, eventId), engine->GetFunctionMapBuild());
    return bound_;
}

void vylAngelScriptEvent::BindTo(int id, std::uint64_t build) {
    functionId_ = id;
    // Id 0 counts as a function; only negative ids leave the event unbound. The build is kept
    // beside the id because a later build may reuse the number.
    build_ = id >= 0 ? build : 0;
    bound_ = id >= 0;
}

void vylAngelScriptEvent::Unbind() {
    functionId_ = -1;
    build_ = 0;
    bound_ = false;
}

void vylAngelScriptEvent::Fail(const std::string& message, vylAngelScriptEngine* reportTo) {
    if (reportTo)
        reportTo->ReportRunFailure(message);
    else
        qrDebug::Instance()->Error("%s", message.c_str());
    Unbind();
}

bool vylAngelScriptEvent::Execute(qrScriptContext* context) {
    vylAngelScriptEngine* engine = AngelScriptEngine();
    // The engine makes every context of its own as a vylAngelScriptContext.
    if (!context || !engine || context->GetEngine() != engine) return false;
    auto* scriptContext = static_cast<vylAngelScriptContext*>(context);
    // Placed before the first check that can fail after it, so each return below, early or late,
    // gives the outer run its deadline back.
    const NestedDeadline deadline(engine);
    // A context runs once per preparation: one that has finished, or was never prepared, is
    // refused here and the event stays bound.
    if (scriptContext->GetState() != asEXECUTION_PREPARED) return false;
    int result = asERROR;
    try {
        result = scriptContext->Execute();
    } catch (const std::exception& e) {
        scriptContext->Abort();
        Fail(std::string("Script: A critical error has occured in the script engine: ") + e.what(), nullptr);
        return false;
    } catch (...) {
        scriptContext->Abort();
        Fail("Script: A critical error has occured in the script engine: unknown exception", nullptr);
        return false;
    }
    switch (result) {
    case asEXECUTION_FINISHED:
        return true;
    case asEXECUTION_SUSPENDED:
        // Only the deadline suspends a handler.
        scriptContext->Abort();
        // Fail unbinds the event, so the next firing cannot cost another five seconds.
        Fail("Script: The script was aborted due to timing out.", engine);
        return false;
    case asEXECUTION_ABORTED:
        // ReportOutOfMemory has already reported the cause when it returns true, so that branch
        // only unbinds; going through Fail would report it twice.
        if (engine->ReportOutOfMemory()) {
            // What the script held goes with its variables, now rather than at the next run.
            scriptContext->Unprepare();
            Unbind();
        } else {
            Fail("Script: The script was aborted before it could finish. It probably timed out.", nullptr);
        }
        return false;
    case asEXECUTION_EXCEPTION: {
        asIScriptContext* library = scriptContext->GetContext();
        // The library may return null here, which std::string must not be built from. The copy
        // serves both messages below.
        const std::string text = library->GetExceptionString() ? library->GetExceptionString() : "";
        engine->ReportError(
            win32::Format("Script: (%d) : %s ", library->GetExceptionLineNumber(), text.c_str()), true);
        Fail(win32::Format("Script: The script ended with an exception (%s)", text.c_str()), nullptr);
        return false;
    }
    default:
        // Also reached by the library's negative error codes, such as asERROR.
        Fail("Script: Unknown script error", nullptr);
        return false;
    }
}
