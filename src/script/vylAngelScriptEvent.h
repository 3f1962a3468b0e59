// One script event of an owner (a story object, a page, the story), bound to a compiled
// function either by the function's declaration or, for the standard events, by a name and an
// event id looked up in the engine's event tables. The owner prepares its context with the
// event, sets the arguments and lets the event run it under the time-out.
//
// A handler that fails (an exception, a time-out, an abort) is unbound, reported once, and
// runs no more until it is bound again: a broken OnUpdate must not fail, or stall the story for
// five seconds, every frame.
#pragma once

#include <cstdint>
#include <string>

#include "script/qrScriptEvent.h"

class qrScriptContext;
class vylAngelScriptEngine;

class vylAngelScriptEvent final : public qrScriptEvent {
public:
    // Binds to the function of the declaration; false (unbound) without the AngelScript engine
    // or when the last build made no such function.
    bool Bind() override;
    void Unbind() override;
    // Binds to the handler filed for the name under the event; false for an empty name, an
    // event id of 16 or more, or no such handler.
    virtual bool BindEvent(const std::string& objectName, unsigned eventId);

    // Runs the prepared context under the time-out; true when the handler finished.
    bool Execute(qrScriptContext* context);

    bool IsBound() const { return bound_; }
    int GetFunctionId() const { return functionId_; }
    // The build the function id belongs to.
    std::uint64_t GetBuild() const { return build_; }

private:
    void BindTo(int id, std::uint64_t build);
    // Logs the failure, then unbinds. Given the engine, its observers hear of the failure
    // instead of the log's, so the console shows it once.
    void Fail(const std::string& message, vylAngelScriptEngine* reportTo);

    int functionId_ = -1;
    std::uint64_t build_ = 0;
    bool bound_ = false;
};
