// The counting allocator of the library, the count of what scripts hold beside it, and the
// heap reading.
#include "script/ASMemory.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script/ASKeptText.h"
#include "script/ASVariant.h"
#include "script/ASVariantBudget.h"

#if defined(__SANITIZE_ADDRESS__)
#define VYL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYL_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef VYL_ADDRESS_SANITIZER
// The sanitizer's allocator serves malloc, so the C library's own counts stay still.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace AngelScript;

namespace {

// Every block carries its size in front, so that a free knows what it gives back; 16 bytes
// keep the block as aligned as malloc's.
constexpr std::size_t kHeader = 16;

std::atomic<std::size_t> g_inUse{0};
std::atomic<std::size_t> g_limit{kASMemoryLimit};

// Allocations this small are never refused: a script makes them by the thousand, and without a
// loop (whose passes the line callback checks) no script makes more of them than its code is
// long.
constexpr std::size_t kSmallAllocation = 256;

// What ASCountHeld counts (the strings' buffers), and how often the heap was read.
std::size_t g_counted = 0;
std::size_t g_heapReads = 0;

void* Allocate(std::size_t size) {
    if (size > SIZE_MAX - kHeader) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    g_inUse += size;
    return block + kHeader;
}

void Free(void* memory) {
    if (!memory) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    g_inUse -= size;
    std::free(block);
}

// The array add-on checks every buffer it asks for.
void* AllocateArray(std::size_t size) {
    return size > g_limit.load() ? nullptr : Allocate(size);
}

} // namespace

void ASInstallMemoryCounter() {
    asSetGlobalMemoryFunctions(Allocate, Free);
    CScriptArray::SetMemoryFunctions(AllocateArray, Free);
}

std::size_t ASMemoryInUse() {
    return g_inUse.load();
}

std::size_t ASMemoryLimit() {
    return g_limit.load();
}

void ASSetMemoryLimit(std::size_t bytes) {
    g_limit = bytes;
}

void ASCountHeld(std::size_t from, std::size_t to) {
    g_counted = g_counted > from ? g_counted - from + to : to;
}

namespace {

ASVariantBudget& ScriptVariants() {
    static ASVariantBudget budget(SIZE_MAX);
    return budget;
}

} // namespace

void ASCountAsScripts(ASVariant& variant) {
    variant.JoinBudget(&ScriptVariants(), sizeof(ASVariant));
}

std::size_t ASMemoryHeld() {
    return g_inUse.load() + g_counted + ScriptVariants().GetHeld();
}

namespace {

bool FitsBesideHeld(std::size_t bytes) {
    const std::size_t limit = g_limit.load();
    const std::size_t held = ASMemoryHeld();
    return held <= limit && bytes <= limit - held;
}

// Whether `bytes` fit beside what the scripts hold, once what gone holders kept of their
// texts is given back.
bool Fits(std::size_t bytes) {
    if (FitsBesideHeld(bytes)) return true;
    return ASForgetGoneHolders() > 0 && FitsBesideHeld(bytes);
}

} // namespace

bool ASReserveHeap(std::size_t bytes) {
    if (bytes < kSmallAllocation) return true;
    asIScriptContext* running = asGetActiveContext();
    if (!running) return true;
    if (Fits(bytes)) return true;
    running->SetException("Out of memory");
    return false;
}

bool ASHeldOverLimit() {
    return !Fits(0);
}

bool ASFitsBesideHeld(std::size_t bytes) {
    return Fits(bytes);
}

std::size_t ASHeapReads() {
    return g_heapReads;
}

std::size_t ASHeapInUse() {
    ++g_heapReads;
#ifdef VYL_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
