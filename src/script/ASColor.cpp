// The script type "Color": four floats reached through get_/set_ accessors that keep each
// component within 0..1, built from components or from any text the engine's colour parser
// reads (a name, "#RRGGBB", "#AARRGGBB" or a comma list).
#include "script/ASColor.h"

#include <angelscript.h>

#include <new>
#include <string>

#include "core/qrColor.h"
#include "script/ASSetup.h"

using namespace AngelScript;

namespace {

// NaN is not below 1, so it becomes 1.
float Clamped(float v) {
    if (!(v < 1.0f)) return 1.0f;
    return v > 0.0f ? v : 0.0f;
}

// The script engine hands over raw memory, so the constructors build in place with placement new
// instead of assigning. The object comes last in these functions because they are registered as
// asCALL_CDECL_OBJLAST.
void Construct(qrColor* self) {
    new (self) qrColor();
}
void CopyConstruct(const qrColor& other, qrColor* self) {
    new (self) qrColor(other);
}
void ConstructRGB(float r, float g, float b, qrColor* self) {
    new (self) qrColor(r, g, b, 1.0f);
}
void ConstructRGBA(float r, float g, float b, float a, qrColor* self) {
    new (self) qrColor(r, g, b, a);
}
void ConstructText(const std::string& text, qrColor* self) {
    new (self) qrColor(text);
}
qrColor& Assign(const qrColor& other, qrColor* self) {
    return *self = other;
}
qrColor& AssignText(const std::string& text, qrColor* self) {
    self->Parse(text);
    return *self;
}
bool Equals(const qrColor& other, const qrColor* self) {
    return *self == other;
}
std::string AsString(const qrColor* self) {
    return self->AsString();
}
// Each component, alpha included, moves linearly from this colour to the other: 0.2 and 0.6 with t
// 0.25 give 0.3. t is used as given, so 0 yields this colour and 1 the other, while values outside
// that range go beyond them.
qrColor Mix(const qrColor& other, float t, const qrColor* self) {
    auto mix = [t](float a, float b) { return a + t * (b - a); };
    return {mix(self->r, other.r), mix(self->g, other.g), mix(self->b, other.b), mix(self->a, other.a)};
}

// The member pointer is a template argument, so each component gets a plain function of its own
// whose address asFUNCTION can take.
template <float qrColor::*Member>
float Get(const qrColor* self) {
    return self->*Member;
}
template <float qrColor::*Member>
void Set(float value, qrColor* self) {
    // set_r(1.7) stores 1 and set_r(-0.5) stores 0.
    self->*Member = Clamped(value);
}

// The calling convention is fixed here, so a function passed in must take the object as its last
// parameter and match the declaration's types; asFUNCTION does not check that.
void Method(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterObjectMethod("Color", declaration, function, asCALL_CDECL_OBJLAST));
}

void Constructor(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterObjectBehaviour("Color", asBEHAVE_CONSTRUCT, declaration, function,
                                             asCALL_CDECL_OBJLAST));
}

} // namespace

void RegisterScriptColor(asIScriptEngine* engine) {
    // This comes first because the registrations below name the type. asOBJ_POD lets the engine
    // copy the bytes and needs no destructor, and ALLFLOATS tells it how native calls pass a Color
    // by value, as Mix returns one. A member of qrColor that is not a float or owns memory would
    // break these flags.
    AS_CHECK(engine->RegisterObjectType("Color", sizeof(qrColor),
                                        asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<qrColor>() |
                                            asOBJ_APP_CLASS_ALLFLOATS));
    Constructor(engine, "void f()", asFUNCTION(Construct));
    Constructor(engine, "void f(const Color& in)", asFUNCTION(CopyConstruct));
    Constructor(engine, "void f(float, float, float)", asFUNCTION(ConstructRGB));
    Constructor(engine, "void f(float, float, float, float)", asFUNCTION(ConstructRGBA));
    // The script's string type must be registered before this, or the declaration cannot be
    // parsed.
    Constructor(engine, "void f(const string& in)", asFUNCTION(ConstructText));
    Method(engine, "Color& opAssign(const Color &in)", asFUNCTION(Assign));
    Method(engine, "Color& opAssign(const string &in)", asFUNCTION(AssignText));
    Method(engine, "bool opEquals(const Color &in) const", asFUNCTION(Equals));
    Method(engine, "float get_r() const", asFUNCTION(Get<&qrColor::r>));
    Method(engine, "void set_r(float)", asFUNCTION(Set<&qrColor::r>));
    Method(engine, "float get_g() const", asFUNCTION(Get<&qrColor::g>));
    Method(engine, "void set_g(float)", asFUNCTION(Set<&qrColor::g>));
    Method(engine, "float get_b() const", asFUNCTION(Get<&qrColor::b>));
    Method(engine, "void set_b(float)", asFUNCTION(Set<&qrColor::b>));
    Method(engine, "float get_a() const", asFUNCTION(Get<&qrColor::a>));
    Method(engine, "void set_a(float)", asFUNCTION(Set<&qrColor::a>));
    Method(engine, "string AsString() const", asFUNCTION(AsString));
    Method(engine, "Color Mix(const Color& in, float) const", asFUNCTION(Mix));
}
