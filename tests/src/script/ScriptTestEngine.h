// A bare AngelScript engine for testing single bindings: the add-ons plus whatever the test
// registers, expressions evaluated through compiled functions, compiler messages and the
// bindings' error reports collected (through a story script engine that is never initialised,
// there only to be the live engine the bindings report to).
#pragma once

#include <angelscript.h>

#include <memory>
#include <string>
#include <vector>

#include "script/vylAngelScriptEngine.h"

class ScriptTestEngine {
public:
    ScriptTestEngine();
    ~ScriptTestEngine();
    ScriptTestEngine(const ScriptTestEngine&) = delete;
    ScriptTestEngine& operator=(const ScriptTestEngine&) = delete;

    AngelScript::asIScriptEngine* Engine() const { return engine_; }

    // Values of one expression, run as the body "return <expression>;" (or the statements
    // given, which return themselves); a failure to compile or run fails the test and gives
    // the type's zero.
    float Float(const std::string& expression);
    double Double(const std::string& expression);
    int Int(const std::string& expression);
    bool Bool(const std::string& expression);
    std::string String(const std::string& expression);
    // Whether the code compiles as a module of its own.
    bool Compiles(const std::string& code);

    std::vector<std::string> compilerMessages;
    // Reports of the bindings (ASReportScriptError) since the last TakeReports.
    std::vector<std::string> TakeReports();

private:
    class Reports : public qrObserver<qrScriptEngine> {
    public:
        void OnScriptMessage(int severity, std::string text) override;
        std::vector<std::string> texts;
    };

    // Compiles "<type> f() { <body> }", runs it and leaves the context holding the result.
    AngelScript::asIScriptContext* Evaluate(const char* type, const std::string& expression);
    void Finish();

    vylAngelScriptEngine reporter_;
    Reports reports_;
    AngelScript::asIScriptEngine* engine_ = nullptr;
    AngelScript::asIScriptContext* context_ = nullptr;
    AngelScript::asIScriptFunction* function_ = nullptr;
};
