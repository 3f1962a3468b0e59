// The script engine over AngelScript: creates the library's engine and registers the value
// types every script has (vectors, colours, variants, keys, maths, debugging) in a fixed order
// (the story's own bindings are registered by the story's engine above it), preprocesses every project script
// and builds all of them into one module, keeps the table from function declarations to compiled functions
// and the 16 event tables through which objects, pages and the story find their handlers, runs single
// statements for the console, the script action and action events, and reports compiler messages and script
// errors to the log and to its observers.
//
// Every script run has a deadline on the tick count; the line callback suspends a script that
// passes it, so an endless loop costs one time-out, never the player. One script runs at a
// time, on the window's thread: a handler that fires another handler nests, and each nested run
// keeps its own deadline and gives the outer one back when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "input/qrMouseListener.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEventId.h"

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
class asIScriptFunction;
struct asSMessageInfo;
} // namespace AngelScript

class vylAngelScriptEvent;

class vylAngelScriptEngine : public qrScriptEngine, public qrMouseListener {
public:
    // The time a script may run before it is stopped, in milliseconds.
    static constexpr std::uint32_t kTimeout = 5000;
    // A run that lasts this long, in milliseconds, reads the heap, and again each time as long
    // again, for what its scripts hold beyond what is counted (ASMemory.h): reading it takes
    // longer the more free blocks it holds (from a few microseconds to a dozen milliseconds),
    // which a handler that ends within a frame never pays.
    static constexpr std::uint32_t kHeapReadInterval = 100;

    // The live engine, through which the script bindings report to its observers.
    static inline vylAngelScriptEngine* Current = nullptr;

    vylAngelScriptEngine();
    ~vylAngelScriptEngine() override;

    bool Init() override;
    void Shutdown() override;
    void Update() override {}
    bool Build() override;
    bool BuildString(std::string code) override;
    void Discard() override;
    bool ExecuteString(std::string statement) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    qrScriptContext* CreateContext() override;
    const char* GetTypeName() const override { return "angelscript"; }

    // The declaration map: full declaration text -> function id of the last build.
    void ClearFunctionMap();
    void AddFunction(int id, const std::string& declaration);
    // -1 for an empty declaration or one the map does not hold (exact, case-sensitive).
    int FindFunction(const std::string& declaration) const;
    // The handler filed for the object (or handler name) under the event; -1 for an empty name,
    // an event id of 16 or more, or no entry.
    int FindEventHandler(const std::string& objectName, unsigned eventId) const;
    // Every name with a handler for the event, in name order; nothing for an id above 15.
    void ListEventHandlers(unsigned eventId, std::list<std::string>& out) const;
    const vylScriptEventTables& GetEventTables() const { return eventTables_; }

    // A new run: its deadline is now + milliseconds on the tick count. A run that no script
    // runs around starts the watch of the heap; a nested run shares the outer run's.
    void SetTimeout(std::uint32_t milliseconds);

    // Counts a run of one of the engine's contexts while it executes. Whether a script runs
    // around a new run is asked at every firing, and the engine's own count answers that for a
    // fraction of what the library's thread-local active context costs.
    class Running {
    public:
        explicit Running(vylAngelScriptEngine& engine) : engine_(engine) { ++engine_.running_; }
        ~Running() { --engine_.running_; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        vylAngelScriptEngine& engine_;
    };
    // Whether a script of the engine runs: one of its contexts executes, or the library holds
    // one it asked for (a build's initialisers, a script object's destructor).
    bool IsRunning() const { return running_ > 0; }
    // The deadline of the run going on; a nested run keeps the outer one and gives it back.
    std::uint32_t GetDeadline() const { return guard_.deadline; }
    void SetDeadline(std::uint32_t deadline) { guard_.deadline = deadline; }

    // An error (severity 2) or, with error false, information (0) for the observers.
    void ReportError(const std::string& message, bool error);
    // After a run ended aborted: when the line callback aborted it for its memory, reports
    // that (ReportRunFailure); whether it did.
    bool ReportOutOfMemory();
    // Why a run was stopped (its time or its memory): an error line of the log that the
    // console hears once, through the observers of the engine, as it hears compiler messages.
    void ReportRunFailure(const std::string& message);

    // Rewrites the authoring tool's script forms; event declarations go into the event tables.
    void Preprocess(std::string& text);

    // The function of an id from the declaration map of `build`; null once the module of that
    // build was replaced or dropped, so an id that a later build reused never runs the wrong
    // function.
    AngelScript::asIScriptFunction* GetFunction(int id, std::uint64_t build) const;
    // The build the declaration map's ids belong to (numbered over the whole process; 0 none).
    std::uint64_t GetFunctionMapBuild() const { return mapBuild_; }

    // A new library context that stops at the deadline; null without an engine.
    AngelScript::asIScriptContext* NewScriptContext();
    AngelScript::asIScriptEngine* GetScriptEngine() const { return engine_; }

    // The mouse in scene coordinates, for the script function that reports it.
    int GetMouseX() const { return mouseX_; }
    int GetMouseY() const { return mouseY_; }
    void OnMouseMove(qrMouseEvent& event) override;

    // The last compiler message, as the message callback stored it.
    int GetLastMessageRow() const { return lastRow_; }
    int GetLastMessageColumn() const { return lastColumn_; }
    const std::string& GetLastMessageSection() const { return lastSection_; }
    const std::string& GetLastMessageText() const { return lastText_; }

protected:
    // Registers the script interface in its binding order; every type is registered before
    // a later declaration names it.
    virtual void RegisterInterface(AngelScript::asIScriptEngine* engine);
    // Where a pointer at the window point (relative to the window's centre) is in scene
    // coordinates; as it is, here, where no stage is known.
    virtual void WindowToScene(int x, int y, int& sceneX, int& sceneY) const;

private:
    static void OnCompilerMessage(const AngelScript::asSMessageInfo* message, void* param);
    static AngelScript::asIScriptContext* RequestContext(AngelScript::asIScriptEngine* engine, void* param);
    static void ReturnContext(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptContext* context,
                              void* param);
    // What the line callback of every context reads and writes: the deadline of the run going
    // on and whether the run has just started; when the outermost run began or last read the
    // heap, and the heap and what the scripts held at its start or its first reading (0 before
    // it); whether it aborted a script for its memory.
    struct Guard {
        std::uint32_t deadline = 0;
        bool started = false;
        std::uint32_t heapReadAt = 0;
        std::size_t heapBase = 0;
        std::size_t heldBase = 0;
        bool outOfMemory = false;
    };
    // Called once per function call and loop pass: it reads the coarse tick count every time
    // but the first, so no loop runs on past the deadline by more than one pass, and stops a
    // script once what the scripts hold passes the limit.
    static void TimeoutLineCallback(AngelScript::asIScriptContext* context, Guard* guard);
    // In a run that has lasted kHeapReadInterval, every kHeapReadInterval: whether what the
    // heap grew by since the run's base (its start or its first reading), beyond what was
    // counted, passes the limit with what the scripts hold.
    static bool HeapOverLimit(Guard& guard, std::uint32_t now);
    // A statement's or a build's run starts: its deadline, and (when no script runs around it)
    // the heap's base now, so that whatever it makes beyond what is counted shows from its
    // start; they cost tens of microseconds at least to compile. A handler, which costs less
    // than a reading, takes its base at its first reading (HeapOverLimit) instead.
    void StartRun();
    // The run's base: the heap read, and what the scripts hold once gone holders gave back
    // what they kept.
    static void TakeHeapBase(Guard& guard, std::size_t heap);
    // Compiles the statement as a function of its own and runs it; the library's result.
    int RunStatement(const std::string& statement);
    // Whether the text nests within the bounds the library's parser stands; a build error at
    // the place where it goes deeper when not.
    bool CheckNesting(const std::string& section, const std::string& text);
    // Drops the module "" (its function ids die with it).
    void DiscardModule();
    void ClearEventTables();
    void Fail(const char* logLine, const char* message);

    int mouseX_ = 0;
    int mouseY_ = 0;
    int lastRow_ = 0;
    int lastColumn_ = 0;
    std::string lastSection_;
    std::string lastText_;
    AngelScript::asIScriptEngine* engine_ = nullptr;
    std::map<std::string, int> functions_;
    vylScriptEventTables eventTables_;
    Guard guard_;
    // The engine's runs going on (Running), and the contexts the library asked for and holds.
    int running_ = 0;
    // The module's builds and drops, numbered over the whole process.
    std::uint64_t buildNumber_ = 0;
    std::uint64_t mapBuild_ = 0;
};
