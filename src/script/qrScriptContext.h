// An execution context made by a script engine for one owner: prepared with an event, given
// its arguments, run, and read back. Results follow the engine underneath (Execute: 0 finished,
// 1 suspended, 2 aborted, 3 exception; negative values are failures). Deleted through the
// virtual destructor by its owner.
#pragma once

#include <cstdint>

class qrScriptEngine;
class qrScriptEvent;

class qrScriptContext {
public:
    explicit qrScriptContext(qrScriptEngine* engine) : engine_(engine) {}
    virtual ~qrScriptContext() = default;
    qrScriptContext(const qrScriptContext&) = delete;
    qrScriptContext& operator=(const qrScriptContext&) = delete;

    // Negative: the event could not be prepared (callers log it and unbind the event).
    virtual int Prepare(qrScriptEvent* event) = 0;
    virtual int Unprepare() = 0;
    virtual int Release() = 0;
    virtual int Execute() = 0;
    virtual int Abort() = 0;
    virtual int Suspend() = 0;

    virtual int SetArgByte(unsigned index, std::uint8_t value) = 0;
    virtual int SetArgWord(unsigned index, std::uint16_t value) = 0;
    virtual int SetArgDWord(unsigned index, std::uint32_t value) = 0;
    virtual int SetArgQWord(unsigned index, std::uint64_t value) = 0;
    virtual int SetArgFloat(unsigned index, float value) = 0;
    virtual int SetArgDouble(unsigned index, double value) = 0;
    virtual int SetArgAddress(unsigned index, void* address) = 0;
    virtual int SetArgObject(unsigned index, void* object) = 0;
    virtual void* GetAddressOfArg(unsigned index) = 0;

    virtual std::uint8_t GetReturnByte() = 0;
    virtual std::uint16_t GetReturnWord() = 0;
    virtual std::uint32_t GetReturnDWord() = 0;
    virtual std::uint64_t GetReturnQWord() = 0;
    virtual float GetReturnFloat() = 0;
    virtual double GetReturnDouble() = 0;
    virtual void* GetReturnAddress() = 0;
    virtual void* GetReturnObject() = 0;
    virtual void* GetAddressOfReturnValue() = 0;

    qrScriptEngine* GetEngine() const { return engine_; }

private:
    qrScriptEngine* engine_;
};
