// The "Variant" registration. Variants that scripts make (factories, opAdd, opSub) are owned by
// their reference count; every in-place operator ends in one setter, so observers hear of each
// change once, and opAssign from another variant tells nobody. What copies or joins a text asks
// the script memory first, as the script's strings do, and each variant made here, and each
// string its text is copied into, is counted there (ASMemory.h).
#include "script/ASVariantBindings.h"

#include <angelscript.h>

#include <cstdint>
#include <string>

#include "script/ASMemory.h"
#include "script/ASReport.h"
#include "script/ASSetup.h"
#include "script/ASStdString.h"
#include "script/ASVariant.h"

using namespace AngelScript;

namespace {

// Wraps ASVariant in plain functions that take the object last and registers them with the script
// engine. Factories build on the heap and pass the result through Counted; the readers and
// comparisons forward to the variant. One small operation, such as AddInt or SubVector, serves two
// operators: InPlace runs it on the object itself, NewValue on a fresh copy. Where a text would be
// copied, ASReserveHeap is asked before the copy, and a refusal leaves the target as it was or
// gives a null handle. The script types string, Vector2, Vector3 and Vector4 must be registered
// before RegisterScriptVariant runs, because its declarations name them.
const char* const kType = "Variant";

// A variant a script makes counts itself and its text among what the scripts hold, until the
// last reference goes.
ASVariant* Counted(ASVariant* variant) {
    // The engine takes over one reference from a factory, and none is added here, so the handle
    // rests on the reference a new variant starts with.
    ASCountAsScripts(*variant);
    return variant;
}

ASVariant* Make() {
    return Counted(new ASVariant());
}
ASVariant* MakeCopy(const ASVariant& other) {
    // Asked before new, so a refusal leaves nothing allocated that would need a release; the
    // script gets a null handle.
    if (!ASReserveHeap(other.GetText().size())) return nullptr;
    return Counted(new ASVariant(other));
}
ASVariant* MakeFloat(float value) {
    return Counted(new ASVariant(value));
}
// The int goes through float, which holds whole numbers exactly only up to 2^24: 16777217 is
// passed on as 16777216.
ASVariant* MakeInt(int value) {
    return Counted(new ASVariant(static_cast<float>(value)));
}
// Narrowed to float as well, so 0.1 arrives as the nearest float and not as the double the script
// wrote.
ASVariant* MakeDouble(double value) {
    return Counted(new ASVariant(static_cast<float>(value)));
}
ASVariant* MakeBool(bool value) {
    auto* variant = Counted(new ASVariant());
    // SetBool states the type outright; a bool converts to float implicitly, so the choice is not
    // left to constructor overloads.
    variant->SetBool(value);
    return variant;
}
ASVariant* MakeString(const std::string& text) {
    if (!ASReserveHeap(text.size())) return nullptr;
    return Counted(new ASVariant(text));
}
// One instance serves each of the three vector types. No text is copied in, so no memory is asked
// for first.
template <class V>
ASVariant* MakeVector(const V& value) {
    return Counted(new ASVariant(value));
}

ASVariant& Assign(const ASVariant& other, ASVariant* self) {
    // When refused, the target keeps its old value, and the reference returned still lets a
    // chained assignment go on.
    if (!ASReserveHeap(other.GetText().size())) return *self;
    return *self = other;
}
// The value comes by reference because the script declares it as "&in", which passes an address.
// An int or double is narrowed to float, as in the factories.
template <class T>
ASVariant& AssignNumber(const T& value, ASVariant* self) {
    self->SetFloat(static_cast<float>(value));
    return *self;
}
ASVariant& AssignString(const std::string& text, ASVariant* self) {
    // A refusal skips the setter, so the old value stays and no change is told.
    if (ASReserveHeap(text.size())) self->SetString(text);
    return *self;
}
ASVariant& AssignBool(const bool& value, ASVariant* self) {
    self->SetBool(value);
    return *self;
}
// Missing components are filled with zero: assigning (3, 4) sets (3, 4, 0, 0), so nothing of an
// earlier z or w is left behind.
ASVariant& AssignVector2(const qrVector2& v, ASVariant* self) {
    self->SetVector(v.x, v.y, 0.0f, 0.0f);
    return *self;
}
ASVariant& AssignVector3(const qrVector3& v, ASVariant* self) {
    self->SetVector(v.x, v.y, v.z, 0.0f);
    return *self;
}
ASVariant& AssignVector4(const qrVector4& v, ASVariant* self) {
    self->SetVector(v);
    return *self;
}

bool EqualsVariant(const ASVariant& other, const ASVariant* self) {
    return self->Equals(other);
}
bool EqualsFloat(float value, const ASVariant* self) {
    return self->Equals(value);
}
// Handed over as an int and not cast to float here, so a large value such as 16777217 is not
// rounded before the comparison.
bool EqualsInt(int value, const ASVariant* self) {
    return self->EqualsInt(value);
}
bool EqualsDouble(double value, const ASVariant* self) {
    return self->Equals(value);
}
bool EqualsString(const std::string& value, const ASVariant* self) {
    return self->Equals(value);
}
bool EqualsBool(bool value, const ASVariant* self) {
    return self->EqualsBool(value);
}
// The script engine reads the result by its sign: negative when the variant is below the argument,
// zero when equal, positive when above. Widening a float to double is exact, so this shares the
// double comparison.
int CompareFloat(float value, const ASVariant* self) {
    return self->Compare(static_cast<double>(value));
}
int CompareInt(int value, const ASVariant* self) {
    return self->CompareInt(value);
}
int CompareDouble(double value, const ASVariant* self) {
    return self->Compare(value);
}

// The in-place forms; the new-value forms apply them to a copy.
void AddText(ASVariant& v, const std::string& text) {
    // The joined text is made, then copied in.
    if (ASReserveHeap(2 * (v.GetText().size() + text.size()))) v.AppendText(text);
}
void AddFloat(ASVariant& v, float value) {
    v.AddFloat(value);
}
// Adding the negated value gives the same float result as subtracting, so both directions go
// through one method of the variant.
void SubFloat(ASVariant& v, float value) {
    v.AddFloat(-value);
}
void AddDouble(ASVariant& v, double value) {
    v.AddDouble(value);
}
void SubDouble(ASVariant& v, double value) {
    v.AddDouble(-value);
}
void AddInt(ASVariant& v, int value) {
    v.AddInt(value);
}
// On the truncated x, in 64 bits so that no int operand overflows.
void SubInt(ASVariant& v, int value) {
    // For x = 7.9 and value = 2 this stores 7 - 2 = 5, the fraction being dropped first. Unlike
    // SubFloat it cannot negate and add, since the lowest int has no positive counterpart; the
    // lowest int minus 1 still fits in 64 bits.
    v.SetFloat(static_cast<float>(static_cast<std::int64_t>(v.AsInt()) - value));
}
template <class V>
void AddVector(ASVariant& v, const V& value) {
    v.AddVector(value);
}
template <class V>
void SubVector(ASVariant& v, const V& value) {
    // Negated in a copy, because the argument refers to the script's own vector. Subtracting (1,
    // 2) adds (-1, -2).
    V negated = value;
    negated.x = -negated.x;
    negated.y = -negated.y;
    // Decided at compile time: for a vector type without the member the requires test is false and
    // the line is dropped, so one template fits two, three and four components.
    if constexpr (requires { negated.z; }) negated.z = -negated.z;
    if constexpr (requires { negated.w; }) negated.w = -negated.w;
    v.AddVector(negated);
}

// Op is a template argument, not a parameter, so each pairing becomes a plain function of its own
// that the engine can call by address. T must be the exact parameter type the declaration implies:
// a value for "const int", a reference for "&in".
template <class T, void (*Op)(ASVariant&, T)>
ASVariant* NewValue(T value, const ASVariant* self) {
    // This pays for the copy alone; AddText then asks for its own share. For "abc" + "de" that is
    // 3 bytes here and 2 * (3 + 2) = 10 there. If the second request is refused, the result is the
    // plain copy "abc".
    if (!ASReserveHeap(self->GetText().size())) return nullptr;
    auto* result = Counted(new ASVariant(*self));
    Op(*result, value);
    return result;
}
template <class T, void (*Op)(ASVariant&, T)>
ASVariant& InPlace(T value, ASVariant* self) {
    // No memory is asked for here, since nothing is copied at this level; AddText does its own
    // asking.
    Op(*self, value);
    return *self;
}

// The factor is narrowed to float before scaling, whichever number type the script used.
template <class T>
ASVariant& Multiply(T factor, ASVariant* self) {
    self->Scale(static_cast<float>(factor));
    return *self;
}
template <class T>
ASVariant& Divide(T divisor, ASVariant* self) {
    // The variant tells by its result whether it divided, and the report hangs on that. The
    // divisor is narrowed first, so a double as small as 1e-50 arrives as 0.
    if (!self->Divide(static_cast<float>(divisor))) ASReportScriptError("Division by Zero");
    return *self;
}

float AsFloat(const ASVariant* self) {
    return self->AsFloat();
}
// Saturated at the int range: a float beyond it never becomes an arbitrary int.
int AsInt(const ASVariant* self) {
    return self->AsInt();
}
double AsDouble(const ASVariant* self) {
    return self->AsDouble();
}
std::string AsString(const ASVariant* self) {
    // The text is made inside the lambda, so it is not built before ASMakeString has been given
    // its size.
    return ASMakeString(self->GetText().size(), [self] { return self->AsString(); });
}
qrVector2 AsVector2(const ASVariant* self) {
    return self->AsVector2();
}
qrVector3 AsVector3(const ASVariant* self) {
    return self->AsVector3();
}
qrVector4 AsVector4(const ASVariant* self) {
    return self->AsVector4();
}
bool AsBool(const ASVariant* self) {
    return self->AsBool();
}

// The function pointer carries no C++ signature into the engine, so nothing compares it with the
// declaration. Parameter types must be matched by hand, and self must stay the last parameter, or
// the call reads its arguments wrongly.
void Method(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterObjectMethod(kType, declaration, function, asCALL_CDECL_OBJLAST));
}

// Factories use plain asCALL_CDECL, as there is no object yet to pass.
void Factory(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterObjectBehaviour(kType, asBEHAVE_FACTORY, declaration, function, asCALL_CDECL));
}

} // namespace

void RegisterScriptVariant(asIScriptEngine* engine) {
    // Has to come first, since each later registration looks the type up by name. The size is 0
    // because scripts hold a reference type through handles and never lay it out themselves.
    AS_CHECK(engine->RegisterObjectType(kType, 0, asOBJ_REF));
    Factory(engine, "Variant@ f()", asFUNCTION(Make));
    Factory(engine, "Variant@ f(const Variant& in)", asFUNCTION(MakeCopy));
    Factory(engine, "Variant@ f(int)", asFUNCTION(MakeInt));
    Factory(engine, "Variant@ f(float)", asFUNCTION(MakeFloat));
    Factory(engine, "Variant@ f(double)", asFUNCTION(MakeDouble));
    Factory(engine, "Variant@ f(bool)", asFUNCTION(MakeBool));
    Factory(engine, "Variant@ f(const string &in)", asFUNCTION(MakeString));
    Factory(engine, "Variant@ f(const Vector2 &in)", asFUNCTION(MakeVector<qrVector2>));
    Factory(engine, "Variant@ f(const Vector3 &in)", asFUNCTION(MakeVector<qrVector3>));
    Factory(engine, "Variant@ f(const Vector4 &in)", asFUNCTION(MakeVector<qrVector4>));
    // A counted reference type needs both AddRef and Release. They are real members of ASVariant,
    // hence asMETHOD with asCALL_THISCALL and not the object-last convention used below.
    AS_CHECK(engine->RegisterObjectBehaviour(kType, asBEHAVE_ADDREF, "void f()", asMETHOD(ASVariant, AddRef),
                                             asCALL_THISCALL));
    AS_CHECK(engine->RegisterObjectBehaviour(kType, asBEHAVE_RELEASE, "void f()",
                                             asMETHOD(ASVariant, Release), asCALL_THISCALL));

    // The overloads cover each kind of value that has a factory, so what can create a variant can
    // also be assigned to one.
    Method(engine, "Variant& opAssign(const Variant& in)", asFUNCTION(Assign));
    Method(engine, "Variant& opAssign(const float& in)", asFUNCTION(AssignNumber<float>));
    Method(engine, "Variant& opAssign(const int& in)", asFUNCTION(AssignNumber<int>));
    Method(engine, "Variant& opAssign(const double& in)", asFUNCTION(AssignNumber<double>));
    Method(engine, "Variant& opAssign(const string& in)", asFUNCTION(AssignString));
    Method(engine, "Variant& opAssign(const Vector2& in)", asFUNCTION(AssignVector2));
    Method(engine, "Variant& opAssign(const Vector3& in)", asFUNCTION(AssignVector3));
    Method(engine, "Variant& opAssign(const Vector4& in)", asFUNCTION(AssignVector4));
    Method(engine, "Variant& opAssign(const bool& in)", asFUNCTION(AssignBool));

    Method(engine, "bool opEquals(const Variant&) const", asFUNCTION(EqualsVariant));
    Method(engine, "bool opEquals(const float) const", asFUNCTION(EqualsFloat));
    Method(engine, "bool opEquals(const int) const", asFUNCTION(EqualsInt));
    Method(engine, "bool opEquals(const double) const", asFUNCTION(EqualsDouble));
    Method(engine, "bool opEquals(const string& in) const", asFUNCTION(EqualsString));
    Method(engine, "bool opEquals(const bool) const", asFUNCTION(EqualsBool));
    // Ordering has overloads for numbers alone, while equality above also takes text, bools and
    // variants. These are not declared const, so a read-only variant cannot be ordered through
    // them.
    Method(engine, "int opCmp(const float)", asFUNCTION(CompareFloat));
    Method(engine, "int opCmp(const int)", asFUNCTION(CompareInt));
    Method(engine, "int opCmp(const double)", asFUNCTION(CompareDouble));

    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    Method(engine, "Variant@ opAdd(const string& in)", asFUNCTION((NewValue<const std::string&, AddText>)));
    Method(engine, "Variant@ opAdd(const float)", asFUNCTION((NewValue<float, AddFloat>)));
    Method(engine, "Variant@ opAdd(const int)", asFUNCTION((NewValue<int, AddInt>)));
    Method(engine, "Variant@ opAdd(const double)", asFUNCTION((NewValue<double, AddDouble>)));
    // AddVector is itself a template; the parameter type in Op's signature selects the matching
    // instance.
    Method(engine, "Variant@ opAdd(const Vector2& in)", asFUNCTION((NewValue<const qrVector2&, AddVector>)));
    Method(engine, "Variant@ opAdd(const Vector3& in)", asFUNCTION((NewValue<const qrVector3&, AddVector>)));
    Method(engine, "Variant@ opAdd(const Vector4& in)", asFUNCTION((NewValue<const qrVector4&, AddVector>)));
    // Subtraction covers numbers and vectors; it has no text form.
    Method(engine, "Variant@ opSub(const float)", asFUNCTION((NewValue<float, SubFloat>)));
    Method(engine, "Variant@ opSub(const int)", asFUNCTION((NewValue<int, SubInt>)));
    Method(engine, "Variant@ opSub(const double)", asFUNCTION((NewValue<double, SubDouble>)));
    Method(engine, "Variant@ opSub(const Vector2& in)", asFUNCTION((NewValue<const qrVector2&, SubVector>)));
    Method(engine, "Variant@ opSub(const Vector3& in)", asFUNCTION((NewValue<const qrVector3&, SubVector>)));
    Method(engine, "Variant@ opSub(const Vector4& in)", asFUNCTION((NewValue<const qrVector4&, SubVector>)));

    Method(engine, "Variant& opAddAssign(const string& in)",
           asFUNCTION((InPlace<const std::string&, AddText>)));
    Method(engine, "Variant& opAddAssign(const float)", asFUNCTION((InPlace<float, AddFloat>)));
    Method(engine, "Variant& opAddAssign(const int)", asFUNCTION((InPlace<int, AddInt>)));
    Method(engine, "Variant& opAddAssign(const double)", asFUNCTION((InPlace<double, AddDouble>)));
    Method(engine, "Variant& opAddAssign(const Vector2& in)",
           asFUNCTION((InPlace<const qrVector2&, AddVector>)));
    Method(engine, "Variant& opAddAssign(const Vector3& in)",
           asFUNCTION((InPlace<const qrVector3&, AddVector>)));
    Method(engine, "Variant& opAddAssign(const Vector4& in)",
           asFUNCTION((InPlace<const qrVector4&, AddVector>)));
    Method(engine, "Variant& opSubAssign(const float)", asFUNCTION((InPlace<float, SubFloat>)));
    Method(engine, "Variant& opSubAssign(const int)", asFUNCTION((InPlace<int, SubInt>)));
    Method(engine, "Variant& opSubAssign(const double)", asFUNCTION((InPlace<double, SubDouble>)));
    Method(engine, "Variant& opSubAssign(const Vector2& in)",
           asFUNCTION((InPlace<const qrVector2&, SubVector>)));
    Method(engine, "Variant& opSubAssign(const Vector3& in)",
           asFUNCTION((InPlace<const qrVector3&, SubVector>)));
    Method(engine, "Variant& opSubAssign(const Vector4& in)",
           asFUNCTION((InPlace<const qrVector4&, SubVector>)));
    // Scaling and division are registered in place alone, so they change the variant and make no
    // new one.
    Method(engine, "Variant& opMulAssign(const float)", asFUNCTION(Multiply<float>));
    Method(engine, "Variant& opMulAssign(const int)", asFUNCTION(Multiply<int>));
    Method(engine, "Variant& opMulAssign(const double)", asFUNCTION(Multiply<double>));
    Method(engine, "Variant& opDivAssign(const float)", asFUNCTION(Divide<float>));
    Method(engine, "Variant& opDivAssign(const int)", asFUNCTION(Divide<int>));
    Method(engine, "Variant& opDivAssign(const double)", asFUNCTION(Divide<double>));

    Method(engine, "float AsFloat()", asFUNCTION(AsFloat));
    Method(engine, "int AsInt()", asFUNCTION(AsInt));
    Method(engine, "double AsDouble()", asFUNCTION(AsDouble));
    Method(engine, "string AsString()", asFUNCTION(AsString));
    Method(engine, "Vector2 AsVector2()", asFUNCTION(AsVector2));
    Method(engine, "Vector3 AsVector3()", asFUNCTION(AsVector3));
    Method(engine, "Vector4 AsVector4()", asFUNCTION(AsVector4));
    Method(engine, "bool AsBool()", asFUNCTION(AsBool));

    // These are the same functions as the readers, so "int n = v" gives what v.AsInt() gives.
    Method(engine, "int opImplConv()", asFUNCTION(AsInt));
    Method(engine, "float opImplConv()", asFUNCTION(AsFloat));
    Method(engine, "double opImplConv()", asFUNCTION(AsDouble));
}
