// Action events: their XML form, summaries, variable substitution, and what each kind does
// while a story plays (and that nothing happens while none does); run as a copy, so the
// event's holder may go away while it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "SoundWriter.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrDebug.h"
#include "fmod/SetUpAudio.h"
#include "input/qrInputManager.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "story/vylActionEvent.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"
#include "text/qrTextBase.h"

namespace {

using storytest::Parse;
using Lines = std::vector<std::string>;

// The attributes go into the element as written, so a caller has to escape them for XML itself, as
// in op="&amp;". The event is returned by value and no longer needs the parsed element.
vylActionEvent Loaded(const std::string& attributes) {
    qrXML xml = Parse("<Event " + attributes + "/>");
    vylActionEvent event;
    event.Load(&xml);
    return event;
}

// Save writes onto the element it is given, so the name "Event" in the expected texts comes from
// here.
std::string Saved(const vylActionEvent& event) {
    qrXML xml("Event");
    event.Save(&xml);
    return xml.ToString();
}

vylGameMemoryManager& Memory() {
    return vylProjectManager::Instance()->GetGameMemory();
}

std::string Value(const std::string& name) {
    const ASVariant* variable = Memory().GetVariable(name, false);
    return variable ? variable->AsString() : "<none>";
}

// Plays a small story of three pages: 11 and 12 in chapter One, 13 in chapter Two. Each page opens
// with an action that blocks for 1000 ticks, far more than a test updates, so the player leaves a
// page only when an event sends it away.
class ActionEventTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    // The test actions are registered before the structure is read, because an action whose type
    // is unknown is dropped while its list loads.
    ActionEventTest() {
        test::RegisterTestActions();
        qrXML xml = Parse(R"(<Story>
          <Chapter name="One">
            <Page name="p1" uid="11"><Action type="t-block" id="a" ticks="1000"/>
              <Action type="t-instant" id="skipped"/><Action type="label" name="mark"/>
              <Action type="t-block" id="b" ticks="1000"/>
              <Thread name="side"><Action type="t-instant" id="t"/></Thread></Page>
            <Page name="p2" uid="12"><Action type="t-block" ticks="1000"/></Page>
          </Chapter>
          <Chapter name="Two"><Page name="p3" uid="13"><Action type="t-block" ticks="1000"/></Page></Chapter>
        </Story>)");
        story.ReadStructure(&xml);
    }
    // The story is ended while its pages still exist, then the pages go, then the shared managers.
    // The members are destroyed only after this body, in reverse order, so the services go last.
    ~ActionEventTest() override {
        player.EndStory();
        story.Reset();
        qrAudioDeviceRegistry::Destroy();
        qrAssetManager::Destroy();
        qrInputManager::Destroy();
        qrDebug::Destroy();
    }
    // The update of no length lets the page's first action start: after Start() the player stands
    // in the blocking action "a" of page 11, with nothing after it run.
    void Start(std::int32_t uid = 11) {
        player.StartStory(story.ResolveDestination(uid));
        player.Update(0.0f);
    }
    std::string Current() const {
        return story.GetCurrentPage() ? story.GetCurrentPage()->GetName() : "none";
    }

    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    vylStoryManager story;
    // Takes the story by reference, so it has to be declared after it: it is then built later and
    // destroyed earlier.
    vylStoryPlayer player{story};
};

TEST_F(ActionEventTest, KindsAreReadByKeywordOrOldNumberAndWrittenWithTheirOwnAttributes) {
    struct Case {
        const char* attributes;
        std::int32_t kind;
        const char* saved;
    };
    // Keywords are read in any case ("GoTo", "SAVE"). Old numbers up to 4 equal the kind here, but
    // 7, 8 and 9 become 9, 10 and 11, since load and save now hold 7 and 8. An unknown keyword or
    // none gives kind 0, an unknown operator becomes "=", and attributes foreign to the kind, such
    // as the thread of the first case, are not written.
    const Case cases[] = {
        {R"(action="GoTo" page-uid="12" thread="x")", 1, R"(<Event action="goto" page-uid="12"/>)"},
        {R"(action="7")", 9, R"(<Event action="exit"/>)"},
        {R"(action="8" screen="Options")", 10, R"(<Event action="open-screen" screen="Options"/>)"},
        {R"(action="9")", 11, R"(<Event action="close-screen"/>)"},
        {R"(action="2" thread="side")", 2, R"(<Event action="thread" thread="side"/>)"},
        {R"(action="label" label="mark")", 3, R"(<Event action="label" label="mark"/>)"},
        {R"(action="setvar" op="&amp;" variable="v" value="x")", 4,
         R"(<Event action="setvar" op="&amp;" variable="v" value="x"/>)"},
        {R"(action="4" op="?" variable="v")", 4, R"(<Event action="setvar" op="=" variable="v" value=""/>)"},
        {R"(action="script" script="go();")", 5, R"(<Event action="script" script="go();"/>)"},
        {R"(action="sound" audio="ding")", 6, R"(<Event action="sound" audio="ding" volume="1"/>)"},
        {R"(action="load" slot="3")", 7, R"(<Event action="load" slot="3"/>)"},
        {R"(action="SAVE" slot="4")", 8, R"(<Event action="save" slot="4"/>)"},
        {R"(action="jump")", 0, R"(<Event action="nothing"/>)"},
        {"", 0, R"(<Event action="nothing"/>)"},
    };
    for (const Case& c : cases) {
        const vylActionEvent event = Loaded(c.attributes);
        EXPECT_EQ(event.kind, c.kind) << c.attributes;
        std::string saved = Saved(event);
        // Drops the line ends after the element. If nothing but line ends were there, npos + 1
        // wraps to 0 and the text becomes empty, which still fails the comparison.
        saved.erase(saved.find_last_not_of("\n") + 1);
        EXPECT_EQ(saved, c.saved) << c.attributes;
    }
    // Every attribute is read whatever the kind; the page selector follows the page uid.
    const vylActionEvent all =
        Loaded(R"(action="nothing" page-uid="5" thread="t" label="l" volume="0.5" slot="2")");
    EXPECT_EQ(all.pageSelector, 5);
    EXPECT_EQ(all.threadName, "t");
    EXPECT_FLOAT_EQ(all.volume, 0.5f);
    vylActionEvent outOfRange;
    // One past the last kind, 11: no action attribute is written and the summary falls back to
    // "Unknown".
    outOfRange.kind = 12;
    EXPECT_EQ(Saved(outOfRange).find("action"), std::string::npos);
    EXPECT_EQ(outOfRange.Describe(), "Unknown");
}

TEST_F(ActionEventTest, SummariesNameWhatTheEventDoes) {
    struct Case {
        const char* attributes;
        const char* summary;
    };
    // A goto with page uid 0 reads the same as doing nothing, while 1 and 2 name a relative
    // destination instead of a page. A missing variable name shows as "..." and a script event
    // does not show its text.
    const Case cases[] = {
        {R"(action="nothing")", "#LINE[Do nothing]#END"},
        {R"(action="goto" page-uid="0")", "#LINE[Do nothing]#END"},
        {R"(action="goto" page-uid="1")", "Go to #ICON:Page##LINE[Next page]#END"},
        {R"(action="goto" page-uid="2")", "Go to #ICON:Chapter##LINE[Next chapter]#END"},
        {R"(action="thread" thread="side")", "Play thread #ICON:Thread##LINE[side]#END"},
        {R"(action="label" label="mark")", "Go to label #ICON:label##LINE[mark]#END"},
        {R"(action="setvar" op="+" variable="gold" value="5")",
         "Add #LINE[5]#END to #ICON:Variable##LINE[gold]#END"},
        {R"(action="setvar" op="/" value="2")", "Divide #LINE[2]#END from variable ..."},
        {R"(action="script")", "Run script"},
        {R"(action="sound" audio="ding")", "Play #ICON:playsnd##LINE[ding]#END"},
        {R"(action="load" slot="3")", "Load game state #LINE[3]#END"},
        {R"(action="save" slot="0")", "Save game state #LINE[0]#END"},
        {R"(action="exit")", "End novel"},
        {R"(action="open-screen" screen="Menu")", "Open screen #ICON:Screen##LINE[Menu]#END"},
        {R"(action="close-screen")", "Close screen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(c.attributes).Describe(), c.summary) << c.attributes;
    // A long value makes a long summary, whole.
    vylActionEvent longer = Loaded(R"(action="setvar" variable="v")");
    // The expected length is that of the summary with an empty value plus the 400 characters, so a
    // summary cut at some fixed length fails.
    longer.value = std::string(400, 'x');
    EXPECT_EQ(longer.Describe().size(),
              std::string("Assign #LINE[]#END to #ICON:Variable##LINE[v]#END").size() + 400);

    // No result is compared here: the calls only have to return, the last one without a collector,
    // for a kind that has no asset to name.
    qrAssetDependencies assets;
    Loaded(R"(action="sound" audio="ding")").CollectAssets(&assets);
    Loaded(R"(action="goto" page-uid="1")").CollectAssets(&assets);
    Loaded(R"(action="nothing")").CollectAssets(nullptr);
}

// The editor's sheet: the kind first, then what that kind needs; choosing a page from the
// story's list takes its uid and its "<chapter>, <page>" text.
TEST_F(ActionEventTest, TheSheetShowsTheKindsPropertiesAndAPageChoiceTakesItsUid) {
    // Flattens the sections into one list in sheet order, so the comparison covers the order of
    // the properties as well as their presence.
    auto labels = [](const qrPropertySheet& sheet) {
        Lines out;
        for (const qrPropertySection& section : sheet.GetSections())
            for (const auto& property : section.properties)
                out.push_back(property->GetLabel());
        return out;
    };
    // The first property with the label wins. The pointer belongs to the sheet and must not be
    // used once the sheet is rebuilt or gone.
    auto find = [](const qrPropertySheet& sheet, const std::string& label) -> qrProperty* {
        for (const qrPropertySection& section : sheet.GetSections())
            for (const auto& property : section.properties)
                if (property->GetLabel() == label) return property.get();
        return nullptr;
    };
    struct Case {
        const char* attributes;
        Lines labels;
    };
    const Case cases[] = {
        {R"(action="nothing")", {"", "Event"}},
        {R"(action="setvar")", {"", "Event", "Variable name", "Operator", "Value"}},
        {R"(action="sound")", {"", "Event", "Audio asset", "Volume"}},
        {R"(action="save")", {"", "Event", "Slot (0-100)"}},
        {R"(action="open-screen")", {"", "Event", "Screen"}},
    };
    for (const Case& c : cases) {
        vylActionEvent event = Loaded(c.attributes);
        qrPropertySheet sheet;
        // This title is the empty first label in every expected list.
        sheet.AddTitle("");
        event.BuildPropertySheet(&sheet);
        EXPECT_EQ(labels(sheet), c.labels) << c.attributes;
    }

    vylActionEvent event = Loaded(R"(action="goto" page-uid="1")");
    qrPropertySheet sheet;
    sheet.AddTitle("");
    event.BuildPropertySheet(&sheet);
    // The cast gives null both when no "Page" property is found and when it is of another type, so
    // the assertion below covers both before the pointer is used.
    auto* pages = dynamic_cast<qrPropEnum*>(find(sheet, "Page"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetChoices(), (Lines{"(Not set)", "Next page", "Next chapter", "Preceding page",
                                          "One, p1", "One, p2", "Two, p3"}));
    // The four fixed choices take indexes 0 to 3, where the index is also the uid, and the pages
    // follow in story order. Index 5 is therefore the second page, "One, p2", and its uid 12 is
    // stored, not the index.
    pages->SetInt(5);
    EXPECT_EQ(event.pageUid, 12);
    EXPECT_EQ(event.Describe(), "Go to #ICON:Page##LINE[One, p2]#END");
    pages->SetInt(2);
    EXPECT_EQ(event.pageUid, 2);
    pages->SetInt(40); // past the last page: nothing changes
    EXPECT_EQ(event.pageUid, 2);

    // A new kind asks the sheet to be built again.
    struct Rebuild : qrObserver<qrPropertySheet> {
        int count = 0;
        void OnPropertySheetChanged(qrPropertySheet*) override { ++count; }
    } rebuild;
    // The observer lives on the stack and is added only now, so the page choices above are not
    // counted. It is taken off again before it goes out of scope.
    sheet.AddObserver(&rebuild);
    find(sheet, "Event")->SetInt(vylActionEvent::kEndStory);
    EXPECT_EQ(event.kind, vylActionEvent::kEndStory);
    EXPECT_EQ(rebuild.count, 1);
    sheet.RemoveObserver(&rebuild);
}

TEST_F(ActionEventTest, VariableReferencesAreReplacedByTheirValues) {
    Memory().GetVariable("name", true)->SetString("Ann");
    Memory().GetVariable("a", true)->SetString("1");
    // The value contains a reference to itself, so scanning inserted text again would never come
    // to an end.
    Memory().GetVariable("loop", true)->SetString("[$loop]");
    struct Case {
        const char* text;
        const char* expected;
    };
    // Only "[$" opens a reference, and it needs a closing "]"; anything else stays as written. In
    // "[[$a]" the first bracket is therefore kept and the rest replaced, giving "[1". A variable
    // that does not exist reads as "Undefined".
    const Case cases[] = {
        {"Hello [$name]!", "Hello Ann!"},
        {"Hello [$nobody]!", "Hello Undefined!"},
        {"[$a] and [$b", "1 and [$b"},
        {"a[b]", "a[b]"},
        {"[[$a]", "[1"},
        {"[$", "[$"},
        {"end [", "end ["},
        {"[$loop][$a]", "[$loop]1"}, // an inserted text is not scanned again
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteVariables(c.text), c.expected) << c.text;
    // Asking for a missing variable in a text must not create it.
    EXPECT_EQ(Memory().GetVariable("nobody", false), nullptr);

    // A thousand references to a long value: put in only until the text is longer than a text
    // may lay out, the rest as written, where every one made it a megabyte (and a line of
    // dialogue could ask for more than memory holds).
    const std::string value(1000, 'v');
    Memory().GetVariable("long", true)->SetString(value);
    std::string references;
    for (int i = 0; i < 1000; ++i)
        references += "[$long]";
    const std::string result = SubstituteVariables(references);
    // The 1000 references are 7 bytes each, 7000 in all, and would grow to 1,000,000 bytes. The
    // upper bound is the limit, plus the one value that may cross it, plus all references left as
    // written. The last 7 bytes must still be a reference.
    const std::size_t most = qrTextBase::MaxLaidOutTextBytes();
    EXPECT_GT(result.size(), most);
    EXPECT_LE(result.size(), most + value.size() + references.size());
    EXPECT_EQ(result.substr(0, value.size()), value);
    EXPECT_EQ(result.substr(result.size() - 7), "[$long]");
}

// Start() is not called, so the story is loaded but no page is entered. The same events have an
// effect in the tests below once the player runs.
TEST_F(ActionEventTest, NothingHappensWhileNoStoryPlays) {
    Loaded(R"(action="setvar" variable="v" value="1")").Execute();
    EXPECT_EQ(Memory().GetVariable("v", false), nullptr);
    Loaded(R"(action="exit")").Execute();
    Loaded(R"(action="goto" page-uid="12")").Execute();
    EXPECT_EQ(story.GetCurrentPage(), nullptr);
}

TEST_F(ActionEventTest, SetVariableAppliesItsOperatorToTheLiteralOrANamedVariable) {
    Start();
    struct Case {
        const char* start; // null: the variable does not exist yet
        const char* op;
        const char* value;
        const char* expected;
    };
    Memory().GetVariable("first", true)->SetString("Ann");
    // A value starting with "$" is replaced by the variable of that name; if there is none, the
    // text is used literally, so "Hi" joined with "$nobody" gives "Hi$nobody". Numbers use a
    // decimal comma: "1,2" minus "1,1" is "0,1". Dividing by zero gives 0, and assigning to a
    // missing variable creates it even for an empty value.
    const Case cases[] = {
        {"Hi", "&amp;", "$first", "HiAnn"},
        {"Hi", "&amp;", "$nobody", "Hi$nobody"},
        {nullptr, "=", "", ""},
        {"3", "+", "4", "7"},
        {"1,2", "-", "1,1", "0,1"},
        {"2,3", "*", "2", "4,6"},
        {"8", "/", "0", "0"},
        {"7", "=", "$first", "Ann"},
    };
    for (const Case& c : cases) {
        // Each case starts without the variable, so a value left by the case before cannot pass
        // for a result.
        Memory().EraseVariable("v");
        if (c.start) Memory().GetVariable("v", true)->SetString(c.start);
        Loaded(std::string(R"(action="setvar" variable="v" op=")") + c.op + R"(" value=")" + c.value + "\"")
            .Execute();
        EXPECT_EQ(Value("v"), c.expected) << c.op << " " << c.value;
    }
    // Without a name nothing is made.
    const std::size_t before = Memory().TopScope()->GetGlobals().size();
    Loaded(R"(action="setvar" value="1")").Execute();
    EXPECT_EQ(Memory().TopScope()->GetGlobals().size(), before);
}

TEST_F(ActionEventTest, PageThreadLabelAndEndKindsDriveThePlayer) {
    Start();
    // The player stands in "a". The jump leaves it unfinished and passes the instant action
    // "skipped", so the next update goes from the label to "b".
    Loaded(R"(action="label" label="mark")").Execute();
    player.Update(0.0f);
    EXPECT_EQ(test::Journal().back(), "start b");
    Loaded(R"(action="thread" thread="side")").Execute();
    // An unknown thread name must leave the thread asked for just before in place: "t" still runs
    // at the next update.
    Loaded(R"(action="thread" thread="missing")").Execute();
    player.Update(0.0f);
    EXPECT_NE(std::find(test::Journal().begin(), test::Journal().end(), "run t"), test::Journal().end());

    struct Case {
        std::int32_t from;
        const char* attributes;
        const char* landsOn;
    };
    // The uids 0 to 3 are selectors, not pages: stay, next page, next chapter, preceding page. A
    // uid that no page has, such as 999, also leaves the player where it is.
    const Case cases[] = {
        {11, R"(action="goto" page-uid="12")", "p2"},
        {11, R"(action="goto" page-uid="0")", "p1"},
        {11, R"(action="goto" page-uid="999")", "p1"},
        // "Next page" on a chapter's last page goes on to the next chapter; after the last, the end.
        {12, R"(action="goto" page-uid="1")", "p3"},
        {13, R"(action="goto" page-uid="1")", "ended"},
        {11, R"(action="goto" page-uid="2")", "p3"},
        {13, R"(action="goto" page-uid="2")", "ended"},
        {12, R"(action="goto" page-uid="3")", "p1"}, // the page before
        {11, R"(action="exit")", "ended"},
    };
    for (const Case& c : cases) {
        // Ends what the previous case left running, since some cases end the story and others stay
        // in it.
        player.EndStory();
        Start(11);
        if (c.from != 11) player.GotoPage(story.ResolveDestination(c.from), true);
        Loaded(c.attributes).Execute();
        EXPECT_EQ(player.IsRunning() ? Current() : "ended", c.landsOn) << c.from << " " << c.attributes;
    }
}

// A button's event that leaves the page deletes the button: the event runs as a copy.
TEST_F(ActionEventTest, AnEventWhoseHolderGoesAwayWhileItRunsRunsToItsEnd) {
    Start();
    auto holder = std::make_unique<vylActionEvent>(Loaded(R"(action="goto" page-uid="12")"));
    // Deletes the event as the new page is entered, which happens inside that event's own
    // Execute().
    struct Watch : qrObserver<vylStoryPlayer> {
        std::unique_ptr<vylActionEvent>* holder = nullptr;
        void OnPageEntered(vylPage*) override { holder->reset(); }
    } watch;
    watch.holder = &holder;
    // Added only after Start(), so entering the first page does not delete the event before it has
    // run.
    player.AddObserver(&watch);
    holder->Execute();
    player.RemoveObserver(&watch);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(Current(), "p2");
}

TEST_F(ActionEventTest, SoundsPlayOnTheChannelTheirClassNames) {
    // The types have to be known before the catalog is loaded, as its Audio elements are made
    // through them.
    RegisterEngineAssetTypes();
    RegisterAssetType("Audio", vylAudio::Create, true);
    test::WriteFile("tone.wav", test::SquareWav(44100, 8000));
    // All three share one file and differ only in class: "BGM" goes to the music channel, "vocal"
    // to the voice channel, and a sound without a class to neither, so both handles stay -1 after
    // "ding".
    qrXML catalog = Parse(R"(<Assets>
        <Audio name="theme" src="tone.wav"><Meta class="BGM"/></Audio>
        <Audio name="line" src="tone.wav"><Meta class="vocal"/></Audio>
        <Audio name="ding" src="tone.wav"/>
        </Assets>)");
    qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);
    ASSERT_TRUE(SetUpPlayerAudio());
    Start();
    vylAudioManager* audio = vylAudioManager::Instance();
    Loaded(R"(action="sound" audio="ding" volume="0.5")").Execute();
    EXPECT_EQ(audio->GetMusicHandle(), -1);
    EXPECT_EQ(audio->GetVoiceHandle(), -1);
    Loaded(R"(action="sound" audio="line")").Execute();
    EXPECT_NE(audio->GetVoiceHandle(), -1);
    Loaded(R"(action="sound" audio="theme")").Execute();
    ASSERT_NE(audio->GetMusicHandle(), -1);
    EXPECT_EQ(audio->GetBgmState()->name, "theme");
    // Music started by an event plays once.
    EXPECT_FALSE(audio->GetBgmState()->loop);
    // A name the catalog does not hold has to be passed over without a failure.
    Loaded(R"(action="sound" audio="missing")").Execute();
    // The story's end stops and releases every stream.
    player.EndStory();
    // The device is asked directly, so the check does not depend on what the audio manager
    // believes about its own stream.
    EXPECT_EQ(qrAudioDeviceRegistry::Instance()->GetDevice()->GetStream(audio->GetMusicHandle()), nullptr);
}

} // namespace
