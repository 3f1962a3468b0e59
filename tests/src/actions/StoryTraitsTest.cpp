// The traits that follow a played story: the waiting indicator, shown only while the story
// waits for the reader, and the story log, which lists the current page's paragraphs in one of
// its formats.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StoryFixture.h"
#include "core/qrXML.h"
#include "text/qrSmartText.h"
#include "text/qrTextBase.h"
#include "widgets/vylTraitStoryLog.h"
#include "widgets/vylTraitWaitIndicator.h"

namespace {

class StoryTraits : public test::StoryFixture {
protected:
    std::string Shown(const std::string& name) const {
        const auto* text = dynamic_cast<const qrTextBase*>(Live(name));
        return text ? text->GetText() : "<none>";
    }
};

TEST_F(StoryTraits, TheWaitingIndicatorShowsWhileTheStoryWaitsAndAlwaysOutsidePlay) {
    // Outside play it stays visible, whatever it was.
    qrObject loose;
    loose.SetVisible(false);
    vylTraitWaitIndicator indicator;
    // The result differs with the target: false when there is an object to work on, true when
    // there is none.
    EXPECT_FALSE(indicator.Update(0.0f, &loose));
    EXPECT_TRUE(loose.IsVisible());
    EXPECT_TRUE(indicator.Update(0.0f, nullptr));

    // The phrase is typed out over several frames. One frame therefore finds it unfinished, and
    // the twenty that follow bring it to its end, where the story waits for a click.
    Read(R"(<Story><Chapter><Page uid="11"><Scene><Layer>
        <Text name="line" animation="1" speed="20"><Traits><ShowDialogue/></Traits></Text>
        <Group name="mark"><Traits><ShowOnWait/></Traits></Group></Layer></Scene>
        <Action type="say" phrase="Four"/><Action type="wait"/></Page></Chapter></Story>)");
    Start();
    Frame();
    EXPECT_FALSE(Live("mark")->IsVisible()); // typing
    Frames(20);
    EXPECT_TRUE(Live("mark")->IsVisible()); // shown whole: waiting for the reader
    // The click ends the wait, so the mark must hide again by the next frame.
    Click();
    Frame();
    EXPECT_FALSE(Live("mark")->IsVisible());
}

TEST_F(StoryTraits, TheStoryLogListsThePagesParagraphsInItsFormat) {
    struct Case {
        const char* trait;
        const char* shown;
    };
    // In the third row only the first [phrase] is replaced, and the paragraph without a speaker is
    // left out because no custom-unnamed is given. In the fourth that paragraph has its own
    // pattern: "* [phrase] [name]|" becomes "* It rains. |", with the phrase trimmed of its outer
    // spaces and the name left empty.
    const Case cases[] = {
        {R"(<ShowLog/>)", "Anna: Hello.\n\nIt rains.\n\n"},
        {R"(<ShowLog format="1"/>)", "Anna\nHello.\n\nIt rains.\n\n"},
        {R"(<ShowLog format="2" custom="[name] said [phrase] ([phrase]) "/>)",
         "Anna said Hello. ([phrase]) "},
        {R"(<ShowLog format="2" custom="&lt;[name]&gt; [phrase]|" custom-unnamed="* [phrase] [name]|"/>)",
         "<Anna> Hello.|* It rains. |"},
    };
    for (const Case& c : cases) {
        // Each round plays a new story, so the one from the round before is ended first. The first
        // round has none to end.
        player->EndStory();
        Read(std::string(R"(<Story><Chapter><Page uid="11"><Scene><Layer>
            <Text name="line"><Traits><ShowDialogue actor-color="false"/></Traits></Text>
            <Text name="who"><Traits><ShowName actor-color="false"/></Traits></Text>
            <Text name="log" text="before"><Traits>)") +
             c.trait + R"(</Traits></Text></Layer></Scene>
            <Action type="say" who="anna" phrase="Hello."/><Action type="say" phrase=" It rains. "/><Action type="wait"/>
            </Page></Chapter><Cast><Member id="anna" name="Anna"/></Cast></Story>)");
        Start();
        // No entry for the page yet: the text stays as it was.
        EXPECT_EQ(Shown("log"), "before") << c.trait;
        Frame();
        // The clicks and the frame after them take the play past the first phrase, so both
        // paragraphs are in the log when the text is compared.
        Click();
        Click();
        Frame();
        EXPECT_EQ(Shown("log"), c.shown) << c.trait;
    }
}

TEST_F(StoryTraits, TheStoryLogWritesItsFormatAndFollowsNoLogOutsidePlay) {
    qrXML in;
    // The empty custom-unnamed has to come back as an empty attribute, and the Expose child has to
    // survive the round trip along with the trait's own values.
    ASSERT_TRUE(in.Parse(
        R"(<ShowLog format="2" custom="[phrase]" custom-unnamed=""><Expose label="Log" attribute="format"/></ShowLog>)"));
    vylTraitStoryLog trait;
    ASSERT_TRUE(trait.Load(&in));
    EXPECT_EQ(trait.GetCustomNamed(), "[phrase]");
    qrXML out("ShowLog");
    ASSERT_TRUE(trait.Save(&out, 0));
    EXPECT_EQ(out.ToString(), "<ShowLog format=\"2\" custom=\"[phrase]\" custom-unnamed=\"\">\n"
                              "\t<Expose label=\"Log\" attribute=\"format\"/>\n</ShowLog>\n");
    qrXML plain;
    // With format 1 the custom pattern is not taken over: the getter still gives the default
    // pattern, and Save leaves both custom attributes out.
    ASSERT_TRUE(plain.Parse(R"(<ShowLog format="1" custom="ignored"/>)"));
    vylTraitStoryLog other;
    ASSERT_TRUE(other.Load(&plain));
    EXPECT_EQ(other.GetCustomNamed(), "[name]: [phrase]\n\n");
    qrXML written("ShowLog");
    other.Save(&written, 1);
    EXPECT_EQ(written.ToString(), "<ShowLog format=\"1\"/>\n");

    // Attached while the stage is edited, it shows nothing and follows nothing.
    qrSmartText text;
    text.SetText("kept", true);
    auto* attached = new vylTraitStoryLog();
    text.AddModifier(attached);
    // The paragraph is added after the trait was attached, so a trait that followed the log would
    // now replace "kept". The observer count of 0 shows that it never signed up, not merely that
    // it ignored the news.
    player->GetStoryLog().AddParagraph(0, "", "Nothing");
    EXPECT_EQ(text.GetText(), "kept");
    EXPECT_EQ(player->GetStoryLog().GetObserverCount(), 0u);
}

} // namespace
