// The math bindings: plain functions with the C calling convention.
#include "script/ASMath.h"

#include <angelscript.h>

#include <algorithm>

#include "core/qrMath.h"
#include "platform/win32/CRuntime.h"
#include "script/ASSetup.h"

using namespace AngelScript;

namespace {

// Supplies the small numeric functions and the two circle constants that scripts call by name.
// RegisterMathBindings pairs each script declaration with a C++ function, and a template is
// instantiated for each number type offered, so scripts see overloads. The random functions draw
// from the generator in win32, and no other state is involved. The vector types named in the
// declarations must be registered on the engine first.
const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;

// Both ends possible: the generator gives 0 to RAND_MAX_WIN.
float RandF() {
    // Both sides become float first, since an integer division would drop the fraction.
    return static_cast<float>(win32::rand()) / static_cast<float>(win32::RAND_MAX_WIN);
}

// The generator's values are never negative, so the C remainder lies in 0 .. |n| - 1.
int Rand(int n) {
    // The zero test keeps % from dividing by zero, and that case takes no draw from the generator.
    // A draw of 17 gives 2 for n = 5 and for n = -5.
    return n == 0 ? 0 : win32::rand() % n;
}

float Rad(float degrees) {
    return static_cast<float>(degrees * kPi / 180.0);
}

float Deg(float radians) {
    return static_cast<float>(radians * 180.0 / kPi);
}

// Lowered to high first, then raised to low: low wins when low > high.
template <class T>
T Clamp(T value, T low, T high) {
    // With value 5, low 8 and high 3, the 5 is lowered to 3 here and then raised to 8.
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

template <class T>
T Min(T a, T b) {
    return std::min(a, b);
}

template <class T>
T Max(T a, T b) {
    return std::max(a, b);
}

template <class T>
T Invert(T x) {
    // The complement to one, not a change of sign: 0.25 gives 0.75.
    return 1 - x;
}

qrVector3 Cross(qrVector3 a, qrVector3 b) {
    // The order of the operands matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
    // negates it.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot4(qrVector4 a, qrVector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Dot3(qrVector3 a, qrVector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Dot2(qrVector2 a, qrVector2 b) {
    return a.x * b.x + a.y * b.y;
}

// asFUNCTION drops the C++ signature, so the compiler cannot catch a declaration that disagrees
// with its function; the two must be matched by hand.
void Function(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterGlobalFunction(declaration, function, asCALL_CDECL));
}

} // namespace

void RegisterMathBindings(asIScriptEngine* engine) {
    Function(engine, "float randf()", asFUNCTION(RandF));
    Function(engine, "int rand(int)", asFUNCTION(Rand));
    Function(engine, "float rad(float)", asFUNCTION(Rad));
    Function(engine, "float deg(float)", asFUNCTION(Deg));
    // The engine keeps the address, not a copy, so the constants need static storage; the const in
    // the declaration is what keeps scripts from writing to them.
    AS_CHECK(engine->RegisterGlobalProperty("const double PI", const_cast<double*>(&kPi)));
    AS_CHECK(engine->RegisterGlobalProperty("const double TWOPI", const_cast<double*>(&kTwoPi)));
    Function(engine, "int clamp(int,int,int)", asFUNCTION(Clamp<int>));
    Function(engine, "float clamp(float,float,float)", asFUNCTION(Clamp<float>));
    Function(engine, "double clamp(double,double,double)", asFUNCTION(Clamp<double>));
    Function(engine, "int min(int,int)", asFUNCTION(Min<int>));
    Function(engine, "float min(float,float)", asFUNCTION(Min<float>));
    Function(engine, "double min(double,double)", asFUNCTION(Min<double>));
    Function(engine, "int max(int,int)", asFUNCTION(Max<int>));
    Function(engine, "float max(float,float)", asFUNCTION(Max<float>));
    Function(engine, "double max(double,double)", asFUNCTION(Max<double>));
    Function(engine, "float invert(float)", asFUNCTION(Invert<float>));
    Function(engine, "double invert(double)", asFUNCTION(Invert<double>));
    Function(engine, "Vector3 cross(const Vector3, const Vector3)", asFUNCTION(Cross));
    Function(engine, "float dot(const Vector4, const Vector4)", asFUNCTION(Dot4));
    Function(engine, "float dot(const Vector3, const Vector3)", asFUNCTION(Dot3));
    Function(engine, "float dot(const Vector2, const Vector2)", asFUNCTION(Dot2));
}
