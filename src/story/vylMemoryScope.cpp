// Game-memory scopes: lookups, erasing, copying and their XML.
#include "story/vylMemoryScope.h"

#include <utility>

#include "core/qrXML.h"
#include "script/ASMemory.h"

namespace {

// A CDATA section ends at "]]>", so a text holding that marker is written as several sections
// split inside it ("]]" ends one, ">" opens the next); reading joins adjacent sections again.
void AddCData(qrXML* cursor, const std::string& text) {
    std::size_t start = 0;
    for (std::size_t marker = text.find("]]>"); marker != std::string::npos;
         marker = text.find("]]>", marker + 2)) {
        cursor->AddText(text.substr(start, marker + 2 - start), true);
        start = marker + 2;
    }
    cursor->AddText(text.substr(start), true);
}

void WriteVariables(qrXML* cursor, const vylMemoryScope::VariableMap& map) {
    for (const auto& [name, variable] : map) {
        cursor->AddChild("Variable");
        cursor->WriteString("name", name);
        AddCData(cursor, variable->GetText());
        cursor->LeaveChild();
    }
}

std::size_t g_maxBytes = vylMemoryScope::kMaxBytes;

} // namespace

void vylMemoryScope::SetMaxBytes(std::size_t bytes) {
    g_maxBytes = bytes;
}

void vylMemoryScope::LetGo::operator()(ASVariant* variable) const {
    variable->LeaveBudget();
    variable->NotifyDestroyed();
    // A script that still holds the variable (only scripts take references of their own) holds
    // it as a variant it made: counted with everything scripts hold, and bound by their limit.
    if (variable->GetRefCount() > 1) variable->JoinBudget(&ASScriptVariants(), sizeof(ASVariant));
    variable->Release();
}

vylMemoryScope::vylMemoryScope() : budget_(g_maxBytes) {}

vylMemoryScope::vylMemoryScope(const vylMemoryScope& other) : budget_(g_maxBytes) {
    const auto copy = [this](const VariableMap& from, VariableMap& to) {
        for (const auto& [name, variable] : from) {
            if (VariablePtr made = Make(name, new ASVariant(*variable))) to.emplace(name, std::move(made));
        }
    };
    copy(other.globals_, globals_);
    for (const auto& [uid, map] : other.objects_)
        copy(map, objects_[uid]);
}

vylMemoryScope::VariablePtr vylMemoryScope::Make(const std::string& name, ASVariant* value) {
    VariablePtr variable(value);
    if (!variable->JoinBudget(&budget_, kVariableCost + name.size())) return nullptr;
    return variable;
}

vylMemoryScope::~vylMemoryScope() {
    Clear();
}

int vylMemoryScope::Lookup(VariableMap& map, const std::string& name, ASVariant** out, bool create) {
    if (out) *out = nullptr;
    const auto it = map.find(name);
    if (it != map.end()) {
        if (out) *out = it->second.get();
        return kFound;
    }
    if (!create) return kAbsent;
    VariablePtr made = Make(name, new ASVariant());
    if (!made) return kAbsent;
    ASVariant* created = map.emplace(name, std::move(made)).first->second.get();
    if (out) *out = created;
    return kCreated;
}

void vylMemoryScope::Set(VariableMap& map, const std::string& name, const std::string& text) {
    VariablePtr value = Make(name, new ASVariant(text));
    if (!value) return;
    const auto it = map.find(name);
    if (it == map.end()) {
        map.emplace(name, std::move(value));
        return;
    }
    // The replaced variable is let go of after the map holds the new one.
    VariablePtr replaced = std::exchange(it->second, std::move(value));
}

int vylMemoryScope::GetVariable(const std::string& name, ASVariant** out, bool create) {
    return Lookup(globals_, name, out, create);
}

bool vylMemoryScope::EraseVariable(const std::string& name) {
    const auto it = globals_.find(name);
    if (it == globals_.end()) return false;
    const auto node = globals_.extract(it); // let go of once the map is whole again
    return true;
}

int vylMemoryScope::GetObjectVariable(int uid, const std::string& name, ASVariant** out, bool create) {
    if (!create) {
        const auto it = objects_.find(uid);
        if (it == objects_.end()) {
            if (out) *out = nullptr;
            return kAbsent;
        }
        return Lookup(it->second, name, out, false);
    }
    const auto [it, added] = objects_.try_emplace(uid);
    const int found = Lookup(it->second, name, out, true);
    if (found == kAbsent && added) objects_.erase(it); // refused: no empty map left behind
    return found;
}

bool vylMemoryScope::EraseObjectVariable(int uid, const std::string& name, bool all) {
    const auto it = objects_.find(uid);
    if (it == objects_.end()) return false;
    if (all) {
        const auto node = objects_.extract(it);
        return true;
    }
    const auto variable = it->second.find(name);
    if (variable == it->second.end()) return false;
    const auto node = it->second.extract(variable);
    return true;
}

void vylMemoryScope::Clear() {
    VariableMap globals = std::move(globals_);
    globals_.clear();
    ClearObjects();
}

void vylMemoryScope::ClearObjects() {
    ObjectMap objects = std::move(objects_);
    objects_.clear();
}

bool vylMemoryScope::Write(qrXML* cursor) const {
    if (!cursor) return false;
    WriteVariables(cursor, globals_);
    for (const auto& [uid, map] : objects_) {
        cursor->AddChild("Object");
        cursor->WriteInt("uid", uid);
        WriteVariables(cursor, map);
        cursor->LeaveChild();
    }
    return true;
}

namespace {

// Calls read(name, text) for every named "Variable" child of the cursor's element.
template <class Read>
void ReadVariables(qrXML* cursor, Read read) {
    if (!cursor->EnterChild("Variable")) return;
    do {
        const std::string name = cursor->ReadString("name", "");
        if (!name.empty()) read(name, cursor->GetText());
    } while (cursor->NextSibling("Variable"));
    cursor->LeaveChild();
}

} // namespace

bool vylMemoryScope::Read(qrXML* cursor) {
    Clear();
    if (!cursor) return false;
    ReadVariables(cursor,
                  [this](const std::string& name, const std::string& text) { Set(globals_, name, text); });
    if (cursor->EnterChild("Object")) {
        do {
            const int uid = cursor->ReadInt("uid", 0);
            ReadVariables(cursor, [this, uid](const std::string& name, const std::string& text) {
                Set(objects_[uid], name, text);
            });
            if (objects_[uid].empty()) objects_.erase(uid); // every variable left out
        } while (cursor->NextSibling("Object"));
        cursor->LeaveChild();
    }
    return true;
}
