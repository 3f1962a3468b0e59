// The text base on its own: source and display text, appending, the reveal's progress over
// time (driven by the update's time step), and the XML attributes every text object shares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/qrXML.h"
#include "text/qrTextBase.h"

namespace {

// Stands in for a drawable text so that qrTextBase can be tested without fonts or a device. Each
// notification from the base is added to calls in the order it arrives, with "quietly" marking an
// update argument of false. The tests set or load a text, drive the reveal with Update, and
// compare the state with that record.
class RecordingText : public qrTextBase {
public:
    void MeasureText(qrRectF& out, const WString& text) override {
        out = qrRectF{0, 0, static_cast<float>(text.size()), 1};
    }
    void OnTextChanged(bool update) override { calls.push_back(update ? "changed" : "changed quietly"); }
    void OnTextAppended(bool update) override { calls.push_back(update ? "appended" : "appended quietly"); }
    void RevealAll() override { calls.push_back("reveal all"); }
    // Display text differs from the source only when expand is set, which has to happen before
    // SetText, as the text is expanded there.
    void ExpandText(std::string& text) override {
        if (expand) text = "<" + text + ">";
    }
    std::vector<std::string> calls;
    bool expand = false;
};

std::unique_ptr<RecordingText> Loaded(const std::string& element) {
    auto text = std::make_unique<RecordingText>();
    qrXML cursor;
    EXPECT_TRUE(cursor.Parse(element));
    EXPECT_TRUE(text->Load(&cursor));
    return text;
}

} // namespace

TEST(TextBase, SetAndAppendKeepSourceAndExpandedDisplayText) {
    RecordingText text;
    EXPECT_STREQ(text.GetTypeName(), "TextBase");
    EXPECT_TRUE(text.IsA("TextBase"));
    EXPECT_TRUE(text.IsA("Object"));
    EXPECT_EQ(text.GetEditingFlags() & 0x1, 0x1u);
    text.expand = true;
    text.SetText("hi", false);
    EXPECT_EQ(text.GetText(), "hi");
    EXPECT_EQ(text.GetDisplayText(), "<hi>");
    EXPECT_EQ(text.calls, (std::vector<std::string>{"changed quietly"}));

    struct Case {
        std::string before;
        std::string added;
        bool newLine;
        std::string after;
    };
    // A line break goes in only if one is asked for, the text is not empty and it does not end in
    // one already. So "a\n" and "b" give "a\nb" without a blank line, and an empty text does not
    // start with a break.
    for (const Case& c : {Case{"a", "b", true, "a\nb"}, Case{"a\n", "b", true, "a\nb"},
                          Case{"", "b", true, "b"}, Case{"a", "b", false, "ab"}}) {
        RecordingText appended;
        appended.SetText(c.before, true);
        appended.AppendText(c.added, c.newLine, true);
        EXPECT_EQ(appended.GetText(), c.after) << c.before << "+" << c.added;
        EXPECT_EQ(appended.GetDisplayText(), c.after);
        EXPECT_EQ(appended.calls.back(), "appended");
    }
}

TEST(TextBase, RevealStartsOnlyWithAModeAndCountsBytes) {
    RecordingText text;
    text.StartAnimation(true);
    EXPECT_FALSE(text.IsAnimating()); // no reveal mode
    text.SetAnimation(kTextAnimationTypewriter);
    text.StartAnimation(false);
    EXPECT_FALSE(text.IsAnimating()); // nothing to show
    // The argument true starts the reveal even for an empty text, but it does not replace a
    // missing mode, as the first call showed.
    text.StartAnimation(true);
    EXPECT_TRUE(text.IsAnimating());
    text.Update(1.0f);
    EXPECT_EQ(text.GetProgress(), 0.0f); // an empty text does not advance

    // Five characters, six bytes, six characters a second: one second to the end.
    text.SetText("abcd\xC3\xA9", false);
    // Progress counts bytes, and the last character has two. Half a second at 6 a second is 3 of 6
    // bytes, so 0.5; counting the five characters would give 0.6.
    text.SetSpeed(6.0f);
    text.StartAnimation(false);
    text.Update(0.5f);
    EXPECT_FLOAT_EQ(text.GetProgress(), 0.5f);
    // Clearing the record leaves only what the last step causes: one call of RevealAll when the
    // end is reached.
    text.calls.clear();
    text.Update(0.5f);
    EXPECT_FLOAT_EQ(text.GetProgress(), 1.0f);
    EXPECT_FALSE(text.IsAnimating());
    EXPECT_EQ(text.calls, (std::vector<std::string>{"reveal all"}));

    text.SetProgress(0.25f);
    // Resuming goes on from the progress just set instead of starting again at 0.
    text.ResumeAnimation();
    EXPECT_TRUE(text.IsAnimating());
    EXPECT_EQ(text.GetProgress(), 0.25f);
    text.FinishAnimation();
    EXPECT_EQ(text.GetProgress(), 1.0f);
    EXPECT_FALSE(text.IsAnimating());
}

TEST(TextBase, LoadsLayoutAndRevealAttributes) {
    struct Case {
        const char* element;
        bool wrap, trim;
        int alignX, alignY;
        float speed;
    };
    // The rows show which attribute wins. "fit" sets both wrap and trim and overrides their own
    // attributes, while a size forces wrap on and leaves trim alone. Alignment names are read
    // without regard to case; "middle" and an empty name are unknown and leave the 0 of a new
    // object.
    const Case cases[] = {
        {R"(<T text="x"/>)", false, true, 0, 0, 0.0f},
        {R"(<T fit="true" wrap="false"/>)", true, true, 0, 0, 0.0f},
        {R"(<T fit="false" trim="true"/>)", false, false, 0, 0, 0.0f},
        {R"(<T size="10,10" wrap="false" trim="false"/>)", true, false, 0, 0, 0.0f},
        {R"(<T align-x="CENTER" align-y="Bottom" speed="12"/>)", false, true, 1, 2, 12.0f},
        {R"(<T align-x="right" align-y="middle"/>)", false, true, 2, 0, 0.0f},
        {R"(<T align-x="" align-y="top"/>)", false, true, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        auto text = Loaded(c.element);
        EXPECT_EQ(text->GetWrap(), c.wrap) << c.element;
        EXPECT_EQ(text->GetTrim(), c.trim) << c.element;
        EXPECT_EQ(text->GetHorizontalAlignment(), c.alignX) << c.element;
        EXPECT_EQ(text->GetVerticalAlignment(), c.alignY) << c.element;
        EXPECT_EQ(text->GetSpeed(), c.speed) << c.element;
        EXPECT_EQ(text->GetRange(), 5) << c.element;
    }
    // An unknown alignment keeps the one the object had.
    RecordingText kept;
    // Starting from 2 tells a kept value apart from one reset to 0, which the rows above cannot
    // do.
    kept.SetHorizontalAlignment(2);
    qrXML middle;
    ASSERT_TRUE(middle.Parse(R"(<T align-x="middle" text="a"/>)"));
    ASSERT_TRUE(kept.Load(&middle));
    EXPECT_EQ(kept.GetHorizontalAlignment(), 2);
    EXPECT_EQ(kept.GetText(), "a");
    EXPECT_EQ(kept.calls.back(), "changed");

    // A range of 0 is raised to 1, the smallest accepted here. The progress from "counter" and the
    // running state must also survive the loading of the text in the same element.
    for (const auto& [range, expected] : {std::pair{"0", 1}, {"1", 1}, {"7", 7}}) {
        auto saved =
            Loaded(std::string(R"(<T text="abc" animation="2" animating="true" counter="0.5" range=")") +
                   range + "\"/>");
        EXPECT_TRUE(saved->IsAnimating());
        EXPECT_EQ(saved->GetProgress(), 0.5f);
        EXPECT_EQ(saved->GetRange(), expected) << range;
        EXPECT_EQ(saved->GetAnimation(), kTextAnimationSimpleFade);
    }
    // A null cursor is refused with false.
    EXPECT_FALSE(RecordingText().Load(nullptr));
}

TEST(TextBase, SavesRunningStateOnlyIntoSavedGames) {
    auto loaded = Loaded(R"(<T text="abc" align-x="center" animation="1" speed="4"/>)");
    RecordingText& text = *loaded;
    text.SetRange(3);
    text.StartAnimation(false);
    text.SetProgress(0.25f);
    qrXML normal("T");
    // With flags 0 only the settings are written. wrap and trim appear even with their default
    // values, align-y is left out as it was not set, and the range is left out although it was
    // changed to 3.
    ASSERT_TRUE(text.Save(&normal, 0));
    EXPECT_EQ(normal.ReadString("text", ""), "abc");
    EXPECT_EQ(normal.ReadString("wrap", ""), "false");
    EXPECT_EQ(normal.ReadString("trim", ""), "true");
    EXPECT_EQ(normal.ReadString("align-x", ""), "center");
    EXPECT_FALSE(normal.HasAttribute("align-y"));
    EXPECT_EQ(normal.ReadInt("animation", 0), 1);
    EXPECT_EQ(normal.ReadFloat("speed", 0), 4.0f);
    EXPECT_FALSE(normal.HasAttribute("animating"));
    EXPECT_FALSE(normal.HasAttribute("counter"));
    EXPECT_FALSE(normal.HasAttribute("range"));

    qrXML game("T");
    ASSERT_TRUE(text.Save(&game, qrObject::kSaveGame));
    EXPECT_EQ(game.ReadString("animating", ""), "true");
    EXPECT_EQ(game.ReadFloat("counter", 0), 0.25f);
    EXPECT_EQ(game.ReadInt("range", 0), 3);
    // Loading the saved game into a new object continues the reveal where it stood, at 0.25 with
    // the range of 3 instead of the default 5.
    RecordingText restored;
    ASSERT_TRUE(restored.Load(&game));
    EXPECT_TRUE(restored.IsAnimating());
    EXPECT_EQ(restored.GetProgress(), 0.25f);
    EXPECT_EQ(restored.GetRange(), 3);
}
