#include <gtest/gtest.h>

#include "ScriptTestEngine.h"
#include "script/ASVector2.h"

namespace {

// A registration the library refuses is a fault of the program: it stops, naming the check,
// the binding's file and its line.
TEST(ScriptSetupDeathTest, RefusedRegistrationStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptTestEngine script;
    RegisterScriptVector2(script.Engine());
    EXPECT_DEATH(RegisterScriptVector2(script.Engine()), "Assertion failed: r >= 0 .*ASVectorOps\\.h:[0-9]+");
}

TEST(ScriptSetup, ArraysAnswerToLength) {
    ScriptTestEngine script;
    EXPECT_EQ(script.Int("array<int> a = {3, 1, 2}; return a.Length() * 10 + a.length();"), 33);
}

} // namespace
