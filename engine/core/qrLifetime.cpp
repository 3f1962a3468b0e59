// Lifetime tokens: a shared cell the weak references watch, and a process-wide serial.
#include "core/qrLifetime.h"

#include <atomic>

namespace {

// Objects are made on the loader thread too.
std::atomic<std::uint32_t> g_lastSerial{0};

std::uint32_t NextSerial() {
    std::uint32_t serial = ++g_lastSerial;
    while (serial == 0)
        serial = ++g_lastSerial;
    return serial;
}

} // namespace

qrLifetime::qrLifetime() : alive_(std::make_shared<const char>(0)), serial_(NextSerial()) {}
