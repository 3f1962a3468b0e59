/*
 * Evaluates short script expressions against the bound math and keyboard functions and compares
 * the results with values worked out in C++. Each test gets its own engine, with the vector,
 * keyboard and math bindings registered in the constructor. The generator behind rand is shared
 * with the C++ side, so a test that wants to predict a draw seeds it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestEngine.h"
#include "platform/win32/CRuntime.h"
#include "script/ASKeyboard.h"
#include "script/ASMath.h"
#include "script/ASVector2.h"
#include "script/ASVector3.h"
#include "script/ASVector4.h"

namespace {

class MathKeyboard : public ::testing::Test {
protected:
    // The vector types go in before the math functions: AngelScript refuses a declaration that
    // names a type it does not know yet, and dot and cross take vectors.
    MathKeyboard() {
        RegisterScriptVector2(script.Engine());
        RegisterScriptVector3(script.Engine());
        RegisterScriptVector4(script.Engine());
        RegisterKeyboardBindings(script.Engine());
        RegisterMathBindings(script.Engine());
    }
    ScriptTestEngine script;
};

TEST_F(MathKeyboard, ClampsMinimaAndConversions) {
    EXPECT_EQ(script.Int("clamp(5, 10, 0)"), 10); // low wins
    EXPECT_EQ(script.Int("clamp(-3, 0, 8)"), 0);
    EXPECT_EQ(script.Double("clamp(2.5, 0.0, 1.0)"), 1.0);
    EXPECT_EQ(script.Float("clamp(0.5f, 0.0f, 1.0f)"), 0.5f);
    // Min and max are checked in one number: -2 * 10 + 3 = -17.
    EXPECT_EQ(script.Int("min(3, -2) * 10 + max(3, -2)"), -17);
    EXPECT_EQ(script.Float("min(1.5f, 2.5f) + max(1.5f, 2.5f)"), 4.0f);
    EXPECT_EQ(script.Double("invert(0.25)"), 0.75);
    EXPECT_EQ(script.Float("invert(0.25f)"), 0.75f);
    EXPECT_EQ(script.Float("rad(180)"), static_cast<float>(3.141592653589793));
    EXPECT_FLOAT_EQ(script.Float("deg(PI)"), 180.0f);
    EXPECT_EQ(script.Double("TWOPI - 2 * PI"), 0.0);
    EXPECT_EQ(script.String("cross(Vector3(1, 0, 0), Vector3(0, 1, 0)).AsString()"), "0,0,1");
    // The products are 3 + 8 = 11, 1 + 2 + 3 = 6 and 5 + 5 = 10; the factors 100 and 10000 keep an
    // error in one from hiding in another.
    EXPECT_EQ(
        script.Float("dot(Vector2(1, 2), Vector2(3, 4)) + dot(Vector3(1, 1, 1), Vector3(1, 2, 3)) * 100 + "
                     "dot(Vector4(1, 0, 0, 1), Vector4(5, 5, 5, 5)) * 10000"),
        11.0f + 600.0f + 100000.0f);
}

TEST_F(MathKeyboard, RandomNumbersFollowTheWindowsGenerator) {
    win32::srand(1);
    const int first = win32::rand();
    // Seeding again replays the sequence, so the script's first draw is the number just read here.
    win32::srand(1);
    EXPECT_EQ(script.Int("rand(1000)"), first % 1000);
    EXPECT_EQ(script.Int("rand(0)"), 0);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(script.Int("rand(1)"), 0);
        // The remainder takes the sign of the number drawn, not of the divisor: 7 % -5 is 2, so
        // the results run from 0 to 4.
        const int negative = script.Int("rand(-5)");
        EXPECT_GE(negative, 0);
        EXPECT_LE(negative, 4);
    }
    // randf divides by the generator's own range: every value lies in [0, 1] and both ends
    // occur (the 15-bit generator visits all its values within 2^16 draws).
    win32::srand(7);
    EXPECT_TRUE(script.Bool("float lo = 1, hi = 0; for (int i = 0; i < 200000; ++i) { float f = randf(); "
                            "if (f < lo) lo = f; if (f > hi) hi = f; if (f < 0 || f > 1) return false; } "
                            "return lo == 0 && hi == 1;"));
}

TEST_F(MathKeyboard, KeyCodesAndNames) {
    const AngelScript::asITypeInfo* keys = script.Engine()->GetTypeInfoByName("KeyCode");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetEnumValueCount(), 129u);
    struct Case {
        const char* expression;
        const char* name;
    };
    const Case cases[] = {
        {"KeyName(KEY_MENU)", "Menu"},
        {"KeyName(KEY_WINDOWS_MENU)", "Menu"},
        {"KeyName(48)", "0"},
        {"KeyName(57)", "9"},
        {"KeyName(KEY_A) + KeyName(KEY_Z)", "AZ"},
        {"KeyName(KEY_NUMPAD0) + ',' + KeyName(KEY_NUMPAD9)", "Numpad 0,Numpad 9"},
        {"KeyName(KEY_F1) + ',' + KeyName(KEY_F24)", "F1,F24"},
        {"KeyName(KEY_NUMPAD_F4)", "Numpad F4"},
        {"KeyName(KEY_SPACE) + ',' + KeyName(KEY_CAPITAL) + ',' + KeyName(KEY_SNAPSHOT)",
         "Spacebar,Caps Lock,Print screen"},
        {"KeyName(KEY_NUMPAD_PAGEDOWN) + ',' + KeyName(KEY_COMMAND)", "Numpad Page down,Command"},
        {"KeyName(1000)", "Undefined (1000)"},
        {"KeyName(4294967295)", "Undefined (-1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script.String(c.expression), c.name) << c.expression;
    // Each code has three digits of its own in the sum, so 300, 396 and 127 are checked at once
    // without overflowing an int.
    EXPECT_EQ(script.Int("KEY_START + KEY_COMMAND * 1000 + KEY_DELETE * 1000000"), 300 + 396000 + 127000000);
}

} // namespace
