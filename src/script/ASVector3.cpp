// The script type "Vector3": three floats, with the cross product.
#include "script/ASVector3.h"

#include "script/ASVectorOps.h"

using namespace AngelScript;
using namespace ASVectorOps;

namespace {

// Adds the three-float forms and the vector cross product to the shared pieces of ASVectorOps. As
// in the other vector types, the constructor places a new object in raw memory, while Set
// overwrites a living one.
void ConstructXYZ(float x, float y, float z, qrVector3* self) {
    new (self) qrVector3{x, y, z};
}
void Set(float x, float y, float z, qrVector3* self) {
    *self = qrVector3{x, y, z};
}
void AddXYZ(float x, float y, float z, qrVector3* self) {
    // The floats are packed into a temporary vector, so the sum itself is worked out by the shared
    // code.
    AddInPlace(qrVector3{x, y, z}, self);
}
void SubXYZ(float x, float y, float z, qrVector3* self) {
    SubInPlace(qrVector3{x, y, z}, self);
}
// From both vectors as they were before the call; this one is unchanged.
qrVector3 Cross(const qrVector3& o, const qrVector3* self) {
    // For (1, 0, 0) and (0, 1, 0) this gives (0, 0, 1). Swapping the operands flips the sign of
    // the result.
    return {self->y * o.z - self->z * o.y, self->z * o.x - self->x * o.z, self->x * o.y - self->y * o.x};
}

} // namespace

void RegisterScriptVector3(asIScriptEngine* engine) {
    const char* t = "Vector3";
    // Registers the name that the constructors, operators and methods below attach to, so it stays
    // first.
    RegisterType<qrVector3>(engine);
    RegisterConstructors<qrVector3>(engine, "void f(const Vector3& in)");
    // The object pointer is the fourth C++ parameter but is left out of the declaration, which
    // lists the three floats alone.
    AS_CHECK(engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT,
                                             "void f(const float, const float, const float)",
                                             asFUNCTION(ConstructXYZ), asCALL_CDECL_OBJLAST));
    RegisterOperators<qrVector3>(engine);
    Method(engine, t, "void Set(float, float, float)", Set);
    Method(engine, t, "void Add(const Vector3&in)", AddInPlace<qrVector3>);
    Method(engine, t, "void Sub(const Vector3&in)", SubInPlace<qrVector3>);
    Method(engine, t, "void Add(float, float, float)", AddXYZ);
    Method(engine, t, "void Sub(float, float, float)", SubXYZ);
    RegisterMeasures<qrVector3>(engine);
    Method(engine, t, "Vector3 Cross(const Vector3&in) const", Cross);
    Method(engine, t, "string AsString() const", AsStringOf<qrVector3>);
}
