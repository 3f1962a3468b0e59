// The modifier factory singleton and its engine registrations.
#include "scene/modifiers/qrObjectModifierFactory.h"

#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModResize.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"

// Fills the registry with the modifiers that can be made by key. Types go in under their own kKey,
// which for destroy, move, resize, rotate and scale is also what GetTypeKey returns, so a saved
// element name leads back to its class.
qrObjectModifierFactory::qrObjectModifierFactory() {
    RegisterType<qrObjectModAlpha>(qrObjectModAlpha::kKey);
    RegisterType<qrObjectModDestroy>(qrObjectModDestroy::kKey);
    RegisterType<qrObjectModPointToPoint>(qrObjectModPointToPoint::kKey);
    RegisterType<qrObjectModResize>(qrObjectModResize::kKey);
    RegisterType<qrObjectModRotate>(qrObjectModRotate::kKey);
    RegisterType<qrObjectModScale>(qrObjectModScale::kKey);
}
