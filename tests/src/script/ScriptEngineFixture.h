// The story's script engine installed the way the story installs it, with stand-ins for the
// script types that story objects and pages bring ("Object", "Page", "MouseButton") and a few
// test functions: log(text) records a line, advance(ms) moves the manual tick count on, and
// fire(name) runs a firing the test set up under that name (nested firings).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "script/vylAngelScriptContext.h"
#include "script/vylAngelScriptEngine.h"
#include "script/vylAngelScriptEvent.h"

// What a script sees as a story object or a page: a name.
struct StandIn {
    std::string name;
};

class StandInScriptEngine : public vylAngelScriptEngine {
public:
    StandInScriptEngine() : vylAngelScriptEngine(nullptr) {}

protected:
    void RegisterInterface(AngelScript::asIScriptEngine* engine) override;
};

class ScriptEngineFixture : public ::testing::Test, public qrObserver<qrScriptEngine> {
public:
    // Lines the scripts logged.
    static std::vector<std::string> lines;
    // Firings that fire(name) runs.
    static std::map<std::string, std::function<void()>> firings;

protected:
    ScriptEngineFixture();
    ~ScriptEngineFixture() override;

    void OnScriptMessage(int severity, std::string text) override { messages.emplace_back(severity, text); }

    // Replaces the scripts and builds them.
    bool BuildScripts(const std::vector<std::pair<std::string, std::string>>& scripts);
    // The log file's text so far.
    std::string LogText() const { return test::ReadFile("log.txt"); }
    bool Messaged(int severity, const std::string& text) const;

    test::ScopedWorkDir dir;
    vylAngelScriptEngine* engine = nullptr;
    std::vector<std::pair<int, std::string>> messages;
};
