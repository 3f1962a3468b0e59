// The script's "string": the library's add-on over std::string, registered through a filter
// that puts a bounded form in place of each operation whose allocation grows with its operands
// (appending, joining, resizing, inserting, copying, taking a part, formatting to a width).
// Each bounded form asks the script memory (ASMemory.h) for what the operation may allocate and
// then calls the add-on's own function, or, refused, leaves its operands as they were and lets
// the script stop with "Out of memory": straight-line code takes no more memory than loops do.
//
// A string the script holds counts its buffer there once it passes the inline buffer: the
// bounded forms that change a string and the copy constructor count it anew after the add-on's
// function, those that make a new string (a join, a part, a formatted number) count it where
// the script receives it (ASMakeString), and the destructor gives back what it counted. So the
// temporaries of a statement count as long as they live, and what a script holds at any moment
// is what is counted. What a string counts is remembered by its address, so a string changed
// some other way (assigned a number) is counted right at its next counted operation and never
// gives back more than it counted.
#include "script/ASStdString.h"

#include <angelscript.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/qrAssert.h"
#include "script/ASMemory.h"

using namespace AngelScript;

namespace {

// At most what the add-on writes for a number appended to a string (a double's shortest form,
// "true" or "false") and what it adds to a formatted number's width.
constexpr std::size_t kNumberText = 64;

// What a string that grows to `size` allocates: nothing within its capacity, else what the
// standard library's growth gives it (at least twice the old capacity).
std::size_t Growth(const std::string& text, std::size_t size) {
    // With a capacity of 15, a size of 10 needs nothing, a size of 20 is taken as max(20, 30) =
    // 30, and a size of 100 as 100.
    return size <= text.capacity() ? 0 : std::max(size, 2 * text.capacity());
}

// What each string whose buffer is on the heap counted, by its address.
std::unordered_map<const std::string*, std::size_t>& CountedStrings() {
    // The address is the string's identity, so an entry must go when its string is destroyed;
    // otherwise a later string at the same address would start from a count that is not its own.
    // The map has no lock, as scripts run on one thread.
    static std::unordered_map<const std::string*, std::size_t> counted;
    return counted;
}

// What a string takes beyond its own object: zero while the text lies in the inline buffer, else
// the capacity and one byte for the terminator. With an inline capacity of 15, a capacity of 30
// counts as 31.
std::size_t HeapBytes(const std::string& text) {
    // Read from an empty string rather than written as a number, because the inline capacity
    // differs between standard libraries.
    static const std::size_t inlineCapacity = std::string().capacity();
    return text.capacity() > inlineCapacity ? text.capacity() + 1 : 0;
}

// Asks for the growth before a string is changed in place. Growth of zero, or of less than
// ASReserveHeap's small-allocation bound, passes without a look at the limit. On false the running
// script already has its exception, so the caller only has to return without touching the string.
bool MayGrow(const std::string& text, std::size_t size) {
    return ASReserveHeap(Growth(text, size));
}

// The add-on's own functions, as it registered them (the calling convention each needs is
// checked when the filter meets it), one for each function type: every function replaced here
// has a type of its own.
template <class Function>
struct AddOn {
    // One slot per function type for the whole process, shared by all engines. It is null until
    // Keep fills it, which the filter does before it registers the bounded form, so a script
    // cannot reach a bounded form whose slot is empty. Two replaced functions of the same type
    // would overwrite each other here.
    static inline Function call = nullptr;
};

// ---------------------------------------------------------------- copies

using CopyConstruct = void (*)(const std::string&, std::string*);
// Builds a string in raw memory at self, so nothing may read self before one of the two branches
// has constructed it. The object comes last because the form is registered with
// asCALL_CDECL_OBJLAST.
void BoundedCopyConstruct(const std::string& other, std::string* self) {
    if (ASReserveHeap(other.size()))
        AddOn<CopyConstruct>::call(other, self);
    else
        new (self) std::string(); // the script's value must exist, even refused
    // Runs after both branches. A refused copy is an empty string without a heap buffer, so it
    // counts nothing, yet it can go through CountedDestruct later like any other.
    ASCountString(*self);
}

using Destruct = void (*)(std::string*);
// Gives the count back while the string still exists, then lets the add-on end its life. The entry
// must be gone before the memory is used again, since the next string built at this address would
// find it.
void CountedDestruct(std::string* self) {
    ASReleaseString(*self);
    AddOn<Destruct>::call(self);
}

using AssignMethod = std::string& (std::string::*)(const std::string&);
// opAssign is a member function of std::string, registered as asCALL_THISCALL, and a member
// pointer does not fit the plain function pointers AddOn holds. KeepAssign fills this one.
AssignMethod g_assign = nullptr;
// Stands in for a member function as a free function with the object last, which is why its table
// row changes the calling convention.
std::string& BoundedAssign(const std::string& other, std::string& self) {
    // A text that fits the present capacity asks for nothing, and so does assigning a string to
    // itself. Refused, self keeps its old text and is still returned, because the script expects a
    // reference.
    if (!MayGrow(self, other.size())) return self;
    (self.*g_assign)(other);
    // Counts by capacity, not by length, so assigning a shorter text that leaves the buffer in
    // place changes nothing.
    ASCountString(self);
    return self;
}

using Substring = std::string (*)(asUINT, int, const std::string&);
// Works out the length of the part before it is made, so that a short part of a long text asks
// only for its own size. From 10 characters, start 4 and count 3 ask for 3, start 4 and count -1
// ask for 6, and start 12 asks for 0.
std::string BoundedSubstring(asUINT start, int count, const std::string& self) {
    // The test comes before the subtraction because both sides are unsigned: 10 - 12 would wrap to
    // a huge size.
    const std::size_t rest = start < self.size() ? self.size() - start : 0;
    // A negative count, the declaration's default of -1, means everything up to the end.
    const std::size_t size = count < 0 ? rest : std::min(rest, static_cast<std::size_t>(count));
    // The add-on's call is handed over as a lambda, so that it need not run before the size has
    // been asked for.
    return ASMakeString(size, [&] { return AddOn<Substring>::call(start, count, self); });
}

// ---------------------------------------------------------------- joining

using AddAssign = std::string& (*)(const std::string&, std::string&);
// Appends in place. The needed size is taken before the add-on runs, so appending a string to
// itself is measured rightly: 600 characters at capacity 600 need 1200.
std::string& BoundedAddAssign(const std::string& other, std::string& self) {
    if (!MayGrow(self, self.size() + other.size())) return self;
    AddOn<AddAssign>::call(other, self);
    // The append may have moved the text from the inline buffer to the heap or to a larger buffer;
    // the count follows the new capacity.
    ASCountString(self);
    return self;
}

using Add = std::string (*)(const std::string&, const std::string&);
// Joining makes a new string and leaves both operands alone, so the whole joined length is asked
// for and neither operand's count changes.
std::string BoundedAdd(const std::string& self, const std::string& other) {
    return ASMakeString(self.size() + other.size(), [&] { return AddOn<Add>::call(self, other); });
}

template <class Number>
using AddAssignNumber = std::string& (*)(Number, std::string&);
// The length of the number's text is not known until the add-on has written it, so the room asked
// for is the upper bound kNumberText. A text of 1000 characters at capacity 1000 is checked for
// 1064 and asks for 2000, the doubled capacity; at capacity 1100 it asks for nothing.
template <class Number>
std::string& BoundedAddAssignNumber(Number value, std::string& self) {
    if (!MayGrow(self, self.size() + kNumberText)) return self;
    // The slot's type contains Number, so each number type reaches the add-on function made for
    // it.
    AddOn<AddAssignNumber<Number>>::call(value, self);
    ASCountString(self);
    return self;
}

template <class Number>
using AddNumber = std::string (*)(const std::string&, Number);
// The text on the left and the number on the right. The object comes first here, matching
// asCALL_CDECL_OBJFIRST in the table; the order of the parameters and the convention must change
// together.
template <class Number>
std::string BoundedAddNumber(const std::string& self, Number value) {
    return ASMakeString(self.size() + kNumberText,
                        [&] { return AddOn<AddNumber<Number>>::call(self, value); });
}

template <class Number>
using AddNumberFirst = std::string (*)(Number, const std::string&);
// The number on the left, as in 5 + text, which the script compiler turns into a call of opAdd_r
// on the string. The object comes last, and this order of parameters also gives the form a slot of
// its own in AddOn.
template <class Number>
std::string BoundedAddNumberFirst(Number value, const std::string& self) {
    return ASMakeString(self.size() + kNumberText,
                        [&] { return AddOn<AddNumberFirst<Number>>::call(value, self); });
}

using Insert = void (*)(asUINT, const std::string&, std::string&);
// The length after an insertion does not depend on the position, which goes to the add-on as the
// script gave it.
void BoundedInsert(asUINT position, const std::string& other, std::string& self) {
    if (!MayGrow(self, self.size() + other.size())) return;
    AddOn<Insert>::call(position, other, self);
    ASCountString(self);
}

using Resize = void (*)(asUINT, std::string&);
// Making a string shorter, or longer within its capacity, asks for nothing. A single call with a
// huge size would otherwise allocate it all at once, before the line callback could look at the
// limit.
void BoundedResize(asUINT size, std::string& self) {
    if (!MayGrow(self, size)) return;
    AddOn<Resize>::call(size, self);
    ASCountString(self);
}

// ---------------------------------------------------------------- formatting

using FormatInt = std::string (*)(asINT64, const std::string&, asUINT);
// The script chooses the width, so one call could ask for gigabytes of padding; the width is
// therefore part of the size asked for. The value itself adds at most kNumberText.
std::string BoundedFormatInt(asINT64 value, const std::string& options, asUINT width) {
    return ASMakeString(std::size_t{width} + kNumberText,
                        [&] { return AddOn<FormatInt>::call(value, options, width); });
}

using FormatUInt = std::string (*)(asQWORD, const std::string&, asUINT);
std::string BoundedFormatUInt(asQWORD value, const std::string& options, asUINT width) {
    return ASMakeString(std::size_t{width} + kNumberText,
                        [&] { return AddOn<FormatUInt>::call(value, options, width); });
}

using FormatFloat = std::string (*)(double, const std::string&, asUINT, asUINT);
// The width is widened to std::size_t before the precision is added. Where std::size_t has 64 bits
// this keeps the sum from wrapping: in 32 bits, a width of 4294967295 and a precision of 2 would
// add up to 1 and pass as small.
std::string BoundedFormatFloat(double value, const std::string& options, asUINT width, asUINT precision) {
    return ASMakeString(std::size_t{width} + precision + kNumberText,
                        [&] { return AddOn<FormatFloat>::call(value, options, width, precision); });
}

// ---------------------------------------------------------------- the filter

// One registration of the add-on that is replaced: its declaration as the add-on writes it,
// the calling convention it registers it with, where its own function goes, and the bounded
// form with that form's calling convention; for a behaviour, which one it is.
struct Replacement {
    // Compared character for character with what the add-on passes, so spaces, parameter names and
    // default values must be written as the add-on writes them.
    std::string declaration;
    // The type that keep casts to is right only for this convention, so Find checks it before the
    // entry is used.
    asDWORD addOnConvention;
    // Stores the add-on's function in the slot that the bounded form calls; the row must name the
    // Keep of the same function type that its bounded form uses.
    void (*keep)(const asSFuncPtr& addOn);
    asSFuncPtr bounded;
    // The same as the add-on's in each row but opAssign, where a member function gives way to a
    // free one.
    asDWORD boundedConvention;
    // Part of the key, because "void f()" alone could be a default constructor as well as the
    // destructor. Functions and methods have no behaviour, so they keep this default and are
    // looked up with it.
    asEBehaviours behaviour = asBEHAVE_CONSTRUCT;
};

// The library holds a plain function as a pointer without its signature. Casting it back is right
// only if Function is the exact type the add-on registered, which nothing checks at compile time.
template <class Function>
void Keep(const asSFuncPtr& addOn) {
    AddOn<Function>::call = reinterpret_cast<Function>(addOn.ptr.f.func);
}

// A pointer to a member function cannot be cast from a plain one and may be larger, so its bytes
// are copied out of the library's union. The static_assert keeps the copy from reading past that
// union.
void KeepAssign(const asSFuncPtr& addOn) {
    static_assert(sizeof g_assign <= sizeof addOn.ptr);
    std::memcpy(&g_assign, &addOn.ptr, sizeof g_assign);
}

// The add-on's three forms of appending a number, for one number type.
template <class Number>
void AddNumberForms(std::vector<Replacement>& table, const std::string& type) {
    // The form for text += number.
    table.push_back({"string &opAddAssign(" + type + ")", asCALL_CDECL_OBJLAST, Keep<AddAssignNumber<Number>>,
                     asFUNCTION(BoundedAddAssignNumber<Number>), asCALL_CDECL_OBJLAST});
    table.push_back({"string opAdd(" + type + ") const", asCALL_CDECL_OBJFIRST, Keep<AddNumber<Number>>,
                     asFUNCTION(BoundedAddNumber<Number>), asCALL_CDECL_OBJFIRST});
    // The reversed operator, for a number on the left of the +; the add-on's function takes the
    // number first and the string last.
    table.push_back({"string opAdd_r(" + type + ") const", asCALL_CDECL_OBJLAST, Keep<AddNumberFirst<Number>>,
                     asFUNCTION(BoundedAddNumberFirst<Number>), asCALL_CDECL_OBJLAST});
}

// Builds the 26 rows: 11 written out, and three for each of the five number types. A row holds
// what identifies the add-on's registration first and what takes its place after it; a new bounded
// operation needs its row here, its own function type and a matching Keep.
std::vector<Replacement> MakeReplacements() {
    std::vector<Replacement> table = {
        {"void f(const string &in)", asCALL_CDECL_OBJLAST, Keep<CopyConstruct>,
         asFUNCTION(BoundedCopyConstruct), asCALL_CDECL_OBJLAST},
        {"void f()", asCALL_CDECL_OBJLAST, Keep<Destruct>, asFUNCTION(CountedDestruct), asCALL_CDECL_OBJLAST,
         asBEHAVE_DESTRUCT},
        {"string &opAssign(const string &in)", asCALL_THISCALL, KeepAssign, asFUNCTION(BoundedAssign),
         asCALL_CDECL_OBJLAST},
        {"string &opAddAssign(const string &in)", asCALL_CDECL_OBJLAST, Keep<AddAssign>,
         asFUNCTION(BoundedAddAssign), asCALL_CDECL_OBJLAST},
        {"string opAdd(const string &in) const", asCALL_CDECL_OBJFIRST, Keep<Add>, asFUNCTION(BoundedAdd),
         asCALL_CDECL_OBJFIRST},
        {"void resize(uint)", asCALL_CDECL_OBJLAST, Keep<Resize>, asFUNCTION(BoundedResize),
         asCALL_CDECL_OBJLAST},
        {"string substr(uint start = 0, int count = -1) const", asCALL_CDECL_OBJLAST, Keep<Substring>,
         asFUNCTION(BoundedSubstring), asCALL_CDECL_OBJLAST},
        {"void insert(uint pos, const string &in other)", asCALL_CDECL_OBJLAST, Keep<Insert>,
         asFUNCTION(BoundedInsert), asCALL_CDECL_OBJLAST},
        {"string formatInt(int64 val, const string &in options = \"\", uint width = 0)", asCALL_CDECL,
         Keep<FormatInt>, asFUNCTION(BoundedFormatInt), asCALL_CDECL},
        {"string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)", asCALL_CDECL,
         Keep<FormatUInt>, asFUNCTION(BoundedFormatUInt), asCALL_CDECL},
        {"string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = "
         "0)",
         asCALL_CDECL, Keep<FormatFloat>, asFUNCTION(BoundedFormatFloat), asCALL_CDECL},
    };
    // The text is the script's name for the C++ type given as the template argument. A mismatched
    // pair would compile, yet the function would read its argument wrongly.
    AddNumberForms<double>(table, "double");
    AddNumberForms<float>(table, "float");
    AddNumberForms<asINT64>(table, "int64");
    AddNumberForms<asQWORD>(table, "uint64");
    AddNumberForms<bool>(table, "bool");
    return table;
}

// Built at first use and never changed afterwards, so the pointers Find hands out into it stay
// valid.
const std::vector<Replacement>& Replacements() {
    static const std::vector<Replacement> table = MakeReplacements();
    return table;
}

// The engine as the add-on sees it: every call goes to the real engine, and the registrations
// of the table go there with their bounded forms instead.
class Filter final : public asIScriptEngine {
public:
    // Borrows the engine without adding a reference, so the engine must outlive the filter, as it
    // does in RegisterBoundedStdString.
    explicit Filter(asIScriptEngine* target) : target_(target) {}
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // How many of the table's registrations the add-on made.
    std::size_t Replaced() const { return replaced_; }

    int RegisterGlobalFunction(const char* declaration, const asSFuncPtr& function, asDWORD convention,
                               void* auxiliary) override {
        // The behaviour passed here is no real one: it is the default that rows for functions and
        // methods carry.
        const Replacement* replacement = Find(declaration, convention, asBEHAVE_CONSTRUCT);
        if (!replacement)
            return target_->RegisterGlobalFunction(declaration, function, convention, auxiliary);
        // Keeps the add-on's function before the bounded form is registered, so the form has
        // something to call from the moment scripts can reach it.
        replacement->keep(function);
        // Only the function and its convention change. The declaration stays the add-on's, so
        // scripts see the same signature, and the engine's result goes back for the add-on to
        // check.
        return target_->RegisterGlobalFunction(declaration, replacement->bounded,
                                               replacement->boundedConvention, auxiliary);
    }
    int RegisterObjectMethod(const char* type, const char* declaration, const asSFuncPtr& function,
                             asDWORD convention, void* auxiliary, int compositeOffset,
                             bool isCompositeIndirect) override {
        // The type's name is not compared, only the declaration; that is enough because the filter
        // sees nothing but the string add-on's registrations.
        const Replacement* replacement = Find(declaration, convention, asBEHAVE_CONSTRUCT);
        if (!replacement)
            return target_->RegisterObjectMethod(type, declaration, function, convention, auxiliary,
                                                 compositeOffset, isCompositeIndirect);
        replacement->keep(function);
        return target_->RegisterObjectMethod(type, declaration, replacement->bounded,
                                             replacement->boundedConvention, auxiliary, compositeOffset,
                                             isCompositeIndirect);
    }
    int RegisterObjectBehaviour(const char* type, asEBehaviours behaviour, const char* declaration,
                                const asSFuncPtr& function, asDWORD convention, void* auxiliary,
                                int compositeOffset, bool isCompositeIndirect) override {
        // Here the real behaviour is part of the search, so the destructor's row cannot catch a
        // constructor declared with the same "void f()".
        const Replacement* replacement = Find(declaration, convention, behaviour);
        if (!replacement)
            return target_->RegisterObjectBehaviour(type, behaviour, declaration, function, convention,
                                                    auxiliary, compositeOffset, isCompositeIndirect);
        replacement->keep(function);
        return target_->RegisterObjectBehaviour(type, behaviour, declaration, replacement->bounded,
                                                replacement->boundedConvention, auxiliary, compositeOffset,
                                                isCompositeIndirect);
    }

    // Everything else as the engine does it.
    int AddRef() const override { return target_->AddRef(); }
    // The reference count is the real engine's, so releasing through the filter can end the engine
    // but never the filter, which is a local object.
    int Release() const override { return target_->Release(); }
    int ShutDownAndRelease() override { return target_->ShutDownAndRelease(); }
    // From here on each override passes its arguments through unchanged. The interface's functions
    // are pure virtual, so a library version that adds one needs a forward here before the filter
    // can be created again.
    int SetEngineProperty(asEEngineProp property, asPWORD value) override {
        return target_->SetEngineProperty(property, value);
    }
    asPWORD GetEngineProperty(asEEngineProp property) const override {
        return target_->GetEngineProperty(property);
    }
    int SetMessageCallback(const asSFuncPtr& callback, void* obj, asDWORD callConv) override {
        return target_->SetMessageCallback(callback, obj, callConv);
    }
    int ClearMessageCallback() override { return target_->ClearMessageCallback(); }
    int WriteMessage(const char* section, int row, int col, asEMsgType type, const char* message) override {
        return target_->WriteMessage(section, row, col, type, message);
    }
    int SetJITCompiler(asIJITCompiler* compiler) override { return target_->SetJITCompiler(compiler); }
    asIJITCompiler* GetJITCompiler() const override { return target_->GetJITCompiler(); }
    asUINT GetGlobalFunctionCount() const override { return target_->GetGlobalFunctionCount(); }
    asIScriptFunction* GetGlobalFunctionByIndex(asUINT index) const override {
        return target_->GetGlobalFunctionByIndex(index);
    }
    asIScriptFunction* GetGlobalFunctionByDecl(const char* declaration) const override {
        return target_->GetGlobalFunctionByDecl(declaration);
    }
    int RegisterGlobalProperty(const char* declaration, void* pointer) override {
        return target_->RegisterGlobalProperty(declaration, pointer);
    }
    asUINT GetGlobalPropertyCount() const override { return target_->GetGlobalPropertyCount(); }
    int GetGlobalPropertyByIndex(asUINT index, const char** name, const char** nameSpace, int* typeId,
                                 bool* isConst, const char** configGroup, void** pointer,
                                 asDWORD* accessMask) const override {
        return target_->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup,
                                                 pointer, accessMask);
    }
    int GetGlobalPropertyIndexByName(const char* name) const override {
        return target_->GetGlobalPropertyIndexByName(name);
    }
    int GetGlobalPropertyIndexByDecl(const char* decl) const override {
        return target_->GetGlobalPropertyIndexByDecl(decl);
    }
    // The type keeps the size and flags the add-on gives it; the bounded forms work on the same
    // std::string and need no room in the object for their count.
    int RegisterObjectType(const char* obj, int byteSize, asDWORD flags) override {
        return target_->RegisterObjectType(obj, byteSize, flags);
    }
    int RegisterObjectProperty(const char* obj, const char* declaration, int byteOffset, int compositeOffset,
                               bool isCompositeIndirect) override {
        return target_->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset,
                                               isCompositeIndirect);
    }
    int RegisterInterface(const char* name) override { return target_->RegisterInterface(name); }
    int RegisterInterfaceMethod(const char* intf, const char* declaration) override {
        return target_->RegisterInterfaceMethod(intf, declaration);
    }
    asUINT GetObjectTypeCount() const override { return target_->GetObjectTypeCount(); }
    asITypeInfo* GetObjectTypeByIndex(asUINT index) const override {
        return target_->GetObjectTypeByIndex(index);
    }
    // The real engine receives the factory itself, so string literals go on working once the
    // filter is gone.
    int RegisterStringFactory(const char* datatype, asIStringFactory* factory) override {
        return target_->RegisterStringFactory(datatype, factory);
    }
    int GetStringFactoryReturnTypeId(asDWORD* flags) const override {
        return target_->GetStringFactoryReturnTypeId(flags);
    }
    int RegisterDefaultArrayType(const char* type) override {
        return target_->RegisterDefaultArrayType(type);
    }
    int GetDefaultArrayTypeId() const override { return target_->GetDefaultArrayTypeId(); }
    int RegisterEnum(const char* type) override { return target_->RegisterEnum(type); }
    int RegisterEnumValue(const char* type, const char* name, int value) override {
        return target_->RegisterEnumValue(type, name, value);
    }
    asUINT GetEnumCount() const override { return target_->GetEnumCount(); }
    asITypeInfo* GetEnumByIndex(asUINT index) const override { return target_->GetEnumByIndex(index); }
    int RegisterFuncdef(const char* decl) override { return target_->RegisterFuncdef(decl); }
    asUINT GetFuncdefCount() const override { return target_->GetFuncdefCount(); }
    asITypeInfo* GetFuncdefByIndex(asUINT index) const override { return target_->GetFuncdefByIndex(index); }
    int RegisterTypedef(const char* type, const char* decl) override {
        return target_->RegisterTypedef(type, decl);
    }
    asUINT GetTypedefCount() const override { return target_->GetTypedefCount(); }
    asITypeInfo* GetTypedefByIndex(asUINT index) const override { return target_->GetTypedefByIndex(index); }
    int BeginConfigGroup(const char* groupName) override { return target_->BeginConfigGroup(groupName); }
    int EndConfigGroup() override { return target_->EndConfigGroup(); }
    int RemoveConfigGroup(const char* groupName) override { return target_->RemoveConfigGroup(groupName); }
    asDWORD SetDefaultAccessMask(asDWORD defaultMask) override {
        return target_->SetDefaultAccessMask(defaultMask);
    }
    int SetDefaultNamespace(const char* nameSpace) override {
        return target_->SetDefaultNamespace(nameSpace);
    }
    const char* GetDefaultNamespace() const override { return target_->GetDefaultNamespace(); }
    asIScriptModule* GetModule(const char* module, asEGMFlags flag) override {
        return target_->GetModule(module, flag);
    }
    int DiscardModule(const char* module) override { return target_->DiscardModule(module); }
    asUINT GetModuleCount() const override { return target_->GetModuleCount(); }
    asIScriptModule* GetModuleByIndex(asUINT index) const override {
        return target_->GetModuleByIndex(index);
    }
    asIScriptFunction* GetFunctionById(int funcId) const override { return target_->GetFunctionById(funcId); }
    int GetTypeIdByDecl(const char* decl) const override { return target_->GetTypeIdByDecl(decl); }
    const char* GetTypeDeclaration(int typeId, bool includeNamespace) const override {
        return target_->GetTypeDeclaration(typeId, includeNamespace);
    }
    int GetSizeOfPrimitiveType(int typeId) const override { return target_->GetSizeOfPrimitiveType(typeId); }
    asITypeInfo* GetTypeInfoById(int typeId) const override { return target_->GetTypeInfoById(typeId); }
    asITypeInfo* GetTypeInfoByName(const char* name) const override {
        return target_->GetTypeInfoByName(name);
    }
    asITypeInfo* GetTypeInfoByDecl(const char* decl) const override {
        return target_->GetTypeInfoByDecl(decl);
    }
    // What is created through the filter belongs to the real engine and does not refer to the
    // filter.
    asIScriptContext* CreateContext() override { return target_->CreateContext(); }
    void* CreateScriptObject(const asITypeInfo* type) override { return target_->CreateScriptObject(type); }
    void* CreateScriptObjectCopy(void* obj, const asITypeInfo* type) override {
        return target_->CreateScriptObjectCopy(obj, type);
    }
    void* CreateUninitializedScriptObject(const asITypeInfo* type) override {
        return target_->CreateUninitializedScriptObject(type);
    }
    asIScriptFunction* CreateDelegate(asIScriptFunction* func, void* obj) override {
        return target_->CreateDelegate(func, obj);
    }
    int AssignScriptObject(void* dstObj, void* srcObj, const asITypeInfo* type) override {
        return target_->AssignScriptObject(dstObj, srcObj, type);
    }
    void ReleaseScriptObject(void* obj, const asITypeInfo* type) override {
        target_->ReleaseScriptObject(obj, type);
    }
    void AddRefScriptObject(void* obj, const asITypeInfo* type) override {
        target_->AddRefScriptObject(obj, type);
    }
    int RefCastObject(void* obj, asITypeInfo* fromType, asITypeInfo* toType, void** newPtr,
                      bool useOnlyImplicitCast) override {
        return target_->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast);
    }
    asILockableSharedBool* GetWeakRefFlagOfScriptObject(void* obj, const asITypeInfo* type) const override {
        return target_->GetWeakRefFlagOfScriptObject(obj, type);
    }
    asIScriptContext* RequestContext() override { return target_->RequestContext(); }
    void ReturnContext(asIScriptContext* ctx) override { target_->ReturnContext(ctx); }
    int SetContextCallbacks(asREQUESTCONTEXTFUNC_t requestCtx, asRETURNCONTEXTFUNC_t returnCtx,
                            void* param) override {
        return target_->SetContextCallbacks(requestCtx, returnCtx, param);
    }
    asETokenClass ParseToken(const char* string, size_t stringLength, asUINT* tokenLength) const override {
        return target_->ParseToken(string, stringLength, tokenLength);
    }
    int GarbageCollect(asDWORD flags, asUINT numIterations) override {
        return target_->GarbageCollect(flags, numIterations);
    }
    void GetGCStatistics(asUINT* currentSize, asUINT* totalDestroyed, asUINT* totalDetected,
                         asUINT* newObjects, asUINT* totalNewDestroyed) const override {
        target_->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed);
    }
    int NotifyGarbageCollectorOfNewObject(void* obj, asITypeInfo* type) override {
        return target_->NotifyGarbageCollectorOfNewObject(obj, type);
    }
    int GetObjectInGC(asUINT idx, asUINT* seqNbr, void** obj, asITypeInfo** type) override {
        return target_->GetObjectInGC(idx, seqNbr, obj, type);
    }
    void GCEnumCallback(void* reference) override { target_->GCEnumCallback(reference); }
    void ForwardGCEnumReferences(void* ref, asITypeInfo* type) override {
        target_->ForwardGCEnumReferences(ref, type);
    }
    void ForwardGCReleaseReferences(void* ref, asITypeInfo* type) override {
        target_->ForwardGCReleaseReferences(ref, type);
    }
    void SetCircularRefDetectedCallback(asCIRCULARREFFUNC_t callback, void* param) override {
        target_->SetCircularRefDetectedCallback(callback, param);
    }
    void* SetUserData(void* data, asPWORD type) override { return target_->SetUserData(data, type); }
    void* GetUserData(asPWORD type) const override { return target_->GetUserData(type); }
    void SetEngineUserDataCleanupCallback(asCLEANENGINEFUNC_t callback, asPWORD type) override {
        target_->SetEngineUserDataCleanupCallback(callback, type);
    }
    void SetModuleUserDataCleanupCallback(asCLEANMODULEFUNC_t callback, asPWORD type) override {
        target_->SetModuleUserDataCleanupCallback(callback, type);
    }
    void SetContextUserDataCleanupCallback(asCLEANCONTEXTFUNC_t callback, asPWORD type) override {
        target_->SetContextUserDataCleanupCallback(callback, type);
    }
    void SetFunctionUserDataCleanupCallback(asCLEANFUNCTIONFUNC_t callback, asPWORD type) override {
        target_->SetFunctionUserDataCleanupCallback(callback, type);
    }
    void SetTypeInfoUserDataCleanupCallback(asCLEANTYPEINFOFUNC_t callback, asPWORD type) override {
        target_->SetTypeInfoUserDataCleanupCallback(callback, type);
    }
    void SetScriptObjectUserDataCleanupCallback(asCLEANSCRIPTOBJECTFUNC_t callback, asPWORD type) override {
        target_->SetScriptObjectUserDataCleanupCallback(callback, type);
    }
    int SetTranslateAppExceptionCallback(asSFuncPtr callback, void* param, int callConv) override {
        return target_->SetTranslateAppExceptionCallback(callback, param, callConv);
    }

private:
    // The table's entry for the declaration (of that behaviour, or of a function or method); a
    // calling convention other than the one the table knows would call the add-on's function
    // wrongly, so that entry is then not used.
    const Replacement* Find(const char* declaration, asDWORD convention, asEBehaviours behaviour) {
        for (const Replacement& replacement : Replacements()) {
            // Comparing a std::string with the char pointer compares the texts, not the addresses.
            if (replacement.declaration != declaration || replacement.behaviour != behaviour) continue;
            QR_ASSERT(replacement.addOnConvention == convention, declaration);
            // Where the assertion lets the program go on, the add-on's own function is registered
            // instead, and the entry is not counted as replaced.
            if (replacement.addOnConvention != convention) return nullptr;
            // Counts a match when it is found, before the engine has accepted the registration.
            ++replaced_;
            return &replacement;
        }
        return nullptr;
    }

    // Not owned, and never null in use: each forward calls through it without a test.
    asIScriptEngine* target_;
    // Starts at zero with each filter, so the comparison in RegisterBoundedStdString holds for
    // every engine set up, not only the first.
    std::size_t replaced_ = 0;
};

} // namespace

// Puts the filter between the add-on and the engine for the length of this one call. The engine is
// given the bounded functions themselves, so scripts call them directly later and the filter may
// go when this returns.
void RegisterBoundedStdString(asIScriptEngine* engine) {
    Filter filter(engine);
    RegisterStdString(&filter);
    // Each row must have been met once. If the add-on worded a declaration differently, its row
    // would match nothing and the unbounded function would be registered without any other sign.
    QR_ASSERT(filter.Replaced() == Replacements().size(),
              "the string add-on registers every bounded operation");
}

// Brings the count of one string in line with the buffer it has now, whatever happened to it since
// the last call. It may be called at any time and as often as wanted: only the difference from the
// remembered count reaches ASCountHeld. A capacity that goes from 30 to 60 changes the entry from
// 31 to 61 and adds 30 to the sum.
void ASCountString(const std::string& text) {
    auto& counted = CountedStrings();
    const std::size_t bytes = HeapBytes(text);
    // A short string with nothing counted anywhere needs no lookup.
    if (bytes == 0 && counted.empty()) return;
    const auto it = counted.find(&text);
    // A string without an entry has counted nothing so far.
    const std::size_t before = it == counted.end() ? 0 : it->second;
    // Also covers a string with neither a buffer nor an entry, so a count of zero further down
    // means that an entry exists and can be erased.
    if (bytes == before) return;
    ASCountHeld(before, bytes);
    // A text that is back in the inline buffer loses its entry, so the map holds only strings with
    // a buffer on the heap.
    if (bytes == 0)
        counted.erase(it);
    else if (it == counted.end())
        counted.emplace(&text, bytes);
    else
        it->second = bytes;
}

// Uses the string's address only, never its text. A string that was never counted, or was already
// released, has no entry and changes nothing.
void ASReleaseString(const std::string& text) {
    auto& counted = CountedStrings();
    if (const auto it = counted.find(&text); it != counted.end()) {
        // Gives back the remembered amount rather than the present capacity, which may differ if
        // the string was changed without being counted. The amount must be read before the entry
        // is erased.
        ASCountHeld(it->second, 0);
        counted.erase(it);
    }
}
