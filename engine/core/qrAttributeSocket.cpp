// Attribute socket writes.
#include "core/qrAttributeSocket.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/StringUtils.h"
#include "core/qrAttributeSocketOwner.h"

qrAttributeSocket::qrAttributeSocket(qrAttributeSocketOwner* owner, const std::string& name, void* target,
                                     int kind, bool notifyOwner)
    : owner_(owner), name_(name), target_(target), kind_(kind), notifyOwner_(notifyOwner) {}

// Runs before the members are destroyed, so the name and owner can still be read during the call.
qrAttributeSocket::~qrAttributeSocket() {
    NotifyAll(&qrObserver<qrAttributeSocket>::OnSocketDestroyed);
}

bool qrAttributeSocket::SetValue(float value) {
    if (!target_) return false;
    switch (kind_) {
    case kUInt32: {
        // Truncated to 64 bits first, so values up to 4294967295 fit an unsigned member.
        const double t = std::trunc(static_cast<double>(value));
        // The bound lies just under 2^63, so the cast is defined; NaN, infinities and larger
        // values store 0. Keeping the low 32 bits wraps the rest: -1 is stored as 4294967295.
        const std::int64_t wide =
            std::isfinite(t) && std::fabs(t) < 9.2e18 ? static_cast<std::int64_t>(t) : 0;
        const std::uint32_t low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide));
        std::memcpy(target_, &low, sizeof low);
        break;
    }
    case kInt32: {
        // Saturates instead of wrapping: 3e9 is stored as 2147483647.
        const std::int32_t v = TruncateToInt(value);
        std::memcpy(target_, &v, sizeof v);
        break;
    }
    case kFloat:
        std::memcpy(target_, &value, sizeof value);
        break;
    default:
        return false;
    }
    // Called after the store, so the owner sees the new member value; the argument is the number
    // as given, before truncation.
    if (notifyOwner_ && owner_) owner_->OnSocketChanged(this, value);
    return true;
}
