// Game-variable values: parsing, formatting and arithmetic in the C locale.
#include "script/ASVariant.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "core/StringUtils.h"
#include "platform/win32/CRuntime.h"
#include "script/ASVariantBudget.h"

namespace {

double D(float value) {
    return static_cast<double>(value);
}

// How many leading components of the vector matter for the component-wise product and
// quotient: up to the last non-zero of y, z, w; 0 when only x is left (a scalar).
int UsedComponents(const qrVector4& v) {
    // A zero below the last non-zero one still counts: (2, 0, 5, 0) gives 3, so its zero y takes
    // part.
    if (v.w != 0.0f) return 4;
    if (v.z != 0.0f) return 3;
    if (v.y != 0.0f) return 2;
    return 0;
}

// Any index other than 0, 1 or 2 means w, so callers keep i below 4.
float& At(qrVector4& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}

float Quotient(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

} // namespace

ASVariant::ASVariant() = default;

ASVariant::ASVariant(const std::string& text) {
    SetString(text);
}

ASVariant::ASVariant(float value) {
    SetFloat(value);
}

ASVariant::ASVariant(const qrVector2& value) {
    SetVector(value.x, value.y, 0.0f, 0.0f);
}

ASVariant::ASVariant(const qrVector3& value) {
    SetVector(value.x, value.y, value.z, 0.0f);
}

ASVariant::ASVariant(const qrVector4& value) {
    SetVector(value);
}

// The budget and its cost keep their defaults, so the copy's text is counted nowhere until it
// joins a budget itself.
ASVariant::ASVariant(const ASVariant& other)
    : qrObservable<ASVariant>(), text_(other.text_), x_(other.x_), y_(other.y_), z_(other.z_), w_(other.w_) {}

// The budget is left while text_ still has the size that was counted.
ASVariant::~ASVariant() {
    LeaveBudget();
    NotifyDestroyed();
}

// The target stays in its own budget. MayHold comes before the text is replaced, because it gives
// back the size of the old one.
ASVariant& ASVariant::operator=(const ASVariant& other) {
    if (this == &other || !MayHold(other.text_.size())) return *this;
    text_ = other.text_;
    x_ = other.x_;
    y_ = other.y_;
    z_ = other.z_;
    w_ = other.w_;
    return *this;
}

// The variant must have been made with new, and a caller without another reference must not touch
// it afterwards.
void ASVariant::Release() {
    if (--refCount_ <= 0) delete this;
}

// Clearing the list keeps the destructor's own call from telling the same observers twice.
void ASVariant::NotifyDestroyed() {
    Notify(&qrObserver<ASVariant>::OnVariableDestroyed, this);
    ClearObservers();
}

// The old budget is left first, so after a failure the variant belongs to none. With a cost of 40
// and a 5-byte text it claims 45; a later 8-byte text asks for a change from 45 to 48.
bool ASVariant::JoinBudget(ASVariantBudget* budget, std::size_t cost) {
    LeaveBudget();
    if (!budget || !budget->Resize(0, cost + text_.size())) return false;
    budget_ = budget;
    cost_ = cost;
    return true;
}

void ASVariant::LeaveBudget() {
    if (budget_) budget_->Resize(cost_ + text_.size(), 0);
    budget_ = nullptr;
    cost_ = 0;
}

// True means the budget already counts the new size. The caller must then store a text of exactly
// that size, or the next change gives back the wrong amount.
bool ASVariant::MayHold(std::size_t size) {
    return !budget_ || budget_->Resize(cost_ + text_.size(), cost_ + size);
}

void ASVariant::Changed() {
    Notify(&qrObserver<ASVariant>::OnVariableChanged, this);
}

// The number is stored as given, not read back from the text: 0.1f gets the text
// "0.1000000014901161", where SetVector would write "0.1".
void ASVariant::SetFloat(float value) {
    std::string text = win32::Format("%.16g", D(value));
    if (!MayHold(text.size())) return;
    x_ = value;
    y_ = z_ = w_ = 0.0f;
    text_ = std::move(text);
    Changed();
}

void ASVariant::SetString(const std::string& text) {
    if (MayHold(text.size())) TakeText(text);
}

// Callers have had the size accepted by MayHold first.
void ASVariant::TakeText(std::string text) {
    text_ = std::move(text);
    const qrVector4 v = ParseVector(text_);
    x_ = v.x;
    y_ = v.y;
    z_ = v.z;
    w_ = v.w;
    Changed();
}

// Zeros before the last non-zero component are written: (1, 0, 3, 0) becomes "1,0,3". "%g" keeps
// six significant digits, so the text can be coarser than the numbers: 1234567 reads "1.23457e+06"
// while x_ stays exact.
void ASVariant::SetVector(float x, float y, float z, float w) {
    std::string text;
    if (w != 0.0f)
        text = win32::Format("%g,%g,%g,%g", D(x), D(y), D(z), D(w));
    else if (z != 0.0f)
        text = win32::Format("%g,%g,%g", D(x), D(y), D(z));
    else if (y != 0.0f)
        text = win32::Format("%g,%g", D(x), D(y));
    else
        text = win32::Format("%g", D(x));
    if (!MayHold(text.size())) return;
    x_ = x;
    y_ = y;
    z_ = z;
    w_ = w;
    text_ = std::move(text);
    Changed();
}

void ASVariant::SetBool(bool value) {
    const char* text = value ? "True" : "False";
    if (!MayHold(std::char_traits<char>::length(text))) return;
    x_ = value ? 1.0f : 0.0f;
    y_ = z_ = w_ = 0.0f;
    text_ = text;
    Changed();
}

int ASVariant::AsInt() const {
    return TruncateToInt(D(x_));
}

// The text decides only when x is 0: SetBool(false) leaves "False" and reads false, while
// SetFloat(0) leaves "0" and reads true.
bool ASVariant::AsBool() const {
    if (x_ != 0.0f) return true;
    return !text_.empty() && ToLowerCopy(text_) != "false";
}

// The end of the text closes the last piece, and an empty piece reads as 0: "1,,2" gives (1, 0, 2,
// 0). Since "x" separates, "0x10" gives 0 and 10, not a hexadecimal number.
qrVector4 ASVariant::ParseVector(const std::string& text) {
    qrVector4 result;
    const std::string examined = text.substr(0, kMaxParsedLength);
    const std::size_t length = examined.size();
    std::size_t start = 0;
    int component = 0;
    // The first character never ends a piece, so ",5" is one piece that reads as 0.
    for (std::size_t i = 1; i <= length && component < 4; ++i) {
        if (i < length && examined[i] != ',' && examined[i] != 'x') continue;
        At(result, component++) = static_cast<float>(win32::atof(examined.substr(start, i - start)));
        start = i + 1;
    }
    return result;
}

ASVariant& ASVariant::AddValue(const ASVariant& other) {
    SetVector(x_ + other.x_, y_ + other.y_, z_ + other.z_, w_ + other.w_);
    return *this;
}

ASVariant& ASVariant::SubtractValue(const ASVariant& other) {
    SetVector(x_ - other.x_, y_ - other.y_, z_ - other.z_, w_ - other.w_);
    return *this;
}

// (2, 3, 4, 5) times (10, 0, 2, 0) uses three components and gives (20, 0, 8, 0); times (2, 0, 0,
// 0) it gives (4, 6, 8, 10). The factors are copied first, so other may be this variant.
ASVariant& ASVariant::MultiplyValue(const ASVariant& other) {
    const qrVector4 factors = other.AsVector4();
    const int used = UsedComponents(factors);
    if (used == 0) {
        Scale(factors.x);
        return *this;
    }
    qrVector4 result;
    qrVector4 mine = AsVector4();
    qrVector4 theirs = factors;
    for (int i = 0; i < used; ++i)
        At(result, i) = At(mine, i) * At(theirs, i);
    SetVector(result);
    return *this;
}

// Chooses components as MultiplyValue does: (8, 6, 4, 2) by (2, 0, 4, 0) gives (4, 0, 1, 0).
ASVariant& ASVariant::DivideValue(const ASVariant& other) {
    const qrVector4 divisors = other.AsVector4();
    const int used = UsedComponents(divisors);
    if (used == 0) {
        const float d = divisors.x;
        SetVector(Quotient(x_, d), Quotient(y_, d), Quotient(z_, d), Quotient(w_, d));
        return *this;
    }
    qrVector4 result;
    qrVector4 mine = AsVector4();
    qrVector4 theirs = divisors;
    for (int i = 0; i < used; ++i)
        At(result, i) = Quotient(At(mine, i), At(theirs, i));
    SetVector(result);
    return *this;
}

void ASVariant::AddFloat(float value) {
    SetFloat(x_ + value);
}

// Adds in double and rounds to float once, at the end.
void ASVariant::AddDouble(double value) {
    SetFloat(static_cast<float>(D(x_) + value));
}

// 2.7 plus 3 gives 5.
void ASVariant::AddInt(int value) {
    // In 64 bits: two ints never overflow there.
    SetFloat(static_cast<float>(static_cast<std::int64_t>(AsInt()) + value));
}

void ASVariant::AddVector(const qrVector2& v) {
    SetVector(x_ + v.x, y_ + v.y, 0.0f, 0.0f);
}

void ASVariant::AddVector(const qrVector3& v) {
    SetVector(x_ + v.x, y_ + v.y, z_ + v.z, 0.0f);
}

void ASVariant::AddVector(const qrVector4& v) {
    SetVector(x_ + v.x, y_ + v.y, z_ + v.z, w_ + v.w);
}

// The numbers are parsed again from the joined text: "1" with "2" appended becomes 12.
void ASVariant::AppendText(const std::string& text) {
    // Asked before the joined text is made.
    if (MayHold(text_.size() + text.size())) TakeText(text_ + text);
}

void ASVariant::Scale(float factor) {
    SetVector(x_ * factor, y_ * factor, z_ * factor, w_ * factor);
}

bool ASVariant::Divide(float divisor) {
    if (divisor == 0.0f) {
        SetVector(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    SetVector(x_ / divisor, y_ / divisor, z_ / divisor, w_ / divisor);
    return true;
}

// Equal numbers are not enough: 0.1f set by SetFloat and by SetVector differ in text.
bool ASVariant::Equals(const ASVariant& other) const {
    return text_ == other.text_ && x_ == other.x_ && y_ == other.y_ && z_ == other.z_ && w_ == other.w_;
}

// The float is widened, not the value narrowed, so 0.1f compares greater than the double 0.1.
int ASVariant::Compare(double value) const {
    const double x = D(x_);
    if (x == value) return 0;
    return x > value ? 1 : -1;
}

// Saturating keeps the sign right: -2000000000 against 2000000000 differs by -4000000000 and
// returns the lowest int.
int ASVariant::CompareInt(int value) const {
    const std::int64_t difference = static_cast<std::int64_t>(AsInt()) - value;
    if (difference > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (difference < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(difference);
}
