// The story's script engine installed the way the story installs it, with a few test
// functions: log(text) records a line, advance(ms) moves the manual tick count on, fire(name)
// runs a firing the test set up under that name (nested firings), and held() gives the handle
// the test put in `held`; and the scripts' memory limit lowered for a test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "bindings/ASObject.h"
#include "bindings/ASStoryTypes.h"
#include "bindings/vylStoryScriptEngine.h"
#include "scene/qrObject.h"
#include "script/vylAngelScriptContext.h"
#include "script/vylAngelScriptEvent.h"
#include "story/vylPage.h"

// An owner's script arguments: a bare object handle named after it, and a page of that name.
struct StandIn {
    explicit StandIn(const std::string& ownName) : scene(nullptr, ownName), handle(new ASObject(&scene)) {
        page.SetName(ownName);
        pageHandle = ASPageHandle::Make(&page);
    }
    ~StandIn() {
        handle->Release();
        pageHandle->Release();
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    qrObject scene;
    ASObject* handle;
    vylPage page;
    ASPageHandle* pageHandle;
};

// What the scripts may hold is lowered for a test (rather than fill 256 MB); the default comes
// back when it ends.
struct MemoryLimit {
    explicit MemoryLimit(std::size_t bytes);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
};

// What a run stopped for holding more than the limit says.
std::string OutOfMemoryMessage();

class StandInScriptEngine : public vylStoryScriptEngine {
public:
    // With a stage, the scripts' mouse position is the pointer through the stage's fit.
    explicit StandInScriptEngine(const vylStage* stage = nullptr) : vylStoryScriptEngine(stage) {}

protected:
    void RegisterInterface(AngelScript::asIScriptEngine* engine) override;
};

class ScriptEngineFixture : public ::testing::Test, public qrObserver<qrScriptEngine> {
public:
    // Lines the scripts logged.
    static std::vector<std::string> lines;
    // Firings that fire(name) runs.
    static std::map<std::string, std::function<void()>> firings;
    // What held() returns (one more reference each time); released when the test ends.
    static ASObject* held;
    static void SetHeld(ASObject* handle);

protected:
    ScriptEngineFixture();
    ~ScriptEngineFixture() override;

    void OnScriptMessage(int severity, std::string text) override { messages.emplace_back(severity, text); }

    // A fresh stand-in engine installed and observed: by the constructor, and again by a test
    // that makes a second application, since an application's end takes the engine with it; with
    // the application's stage, as the application installs its own.
    void InstallEngine(const vylStage* stage = nullptr);
    // Replaces the scripts and builds them.
    bool BuildScripts(const std::vector<std::pair<std::string, std::string>>& scripts);
    // The log file's text so far.
    std::string LogText() const { return test::ReadFile("log.txt"); }
    bool Messaged(int severity, const std::string& text) const;

    test::ScopedWorkDir dir;
    vylAngelScriptEngine* engine = nullptr;
    std::vector<std::pair<int, std::string>> messages;
};
