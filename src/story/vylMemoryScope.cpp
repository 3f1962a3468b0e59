// Game-memory scopes: lookups, erasing, copying and their XML.
#include "story/vylMemoryScope.h"

#include <utility>

#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "script/ASMemory.h"

namespace {

// A value is written as it stands, in one CDATA section, when every reader gives it back so.
// Any other (a NUL byte, another control character, broken UTF-8, a carriage return, "]]>") is
// written in base64 and marked by this attribute, so that a value is always one text of at most
// 4/3 of its bytes: whatever memory holds within its bound, a saved game takes it. A value
// without the mark is read as it stands, whatever it looks like, as saves from before hold them.
constexpr const char* kEncoding = "encoding";
constexpr const char* kBase64 = "base64";

bool StandsAsItIs(const std::string& text) {
    return text.find('\r') == std::string::npos && text.find("]]>") == std::string::npos &&
           qrXML::IsXmlText(text);
}

void WriteVariables(qrXML* cursor, const vylMemoryScope::VariableMap& map) {
    for (const auto& [name, variable] : map) {
        cursor->AddChild("Variable");
        cursor->WriteString("name", name);
        const std::string& text = variable->GetText();
        if (StandsAsItIs(text)) {
            cursor->AddText(text, true);
        } else {
            cursor->WriteString(kEncoding, kBase64);
            cursor->AddText(EncodeBase64(text), true);
        }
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
    if (variable->GetRefCount() > 1) ASCountAsScripts(*variable);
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

// The value of the cursor's "Variable": its text, or what the text encodes. A value that cannot
// be read is left out, and the log says why: an encoding this player does not know, a damaged
// one, or one that would decode to more than `limit` bytes (not decoded at all).
bool ReadValue(const qrXML& cursor, const std::string& name, std::size_t limit, std::string& value) {
    value = cursor.GetText();
    std::string encoding;
    if (!cursor.QueryString(kEncoding, encoding)) return true;
    const char* why = nullptr;
    if (encoding != kBase64)
        why = "its encoding is not base64";
    else if (value.size() / 4 * 3 > limit)
        why = "it would take more than game memory holds";
    else if (!DecodeBase64(value, value))
        why = "its base64 is damaged";
    if (!why) return true;
    qrDebug::Instance()->Warning("The variable %s of game memory is left out: %s", name.c_str(), why);
    return false;
}

// Calls read(name, value) for every named "Variable" child of the cursor's element whose value
// can be read.
template <class Read>
void ReadVariables(qrXML* cursor, std::size_t limit, Read read) {
    if (!cursor->EnterChild("Variable")) return;
    std::string value;
    do {
        const std::string name = cursor->ReadString("name", "");
        if (!name.empty() && ReadValue(*cursor, name, limit, value)) read(name, value);
    } while (cursor->NextSibling("Variable"));
    cursor->LeaveChild();
}

} // namespace

bool vylMemoryScope::Read(qrXML* cursor) {
    Clear();
    if (!cursor) return false;
    const std::size_t limit = budget_.GetLimit();
    ReadVariables(cursor, limit,
                  [this](const std::string& name, const std::string& text) { Set(globals_, name, text); });
    if (cursor->EnterChild("Object")) {
        do {
            const int uid = cursor->ReadInt("uid", 0);
            ReadVariables(cursor, limit, [this, uid](const std::string& name, const std::string& text) {
                Set(objects_[uid], name, text);
            });
            if (objects_[uid].empty()) objects_.erase(uid); // every variable left out
        } while (cursor->NextSibling("Object"));
        cursor->LeaveChild();
    }
    return true;
}
