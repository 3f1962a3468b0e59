// The count of what every live text object's layout takes, and its bound.
#include "text/qrLaidOutText.h"

namespace {

std::size_t gTotal = 0;
std::size_t gLimit = qrLaidOutText::kMaxBytes;
std::size_t gRefusals = 0;

} // namespace

qrLaidOutText::~qrLaidOutText() {
    gTotal -= counted_;
}

bool qrLaidOutText::Admit(std::size_t bytes) {
    if (bytes <= counted_) return true;
    const std::size_t others = gTotal - counted_;
    if (others > gLimit || bytes > gLimit - others) {
        ++gRefusals;
        return false;
    }
    gTotal = others + bytes;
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
