// The record one mouse dispatch hands to every listener in turn: the pointer position, the
// wheel steps and the handled mark. Listeners share the record, so each sees what the
// newer ones left in it; setting handled keeps the older listeners from seeing the event.
#pragma once

#include <cstdint>

struct qrMouseEvent {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t value = 0; // wheel steps for a wheel event, 0 otherwise
    bool handled = false;

    qrMouseEvent() = default;
    qrMouseEvent(std::int32_t px, std::int32_t py) : x(px), y(py) {}
};
