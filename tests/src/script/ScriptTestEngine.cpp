// The single-binding test engine.
#include "ScriptTestEngine.h"

#include <gtest/gtest.h>

#include <angelscript/scriptstdstring.h>

#include "script/ASSetup.h"

using namespace AngelScript;

namespace {

// The param is the engine object given to SetMessageCallback. Messages pile up over the object's
// life, since nothing here clears them; Evaluate prints the latest.
void OnMessage(const asSMessageInfo* message, void* param) {
    static_cast<ScriptTestEngine*>(param)->compilerMessages.push_back(message->message);
}

} // namespace

ScriptTestEngine::ScriptTestEngine() {
    engine_ = ASCreateScriptEngine();
    // Set before the add-ons are registered so that messages from their registration are collected
    // too.
    engine_->SetMessageCallback(asFUNCTION(OnMessage), this, asCALL_CDECL);
    ASRegisterAddOns(engine_);
    reporter_.AddObserver(&reports_);
}

ScriptTestEngine::~ScriptTestEngine() {
    // The context and function hold references into the engine, so they go before it is shut down.
    Finish();
    engine_->ShutDownAndRelease();
}

// A report of another severity fails the running test, yet its text is still recorded.
void ScriptTestEngine::Reports::OnScriptMessage(int severity, std::string text) {
    EXPECT_EQ(severity, qrScriptEngine::kError) << text;
    texts.push_back(text);
}

std::vector<std::string> ScriptTestEngine::TakeReports() {
    std::vector<std::string> out;
    // Swapping with an empty list hands over the reports and starts the next count from zero.
    out.swap(reports_.texts);
    return out;
}

// Clearing the pointers lets this run repeatedly, from each Evaluate and again from the
// destructor.
void ScriptTestEngine::Finish() {
    if (context_) context_->Release();
    if (function_) function_->Release();
    context_ = nullptr;
    function_ = nullptr;
}

// The returned context stays owned by this object and is valid until the next evaluation; null
// means the failure is already reported.
asIScriptContext* ScriptTestEngine::Evaluate(const char* type, const std::string& expression) {
    Finish();
    asIScriptModule* module = engine_->GetModule("test", asGM_ALWAYS_CREATE);
    // The word return anywhere in the text makes it a list of statements. Thus 1 + 2 becomes
    // return 1 + 2; while int i = 3; return i; is kept.
    const std::string body =
        expression.find("return") == std::string::npos ? "return " + expression + ";" : expression;
    const std::string code = std::string(type) + " f() {\n" + body + "\n}";
    if (module->CompileFunction("test", code.c_str(), 0, 0, &function_) < 0) {
        ADD_FAILURE() << "does not compile: " << code << "\n"
                      << (compilerMessages.empty() ? "" : compilerMessages.back());
        return nullptr;
    }
    context_ = engine_->CreateContext();
    context_->Prepare(function_);
    const int result = context_->Execute();
    if (result != asEXECUTION_FINISHED) {
        ADD_FAILURE() << "did not finish (" << result << "): " << code << "\n"
                      << (result == asEXECUTION_EXCEPTION ? context_->GetExceptionString() : "");
        return nullptr;
    }
    return context_;
}

float ScriptTestEngine::Float(const std::string& expression) {
    asIScriptContext* context = Evaluate("float", expression);
    return context ? context->GetReturnFloat() : 0.0f;
}

double ScriptTestEngine::Double(const std::string& expression) {
    asIScriptContext* context = Evaluate("double", expression);
    return context ? context->GetReturnDouble() : 0.0;
}

int ScriptTestEngine::Int(const std::string& expression) {
    asIScriptContext* context = Evaluate("int", expression);
    return context ? static_cast<int>(context->GetReturnDWord()) : 0;
}

bool ScriptTestEngine::Bool(const std::string& expression) {
    asIScriptContext* context = Evaluate("bool", expression);
    return context ? context->GetReturnByte() != 0 : false;
}

std::string ScriptTestEngine::String(const std::string& expression) {
    asIScriptContext* context = Evaluate("string", expression);
    // The string lives in the context, so it is copied out before a later call releases that.
    return context ? *static_cast<std::string*>(context->GetAddressOfReturnValue()) : std::string();
}

bool ScriptTestEngine::Compiles(const std::string& code) {
    // A module name of its own keeps this build apart from the function Evaluate holds.
    asIScriptModule* module = engine_->GetModule("compiles", asGM_ALWAYS_CREATE);
    module->AddScriptSection("compiles", code.c_str(), code.size());
    const bool ok = module->Build() >= 0;
    module->Discard();
    return ok;
}
