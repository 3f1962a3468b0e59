// Program resources: named blocks of bytes that travel inside the executable (RCDATA on
// Windows), found, loaded and locked through the calls the Windows player made of them. The
// build compiles the files named at configure time into the executable and registers each
// under its name before main runs (cmake/ProgramResources.cmake); tests register their own.
// Every resource carries its size, and nothing here hands out more bytes than that.
#pragma once

#include <cstddef>

#include "platform/win32/WinTypes.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
struct HMODULE__;
using HMODULE = HMODULE__*;

// The one resource type the player keeps.
inline constexpr LPCSTR RT_RCDATA = "RCDATA";

// A null module means the program itself (the only module there is). Null when no resource
// of that name and type is registered.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The bytes are read-only (they live in the executable's read-only data).
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to release: resources live as long as the program.
inline BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

namespace win32 {

// Makes `size` bytes at `data` the RCDATA resource `name`; the bytes must stay valid while
// registered. Registering a name again replaces its bytes (handles found earlier then see the
// new ones); null data withdraws it. False for an empty name or a size beyond 32 bits.
bool RegisterResource(const char* name, const void* data, std::size_t size);

} // namespace win32
