// The value of a game variable, and the "Variant" that scripts see. The value is a text; up to
// four numbers parsed from it are kept beside it, so one variable reads as a string, a number,
// a vector or a truth value. Every setter tells the observers afterwards; the destructor tells
// them the variable is gone. Leans on the C-locale number reading and printing of win32.
//
// Lifetime is a reference count (1 for a new variant): game memory holds one reference for
// each variable it keeps, scripts and links take their own, and the last Release deletes it.
//
// A variable of game memory belongs to its budget (ASVariantBudget.h): a setter or assignment
// whose text would pass it changes nothing and tells nobody.
#pragma once

#include <cstddef>
#include <string>

#include "core/qrMath.h"
#include "core/qrObservable.h"

class ASVariant;
class ASVariantBudget;

template <>
class qrObserver<ASVariant> {
public:
    virtual ~qrObserver() = default;
    // After every change made through a setter.
    virtual void OnVariableChanged(ASVariant* variant) { (void)variant; }
    // The variable is destroyed, or game memory let go of it: drop every pointer to it
    // (a holder of a reference keeps a valid, detached variant until it releases it).
    virtual void OnVariableDestroyed(ASVariant* variant) { (void)variant; }
};

class ASVariant final : public qrObservable<ASVariant> {
public:
    // Texts longer than this are cut before their numbers are parsed.
    static constexpr std::size_t kMaxParsedLength = 255;

    ASVariant();
    explicit ASVariant(const std::string& text);
    explicit ASVariant(float value);
    explicit ASVariant(const qrVector2& value);
    explicit ASVariant(const qrVector3& value);
    explicit ASVariant(const qrVector4& value);
    // Text and numbers only: no observers, a reference count of 1.
    ASVariant(const ASVariant& other);
    ~ASVariant();

    // Copies text and numbers; the observers are kept and not told.
    ASVariant& operator=(const ASVariant& other);

    void AddRef() { ++refCount_; }
    // Deletes the variant when the count reaches 0.
    void Release();
    int GetRefCount() const { return refCount_; }

    // Tells every observer OnVariableDestroyed and forgets them all. Game memory calls it when
    // it lets go of a variable that a reference may keep alive a little longer.
    void NotifyDestroyed();

    // Counts the text and `cost` further bytes (the variable's name and bookkeeping) against
    // the budget from now on; false, and nothing joined, when they do not fit.
    bool JoinBudget(ASVariantBudget* budget, std::size_t cost);
    // Gives back what the variant counted; it is bound by nothing more.
    void LeaveBudget();

    // x = value, the rest 0; the text is the value widened to double, "%.16g".
    void SetFloat(float value);
    void SetString(const std::string& text);
    // The text lists the components up to the last non-zero one ("%g" up to "%g,%g,%g,%g").
    void SetVector(float x, float y, float z, float w);
    void SetVector(const qrVector4& value) { SetVector(value.x, value.y, value.z, value.w); }
    // x = 1 or 0, text "True" or "False".
    void SetBool(bool value);

    const std::string& GetText() const { return text_; }
    std::string AsString() const { return text_; }
    float AsFloat() const { return x_; }
    // x truncated toward zero; values beyond the int range saturate.
    int AsInt() const;
    double AsDouble() const { return static_cast<double>(x_); }
    qrVector2 AsVector2() const { return {x_, y_}; }
    qrVector3 AsVector3() const { return {x_, y_, z_}; }
    qrVector4 AsVector4() const { return {x_, y_, z_, w_}; }
    // True for a non-zero x; otherwise false only for the empty text and "false" in any case,
    // so the text "0" reads true.
    bool AsBool() const;

    // Up to four numbers separated by "," or "x" (lower case), read like atof; missing ones 0.
    static qrVector4 ParseVector(const std::string& text);

    // Component arithmetic of the set-variable operations; each ends in SetVector.
    // Add and subtract work on all four components.
    ASVariant& AddValue(const ASVariant& other);
    ASVariant& SubtractValue(const ASVariant& other);
    // Over the other's components up to its last non-zero one among y, z, w (the rest become
    // 0); an other with only x scales all four. A zero divisor component gives 0.
    ASVariant& MultiplyValue(const ASVariant& other);
    ASVariant& DivideValue(const ASVariant& other);

    // The arithmetic of scripts (each form ends in one setter). Numbers replace the vector by
    // one number; vectors add component-wise up to their own size, dropping the rest.
    void AddFloat(float value);
    void AddDouble(double value);
    // On the truncated x: the fraction is lost.
    void AddInt(int value);
    void AddVector(const qrVector2& value);
    void AddVector(const qrVector3& value);
    void AddVector(const qrVector4& value);
    void AppendText(const std::string& text);
    void Scale(float factor);
    // False for a zero divisor, which leaves (0, 0, 0, 0) with the text "0"; the script
    // binding reports it.
    bool Divide(float divisor);

    // Variants are equal when texts and all four numbers are.
    bool Equals(const ASVariant& other) const;
    bool Equals(float value) const { return x_ == value; }
    bool Equals(double value) const { return static_cast<double>(x_) == value; }
    bool EqualsInt(int value) const { return AsInt() == value; }
    bool Equals(const std::string& value) const { return text_ == value; }
    bool EqualsBool(bool value) const { return AsBool() == value; }
    // 0 equal, 1 greater, -1 smaller or unordered.
    int Compare(double value) const;
    // (truncated x) - value, saturated.
    int CompareInt(int value) const;

private:
    void Changed();
    // Whether the text may become `size` bytes long (counted when it may).
    bool MayHold(std::size_t size);
    // The text and the numbers parsed from it, once it may be held.
    void TakeText(std::string text);

    std::string text_;
    float x_ = 0.0f;
    float y_ = 0.0f;
    float z_ = 0.0f;
    float w_ = 0.0f;
    int refCount_ = 1;
    ASVariantBudget* budget_ = nullptr;
    std::size_t cost_ = 0;
};
