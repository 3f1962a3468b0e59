// Modifiers and traits by key: the process-wide registry through which objects read the
// elements of their "Traits" (and "Behaviour" elements) into modifiers. Created on first use
// with the engine's timed modifiers that XML may name ("alpha", "destroy", "point-point",
// "resize", "rotate", "scale"; colour changes and shakes are made only by the actions that use
// them); the story layer adds its traits. Destroyed by the engine's shutdown.
#pragma once

#include "core/qrFactoryRegistry.h"
#include "core/qrSingleton.h"
#include "scene/modifiers/qrObjectModifier.h"

class qrObjectModifierFactory : public qrSingleton<qrObjectModifierFactory>,
                                public qrFactoryRegistry<qrObjectModifier> {
private:
    friend class qrSingleton<qrObjectModifierFactory>;
    qrObjectModifierFactory();
    ~qrObjectModifierFactory() override = default;
    qrObjectModifierFactory(const qrObjectModifierFactory&) = delete;
    qrObjectModifierFactory& operator=(const qrObjectModifierFactory&) = delete;
};
