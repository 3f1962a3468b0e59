// The script handle of a story-structure object that the story owns (a scene, layer, page,
// chapter or screen): it does not keep the object alive, and once the object is gone a call
// through it stops the script with an exception instead of reaching freed memory. Reference
// counted like every script reference type; the object offers `GetLifetime()`.
#pragma once

#include <angelscript.h>

#include <string>

#include "core/qrWeakRef.h"
#include "script/ASSetup.h"

template <class T>
class ASWeakHandle {
public:
    explicit ASWeakHandle(T* object) : ref_(object) {}
    ASWeakHandle(const ASWeakHandle&) = delete;
    ASWeakHandle& operator=(const ASWeakHandle&) = delete;

    // Null for a null object.
    static ASWeakHandle* Make(T* object) { return object ? new ASWeakHandle(object) : nullptr; }

    void AddRef() { ++refCount_; }
    void Release() {
        if (--refCount_ == 0) delete this;
    }

    // Null once the object is gone.
    T* Get() const { return ref_.Get(); }
    // The object, or null after raising a script exception naming the type.
    T* Use(const char* type) const {
        T* object = ref_.Get();
        if (!object) Raise(type);
        return object;
    }

    // Registers the type with its reference counting.
    static void RegisterType(AngelScript::asIScriptEngine* engine, const char* type) {
        using namespace AngelScript;
        AS_CHECK(engine->RegisterObjectType(type, 0, asOBJ_REF));
        AS_CHECK(engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()",
                                                 asMETHOD(ASWeakHandle, AddRef), asCALL_THISCALL));
        AS_CHECK(engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()",
                                                 asMETHOD(ASWeakHandle, Release), asCALL_THISCALL));
    }

private:
    ~ASWeakHandle() = default;
    static void Raise(const char* type) {
        if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext())
            context->SetException((std::string("The ") + type + " is gone").c_str());
    }

    qrWeakRef<T> ref_;
    int refCount_ = 1;
};

// Releases a handle argument on every path out of a registered function.
template <class H>
class ASHeld {
public:
    explicit ASHeld(H* handle) : handle_(handle) {}
    ~ASHeld() {
        if (handle_) handle_->Release();
    }
    ASHeld(const ASHeld&) = delete;
    ASHeld& operator=(const ASHeld&) = delete;
    H* operator->() const { return handle_; }
    H* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    H* handle_;
};
