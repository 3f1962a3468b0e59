// The script type "Vector4": four floats (no cross product).
#include "script/ASVector4.h"

#include "script/ASVectorOps.h"

using namespace AngelScript;
using namespace ASVectorOps;

namespace {

// Provides the four-float constructor, Set, Add and Sub, and leaves the remaining behaviour to the
// shared templates of ASVectorOps. The constructor fills raw memory; the others work on a living
// vector.
void ConstructXYZW(float x, float y, float z, float w, qrVector4* self) {
    new (self) qrVector4{x, y, z, w};
}
void Set(float x, float y, float z, float w, qrVector4* self) {
    *self = qrVector4{x, y, z, w};
}
void AddXYZW(float x, float y, float z, float w, qrVector4* self) {
    // Goes through a temporary vector, so this form and the one taking a vector give the same
    // result.
    AddInPlace(qrVector4{x, y, z, w}, self);
}
void SubXYZW(float x, float y, float z, float w, qrVector4* self) {
    SubInPlace(qrVector4{x, y, z, w}, self);
}

} // namespace

// The type is registered first, since what follows refers to it by name. A failed step is caught
// by AS_CHECK where it happens.
void RegisterScriptVector4(asIScriptEngine* engine) {
    const char* t = "Vector4";
    RegisterType<qrVector4>(engine);
    RegisterConstructors<qrVector4>(engine, "void f(const Vector4& in)");
    AS_CHECK(engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT,
                                             "void f(const float, const float, const float, const float)",
                                             asFUNCTION(ConstructXYZW), asCALL_CDECL_OBJLAST));
    RegisterOperators<qrVector4>(engine);
    Method(engine, t, "void Set(float, float, float, float)", Set);
    Method(engine, t, "void Add(const Vector4&in)", AddInPlace<qrVector4>);
    Method(engine, t, "void Sub(const Vector4&in)", SubInPlace<qrVector4>);
    // An overload of the vector form: a script may pass four floats without building a Vector4
    // first.
    Method(engine, t, "void Add(float, float, float, float)", AddXYZW);
    Method(engine, t, "void Sub(float, float, float, float)", SubXYZW);
    RegisterMeasures<qrVector4>(engine);
    Method(engine, t, "string AsString() const", AsStringOf<qrVector4>);
}
