// Reading the player options.
#include "story/vylPlayerSettings.h"

#include "core/qrXML.h"

// Each read passes the field's current value as its fallback, so an absent attribute changes
// nothing: without "skip-speed", a new object keeps 8. Reading a second element into the same
// object layers it over the first; only a new object brings the defaults back.
bool vylPlayerSettings::Read(qrXML* cursor) {
    if (!cursor) return false;
    // "trantision" is how the authoring tool spells it.
    defaultActorTransition = cursor->ReadInt("default-actor-trantision", defaultActorTransition);
    defaultMenuStyle = cursor->ReadString("default-menu-style", defaultMenuStyle);
    defaultTextSpeed = cursor->ReadInt("default-text-speed", defaultTextSpeed);
    enableSkipping = cursor->ReadBool("enable-skipping", enableSkipping);
    enableAutoplay = cursor->ReadBool("enable-autoplay", enableAutoplay);
    stepKey = cursor->ReadInt("step-key", stepKey);
    skipKey = cursor->ReadInt("skip-key", skipKey);
    autoKey = cursor->ReadInt("auto-key", autoKey);
    skipSpeed = cursor->ReadInt("skip-speed", skipSpeed);
    skipMode = cursor->ReadInt("skip-mode", skipMode);
    return true;
}
