// The table of program resources: a map from name to bytes and size. Registration happens
// before main (static initialisers of the embedding file) or in tests; lookups on the window's
// thread. A handle is the address of the table's record, which a map keeps in place.
#include "platform/win32/Resources.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

struct ResourceRecord {
    const void* data = nullptr;
    std::size_t size = 0;
};

std::map<std::string, ResourceRecord>& Table() {
    static std::map<std::string, ResourceRecord> table;
    return table;
}

const ResourceRecord* RecordOf(HRSRC resource) {
    return reinterpret_cast<const ResourceRecord*>(resource);
}

} // namespace

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
    if (module || !name || !type || std::strcmp(type, RT_RCDATA) != 0) return nullptr;
    const auto found = Table().find(name);
    if (found == Table().end() || !found->second.data) return nullptr;
    return reinterpret_cast<HRSRC>(&found->second);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const ResourceRecord* record = RecordOf(resource);
    if (!record || !record->data) return nullptr;
    return reinterpret_cast<HGLOBAL>(const_cast<ResourceRecord*>(record));
}

const void* LockResource(HGLOBAL data) {
    const ResourceRecord* record = reinterpret_cast<const ResourceRecord*>(data);
    return record ? record->data : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    const ResourceRecord* record = RecordOf(resource);
    return record && record->data ? static_cast<DWORD>(record->size) : 0;
}

namespace win32 {

bool RegisterResource(const char* name, const void* data, std::size_t size) {
    if (!name || !*name || size > UINT32_MAX) return false;
    ResourceRecord& record = Table()[name];
    record.data = data;
    record.size = data ? size : 0;
    return true;
}

} // namespace win32
