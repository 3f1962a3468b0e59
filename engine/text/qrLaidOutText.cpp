// The count of what every live text object's layout takes, and its bound.
#include "text/qrLaidOutText.h"

namespace {

// The sum of counted_ over all live objects; Admit adds to it and the destructor takes away.
std::size_t gTotal = 0;
std::size_t gLimit = qrLaidOutText::kMaxBytes;
std::size_t gRefusals = 0;
qrLaidOutText::RoomMaker gRoomMaker = nullptr;

} // namespace

qrLaidOutText::~qrLaidOutText() {
    gTotal -= counted_;
}

bool qrLaidOutText::Admit(std::size_t bytes, const std::string& what) {
    // A smaller layout keeps the higher count: after 100 bytes, asking for 60 leaves 100.
    if (bytes <= counted_) return true;
    const auto fits = [this, bytes] {
        const std::size_t others = gTotal - counted_;
        // Subtracting only after the first test avoids wrapping when SetLimit went below what is
        // counted.
        return others <= gLimit && bytes <= gLimit - others;
    };
    const auto roomMade = [this, bytes, &what] {
        // Runs only after fits() failed: with limit 100, others at 70 and 40 asked, it requests
        // 10.
        return gRoomMaker && gRoomMaker(what, gTotal - counted_ + bytes - gLimit);
    };
    if (!fits() && !(roomMade() && fits())) {
        ++gRefusals;
        return false;
    }
    gTotal += bytes - counted_;
    counted_ = bytes;
    return true;
}

std::size_t qrLaidOutText::Total() {
    return gTotal;
}

std::size_t qrLaidOutText::Limit() {
    return gLimit;
}

void qrLaidOutText::SetLimit(std::size_t bytes) {
    gLimit = bytes;
}

std::size_t qrLaidOutText::Refusals() {
    return gRefusals;
}

void qrLaidOutText::SetRoomMaker(RoomMaker maker) {
    gRoomMaker = maker;
}
