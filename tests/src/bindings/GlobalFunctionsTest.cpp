// The global script functions: printing, colours from HSL, game variables by name (with the
// null-handle case), the text prompt whose time does not count against the script, and the
// lookups and media calls that answer without a story.
#include <gtest/gtest.h>

#include <string>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "bindings/ASGlobal.h"
#include "platform/win32/TickCount.h"
#include "story/vylProjectManager.h"
#include "story/vylUserInputNotifier.h"

namespace {

// Runs short script statements through the engine and compares what they log or print with exact
// text, since the script side has no other way to return a value here. Text from log() is read
// from lines, while Print() and script errors arrive as messages, a number paired with the text.
// Both lists grow across runs, so a test clears them when it must prove that nothing was written.
// ColorFromHSL is also called directly from C++, and the prompt test stands in for the reader by
// observing the input notifier.
class GlobalFunctionsTest : public ScriptEngineFixture {
protected:
    bool Run(const std::string& statement) { return engine->ExecuteString(statement); }
    // The last message the engine's observers heard.
    std::string Printed() const { return messages.empty() ? "<nothing>" : messages.back().second; }

    test::ScopedStoryServices services;
};

TEST_F(GlobalFunctionsTest, PrintWritesValuesAsVariantsDo) {
    struct Case {
        const char* statement;
        const char* printed;
    };
    // Numbers pass through single precision: 0.1 comes out as the nearest float, and 16777217
    // (2^24 + 1) has no float of its own and becomes 16777216. A Vector2 prints only its x here,
    // while a Vector3 prints all three parts.
    const Case cases[] = {
        {"Print(0.1);", "0.1000000014901161"},
        {"Print(16777217);", "16777216"},
        {"Print(true);", "True"},
        {"Print(false);", "False"},
        {"Print('plain');", "plain"},
        {"Print(Vector2(1.5, 0));", "1.5"},
        {"Print(Vector3(1, 0, 2));", "1,0,2"},
        {"Print(2.5f);", "2.5"},
    };
    for (const Case& c : cases) {
        messages.clear();
        ASSERT_TRUE(Run(c.statement)) << c.statement;
        EXPECT_EQ(Printed(), c.printed) << c.statement;
        // Printed text carries number 0; the error that stops a script in the null-object test
        // carries 2.
        EXPECT_EQ(messages.back().first, 0) << c.statement;
    }
}

TEST_F(GlobalFunctionsTest, ColorsFromHueSaturationAndLightness) {
    struct Case {
        double h, s, l;
        float r, g, b;
    };
    // Hue is a fraction of a full turn, so 1/3 is pure green. It does not wrap: 1.0 and -0.5 both
    // give the grey of the lightness, the same result as zero saturation.
    const Case cases[] = {
        {0.0, 1.0, 0.5, 1.0f, 0.0f, 0.0f},       {1.0, 1.0, 0.5, 0.5f, 0.5f, 0.5f},
        {0.5, 0.0, 0.5, 0.5f, 0.5f, 0.5f},       {0.0, 1.0, 0.0, 0.0f, 0.0f, 0.0f},
        {1.0 / 3.0, 1.0, 0.5, 0.0f, 1.0f, 0.0f}, {-0.5, 1.0, 0.5, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const qrColor color = ColorFromHSL(c.h, c.s, c.l);
        EXPECT_NEAR(color.r, c.r, 1e-6) << c.h << " " << c.s << " " << c.l;
        EXPECT_NEAR(color.g, c.g, 1e-6) << c.h << " " << c.s << " " << c.l;
        EXPECT_NEAR(color.b, c.b, 1e-6) << c.h << " " << c.s << " " << c.l;
        EXPECT_EQ(color.a, 1.0f);
    }
    ASSERT_TRUE(Run("Color c = ColorFromHSL(0, 1, 0.5); log('' + c.r + c.g + c.b);"));
    EXPECT_EQ(lines.back(), "100");
}

TEST_F(GlobalFunctionsTest, VariablesByNameAndANullObjectStopsTheScript) {
    vylProjectManager::Instance();
    ASSERT_TRUE(Run("log('' + _VAR_EXISTS('gold')); _VAR('gold') = 5; log('' + _VAR_EXISTS('gold') + "
                    "_VAR('gold').AsString());"))
        << (messages.empty() ? "" : messages.back().second);
    // The first log runs before the assignment; the second joins "true" and the value 5 into one
    // line.
    EXPECT_EQ(lines, (std::vector<std::string>{"false", "true5"}));
    ASSERT_TRUE(Run("_VAR_ERASE('gold'); log('' + _VAR_EXISTS('gold') + _VAR_EXISTS(null, 'x'));"));
    EXPECT_EQ(lines.back(), "falsefalse");
    lines.clear();
    // _VAR_EXISTS answers false for a null object, but _VAR has to hand back something to assign
    // to, so it ends the script. The empty lines prove that the log after it never ran.
    EXPECT_FALSE(Run("Object@ nobody; _VAR(nobody, 'x') = 1; log('went on');"));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(Messaged(2, "_VAR: the object is null"));
}

TEST_F(GlobalFunctionsTest, TheReadersTimeAtThePromptDoesNotCountAgainstTheScript) {
    // The answer is written through request.reply during the notification itself, because
    // UserInput returns it to the script as soon as the observers are done.
    struct Reader : qrObserver<vylUserInputNotifier> {
        void OnUserInputRequest(vylUserInputRequest request) override {
            prompt = request.message;
            maxLength = request.maxLength;
            win32::AdvanceTickCount(6000); // slower than the script's time-out
            *request.reply = "Ann";
        }
        std::string prompt;
        int maxLength = -1;
    } reader;
    vylUserInputNotifier::Instance()->AddObserver(&reader);
    ASSERT_TRUE(Run("string name = UserInput('Your name?', 'Bob', 12, false); log(name);"));
    EXPECT_EQ(lines.back(), "Ann");
    EXPECT_EQ(reader.prompt, "Your name?");
    EXPECT_EQ(reader.maxLength, 12);
    // With the observer gone the next prompt has nobody to fill in the reply, and UserInput
    // returns empty text.
    vylUserInputNotifier::Instance()->RemoveObserver(&reader);
    ASSERT_TRUE(Run("log('[' + UserInput('Nobody answers') + ']');"));
    EXPECT_EQ(lines.back(), "[]");
}

TEST_F(GlobalFunctionsTest, LookupsAndMediaAnswerWithoutAStory) {
    ASSERT_TRUE(
        Run("log('' + (GetObject('Door') is null) + (GetObject(UID(7)) is null) + PlayVideo(3, 'a.ogv') + "
            "SeekVideo(5, 1.0) + PlayBGM('no such music') + PlaySound('no such sound'));"));
    EXPECT_EQ(lines.back(), "truetruefalsefalsefalsefalse");
    // A null object leaves the point unchanged. INVALID_INDEX prints as 4294967295, the largest
    // unsigned 32-bit value, not as -1.
    ASSERT_TRUE(Run("Vector2 p = TransformToObjectCoord(null, 10.5, 20.5); log('' + p.x + ',' + p.y + ' ' + "
                    "INVALID_INDEX + ' ' + (MB_RIGHT == 3));"));
    EXPECT_EQ(lines.back(), "10.5,20.5 4294967295 true");
}

} // namespace
