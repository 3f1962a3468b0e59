// The script type "Vector2": positions, sizes, pivots and scales of two floats.
#include "script/ASVector2.h"

#include "script/ASVectorOps.h"

using namespace AngelScript;
using namespace ASVectorOps;

namespace {

// Supplies what is particular to two floats (the component forms and a scalar cross product) and
// takes the rest from ASVectorOps. The constructor builds in raw memory from the engine, while Set
// assigns to a vector that already lives.
void ConstructXY(float x, float y, qrVector2* self) {
    new (self) qrVector2{x, y};
}
void Set(float x, float y, qrVector2* self) {
    *self = qrVector2{x, y};
}
void AddXY(float x, float y, qrVector2* self) {
    self->x += x;
    self->y += y;
}
void SubXY(float x, float y, qrVector2* self) {
    self->x -= x;
    self->y -= y;
}
float Cross(const qrVector2& other, const qrVector2* self) {
    // Gives the signed area between the two vectors: (1, 0) with (0, 1) gives 1, and swapped it
    // gives -1.
    return self->x * other.y - self->y * other.x;
}

} // namespace

void RegisterScriptVector2(asIScriptEngine* engine) {
    const char* t = "Vector2";
    // The type must exist before its constructors and methods can be attached by name.
    RegisterType<qrVector2>(engine);
    RegisterConstructors<qrVector2>(engine, "void f(const Vector2& in)");
    AS_CHECK(engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const float, const float)",
                                             asFUNCTION(ConstructXY), asCALL_CDECL_OBJLAST));
    RegisterOperators<qrVector2>(engine);
    Method(engine, t, "void Set(float, float)", Set);
    Method(engine, t, "void Add(const Vector2&in)", AddInPlace<qrVector2>);
    // Shares its script name with the vector form above; the parameter list tells the engine which
    // one is meant.
    Method(engine, t, "void Add(float, float)", AddXY);
    Method(engine, t, "void Sub(const Vector2&in)", SubInPlace<qrVector2>);
    Method(engine, t, "void Sub(float, float)", SubXY);
    RegisterMeasures<qrVector2>(engine);
    Method(engine, t, "float Cross(const Vector2&in) const", Cross);
    Method(engine, t, "string AsString() const", AsStringOf<qrVector2>);
}
