// The modifier base: its exposed attributes as XML.
#include "scene/modifiers/qrObjectModifier.h"

#include <cmath>

bool qrObjectModifier::Load(qrXML* cursor) {
    if (!cursor) return false;
    LoadExposed(cursor);
    return true;
}

bool qrObjectModifier::Save(qrXML* cursor, int flags) {
    (void)flags;
    if (!cursor) return false;
    SaveExposed(cursor);
    return true;
}

float qrObjectModifier::Progress(float counter, float time, bool sine) {
    const float t = counter / time;
    if (!sine) return t;
    constexpr double kPi = 3.1415927410125732; // pi rounded to float, held as a double
    return static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(t) * kPi));
}
