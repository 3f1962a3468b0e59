/*
 * Tests ASVariant directly, without a script engine. The value has two sides, a text and four
 * numbers: setting the text parses the numbers from it, and setting or computing numbers writes a
 * new text, so the tests check both after a change. Counter observes the variant to pin down how
 * often changes and destruction are announced. Reference counting is tested on heap objects, which
 * their last Release destroys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ASVariant.h"

namespace {

struct Counter : qrObserver<ASVariant> {
    // Reads the text inside the callback, so last also proves that the new value is in place
    // before observers are told.
    void OnVariableChanged(ASVariant* v) override {
        ++changed;
        last = v->AsString();
    }
    void OnVariableDestroyed(ASVariant*) override { ++destroyed; }
    int changed = 0;
    int destroyed = 0;
    std::string last;
};

// Compares the four numbers; the context names the row in a failure message.
void ExpectVector(const ASVariant& v, float x, float y, float z, float w, const std::string& context) {
    EXPECT_FLOAT_EQ(v.AsVector4().x, x) << context;
    EXPECT_FLOAT_EQ(v.AsVector4().y, y) << context;
    EXPECT_FLOAT_EQ(v.AsVector4().z, z) << context;
    EXPECT_FLOAT_EQ(v.AsVector4().w, w) << context;
}

TEST(Variant, ParsesUpToFourNumbersSeparatedByCommaOrLowerX) {
    // An empty field between separators counts as 0, so 1,,3 sets x and z. A separator as the very
    // first character opens no new component: ,5 gives only zeros, and in x5,6 the 6 lands in y. A
    // capital X is no separator and ends the number, and a fifth number is ignored.
    struct Case {
        std::string text;
        qrVector4 expected;
    } cases[] = {
        {"", {0, 0, 0, 0}},           {"800x600", {800, 600, 0, 0}},  {"1,2,3", {1, 2, 3, 0}},
        {"1,,3", {1, 0, 3, 0}},       {"abc", {0, 0, 0, 0}},          {"1,2,3,4,5", {1, 2, 3, 4}},
        {"2X3", {2, 0, 0, 0}},        {",5", {0, 0, 0, 0}},           {"x5,6", {0, 6, 0, 0}},
        {"1.5e2, 2", {150, 2, 0, 0}}, {"-1,0.25", {-1, 0.25f, 0, 0}}, {"7,", {7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ASVariant v(c.text);
        EXPECT_EQ(v.AsString(), c.text);
        ExpectVector(v, c.expected.x, c.expected.y, c.expected.z, c.expected.w, c.text);
    }
}

TEST(Variant, OnlyTheFirst255CharactersAreParsedButTheTextIsKept) {
    // Leading zeros fill the space without changing the value, so the limit falls at an exact
    // character.
    const std::string padding(252, '0');
    // "0...0" (252 zeros) "1,2" is 255 characters; ",3" lies beyond the parsed part.
    const std::string text = padding + "1,2,3";
    const ASVariant v(text);
    EXPECT_EQ(v.AsString(), text);
    ExpectVector(v, 1, 2, 0, 0, "long");

    const ASVariant cut(padding + "12,5"); // "0..012," then "5" is the 256th character
    ExpectVector(cut, 12, 0, 0, 0, "cut");
}

TEST(Variant, SettersWriteTheirTextsAndTellObserversOnce) {
    ASVariant v;
    Counter counter;
    v.AddObserver(&counter);

    // A single float is written with the digits of its double value, 0.1000000014901161, while a
    // vector's 0.1 is written short. Vectors drop zeros at the end but keep those in front of a
    // later component: 0,0,5 stays whole and 3,0,0,0 becomes 3.
    v.SetFloat(0.1f);
    EXPECT_EQ(v.AsString(), "0.1000000014901161");
    v.SetVector(0.1f, 0, 0, 0);
    EXPECT_EQ(v.AsString(), "0.1");
    v.SetVector(0, 0, 5, 0);
    EXPECT_EQ(v.AsString(), "0,0,5");
    v.SetVector(3, 0, 0, 0);
    EXPECT_EQ(v.AsString(), "3");
    v.SetVector(0, 0, 0, 0);
    EXPECT_EQ(v.AsString(), "0");
    v.SetVector(1, 2, 3, 4);
    EXPECT_EQ(v.AsString(), "1,2,3,4");
    v.SetFloat(1e20f);
    EXPECT_EQ(v.AsString(), "1.000000020040877e+020");
    v.SetBool(false);
    EXPECT_EQ(v.AsString(), "False");
    v.SetString("hello");
    // One call for each of the nine setters above: two SetFloat, five SetVector, one SetBool and
    // one SetString.
    EXPECT_EQ(counter.changed, 9);
    EXPECT_EQ(counter.last, "hello");

    // Assignment copies quietly; assigning a number notifies.
    ASVariant other("4,2");
    v = other;
    EXPECT_EQ(counter.changed, 9);
    EXPECT_EQ(v.AsString(), "4,2");
    // Assignment takes over the value but leaves the target's own observer attached, which the
    // next SetFloat proves.
    EXPECT_EQ(v.GetObserverCount(), 1u);
    v.SetFloat(5);
    EXPECT_EQ(counter.changed, 10);

    // A copy starts with no observers and a count of 1.
    ASVariant copy(v);
    EXPECT_EQ(copy.GetObserverCount(), 0u);
    EXPECT_EQ(copy.GetRefCount(), 1);
    // The counter is declared after v and so destroyed before it; detaching it leaves v no
    // dangling pointer.
    v.RemoveObserver(&counter);
}

TEST(Variant, ReadsAsBooleanByNumberThenByText) {
    // Among these rows just the empty text and false, in whatever case, read as false. A 0 is true
    // because its text is neither of them, so a numeric zero does not mean false here.
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {{"false", false}, {"FALSE", false}, {"", false}, {"False", false}, {"0", true},
                 {"no", true},     {"true", true},   {"2", true}, {"0,1", true},    {"-0.5", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ASVariant(c.text).AsBool(), c.expected) << c.text;
    ASVariant v;
    v.SetBool(false);
    EXPECT_FALSE(v.AsBool());
    v.SetBool(true);
    EXPECT_TRUE(v.AsBool());
    EXPECT_EQ(v.AsString(), "True");
}

TEST(Variant, IntegerReadingTruncatesAndSaturates) {
    EXPECT_EQ(ASVariant("3.9").AsInt(), 3);
    EXPECT_EQ(ASVariant("-3.9").AsInt(), -3);
    EXPECT_EQ(ASVariant("1e30").AsInt(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has no
    // plain literal.
    EXPECT_EQ(ASVariant("-1e30").AsInt(), -2147483647 - 1);
}

TEST(Variant, ComponentArithmeticOfTheSetVariableOperations) {
    // In 1,2,3,4 times 2,0,3 the last non-zero factor is z, so the products are 2, 0 and 9 and w
    // becomes 0. Dividing 4,2,6 by 2,0,3 gives 2,0,2: a zero divisor below the last non-zero one
    // yields 0 for its component. Text that is no number counts as 0, hence abc plus 2 is 2.
    struct Case {
        const char* op;
        std::string left, right, text;
    } cases[] = {
        {"+", "1,2", "3", "4,2"},
        {"+", "1,2,3,4", "1,1,1,-4", "2,3,4"},
        {"-", "5", "5", "0"},
        {"-", "0,0,5", "0,0,2", "0,0,3"},
        // Only x: scales all four.
        {"*", "1,2,3", "2", "2,4,6"},
        // Up to the other's last non-zero component; the rest become 0.
        {"*", "1,2,3,4", "2,3", "2,6"},
        {"*", "1,2,3,4", "2,0,3", "2,0,9"},
        {"*", "1,2,3,4", "0,0,0,2", "0,0,0,8"},
        {"/", "4,2", "2", "2,1"},
        {"/", "4,2", "0", "0"},
        {"/", "4,2,6", "2,0,3", "2,0,2"},
        {"/", "8,6,4,2", "2,3", "4,2"},
        {"+", "abc", "2", "2"},
    };
    for (const Case& c : cases) {
        ASVariant v(c.left);
        Counter counter;
        v.AddObserver(&counter);
        const ASVariant other(c.right);
        switch (c.op[0]) {
        case '+':
            v.AddValue(other);
            break;
        case '-':
            v.SubtractValue(other);
            break;
        case '*':
            v.MultiplyValue(other);
            break;
        default:
            v.DivideValue(other);
            break;
        }
        const std::string context = c.left + " " + c.op + " " + c.right;
        EXPECT_EQ(v.AsString(), c.text) << context;
        // Equality between variants compares texts, so this checks the written form once more
        // through the class itself.
        EXPECT_TRUE(ASVariant(c.text).Equals(v)) << context;
        // A calculation is announced once, however many components it changes.
        EXPECT_EQ(counter.changed, 1) << context;
        v.RemoveObserver(&counter);
    }
}

TEST(Variant, ScriptArithmeticFollowsTheOperandType) {
    ASVariant v("1.5");
    // An int operand first cuts the held value: 1.5 becomes 1, and 1 + 1 is 2.
    v.AddInt(1);
    EXPECT_EQ(v.AsString(), "2");
    v.SetString("1.5");
    v.AddFloat(1);
    EXPECT_EQ(v.AsString(), "2.5");
    v.SetString("1,2");
    v.AddFloat(1);
    EXPECT_EQ(v.AsString(), "2");
    ExpectVector(v, 2, 0, 0, 0, "float drops y");
    v.SetString("1,2,3,4");
    // The result has as many components as the operand's type: a Vector2 keeps x and y and drops 3
    // and 4, a Vector3 keeps three, and the Vector4 below brings w back from 0 to 1.
    v.AddVector(qrVector2{1, 1});
    EXPECT_EQ(v.AsString(), "2,3");
    v.SetString("1,2,3,4");
    v.AddVector(qrVector3{1, 1, 1});
    EXPECT_EQ(v.AsString(), "2,3,4");
    v.AddVector(qrVector4{0, 0, 0, 1});
    EXPECT_EQ(v.AsString(), "2,3,4,1");
    v.SetString("1");
    // Joins the texts and parses the result, so ,5 adds a y component instead of a number to x.
    v.AppendText(",5");
    EXPECT_EQ(v.AsString(), "1,5");
    ExpectVector(v, 1, 5, 0, 0, "appended");
    v.Scale(2);
    EXPECT_EQ(v.AsString(), "2,10");
    EXPECT_TRUE(v.Divide(4));
    EXPECT_EQ(v.AsString(), "0.5,2.5");
    v.SetString("2147483647");
    v.AddInt(2147483647); // no integer overflow: the sum is formed in 64 bits
    // The expected literal is rounded to a float too, to 4294967296, so the comparison is made at
    // float precision.
    EXPECT_FLOAT_EQ(v.AsFloat(), 4294967294.0f);

    Counter counter;
    v.SetString("4,2");
    v.AddObserver(&counter);
    // A zero divisor returns false, yet the value is still set to 0 and the change announced once.
    EXPECT_FALSE(v.Divide(0));
    EXPECT_EQ(v.AsString(), "0");
    EXPECT_EQ(counter.changed, 1);
    v.RemoveObserver(&counter);
}

TEST(Variant, ComparisonsUseTextAndNumbersAsTheirOperandSays) {
    // Two variants compare by text, so 1 and 1.0 differ; a float operand compares by number and an
    // int operand by the truncated number, so 3.9 equals 3.
    EXPECT_FALSE(ASVariant("1").Equals(ASVariant("1.0")));
    EXPECT_TRUE(ASVariant("1").Equals(ASVariant("1")));
    EXPECT_TRUE(ASVariant("1.0").Equals(1.0f));
    EXPECT_TRUE(ASVariant("3.9").EqualsInt(3));
    EXPECT_TRUE(ASVariant("abc").Equals(std::string("abc")));
    EXPECT_TRUE(ASVariant("0").EqualsBool(true));
    EXPECT_EQ(ASVariant("1").Compare(2.0f), -1);
    EXPECT_EQ(ASVariant("2").Compare(2.0), 0);
    EXPECT_EQ(ASVariant("3").Compare(2.0), 1);
    // CompareInt gives the difference of the ints, here 3 - 2, not just a sign. In the next check
    // -2147483648 - 1 does not fit an int, and the lowest int is expected instead of a wrapped
    // positive number.
    EXPECT_EQ(ASVariant("3.9").CompareInt(2), 1);
    EXPECT_EQ(ASVariant("-2147483648").CompareInt(1), -2147483647 - 1);
}

TEST(Variant, TheLastReleaseDestroysAndTellsObservers) {
    // A new variant starts with a count of 1, so after AddRef the first Release leaves one
    // reference and the second destroys it. From then on v must not be used; the counter alone is
    // read.
    auto* v = new ASVariant("5");
    Counter counter;
    v->AddObserver(&counter);
    v->AddRef();
    v->Release();
    EXPECT_EQ(counter.destroyed, 0);
    v->Release();
    EXPECT_EQ(counter.destroyed, 1);

    // Told once when let go of, not again when the last reference goes.
    auto* held = new ASVariant("6");
    held->AddObserver(&counter);
    // Tells the observers and detaches them while the object lives on, so its last Release has
    // nobody left to tell.
    held->NotifyDestroyed();
    EXPECT_EQ(counter.destroyed, 2);
    EXPECT_EQ(held->GetObserverCount(), 0u);
    held->Release();
    EXPECT_EQ(counter.destroyed, 2);
}

// Each observer leaves the list while the list is being walked. Notification has to cope with
// that: the second must still be reached after the first has gone.
TEST(Variant, AnObserverMayRemoveItselfWhenTold) {
    struct SelfRemover : qrObserver<ASVariant> {
        void OnVariableChanged(ASVariant* v) override {
            ++calls;
            v->RemoveObserver(this);
        }
        int calls = 0;
    } first, second;
    // Declared after both observers, so they outlive it.
    ASVariant v;
    v.AddObserver(&first);
    v.AddObserver(&second);
    v.SetFloat(1);
    v.SetFloat(2);
    EXPECT_EQ(first.calls, 1);
    // One call each: the first SetFloat reaches both, and the second finds no observer left.
    EXPECT_EQ(second.calls, 1);
}

} // namespace
