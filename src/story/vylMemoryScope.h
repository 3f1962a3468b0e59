// One level of game memory: global variables by name and per-object variables by the story
// object's uid, written to and read from a "Memory" element (also a saved game's).
//
// The scope holds one reference on each variable. Letting go of one (erasing, clearing,
// replacing, deleting the scope) first tells its observers OnVariableDestroyed, then releases
// the reference: whoever took a reference of its own keeps a valid, detached variable, which
// counts from then on among what the scripts hold (ASMemory.h). Maps are taken apart before
// anyone is told, so an observer may look variables up again (and create them) from inside that
// notification.
//
// What a scope holds is bounded (kMaxBytes: every variable's name, text and bookkeeping): a
// variable that would pass the bound is not created, and a value that would is not taken
// (ASVariantBudget.h says how that is told). So a saved game holds at most as many variables
// as fit the bound, far fewer than a saved game may hold elements.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "script/ASVariant.h"
#include "script/ASVariantBudget.h"

class qrXML;

class vylMemoryScope {
public:
    struct LetGo {
        void operator()(ASVariant* variable) const;
    };
    using VariablePtr = std::unique_ptr<ASVariant, LetGo>;
    using VariableMap = std::map<std::string, VariablePtr>;
    using ObjectMap = std::map<int, VariableMap>;

    // Results of the lookups.
    enum Lookup { kAbsent = 0, kFound = 1, kCreated = 2 };

    // What the variables of a scope may hold together, and what each costs besides its name
    // and text (about what its map entry and value take).
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
    static constexpr std::size_t kVariableCost = 192;
    // The bound of scopes made from now on; tests lower it rather than fill 64 MB.
    static void SetMaxBytes(std::size_t bytes);

    vylMemoryScope();
    // Every variable copied (text and numbers, no observers).
    vylMemoryScope(const vylMemoryScope& other);
    vylMemoryScope& operator=(const vylMemoryScope&) = delete;
    ~vylMemoryScope();

    // With create, an absent variable is inserted empty (unless the bound refuses it: then
    // kAbsent). out may be null.
    int GetVariable(const std::string& name, ASVariant** out, bool create);
    bool EraseVariable(const std::string& name);
    int GetObjectVariable(int uid, const std::string& name, ASVariant** out, bool create);
    // With all, the object's whole map (true when it had one); else one variable.
    bool EraseObjectVariable(int uid, const std::string& name, bool all);

    void Clear();
    void ClearObjects();

    const VariableMap& GetGlobals() const { return globals_; }
    const ObjectMap& GetObjects() const { return objects_; }

    // Globals in name order as "Variable" children with "name" and the text in CDATA (in
    // base64, marked by "encoding", when XML would not give it back as it stands), then
    // "Object" children (uid order) holding theirs. False for a null cursor.
    bool Write(qrXML* cursor) const;
    // Replaces everything by what Write wrote; unnamed variables are skipped, a later
    // duplicate wins, and variables past the bound, or whose encoded value cannot be read, are
    // left out. False for a null cursor (the scope is emptied all the same).
    bool Read(qrXML* cursor);

    const ASVariantBudget& GetBudget() const { return budget_; }

private:
    int Lookup(VariableMap& map, const std::string& name, ASVariant** out, bool create);
    void Set(VariableMap& map, const std::string& name, const std::string& text);
    // The value (taken over) as a new variable of this scope; null when the bound refuses it.
    VariablePtr Make(const std::string& name, ASVariant* value);

    // Before the maps: the variables leave it when the maps go.
    ASVariantBudget budget_;
    VariableMap globals_;
    ObjectMap objects_;
};
