// The modifier factory singleton and its engine registrations.
#include "scene/qrObjectModifierFactory.h"

#include "scene/qrObjectModAlpha.h"
#include "scene/qrObjectModDestroy.h"
#include "scene/qrObjectModPointToPoint.h"
#include "scene/qrObjectModResize.h"
#include "scene/qrObjectModRotate.h"
#include "scene/qrObjectModScale.h"

// Creates the shared factory on the first call, and its constructor registers the engine's
// modifier types under their own kKey strings.
qrObjectModifierFactory* qrObjectModifierFactory::Instance() {
    if (!instance_) instance_ = new qrObjectModifierFactory();
    return instance_;
}

void qrObjectModifierFactory::Destroy() {
    delete instance_;
    // Clearing the pointer lets a later Instance() build a new factory instead of returning the
    // deleted one.
    instance_ = nullptr;
}

qrObjectModifierFactory::qrObjectModifierFactory() {
    // Scene files name modifiers by these keys, so changing one breaks stored scenes.
    RegisterType<qrObjectModAlpha>(qrObjectModAlpha::kKey);
    RegisterType<qrObjectModDestroy>(qrObjectModDestroy::kKey);
    RegisterType<qrObjectModPointToPoint>(qrObjectModPointToPoint::kKey);
    RegisterType<qrObjectModResize>(qrObjectModResize::kKey);
    RegisterType<qrObjectModRotate>(qrObjectModRotate::kKey);
    RegisterType<qrObjectModScale>(qrObjectModScale::kKey);
}
