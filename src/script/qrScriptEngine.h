// The script engine as the rest of the player sees it: the project's scripts (read and written
// with the project, built in name order into one module), the built flag, contexts to run
// event handlers in, single statements, and messages to observers (the debug console). The
// engine the story installs lives in the script layer; the story layer reaches it through
// vylScriptEngineHolder and asks its type name before anything engine-specific.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/qrObservable.h"
#include "script/qrScriptEntry.h"

class qrScriptContext;
class qrScriptEngine;
class qrXML;

template <>
class qrObserver<qrScriptEngine> {
public:
    virtual ~qrObserver() = default;
    // severity: 0 information, 1 warning, 2 error, 3 build succeeded.
    virtual void OnScriptMessage(int severity, std::string text) {
        (void)severity;
        (void)text;
    }
};

class qrScriptEngine : public qrObservable<qrScriptEngine> {
public:
    enum Severity { kInformation = 0, kWarning = 1, kError = 2, kBuildSucceeded = 3 };
    using ScriptMap = std::map<std::string, std::unique_ptr<qrScriptEntry>>;

    qrScriptEngine() = default;
    virtual ~qrScriptEngine();
    qrScriptEngine(const qrScriptEngine&) = delete;
    qrScriptEngine& operator=(const qrScriptEngine&) = delete;

    // Creates the engine and registers the script interface.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Once per frame.
    virtual void Update() = 0;
    // Compiles every script into one module; false when any fails.
    virtual bool Build() = 0;
    // False for null; else BuildString of the body.
    virtual bool BuildScript(qrScriptEntry* entry);
    virtual bool BuildString(std::string code) = 0;
    // Drops the compiled module.
    virtual void Discard() = 0;
    // Runs one statement.
    virtual bool ExecuteString(std::string statement) = 0;
    // The "Script" children of the cursor's element replace every script (the first of two
    // equal names wins; unnamed ones are dropped); built becomes false. False for null.
    virtual bool Load(qrXML* cursor);
    // One "Script" child per script, in name order. False for null.
    virtual bool Save(qrXML* cursor);
    // A new context owned by the caller, or null.
    virtual qrScriptContext* CreateContext() = 0;
    virtual const char* GetTypeName() const = 0;

    // True only after a complete successful Build.
    bool IsBuilt() const { return built_; }
    const ScriptMap& GetScripts() const { return scripts_; }
    const qrScriptEntry* FindScript(const std::string& name) const;
    // False for an empty name or one already held (the entry is then deleted).
    bool AddScript(std::unique_ptr<qrScriptEntry> entry);
    void ClearScripts();

    // Sends one message to every observer.
    void SendMessage(int severity, const std::string& text);

protected:
    void SetBuilt(bool built) { built_ = built; }

private:
    ScriptMap scripts_;
    bool built_ = false;
};
