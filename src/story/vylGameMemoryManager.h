// The story's game variables: a stack of scopes of which only the top one is seen. Normal play
// uses one scope; the debug console runs each command in a pushed copy and pops it afterwards,
// so a command leaves nothing behind. The project's "Memory" is loaded into it, saved games
// write and read the top scope, and the project manager owns the one the story uses.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "core/qrObservable.h"
#include "story/vylMemoryScope.h"

class ASVariant;
class qrXML;
class vylGameMemoryManager;

template <>
class qrObserver<vylGameMemoryManager> {
public:
    virtual ~qrObserver() = default;
    // A lookup created the variable.
    virtual void OnVariableCreated(ASVariant* variable) { (void)variable; }
    virtual void OnMemoryReset() {}
};

class vylGameMemoryManager : public qrObservable<vylGameMemoryManager> {
public:
    vylGameMemoryManager();
    virtual ~vylGameMemoryManager();
    vylGameMemoryManager(const vylGameMemoryManager&) = delete;
    vylGameMemoryManager& operator=(const vylGameMemoryManager&) = delete;

    // One empty scope, then observers are told.
    void Reset();
    // A deep copy of the top scope becomes the top.
    void PushScope();
    // Deletes the top scope, or empties it when it is the only one.
    void PopScope();
    // One scope left, emptied.
    void PopAllScopes();
    vylMemoryScope* TopScope();
    int GetScopeCount() const { return static_cast<int>(scopes_.size()); }

    // The top scope's variable; with create an absent one is inserted empty and observers are
    // told. The pointer holds until the variable is let go of (AddRef to keep it longer).
    ASVariant* GetVariable(const std::string& name, bool create);
    bool EraseVariable(const std::string& name);
    // The same for the variables of the story object with that uid.
    ASVariant* GetObjectVariable(int uid, const std::string& name, bool create);
    bool EraseObjectVariable(int uid, const std::string& name, bool all);
    // Every object's variables; the globals stay.
    void EraseObjectVariables();

    // Reset, then the top scope reads the memory element.
    bool Load(qrXML* cursor);

    // QR_ASSERTs the stack's invariant: at least one scope, none null. The story application
    // runs it after every frame of a sanitizer build.
    void Validate() const;

private:
    // Front is the top; never empty after construction.
    std::list<std::unique_ptr<vylMemoryScope>> scopes_;
};
