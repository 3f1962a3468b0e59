// Modifiers and traits by key: the process-wide registry through which objects read the
// elements of their "Traits" (and "Behaviour" elements) into modifiers. Created on first use
// with the engine's timed modifiers that XML may name ("alpha", "destroy", "point-point",
// "resize", "rotate", "scale"; colour changes and shakes are made only by the actions that use
// them); the story layer adds its traits. Destroyed by the engine's shutdown.
#pragma once

#include "core/qrFactoryRegistry.h"
#include "scene/modifiers/qrObjectModifier.h"

class qrObjectModifierFactory : public qrFactoryRegistry<qrObjectModifier> {
public:
    static qrObjectModifierFactory* Instance();
    static bool Exists() { return instance_ != nullptr; }
    static void Destroy();

private:
    qrObjectModifierFactory();
    ~qrObjectModifierFactory() override = default;
    qrObjectModifierFactory(const qrObjectModifierFactory&) = delete;
    qrObjectModifierFactory& operator=(const qrObjectModifierFactory&) = delete;

    static inline qrObjectModifierFactory* instance_ = nullptr;
};
