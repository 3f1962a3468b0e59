// Internal checks: a holding condition is evaluated once and lets the program go on; a failing
// one stops it, naming the file, the line, the condition and the message.
#include <gtest/gtest.h>

#include "core/qrAssert.h"

namespace {

TEST(Assert, AHoldingCheckEvaluatesItsConditionOnce) {
    int evaluations = 0;
    QR_ASSERT(++evaluations == 1, "counted");
#ifdef NDEBUG
    EXPECT_EQ(evaluations, 0);
#else
    EXPECT_EQ(evaluations, 1);
#endif
}

TEST(Assert, AFailingCheckStopsTheProgramNamingWhereAndWhy) {
#ifdef NDEBUG
    GTEST_SKIP() << "checks are compiled out of release builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int line = __LINE__ + 1;
    EXPECT_DEATH(QR_ASSERT(1 + 1 == 3, "arithmetic holds"),
                 "AssertTest\\.cpp:" + std::to_string(line) +
                     ": assertion failed: 1 \\+ 1 == 3 \\(arithmetic holds\\)");
#endif
}

} // namespace
