// The allocation tracker: one process-wide map, used on the window's thread only.
#include "core/TrackedAlloc.h"

#include <cstdlib>
#include <map>

namespace {

std::map<const void*, std::string>& Blocks() {
    static std::map<const void*, std::string> blocks;
    return blocks;
}

// The file whose next block is refused; empty: none.
std::string& RefusedFile() {
    static std::string file;
    return file;
}

} // namespace

void* TrackedMalloc(std::size_t size, const char* file, int line) {
    if (!RefusedFile().empty() && file && RefusedFile() == file) {
        RefusedFile().clear();
        return nullptr;
    }
    void* block = std::malloc(size);
    if (!block) return nullptr;
    Blocks()[block] = std::string(file ? file : "") + " " + std::to_string(line);
    return block;
}

void TrackedFree(void* block, const char*, int) {
    if (block) Blocks().erase(block);
    std::free(block);
}

std::size_t TrackedBlockCount() {
    return Blocks().size();
}

std::string TrackedBlockOrigin(const void* block) {
    const auto it = Blocks().find(block);
    return it == Blocks().end() ? std::string() : it->second;
}

void InjectTrackedMallocFailure(const std::string& file) {
    RefusedFile() = file;
}
