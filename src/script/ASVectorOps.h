// The arithmetic and the registration that the script types "Vector2", "Vector3" and
// "Vector4" share, written once over the engine's own qrVector2/3/4 so that bindings hand
// engine values to scripts and back without conversion. Each type's own source registers it in
// its declared order through these pieces; only Set, the one-float-per-component Add and Sub,
// Cross and the constructor from components differ between them.
#pragma once

#include <angelscript.h>

#include <cmath>
#include <new>
#include <string>

#include "core/qrMath.h"
#include "platform/win32/CRuntime.h"
#include "script/ASReport.h"
#include "script/ASSetup.h"

namespace ASVectorOps {

// Gives the vector types one set of templates, driven by the list of member pointers in Traits.
// The inner functions compute new vectors through Combine; the script-facing wrappers below them
// reorder the arguments and store or return the result. Registration runs RegisterType,
// RegisterConstructors, RegisterOperators and RegisterMeasures, with the type first because the
// others find it by name. Division by zero is reported through ASReportScriptError and still
// yields a defined vector.
template <class V>
struct Traits;

template <>
struct Traits<qrVector2> {
    // The order here is relied on: AsString prints in it, and RegisterType pairs it with the
    // property names x, y, z, w.
    static constexpr float qrVector2::*kMembers[] = {&qrVector2::x, &qrVector2::y};
    static constexpr const char* kName = "Vector2";
};

template <>
struct Traits<qrVector3> {
    static constexpr float qrVector3::*kMembers[] = {&qrVector3::x, &qrVector3::y, &qrVector3::z};
    static constexpr const char* kName = "Vector3";
};

template <>
struct Traits<qrVector4> {
    static constexpr float qrVector4::*kMembers[] = {&qrVector4::x, &qrVector4::y, &qrVector4::z,
                                                     &qrVector4::w};
    static constexpr const char* kName = "Vector4";
};

// Applies f(component of a, component of b) to every component, giving a new vector.
template <class V, class F>
V Combine(const V& a, const V& b, F f) {
    // Results go to a separate vector, so a caller may assign them over either input.
    V out;
    for (auto member : Traits<V>::kMembers)
        out.*member = f(a.*member, b.*member);
    return out;
}

template <class V>
bool HasZero(const V& v) {
    // Negative zero also compares equal to 0.0f and so counts as a zero.
    for (auto member : Traits<V>::kMembers) {
        if (v.*member == 0.0f) return true;
    }
    return false;
}

template <class V>
V Scaled(const V& v, float f) {
    // Combine wants two vectors, so v is passed twice and the second component is ignored.
    return Combine(v, v, [f](float a, float) { return a * f; });
}

template <class V>
float Dot(const V& a, const V& b) {
    float sum = 0.0f;
    for (auto member : Traits<V>::kMembers)
        sum += a.*member * b.*member;
    return sum;
}

template <class V>
float SquareLength(const V& v) {
    return Dot(v, v);
}

template <class V>
float Length(const V& v) {
    // For (3, 4) this is the root of 25, which is 5.
    return std::sqrt(SquareLength(v));
}

// A zero length leaves the vector as it is.
template <class V>
V Normalized(const V& v) {
    const float length = Length(v);
    // (3, 4) has length 5 and is scaled by 0.2 to (0.6, 0.8). Without the zero test, 1 / 0 would
    // be infinite and 0 times that would be NaN.
    return length == 0.0f ? v : Scaled(v, 1.0f / length);
}

// A zero component anywhere in the divisor reports and gives the zero vector.
template <class V>
V Divided(const V& a, const V& b) {
    // The whole result is given up: (6, 8) / (2, 0) is (0, 0), not (3, 0).
    if (HasZero(b)) {
        ASReportScriptError("Division by Zero");
        return V();
    }
    return Combine(a, b, [](float x, float y) { return x / y; });
}

template <class V>
V DividedBy(const V& a, float f) {
    if (f == 0.0f) {
        ASReportScriptError("Division by Zero");
        return V();
    }
    return Combine(a, a, [f](float x, float) { return x / f; });
}

// Unlike Divided, only the components over a zero divisor become 0; reported once.
template <class V>
V DividedInPlace(const V& a, const V& b) {
    // (6, 8) /= (2, 0) reports once and leaves (3, 0). The test inside the lambda is still needed,
    // as the report does not end the calculation.
    if (HasZero(b)) ASReportScriptError("Division by Zero");
    return Combine(a, b, [](float x, float y) { return y == 0.0f ? 0.0f : x / y; });
}

template <class V>
std::string AsString(const V& v) {
    std::string text;
    // A comma goes before each component but the first, which finds the text still empty.
    for (auto member : Traits<V>::kMembers)
        text += (text.empty() ? "" : ",") + win32::FormatG(v.*member);
    return text;
}

// Script-facing calls: the object comes last (asCALL_CDECL_OBJLAST).
template <class V>
void Construct(V* self) {
    // The engine hands over uninitialised memory, so the object is created in place and not
    // assigned.
    new (self) V();
}
template <class V>
void CopyConstruct(const V& other, V* self) {
    new (self) V(other);
}
template <class V>
V& Assign(const V& other, V* self) {
    return *self = other;
}
template <class V>
V Add(const V& other, const V* self) {
    return Combine(*self, other, [](float a, float b) { return a + b; });
}
template <class V>
V Sub(const V& other, const V* self) {
    // The script's left operand is *self, although it comes last in the C++ call, so it must go
    // first here: (5, 5) - (2, 1) is (3, 4).
    return Combine(*self, other, [](float a, float b) { return a - b; });
}
template <class V>
V Mul(const V& other, const V* self) {
    return Combine(*self, other, [](float a, float b) { return a * b; });
}
template <class V>
V Div(const V& other, const V* self) {
    return Divided(*self, other);
}
template <class V>
V MulFloat(float f, const V* self) {
    return Scaled(*self, f);
}
template <class V>
V DivFloat(float f, const V* self) {
    return DividedBy(*self, f);
}
template <class V>
V& AddAssign(const V& other, V* self) {
    // Add finishes a new vector before the assignment, so v += v reads no half-changed components.
    return *self = Add(other, self);
}
template <class V>
V& SubAssign(const V& other, V* self) {
    return *self = Sub(other, self);
}
template <class V>
V& MulAssign(const V& other, V* self) {
    return *self = Mul(other, self);
}
template <class V>
V& DivAssign(const V& other, V* self) {
    // Uses the per-component rule for zero divisors, so "a /= b" and "a = a / b" differ when b
    // holds a zero.
    return *self = DividedInPlace(*self, other);
}
template <class V>
V& MulAssignFloat(float f, V* self) {
    return *self = Scaled(*self, f);
}
template <class V>
V& DivAssignFloat(float f, V* self) {
    // A zero float clears the whole vector, just as the "/" form does.
    return *self = DividedBy(*self, f);
}
template <class V>
bool Equals(const V& other, const V* self) {
    return *self == other;
}
template <class V>
void AddInPlace(const V& other, V* self) {
    *self = Add(other, self);
}
template <class V>
void SubInPlace(const V& other, V* self) {
    *self = Sub(other, self);
}
template <class V>
void Scale(float f, V* self) {
    *self = Scaled(*self, f);
}
// The factor t is not clamped: from 2 to 10, 0.25 gives 4 and 1.5 runs past the end to 14.
template <class V>
void Interpolate(const V& other, float t, V* self) {
    *self = Combine(*self, other, [t](float a, float b) { return a + t * (b - a); });
}
template <class V>
void Normalize(V* self) {
    *self = Normalized(*self);
}
template <class V>
V NormalizedOf(const V* self) {
    return Normalized(*self);
}
template <class V>
float SquareLengthOf(const V* self) {
    return SquareLength(*self);
}
template <class V>
float LengthOf(const V* self) {
    return Length(*self);
}
template <class V>
float DotOf(const V& other, const V* self) {
    return Dot(*self, other);
}
template <class V>
std::string AsStringOf(const V* self) {
    return AsString(*self);
}

using namespace AngelScript;

// Registers the value type and its float properties.
template <class V>
void RegisterType(asIScriptEngine* engine) {
    const char* name = Traits<V>::kName;
    // As a plain-data value type it may be copied byte by byte and needs no destructor. The
    // all-floats flag matters where the platform's calling convention returns such classes in
    // float registers; a wrong flag would garble vectors passed by value.
    AS_CHECK(engine->RegisterObjectType(
        name, sizeof(V), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<V>() | asOBJ_APP_CLASS_ALLFLOATS));
    // The loop stops with kMembers, so Vector2 uses the first two names alone.
    static constexpr const char* kProperties[] = {"float x", "float y", "float z", "float w"};
    int i = 0;
    for (auto member : Traits<V>::kMembers) {
        const V probe{};
        // The offset is measured on a real object, because offsetof does not take a member
        // pointer. With floats side by side, z lies at 8.
        const auto offset =
            reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
        AS_CHECK(engine->RegisterObjectProperty(name, kProperties[i++], static_cast<int>(offset)));
    }
}

// Registers a method given as a plain function taking the object last.
template <class F>
void Method(asIScriptEngine* engine, const char* type, const char* declaration, F function) {
    // F is deduced as a plain function pointer, so the signature is not checked against the
    // declaration; the two must be kept in step by hand.
    AS_CHECK(engine->RegisterObjectMethod(type, declaration, asFUNCTION(function), asCALL_CDECL_OBJLAST));
}

// The default and copy constructors; the caller adds the one from components.
template <class V>
void RegisterConstructors(asIScriptEngine* engine, const std::string& copyDeclaration) {
    const char* name = Traits<V>::kName;
    AS_CHECK(engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<V>),
                                             asCALL_CDECL_OBJLAST));
    AS_CHECK(engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, copyDeclaration.c_str(),
                                             asFUNCTION(CopyConstruct<V>), asCALL_CDECL_OBJLAST));
}

// The operators, from opAssign to opEquals, in their declared order.
template <class V>
void RegisterOperators(asIScriptEngine* engine) {
    const std::string n = Traits<V>::kName;
    const char* t = n.c_str();
    // Fills the type name into a pattern: for Vector2, "#& opAssign(const # &in)" becomes
    // "Vector2& opAssign(const Vector2 &in)".
    auto decl = [&n](const char* pattern) {
        std::string text = pattern;
        // Each search starts again from the front, which ends because the names put in hold no
        // '#'.
        for (std::size_t at; (at = text.find('#')) != std::string::npos;)
            text.replace(at, 1, n);
        return text;
    };
    // The string from decl lives until the end of the statement, which covers the registration
    // call that reads it.
    Method(engine, t, decl("#& opAssign(const # &in)").c_str(), Assign<V>);
    Method(engine, t, decl("# opAdd(const # &in) const").c_str(), Add<V>);
    Method(engine, t, decl("# opSub(const # &in) const").c_str(), Sub<V>);
    Method(engine, t, decl("# opMul(const # &in) const").c_str(), Mul<V>);
    Method(engine, t, decl("# opDiv(const # &in) const").c_str(), Div<V>);
    Method(engine, t, decl("# opMul(float) const").c_str(), MulFloat<V>);
    Method(engine, t, decl("# opDiv(float) const").c_str(), DivFloat<V>);
    // The reversed form lets a script write 2 * v. It can share MulFloat because the order of
    // factors does not matter; division has no such form.
    Method(engine, t, decl("# opMul_r(float) const").c_str(), MulFloat<V>);
    Method(engine, t, decl("#& opAddAssign(const # &in)").c_str(), AddAssign<V>);
    Method(engine, t, decl("#& opSubAssign(const # &in)").c_str(), SubAssign<V>);
    Method(engine, t, decl("#& opMulAssign(const # &in)").c_str(), MulAssign<V>);
    Method(engine, t, decl("#& opDivAssign(const # &in)").c_str(), DivAssign<V>);
    Method(engine, t, decl("#& opMulAssign(float)").c_str(), MulAssignFloat<V>);
    Method(engine, t, decl("#& opDivAssign(float)").c_str(), DivAssignFloat<V>);
    // The script engine derives "!=" from opEquals as well.
    Method(engine, t, decl("bool opEquals(const # &in) const").c_str(), Equals<V>);
}

// From Scale to AsString, in their declared order, without Cross.
template <class V>
void RegisterMeasures(asIScriptEngine* engine) {
    const std::string n = Traits<V>::kName;
    const char* t = n.c_str();
    Method(engine, t, "void Scale(float)", Scale<V>);
    // Built by joining strings because the type name occurs inside the parameter list; the
    // temporary outlasts the call.
    Method(engine, t, ("void Interpolate(const " + n + "&in, float)").c_str(), Interpolate<V>);
    Method(engine, t, "void Normalize()", Normalize<V>);
    Method(engine, t, (n + " Normalized() const").c_str(), NormalizedOf<V>);
    Method(engine, t, "float SquareLength() const", SquareLengthOf<V>);
    Method(engine, t, "float Length() const", LengthOf<V>);
    Method(engine, t, ("float Dot(const " + n + "&in) const").c_str(), DotOf<V>);
}

} // namespace ASVectorOps
