// The dialogue action in a played story: the agents it finds by role, what it writes into them
// (appending, new lines, the speaker's colour as markup or as a system text's colour), the
// reveal and the two clicks, the held skip key, the portrait and the actor's state, the voice
// on its channel, the story log, and what it does without agents or without anything to say.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "SoundWriter.h"
#include "StoryFixture.h"
#include "actions/vylActDialogue.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "audio/qrAudioStreamBase.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "scene/objects/qrStateObject.h"
#include "script/ASVariant.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylCastManager.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "text/qrSystemText.h"
#include "text/qrTextBase.h"

namespace {

using Notes = std::vector<std::string>;

// A page with a dialogue box, a name plate and Anna's portrait; Anna is red.
std::string Story(const std::string& actions, const std::string& extraObjects = "") {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="UI">
        <Text name="line" animation="1" speed="10"><Traits><ShowDialogue/></Traits></Text>
        <Text name="who"><Traits><ShowName/></Traits></Text>
        <Set name="face" state="calm"><State name="calm"/><State name="smile"/><State name="angry"/>
          <Traits><Portrait actor="anna"/></Traits></Set>)" +
           extraObjects + R"(</Layer></Scene>)" + actions +
           R"(<Action type="t-note" id="after"/></Page></Chapter>
      <Cast><Member id="anna" name="Anna" color="#FF0000">
        <Set name="anna" state="calm"><State name="calm"/><State name="angry"/></Set></Member>
        <Member id="ben" name="Ben" color="#0000FF"/></Cast></Story>)";
}

class Dialogue : public test::StoryFixture {
protected:
    qrTextBase* Text(const std::string& name) const { return dynamic_cast<qrTextBase*>(Live(name)); }
    std::string Shown(const std::string& name) const { return Text(name) ? Text(name)->GetText() : "<none>"; }
    vylActDialogue* Say() const { return dynamic_cast<vylActDialogue*>(Current()); }
    const vylStoryLog::Entries* Logged() { return player->GetStoryLog().FindPage(11); }
};

TEST_F(Dialogue, AParagraphTypesThenWaitsAndTwoClicksEndIt) {
    Read(Story(R"(<Action type="say" who="anna" phrase="Hello [$name]."/>)"));
    Start();
    vylProjectManager::Instance()->GetGameMemory().GetVariable("name", true)->SetString("there");
    Frame();
    ASSERT_NE(Say(), nullptr);
    // The speaker's colour as markup; the phrase with its variables; both boxes shown.
    EXPECT_EQ(Shown("line"), "[#FF0000]Hello there.[/#]");
    EXPECT_EQ(Shown("who"), "[#FF0000]Anna[/#]");
    EXPECT_TRUE(Live("line")->IsVisible());
    EXPECT_TRUE(Live("who")->IsVisible());
    EXPECT_TRUE(Text("line")->IsAnimating());
    ASSERT_NE(Logged(), nullptr);
    ASSERT_EQ(Logged()->size(), 1u);
    EXPECT_EQ(Logged()->front().GetName(), "Anna");
    EXPECT_EQ(Logged()->front().GetPhrase(), "Hello there.");

    Frames(3);
    EXPECT_FALSE(player->IsWaiting()); // still typing
    Click();                           // shows the whole text
    EXPECT_FALSE(Text("line")->IsAnimating());
    EXPECT_FLOAT_EQ(Text("line")->GetProgress(), 1.0f);
    Frame();
    EXPECT_TRUE(player->IsWaiting());
    EXPECT_NE(Say(), nullptr);
    Click(); // dismisses it
    EXPECT_FALSE(player->IsWaiting());
    EXPECT_FALSE(Live("line")->IsVisible());
    EXPECT_FALSE(Live("who")->IsVisible());
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(Logged()->size(), 1u);
}

TEST_F(Dialogue, TheHeldSkipKeyPassesAParagraphOnlyOnceItIsFullyShown) {
    Read(Story(R"(<Action type="say" who="" phrase="Twelve chars"/><Action type="say" who="" phrase="x"/>)"));
    Start();
    Frame();
    KeyDown(308);
    int frames = 0;
    // Typing runs at the skip speed; the paragraph goes in the frame after it was shown.
    while (Say() && Say()->GetPhrase() == "Twelve chars" && frames < 100) {
        Frame(0.05f);
        ++frames;
        if (Text("line")->IsAnimating()) {
            EXPECT_FALSE(Say()->IsDone());
        }
    }
    EXPECT_LT(frames, 100);
    EXPECT_GT(frames, 1);
    KeyUp(308);
    ASSERT_NE(Say(), nullptr);
    EXPECT_EQ(Say()->GetPhrase(), "x");
}

TEST_F(Dialogue, AppendingFollowsTheNewLineRuleAndNamesAreReplaced) {
    struct Case {
        const char* start;  // the dialogue box's text before the paragraph
        const char* action; // the paragraph's own attributes
        const char* shown;
    };
    const Case cases[] = {
        {"", R"(append="true")", "Two."},
        {"One.", R"(append="true")", "One.\nTwo."},
        {"One.\n", R"(append="true")", "One.\nTwo."},
        {"One.", R"(append="true" newline="false")", "One.Two."},
        {"One.", "", "Two."},
    };
    for (const Case& c : cases) {
        player->EndStory();
        Read(Story(std::string(R"(<Action type="say" who="ben" phrase="Two." )") + c.action + "/>",
                   R"(<Text name="plain"><Traits><ShowDialogue actor-color="false"/></Traits></Text>)"));
        Start();
        Text("plain")->SetText(c.start, true);
        Text("who")->SetText("Someone", true);
        Frame();
        EXPECT_EQ(Shown("plain"), c.shown) << c.start << " " << c.action;
        // A name plate is replaced whatever the paragraph says.
        EXPECT_EQ(Shown("who"), "[#0000FF]Ben[/#]") << c.action;
    }
}

TEST_F(Dialogue, ASystemTextTakesEachSpeakersColourInFrontAndLosesThemForNarration) {
    Read(Story(R"(<Action type="say" who="anna" phrase="One"/><Action type="say" who="ben" phrase="Two"/>)"
               R"(<Action type="say" who="Nobody" phrase="Three"/>)",
               R"(<SystemText name="sys"><Traits><ShowDialogue/></Traits></SystemText>)"));
    Start();
    Frame();
    auto* sys = dynamic_cast<qrSystemText*>(Live("sys"));
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetText(), "One");
    EXPECT_EQ(sys->GetColorList(), (std::list<qrColor>{qrColor(1, 0, 0, 1)}));
    Click();
    Click();
    Frame();
    EXPECT_EQ(sys->GetText(), "Two");
    // The new speaker's colour goes in front, the one before stays beneath it.
    EXPECT_EQ(sys->GetColorList(), (std::list<qrColor>{qrColor(0, 0, 1, 1), qrColor(1, 0, 0, 1)}));
    Click();
    Click();
    Frame();
    // Not a cast member: shown as written, without colour.
    EXPECT_EQ(Shown("who"), "Nobody");
    EXPECT_EQ(Shown("line"), "Three");
    EXPECT_TRUE(sys->GetColorList().empty());
}

TEST_F(Dialogue, TheProjectsTextSpeedReplacesTheTextsOwnUnlessItIsMinusOne) {
    for (const char* speed : {"-1", "40"}) {
        player->EndStory();
        Read(Story(R"(<Action type="say" who="" phrase="Hi"/>)"),
             std::string("default-text-speed=\"") + speed + "\"");
        Start();
        Frame();
        EXPECT_FLOAT_EQ(Text("line")->GetSpeed(), speed[0] == '-' ? 10.0f : 40.0f) << speed;
    }
}

TEST_F(Dialogue, NothingToSayHidesTheBoxesAndLogsNothing) {
    Read(Story(R"(<Action type="say" who="" phrase=""/>)"));
    Start();
    Frame();
    EXPECT_FALSE(Live("line")->IsVisible());
    EXPECT_FALSE(Live("who")->IsVisible());
    EXPECT_EQ(Logged(), nullptr);
    EXPECT_TRUE(TakeNotes().empty());
    Frame(); // done at once, passed in the next frame
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(Dialogue, TheWaitingFlagStaysClearedForTheActionAfterAParagraph) {
    Read(Story(R"(<Action type="say" who="" phrase="Hi"/><Action type="wait" mode="time" time="1"/>)"));
    Start();
    Frames(20);
    EXPECT_TRUE(player->IsWaiting());
    Click();
    Frame(); // the paragraph is passed; the wait starts
    EXPECT_FALSE(player->IsWaiting());
    Frame();
    EXPECT_FALSE(player->IsWaiting());
}

TEST_F(Dialogue, WithoutTextAgentsTheParagraphIsReportedAndPassed) {
    Read(
        R"(<Story><Chapter><Page uid="11"><Scene><Layer><Group name="box"><Traits><ShowDialogue/></Traits></Group>
        </Layer></Scene><Action type="say" who="anna" phrase="Lost"/><Action type="t-note" id="after"/></Page></Chapter></Story>)");
    Start();
    Frame();
    EXPECT_TRUE(log.Contains("Error: Action failed (Dialogue / Paragraph): No dialogue text objects found"));
    EXPECT_FALSE(Live("box")->IsVisible()); // an agent that is no text is hidden all the same
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_EQ(Logged(), nullptr);
}

TEST_F(Dialogue, NameAgentsAloneShowTheNameAndOneClickEndsIt) {
    Read(R"(<Story><Chapter><Page uid="11"><Scene><Layer><Text name="who"><Traits><ShowName/></Traits></Text>
        </Layer></Scene><Action type="say" who="anna" phrase="Unseen"/><Action type="t-note" id="after"/></Page></Chapter>
        <Cast><Member id="anna" name="Anna" color="#FF0000"/></Cast></Story>)");
    Start();
    Frames(3);
    EXPECT_EQ(Shown("who"), "[#FF0000]Anna[/#]");
    EXPECT_FALSE(player->IsWaiting());
    ASSERT_NE(Logged(), nullptr);
    EXPECT_EQ(Logged()->front().GetPhrase(), "");
    Click();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(Dialogue, ThePortraitAndTheActorTakeTheirStatesAndTheirLookupsSurviveADeletion) {
    Read(Story(R"(<Action type="say" who="anna" phrase="Hm." portrait-state="smile"/>)"
               R"(<Action type="say" who="anna" phrase="Grr." actor-state="angry" portrait-auto="true"/>)"
               R"(<Action type="say" who="anna" phrase="Gone."/>)"),
         "default-actor-trantision=\"2\"");
    Start();
    // Anna stands on the stage.
    vylObject* actor = story.GetCast().GetOrCreateActorObject("anna");
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(story.GetCurrentScene()->AddObject(actor, true));
    qrStateObject* actorState = qrStateObject::FromObject(actor->GetInstance());
    ASSERT_NE(actorState, nullptr);
    EXPECT_FALSE(Live("face")->IsVisible()); // a portrait starts hidden in play

    Frame();
    qrStateObject* face = qrStateObject::FromObject(Live("face"));
    EXPECT_TRUE(Live("face")->IsVisible());
    EXPECT_EQ(face->GetCurrentState(), "smile");
    EXPECT_EQ(face->GetTransition(), 2); // the project's default for a state object without one
    Click();
    Click();
    EXPECT_FALSE(Live("face")->IsVisible());

    Frame();
    // The portrait follows the actor's new state.
    EXPECT_EQ(actorState->GetCurrentState(), "angry");
    EXPECT_EQ(face->GetCurrentState(), "angry");
    EXPECT_TRUE(Live("face")->IsVisible());
    Click();
    Click();
    Frame();
    // The third paragraph's portrait goes while it is shown (a script would do this).
    vylObject* portrait = story.GetCurrentScene()->FindObject("face");
    story.GetCurrentScene()->RemoveObject(portrait, true);
    Click();
    Click();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

// The structure read again (a new archive, or the one put back when play ends) buries the
// scenes the actors stood in: the cast forgets them, and the speaker is looked up afresh.
TEST_F(Dialogue, AStoryReadAgainForgetsTheActorsOfTheOneBefore) {
    const std::string text = Story(R"(<Action type="say" who="anna" phrase="Again." actor-state="angry"/>)");
    Read(text);
    Start();
    vylObject* actor = story.GetCast().GetOrCreateActorObject("anna");
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(story.GetCurrentScene()->AddObject(actor, true));
    player->EndStory();

    Read(text);
    EXPECT_EQ(story.GetCast().GetActorObject("anna"), nullptr);
    Start();
    Frame();
    Click();
    Click();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(Dialogue, ARestoredParagraphIsShownAgainFromItsBeginning) {
    Read(Story(R"(<Action type="say" who="" phrase="Again"/>)"));
    Start();
    Frame();
    Click();
    EXPECT_FALSE(Text("line")->IsAnimating());
    qrXML saved("Actions");
    player->GetActionRunner()->Save(&saved);
    Text("line")->SetText("", true);
    player->GetActionRunner()->Load(&saved);
    EXPECT_EQ(Shown("line"), "Again");
    EXPECT_TRUE(Text("line")->IsAnimating());
    EXPECT_EQ(Logged()->size(), 2u); // the restore then loads the saved log over it
}

// The voice on the voice channel, stopped by the click that finishes the typing; a missing
// voice is reported, the paragraph still waits, and it silences a voice begun before it.
TEST_F(Dialogue, TheVoicePlaysOnItsChannelUntilTheFirstClick) {
    RegisterEngineAssetTypes();
    RegisterAssetType("Audio", vylAudio::Create, true);
    test::WriteFile("hello.wav", test::SquareWav(10 * 44100, 8000)); // long enough to outlast the test
    qrXML catalog;
    ASSERT_TRUE(catalog.Parse("<Assets><Audio name='hello' src='hello.wav'/></Assets>"));
    qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);
    ASSERT_TRUE(SetUpPlayerAudio());
    Read(Story(R"(<Action type="say" who="anna" phrase="Listen" vocal="hello" volume="0.5"/>)"
               R"(<Action type="playvocal" name="hello"/>)"
               R"(<Action type="say" who="anna" phrase="Quiet" vocal="nothing"/>)"));
    Start();
    Frame();
    ASSERT_NE(Say(), nullptr);
    EXPECT_TRUE(Say()->IsVoicePlaying());
    qrAudioDevice* device = qrAudioDeviceRegistry::Instance()->GetDevice();
    const auto voice = [&] { return device->GetStream(vylAudioManager::Instance()->GetVoiceHandle()); };
    ASSERT_NE(voice(), nullptr);
    EXPECT_TRUE(voice()->IsPlaying());
    Click();
    qrAudioDeviceRegistry::Instance()->Update(0.0f); // the device stops what its groups stopped
    EXPECT_FALSE(voice()->IsPlaying());
    EXPECT_FALSE(Say()->IsVoicePlaying());
    Click();
    Frame();
    EXPECT_TRUE(log.Contains(
        "Error: Action failed (Dialogue / Paragraph): Audio asset missing or undefined: nothing"));
    ASSERT_NE(Say(), nullptr);
    EXPECT_FALSE(Say()->IsDone());
    ASSERT_NE(voice(), nullptr); // the voice the "playvocal" began
    EXPECT_TRUE(voice()->IsPlaying());
    Text("line")->FinishAnimation();
    Frame();
    ASSERT_TRUE(player->IsWaiting());
    Click(); // ends the paragraph
    qrAudioDeviceRegistry::Instance()->Update(0.0f);
    EXPECT_FALSE(voice()->IsPlaying());
}

TEST_F(Dialogue, TheElementRoundTripsWithItsDefaults) {
    const char* const element =
        R"(<Action type="say" who="anna" phrase="Hi" portrait-state="smile" portrait-auto="true" )"
        R"(actor-state="angry" vocal="hello" volume="0.5" balance="-1" append="true" newline="false"/>)";
    qrXML in;
    ASSERT_TRUE(in.Parse(element));
    vylActDialogue say;
    ASSERT_TRUE(say.Load(&in));
    qrXML out("Action");
    out.WriteString("type", "say");
    ASSERT_TRUE(say.Save(&out));
    EXPECT_EQ(out.ToString(), std::string(element) + "\n");
    EXPECT_EQ(say.GetCaption(), "anna: Hi");

    qrXML bare;
    ASSERT_TRUE(bare.Parse(R"(<Action type="say" volume="0.5"/>)"));
    ASSERT_TRUE(say.Load(&bare));
    qrXML written("Action");
    ASSERT_TRUE(say.Save(&written));
    EXPECT_EQ(written.ToString(), "<Action who=\"\" phrase=\"\"/>\n");
    EXPECT_EQ(say.GetCaption(), "(Empty)");
    EXPECT_EQ(vylActDialogue().IsBlocking(), true);
}

} // namespace
