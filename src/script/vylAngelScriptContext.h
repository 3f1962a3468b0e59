// An execution context of the AngelScript engine, made for one owner (a story object, a page,
// the story): prepared with one of the owner's events, given its arguments, run and read back,
// every operation forwarded to the library's context. Without a context every operation
// answers -1 and the getters 0.
//
// An owner keeps one context, but its handlers may fire each other: a handler that raises
// another event of the same owner while the owner's context is running. Such a nested firing
// runs in a further context of the same owner (kept for the next time), so the running one is
// never prepared again underneath its own script.
#pragma once

#include <vector>

#include "script/qrScriptContext.h"

namespace AngelScript {
class asIScriptContext;
}

class vylAngelScriptEngine;

class vylAngelScriptContext : public qrScriptContext {
public:
    vylAngelScriptContext(vylAngelScriptEngine* engine, AngelScript::asIScriptContext* context);
    ~vylAngelScriptContext() override;

    int Prepare(qrScriptEvent* event) override;
    int Unprepare() override;
    // Releases the library's contexts and forgets them.
    int Release() override;
    int Execute() override;
    int Abort() override;
    int Suspend() override;

    int SetArgByte(unsigned index, std::uint8_t value) override;
    int SetArgWord(unsigned index, std::uint16_t value) override;
    int SetArgDWord(unsigned index, std::uint32_t value) override;
    int SetArgQWord(unsigned index, std::uint64_t value) override;
    int SetArgFloat(unsigned index, float value) override;
    int SetArgDouble(unsigned index, double value) override;
    int SetArgAddress(unsigned index, void* address) override;
    int SetArgObject(unsigned index, void* object) override;
    void* GetAddressOfArg(unsigned index) override;

    std::uint8_t GetReturnByte() override;
    std::uint16_t GetReturnWord() override;
    std::uint32_t GetReturnDWord() override;
    std::uint64_t GetReturnQWord() override;
    float GetReturnFloat() override;
    double GetReturnDouble() override;
    void* GetReturnAddress() override;
    void* GetReturnObject() override;
    void* GetAddressOfReturnValue() override;

    // The library's state of the context in use (4 prepared); -1 without one.
    int GetState() const;
    // Releases the held contexts and holds the given one.
    void SetContext(AngelScript::asIScriptContext* context);
    AngelScript::asIScriptContext* GetContext() const { return current_; }

private:
    // A held context that is not running, made anew when all of them are.
    AngelScript::asIScriptContext* IdleContext();

    vylAngelScriptEngine* engine_;
    // The first is the owner's own; the others serve nested firings.
    std::vector<AngelScript::asIScriptContext*> contexts_;
    // The one the operations go to: the last prepared or executed.
    AngelScript::asIScriptContext* current_ = nullptr;
};
