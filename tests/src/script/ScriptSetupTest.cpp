#include <gtest/gtest.h>

#include "ScriptTestEngine.h"
#include "script/ASVector2.h"

namespace {

// A registration the library refuses is a fault of the program: it stops, naming the check,
// the binding's file and its line.
TEST(ScriptSetupDeathTest, RefusedRegistrationStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "checks are compiled out of release builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptTestEngine script;
    RegisterScriptVector2(script.Engine());
    EXPECT_DEATH(RegisterScriptVector2(script.Engine()),
                 "ASVectorOps\\.h:[0-9]+: assertion failed: r >= 0 \\(engine->RegisterObjectType");
#endif
}

TEST(ScriptSetup, ArraysAnswerToLength) {
    ScriptTestEngine script;
    EXPECT_EQ(script.Int("array<int> a = {3, 1, 2}; return a.Length() * 10 + a.length();"), 33);
}

} // namespace
