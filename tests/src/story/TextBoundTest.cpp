// What the texts on stage lay out together, played through the story application with scripts,
// under a bound lowered to a few long texts: a shared layer's text written in the story shown by
// many screens, a page of long texts of its own, a saved game's long text, texts given words
// while they stand (by a script, by markup, by a game variable) and one whose game variables
// would make it far longer; a saved game's texts restored in the room of those they replace, a
// screen's text opened again beside its copy fading out, a refused text that changes nothing
// else, fades ended for a text only when that makes its room (a fading button's caption makes
// room too), and only those that make it, never the one the text stands in; words given through
// a kept handle to a text of a screen fading out, which never free it; and, under the player's
// own bound, an ordinary story's texts laid out as they always were.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "core/qrWeakRef.h"
#include "scene/objects/qrButton.h"
#include "scene/qrObject.h"
#include "script/ASMemory.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"
#include "text/qrLaidOutText.h"
#include "text/qrTextBase.h"

namespace {

const char* const kWordsOf = "string words(uint n) { string s = 'words '; while (s.length() < n) s += s; "
                             "return s.substr(0, n); }";

// The bytes of a long text: each of its layouts takes some 2.3 MB.
constexpr std::size_t kLong = 4096;

std::size_t Layout(std::size_t bytes) {
    return bytes * qrTextBase::MaxBytesPerTextByte();
}

std::string Words(std::size_t bytes) {
    std::string words;
    while (words.size() < bytes)
        words += "words ";
    words.resize(bytes);
    return words;
}

// The shared layer "HUD" holds "Note", of `text`; the page and each of `screens` screens show it.
std::string SharedTextStory(const std::string& text, int screens) {
    std::string story = R"(<Story><Global><Layer name="HUD"><Text name="Note" text=")" + text +
                        R"("/></Layer></Global>
  <Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/></Scene>
    <Action type="t-block" id="a" ticks="100000"/></Page></Chapter><Screens>)";
    for (int i = 1; i <= screens; ++i)
        story +=
            "<Screen name=\"S" + std::to_string(i) + "\" uid=\"" + std::to_string(100 + i) +
            R"("><Scene><Layer name="HUD" import="true"/></Scene><Action type="t-block" id="s" ticks="100000"/></Screen>)";
    return story + "</Screens></Story>";
}

// The page's text "Board", and "Gold", which shows the game variable "gold".
const char* const kStandingTexts = R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene>
  <Layer name="Main"><Text name="Board" text="Short"/><Text name="Gold" text="Gold: [$gold]"/></Layer></Scene>
  <Action type="t-block" id="a" ticks="100000"/></Page></Chapter></Story>)";

class TextBoundTest : public PlayedStoryFixture {
protected:
    void TearDown() override {
        PlayedStoryFixture::TearDown();
        bound.reset();
    }
    // The story played from its first page with the scripts built; with `room`, what the texts
    // may lay out together is lowered to that much beside what they lay out before it plays.
    void Play(const std::string& structure, std::optional<std::size_t> room = {}) {
        bound.reset();
        PlayStory(structure, kWordsOf,
                  {.beforeStory =
                       [this, room] {
                           if (room) Lower(*room);
                       },
                   .saves = true});
    }
    // What the texts may lay out together becomes `room` beside what they lay out now.
    void Lower(std::size_t room) {
        bound.reset();
        bound.emplace(qrLaidOutText::Total() + room);
    }
    std::string CurrentPage() const {
        return Story().GetCurrentPage() ? Story().GetCurrentPage()->GetName() : "<none>";
    }
    // The current scene's object of that name, built or not.
    const vylObject* Object(const std::string& name) const {
        const vylScene* scene = Story().GetCurrentScene();
        for (unsigned i = 0; scene && i < scene->GetLayerCount(); ++i)
            for (const auto& object : scene->GetLayerByIndex(i)->GetObjects())
                if (object->GetName() == name) return object.get();
        return nullptr;
    }
    // The words the object's live text holds; "<none>" without one.
    std::string Shown(const std::string& name) const {
        const vylObject* object = Object(name);
        const auto* text = object ? dynamic_cast<const qrTextBase*>(object->GetInstance()) : nullptr;
        return text ? text->GetDisplayText() : "<none>";
    }
    // The bytes of the text the object's definition keeps.
    std::size_t Kept(const std::string& name) const {
        std::string text;
        const vylObject* object = Object(name);
        return object && object->GetStringAttribute("text", text) ? text.size() : 0;
    }
    int Logged(const std::string& fragment) const {
        const std::string log = LogText();
        int count = 0;
        for (auto at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1))
            ++count;
        return count;
    }
    int Drawn(std::size_t bytes) const { return storytest::TextsOf(*app->GetCamera(), bytes); }

    std::optional<storytest::LoweredTextBound> bound;
};

// The page and two screens lay the shared text out; the four screens over them are built
// without it, each with a line, and show the one below; the story goes on. As they close, what
// they laid out is given back.
TEST_F(TextBoundTest, ScreensOverASharedTextWrittenInTheStoryLayItOutWithinTheBound) {
    Play(SharedTextStory(Words(kLong), 6), Layout(kLong) * 7 / 2);
    const std::size_t limit = qrLaidOutText::Limit();
    const std::size_t page = qrLaidOutText::Total();
    ASSERT_EQ(Drawn(kLong), 1);
    for (int i = 1; i <= 6; ++i)
        Step("Novel.OpenScreen('S" + std::to_string(i) + "');");
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Story().GetCurrentScreen()->GetName(), "S6");
    EXPECT_EQ(Drawn(kLong), 3);
    EXPECT_EQ(
        Logged("Scene: \"Note\" is left out: a text of it would take what the texts lay out together past"),
        4)
        << LogText();
    EXPECT_LE(qrLaidOutText::Total(), limit);
    const vylObject* note = Story().FindGlobalLayer("HUD")->FindObjectByName("Note");
    const auto* shown = dynamic_cast<const qrTextBase*>(note->GetInstance());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetText().size(), kLong);
    EXPECT_TRUE(app->GetStoryPlayer().IsRunning());

    for (int i = 0; i < 6; ++i)
        Step("Novel.CloseScreen();");
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Drawn(kLong), 1);
    EXPECT_EQ(qrLaidOutText::Total(), page);
}

// Of six long texts of the page's own, three are laid out and three left out, each with a line;
// the ordinary caption after them is laid out as ever. The definitions of those left out keep
// their words: with room again, the page shows all six when it is entered next.
TEST_F(TextBoundTest, APageLaysOutItsOwnTextsWithinTheBoundAndKeepsTheWordsOfThoseLeftOut) {
    const std::string words = Words(kLong);
    std::string texts;
    for (int i = 1; i <= 6; ++i)
        texts += "<Text name=\"T" + std::to_string(i) + "\" text=\"" + words + "\"/>";
    Play(R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main">)" + texts +
             R"(<Text name="Caption" text="An ordinary caption"/></Layer></Scene>
           <Action type="t-block" id="a" ticks="100000"/></Page>
         <Page name="Yard" uid="12"><Action type="t-block" id="b" ticks="100000"/></Page></Chapter></Story>)",
         Layout(kLong) * 7 / 2);
    EXPECT_EQ(Drawn(kLong), 3);
    for (const char* left : {"T4", "T5", "T6"}) {
        EXPECT_EQ(Shown(left), "<none>") << left;
        EXPECT_GE(Logged(std::string("Scene: \"") + left + "\" is left out"), 1) << left;
        EXPECT_EQ(Kept(left), kLong) << left;
    }
    EXPECT_EQ(Shown("Caption"), "An ordinary caption");
    EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
    EXPECT_TRUE(app->GetStoryPlayer().IsRunning());

    Step("Novel.ChangePage(Novel.GetPage('Yard'));");
    ASSERT_EQ(CurrentPage(), "Yard");
    bound.reset();
    Step("Novel.ChangePage(Novel.GetPage('Hall'));");
    ASSERT_EQ(CurrentPage(), "Hall");
    EXPECT_EQ(Drawn(kLong), 6);
    EXPECT_EQ(Shown("Caption"), "An ordinary caption");
}

// A game saved while a script had given a text of the page a long one is loaded where that text
// would pass the bound: the text is left out with a line, the load goes on to play the page, and
// the text's definition holds what the save gave it, which shows once there is room.
TEST_F(TextBoundTest, ASavedGamesTextPastTheBoundIsLeftOutAndTheLoadGoesOn) {
    Play(R"(<Story><Chapter name="One">
        <Page name="Hall" uid="11"><Scene><Layer name="Main"><Text name="Board" text="Short"/>
          <Text name="Caption" text="An ordinary caption"/></Layer></Scene>
          <Action type="t-block" id="a" ticks="100000"/></Page>
        <Page name="Yard" uid="12"><Action type="t-block" id="b" ticks="100000"/></Page></Chapter></Story>)");
    Step("cast<Text>(Scene.GetObject('board')).SetText(words(" + std::to_string(kLong) + "));");
    ASSERT_EQ(Shown("Board").size(), kLong);
    Step("Novel.SaveGameState(1);");
    Step("Novel.ChangePage(Novel.GetPage('Yard'));");
    ASSERT_EQ(CurrentPage(), "Yard");

    Lower(Layout(kLong) / 2);
    Step("Novel.LoadGameState(1);");
    ASSERT_EQ(CurrentPage(), "Hall");
    EXPECT_EQ(Shown("Board"), "<none>");
    EXPECT_EQ(Shown("Caption"), "An ordinary caption");
    EXPECT_GE(Logged("Scene: \"Board\" is left out"), 1) << LogText();
    EXPECT_EQ(Logged("was not restored whole"), 0) << LogText();
    EXPECT_EQ(Kept("Board"), kLong);
    EXPECT_TRUE(app->GetStoryPlayer().IsRunning());

    bound.reset();
    Step("Novel.LoadGameState(1);");
    EXPECT_EQ(Shown("Board").size(), kLong);
}

// Texts that stand are given words that would pass the bound, by a script, by markup and by a
// game variable: each keeps the text it had (one made from markup, none), with a line, and the
// story goes on.
TEST_F(TextBoundTest, ATextGivenWordsPastTheBoundKeepsTheOneItHad) {
    const std::string longWords = "words(" + std::to_string(kLong) + ")";
    const struct {
        const char* what;
        std::string statement;
        const char* object;
        const char* shown; // what the object shows after
        const char* line;
    } cases[] = {
        {"a script's text", "cast<Text>(Scene.GetObject('board')).SetText(" + longWords + ");", "Board",
         "Short", "Text: \"Board\" is not given a text of 4096 bytes"},
        {"a text made from a script's markup",
         "Scene.CreateObjectFromVYM('<Text name=\"made\" text=\"' + " + longWords + " + '\"/>');", "made", "",
         "Text: \"made\" is not given a text of 4096 bytes"},
        {"a game variable's value put into a text", "Novel['gold'] = " + longWords + ";", "Gold", "Gold: 25",
         "Text: \"Gold\" is not given a text of 4102 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play(kStandingTexts);
        Step("Novel['gold'] = 25;");
        ASSERT_EQ(Shown("Gold"), "Gold: 25");
        Lower(Layout(kLong) / 2);
        const std::size_t before = LogText().size();
        Step(c.statement);
        Frame();
        EXPECT_EQ(Shown(c.object), c.shown);
        EXPECT_NE(LogText().find(c.line, before), std::string::npos) << LogText().substr(before);
        EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
        EXPECT_TRUE(app->GetStoryPlayer().IsRunning());
    }
}

// A text whose game variables would put in far more than any text may lay out (four hundred
// references to a value of 1,000 bytes) is put together no further than a little past that, and
// refused.
TEST_F(TextBoundTest, GameVariablesArePutIntoATextNoFurtherThanItMayLayOut) {
    std::string references;
    for (int i = 0; i < 400; ++i)
        references += "[$line]";
    Play(kStandingTexts);
    Lower(Layout(kLong) / 2);
    const std::size_t before = LogText().size();
    Step("Novel['line'] = words(1000); cast<Text>(Scene.GetObject('board')).SetText('" + references + "');");
    EXPECT_EQ(Shown("Board"), "Short");
    const std::string log = LogText().substr(before);
    const std::string line = "Text: \"Board\" is not given a text of ";
    const std::size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_LE(std::stoul(log.substr(at + line.size())),
              qrTextBase::MaxLaidOutTextBytes() + 1000 + references.size());
    EXPECT_TRUE(app->GetStoryPlayer().IsRunning());
}

// The page "Hall" shows the story's layer "HUD" (when `global` gives it objects) and its own
// layer "Main"; the screen "F" fades in and out over two seconds and shows `screen` in a layer
// of its own.
std::string StageOfTexts(const std::string& global, const std::string& own, const std::string& screen = {}) {
    return "<Story>" +
           (global.empty() ? std::string() : "<Global><Layer name=\"HUD\">" + global + "</Layer></Global>") +
           R"(<Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/>
           <Layer name="Main">)" +
           own + R"(</Layer></Scene><Action type="t-block" id="a" ticks="100000"/></Page></Chapter>
           <Screens><Screen name="F" uid="50" transition="5" transition-time="2"><Scene><Layer name="Own">)" +
           screen +
           R"(</Layer></Scene><Action type="t-block" id="f" ticks="100000"/></Screen></Screens></Story>)";
}

std::string TextElement(const std::string& name, const std::string& words) {
    return "<Text name=\"" + name + "\" text=\"" + words + "\"/>";
}

// A game saved on a page of long texts loads with every text the page showed, under a bound that
// holds the page's texts and half the longest again: each restored text takes the room of the
// one it replaces rather than being weighed beside it.
TEST_F(TextBoundTest, ASavedGameLoadsWithEveryTextItsPageShowed) {
    const std::string words = Words(kLong);
    const std::string half = Words(kLong / 2);
    const struct {
        const char* what;
        std::string global;
        std::string own;
        std::vector<std::pair<const char*, std::size_t>> shown;
        std::size_t room;
    } rows[] = {
        {"a long text", "", TextElement("Board", words), {{"Board", kLong}}, Layout(kLong) * 3 / 2},
        {"a long text beside another",
         "",
         TextElement("Board", words) + TextElement("Note", half),
         {{"Board", kLong}, {"Note", kLong / 2}},
         Layout(kLong) * 7 / 4},
        {"a long text of a shared layer",
         TextElement("Board", words),
         "",
         {{"Board", kLong}},
         Layout(kLong) * 3 / 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Play(StageOfTexts(row.global, row.own), row.room);
        Step("Novel.SaveGameState(1);");
        Step("Novel.LoadGameState(1);");
        ASSERT_EQ(CurrentPage(), "Hall");
        for (const auto& [name, bytes] : row.shown)
            EXPECT_EQ(Shown(name).size(), bytes) << name;
        EXPECT_EQ(Logged("is left out"), 0) << LogText();
        EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
        EXPECT_TRUE(Playing());
    }
}

// A screen of a long text, closed on its fade of two seconds and opened again 0.3 s later, shows
// its text at every opening: the copy still fading out ends its fade for the room, with a line.
TEST_F(TextBoundTest, AScreenOpenedAgainWhileItFadesOutShowsItsTextEveryTime) {
    Play(StageOfTexts("", TextElement("Caption", "Hall"), TextElement("Note", Words(kLong))),
         Layout(kLong) * 3 / 2);
    for (int opening = 0; opening < 6; ++opening) {
        Step("Novel.OpenScreen('F');");
        ASSERT_NE(Story().GetCurrentScreen(), nullptr);
        EXPECT_EQ(Shown("Note").size(), kLong) << opening;
        Frames(10);
        Step("Novel.CloseScreen();");
        Frames(18);
    }
    EXPECT_EQ(
        Logged("Scene: the screen \"F\" stops fading out at once: the text \"Note\" would take what the "
               "texts lay out together past"),
        5)
        << LogText();
    EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
    EXPECT_TRUE(Playing());
}

// A script gives a text of the story's shared layer, and a button, words that would pass the
// bound. Refused, that changes nothing: the text shows, and follows, its game variable as before,
// the story objects keep the words they had, which a screen over the layer builds its copy from,
// and what the scripts hold counts nothing of the refused words.
TEST_F(TextBoundTest, ARefusedTextChangesNothing) {
    const std::string longWords = "words(" + std::to_string(kLong) + ")";
    Play(R"(<Story><Global><Layer name="HUD"><Text name="Gold" text="Gold: [$gold]"/>
          <Button name="Go" size="100,40"><Default><Text name="label" text="Go"/></Default></Button></Layer></Global>
        <Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/></Scene>
          <Action type="t-block" id="a" ticks="100000"/></Page></Chapter>
        <Screens><Screen name="S" uid="50"><Scene><Layer name="HUD" import="true"/></Scene>
          <Action type="t-block" id="s" ticks="100000"/></Screen></Screens></Story>)");
    Step("Novel['gold'] = 1;");
    Frame();
    ASSERT_EQ(Shown("Gold"), "Gold: 1");
    const auto kept = [this](const char* name, const char* attribute) {
        std::string text;
        Object(name)->GetStringAttribute(attribute, text);
        return text;
    };
    const std::string caption = kept("Go", "caption");
    Lower(Layout(kLong) / 2);
    const std::size_t held = ASMemoryHeld();
    Step("cast<Text>(Scene.GetObject('Gold')).SetText(" + longWords +
         "); cast<Button>(Scene.GetObject('Go'))"
         ".SetCaption(" +
         longWords + ");");
    EXPECT_EQ(Logged("Text: \"Gold\" is not given a text of 4096 bytes"), 1) << LogText();
    EXPECT_EQ(Logged("Text: \"label\" is not given a text of 4096 bytes"), 1) << LogText();
    EXPECT_EQ(Shown("Gold"), "Gold: 1");
    EXPECT_EQ(kept("Gold", "text"), "Gold: [$gold]");
    EXPECT_EQ(kept("Go", "caption"), caption);
    EXPECT_EQ(dynamic_cast<const qrButton*>(Object("Go")->GetInstance())->GetCaption(), caption);
    EXPECT_LT(ASMemoryHeld(), held + Layout(kLong) / 8);

    Step("Novel['gold'] = 2;");
    Frame();
    EXPECT_EQ(Shown("Gold"), "Gold: 2");
    Step("Novel.OpenScreen('S');");
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Shown("Gold"), "Gold: 2");
    EXPECT_EQ(Drawn(kLong), 0);
    EXPECT_TRUE(Playing());
}

// The screen "F" fades out over two seconds and holds a long text, "Big", beside the texts a
// script keeps handles on: "Note" (a story object), "Inner" (a text inside the group "Panel")
// and the Set "Board", whose state "long" holds a text of `words`.
std::string FadingTextsStory(const std::string& words) {
    return StageOfTexts("", TextElement("Caption", "Hall"),
                        TextElement("Big", Words(kLong)) + TextElement("Note", "A note") +
                            R"(<Group name="Panel" size="10,10">)" + TextElement("Inner", "Inside") +
                            R"(</Group><Set name="Board" state="short"><State name="short">)" +
                            TextElement("Face", "a") + R"(</State><State name="long">)" +
                            TextElement("Face", words) + "</State></Set>");
}

// What a script keeps and gives: a handle made while "F" is open, and, while F fades out, words
// (or a state) given to what it holds, from a statement or from the story's OnUpdate.
const char* const kKeeper = R"(Object@ kept; uint giveBytes = 0; string giveState; bool inUpdate = false;
void Give() {
  if (giveState.length() > 0) cast<Set>(kept).ChangeState(giveState);
  else cast<Text>(kept).SetText(words(giveBytes)); }
event Novel.OnUpdate { if (inUpdate) { inUpdate = false; Give(); } })";

// Where a script's words for a kept handle come from: a statement, the story's update, or a
// script action the page runs.
enum class From { kStatement, kUpdate, kAction };

// A script keeps a handle on a text of "F", through the story, bare, or on a Set of it, and gives
// it words while F fades out that fit only if F's fade ends (the text asking is inside F), or not
// even then. The text is refused with a line, nothing of F goes while its code runs, its fade goes
// on, and the story plays on.
TEST_F(TextBoundTest, WordsGivenThroughAKeptHandleToAFadingScreenNeverFreeIt) {
    const struct {
        const char* what;
        const char* keep;
        const char* give; // sets what Give does
        From from;
        const char* refused; // the text the line names
    } rows[] = {
        {"a text of the story", "@kept = Scene.GetObject('Note');", "giveBytes = 4096;", From::kStatement,
         "Note"},
        {"a bare text", "@kept = Scene.GetObject('Panel').GetChild(0);", "giveBytes = 4096;",
         From::kStatement, "Inner"},
        {"a Set's state", "@kept = Scene.GetObject('Board');", "giveState = 'long';", From::kStatement,
         "Face"},
        {"from the story's update", "@kept = Scene.GetObject('Note');", "giveBytes = 4096; inUpdate = true;",
         From::kUpdate, "Note"},
        {"from a script action", "@kept = Scene.GetObject('Panel').GetChild(0);", "giveBytes = 4096;",
         From::kAction, "Inner"},
        {"words that fit in no case", "@kept = Scene.GetObject('Note');", "giveBytes = 16384;",
         From::kStatement, "Note"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bound.reset();
        PlayStory(FadingTextsStory(Words(kLong)), std::string(kWordsOf) + "\n" + kKeeper,
                  {.beforeStory = [this] { Lower(Layout(kLong) * 3 / 2); }});
        Step("Novel.OpenScreen('F');");
        ASSERT_NE(Story().GetCurrentScreen(), nullptr);
        Step(row.keep);
        Step("Novel.CloseScreen();");
        ASSERT_EQ(Story().GetScreenContainer()->GetChildCount(), 1u);
        const qrWeakRef<qrObject> fading(Story().GetScreenContainer()->GetChild(0));
        const std::string refusal = std::string("Text: \"") + row.refused + "\" is not given a text of";
        const int stops = Logged("stops fading out at once"), refusals = Logged(refusal);
        Step(std::string(row.give) + (row.from == From::kStatement ? " Give();" : ""));
        if (row.from == From::kAction) {
            Execute(R"(<Action type="script" string="Give();"/>)");
            Frame();
        }
        EXPECT_TRUE(fading);
        EXPECT_EQ(Logged("stops fading out at once"), stops) << LogText();
        EXPECT_EQ(Logged(refusal), refusals + 1) << LogText();
        EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
        Frames(130);
        EXPECT_FALSE(fading);
        EXPECT_TRUE(Playing());
    }
}

// The page's "Board" is given words while "F" fades out with a quarter of a long text, in a
// text or in a button's caption (which its look lays out): when ending F's fade would free less
// than the words lack, they are refused, with a line, and F fades on; when it frees enough, F
// stops fading out, with a line, and the words are taken. Either way what the texts lay out stays
// within the bound.
TEST_F(TextBoundTest, FadesEndForATextOnlyWhenThatMakesItsRoom) {
    const std::string note = TextElement("Note", Words(kLong / 4));
    const std::string button = R"(<Button name="Go" size="100,40" caption=")" + Words(kLong / 4) +
                               R"("><Default><Text name="label" text="Go"/></Default></Button>)";
    const struct {
        const char* what;
        const std::string& screen; // what F holds
        std::size_t bytes;
        bool taken;
    } rows[] = {
        {"more than the fade frees", note, kLong + kLong / 8, false},
        {"what the fade frees", note, kLong * 7 / 8, true},
        {"what a button's caption frees", button, kLong * 7 / 8, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Play(StageOfTexts("", TextElement("Board", "Short"), row.screen), Layout(kLong));
        Step("Novel.OpenScreen('F');");
        Step("Novel.CloseScreen();");
        ASSERT_EQ(Story().GetScreenContainer()->GetChildCount(), 1u);
        const qrWeakRef<qrObject> fading(Story().GetScreenContainer()->GetChild(0));
        const int stops = Logged("Scene: the screen \"F\" stops fading out at once: the text \"Board\"");
        const int refusals = Logged("Text: \"Board\" is not given a text");
        Step("cast<Text>(Scene.GetObject('Board')).SetText(words(" + std::to_string(row.bytes) + "));");
        EXPECT_EQ(Shown("Board").size(), row.taken ? row.bytes : 5);
        EXPECT_EQ(static_cast<bool>(fading), !row.taken);
        EXPECT_EQ(Logged("Scene: the screen \"F\" stops fading out at once: the text \"Board\""),
                  stops + (row.taken ? 1 : 0))
            << LogText();
        EXPECT_EQ(Logged("Text: \"Board\" is not given a text"), refusals + (row.taken ? 0 : 1)) << LogText();
        EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
        Frames(2);
        EXPECT_TRUE(Playing());
    }
}

// "F" and "G" fade out together: F holds "Note", on which a script keeps a handle, and G a long
// text. Note is given words, by a statement or by a script action, that fit once G's fade ends:
// it takes them, G stops fading out, with a line, and F, the screen the asking text stands in,
// fades on to its end; the story plays on.
TEST_F(TextBoundTest, OnlyTheFadesThatMakeATextsRoomEnd) {
    std::string story = StageOfTexts("", TextElement("Caption", "Hall"), TextElement("Note", "A note"));
    story.insert(story.find("</Screens>"),
                 R"(<Screen name="G" uid="51" transition="5" transition-time="2"><Scene><Layer name="Own">)" +
                     TextElement("Big", Words(kLong)) + "</Layer></Scene></Screen>");
    for (const From from : {From::kStatement, From::kAction}) {
        SCOPED_TRACE(from == From::kStatement ? "from a statement" : "from a script action");
        bound.reset();
        PlayStory(story, std::string(kWordsOf) + "\n" + kKeeper,
                  {.beforeStory = [this] { Lower(Layout(kLong) * 3 / 2); }});
        Step("Novel.OpenScreen('F');");
        Step("@kept = Scene.GetObject('Note');");
        Step("Novel.OpenScreen('G');");
        Step("Novel.CloseScreen(); Novel.CloseScreen();");
        ASSERT_EQ(Story().GetScreenContainer()->GetChildCount(), 2u);
        const qrWeakRef<qrObject> f(Story().GetScreenContainer()->GetChild(0));
        const qrWeakRef<qrObject> g(Story().GetScreenContainer()->GetChild(1));
        const int fStops = Logged("Scene: the screen \"F\" stops fading out at once");
        const int gStops = Logged("Scene: the screen \"G\" stops fading out at once: the text \"Note\"");
        Step(std::string("giveBytes = 4096;") + (from == From::kStatement ? " Give();" : ""));
        if (from == From::kAction) {
            Execute(R"(<Action type="script" string="Give();"/>)");
            Frame();
        }
        EXPECT_FALSE(g);
        EXPECT_EQ(Logged("Scene: the screen \"G\" stops fading out at once: the text \"Note\""), gStops + 1)
            << LogText();
        EXPECT_EQ(Logged("Scene: the screen \"F\" stops fading out at once"), fStops) << LogText();
        EXPECT_TRUE(f);
        if (f) EXPECT_EQ(storytest::TextsOf(*f.Get(), kLong), 1);
        EXPECT_EQ(Logged("Text: \"Note\" is not given a text"), 0) << LogText();
        EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
        Frames(60);
        EXPECT_TRUE(f);
        Frames(70);
        EXPECT_FALSE(f);
        EXPECT_TRUE(Playing());
    }
}

// Under the player's own bound, forty screens over a shared text and a page's ordinary texts are
// all laid out, with no line about the bound.
TEST_F(TextBoundTest, AnOrdinaryStorysTextsAreAllLaidOut) {
    Play(SharedTextStory("Chapter one: the lantern on the hill", 40));
    for (int i = 1; i <= 40; ++i)
        Step("Novel.OpenScreen('S" + std::to_string(i) + "');");
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Story().GetCurrentScreen()->GetName(), "S40");
    EXPECT_EQ(Drawn(std::string("Chapter one: the lantern on the hill").size()), 41);
    EXPECT_EQ(Logged("is left out"), 0) << LogText();
    EXPECT_EQ(Logged("is not given a text"), 0) << LogText();
}

} // namespace
