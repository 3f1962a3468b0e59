// The project's player options, read from the "Settings" element of "index.xml": defaults for
// actor transitions, menus and typing speed, and the keys and speed of skipping.
#pragma once

#include <cstdint>
#include <string>

class qrXML;

class vylPlayerSettings {
public:
    std::int32_t defaultActorTransition = 0;
    std::string defaultMenuStyle;
    // -1: the dialogue's own speed.
    std::int32_t defaultTextSpeed = -1;
    bool enableSkipping = true;
    bool enableAutoplay = true;
    std::int32_t stepKey = 32;
    std::int32_t skipKey = 308;
    std::int32_t autoKey = 65;
    std::int32_t skipSpeed = 8;
    std::int32_t skipMode = 0;

    // Each attribute the element has replaces its field. False for a null cursor.
    bool Read(qrXML* cursor);
};
