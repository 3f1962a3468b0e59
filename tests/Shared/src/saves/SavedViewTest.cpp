// The cameras a saved game holds, played through the story application with the real provider:
// a hand-edited "Camera" or "LayerCamera" gives its view only the moves the player makes there and
// only numbers in range, whatever else it names (every key the modifier factory knows, the
// shake the factory does not, an unknown one), each refusal a line and the rest of the save
// loading; no save writes what a load refuses; layers of one name get their own cameras back in
// a new session, by uid first; a turned camera comes back turned; a hidden layer stays hidden;
// the moves the player makes there come back and end as they would have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "core/qrWeakRef.h"
#include "core/qrXML.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/modifiers/qrObjectModifier.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylObject.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

namespace {

// "Hall" shows two layers the story left without a name or a uid and "Front"; "Yard" is where a
// test goes before it loads.
const char* const kStory = R"(<Story><Chapter name="One">
  <Page name="Hall" uid="11"><Scene>
    <Layer><Group name="a" size="10,10"/></Layer>
    <Layer><Group name="b" size="10,10"/></Layer>
    <Layer name="Front"><Group name="c" size="10,10"/></Layer></Scene>
    <Action type="t-block" id="hall" ticks="100000"/></Page>
  <Page name="Yard" uid="12"><Action type="t-block" id="yard" ticks="100000"/></Page>
</Chapter></Story>)";

// Where a container stands and how it shows.
struct View {
    float x = 400.0f, y = 300.0f, zoom = 1.0f, rotation = 0.0f;
    bool visible = true;
    float opacity = 1.0f;
};
const View kRest;

View ViewOf(const qrObject& container) {
    return {container.GetPosition().x, container.GetPosition().y, container.GetScale(),
            container.GetRotation(),   container.IsVisible(),     container.GetOpacity()};
}

void ExpectView(const qrObject& container, const View& expected) {
    const View view = ViewOf(container);
    // The index writes numbers to six digits.
    EXPECT_NEAR(view.x, expected.x, 0.01f);
    EXPECT_NEAR(view.y, expected.y, 0.01f);
    EXPECT_NEAR(view.zoom, expected.zoom, 1e-5f);
    EXPECT_NEAR(view.rotation, expected.rotation, 1e-5f);
    EXPECT_EQ(view.visible, expected.visible);
    EXPECT_NEAR(view.opacity, expected.opacity, 1e-5f);
}

std::vector<std::string> MoveKeys(const qrObject& container) {
    std::vector<std::string> keys;
    for (const auto& modifier : container.GetModifiers())
        keys.push_back(modifier->GetTypeKey());
    return keys;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class SavedViewTest : public PlayedStoryFixture {
protected:
    void Play() { PlayStory(kStory, "", {.saves = true}); }
    vylWxGameStateProvider& Provider() {
        return static_cast<vylWxGameStateProvider&>(*app->GetGameStateManager().GetProvider());
    }
    bool Save(int slot) { return app->GetGameStateManager().SaveState(slot, ""); }
    // From "Yard", as a reader who played on loads.
    bool Load(int slot) {
        app->GetStoryPlayer().GotoPage(Story().ResolveDestination(12), true);
        Frames(2);
        return app->GetGameStateManager().LoadState(slot);
    }
    vylScene& Scene() { return *Story().GetCurrentScene(); }
    qrObject& Layer(unsigned index) { return *Scene().GetLayerByIndex(index)->GetRoot(); }
    qrObject& Front() { return *Scene().GetLayer("Front")->GetRoot(); }
    qrObject& Camera() { return *app->GetCamera(); }
    // The save of `slot` written again as slot `to`, changed as a hand would.
    void Edit(int slot, int to, const std::function<void(qrXML&)>& change) {
        qrXML index = *Provider().GetStateInfo(slot)->GetDocument();
        index.WriteInt("slot", to);
        change(index);
        std::string why;
        ASSERT_TRUE(vylSaveFile::Write("Save/Edited" + std::to_string(to) + ".sav", index, "", "", why))
            << why;
        Provider().Scan("Save/", vylProjectManager::Instance()->GetProjectId());
        ASSERT_TRUE(Provider().HasState(to));
    }
    // The element of that name (and, for a layer's camera, of that layer), or false.
    static bool EnterView(qrXML& index, const std::string& element, const std::string& layer) {
        if (!index.EnterChild(element)) return false;
        do {
            if (layer.empty() || index.ReadString("name", "") == layer) return true;
        } while (index.NextSibling(element));
        index.LeaveChild();
        return false;
    }
    // The element replaced by one of `attributes` and `content`, a layer's keeping whose it is.
    static void SetView(qrXML& index, const std::string& element, const std::string& layer,
                        const std::string& attributes, const std::string& content) {
        ASSERT_TRUE(EnterView(index, element, layer)) << element << " " << layer;
        std::string identity;
        if (!layer.empty())
            identity = " name=\"" + layer + "\" uid=\"" + std::to_string(index.ReadInt("uid", 0)) +
                       "\" place=\"" + std::to_string(index.ReadInt("place", 0)) + "\"";
        index.ReplaceWith(storytest::Parse("<" + element + identity + " " + attributes + ">" + content +
                                           "</" + element + ">"));
        index.LeaveChild();
    }
    // The element a save holds for the view, as text; "" when there is none.
    std::string SavedView(int slot, const std::string& element, const std::string& layer) {
        qrXML index = *Provider().GetStateInfo(slot)->GetDocument();
        return EnterView(index, element, layer) ? index.ElementToString() : "";
    }
    std::string LogSince(std::size_t from) const { return LogText().substr(from); }
};

// Each key the modifier factory knows (the engine's moves and every trait), the two moves the
// factory never makes and a name nobody knows, as the one move of the story's camera and of a
// layer's: a view takes back the moves the player makes on it, the others are passed over with
// a line naming them, the stage stands on (nothing freed, under the sanitizers), and the next
// save writes only what the view took.
TEST_F(SavedViewTest, AViewTakesBackOnlyTheMovesThePlayerMakesThere) {
    Play();
    ASSERT_TRUE(Save(1));
    std::vector<std::string> keys = qrObjectModifierFactory::Instance()->GetKeys();
    ASSERT_NE(std::find(keys.begin(), keys.end(), "ShowDialogue"), keys.end()) << "traits are registered";
    for (const char* more : {"color", "shake", "varsub", "Nonsense"})
        keys.push_back(more);
    const struct {
        const char* element;
        const char* layer;
        std::set<std::string> admitted;
    } views[] = {
        {"Camera", "", {"point-point", "scale", "rotate", "shake"}},
        {"LayerCamera", "Front", {"point-point", "scale", "rotate", "alpha"}},
    };
    int slot = 2;
    for (const auto& view : views) {
        for (const std::string& key : keys) {
            SCOPED_TRACE(std::string(view.element) + " holding " + key);
            const bool admitted = view.admitted.count(key) != 0;
            ASSERT_NO_FATAL_FAILURE(Edit(1, slot, [&](qrXML& index) {
                SetView(index, view.element, view.layer, R"(pan="380,290" zoom="1.5" rotation="0.25")",
                        "<" + key + R"( start="1.5" end="1.5" time="100" counter="0" magnitude="1"/>)");
            }));
            const std::size_t logged = LogText().size();
            ASSERT_TRUE(Load(slot));
            qrObject* container = *view.layer ? &Front() : &Camera();
            const qrWeakRef<qrObject> held(container);
            EXPECT_EQ(MoveKeys(*container),
                      admitted ? std::vector<std::string>{key} : std::vector<std::string>{});
            EXPECT_EQ(CountOf(LogSince(logged), "\"" + key + "\" is no move the player makes there"),
                      admitted ? 0u : 1u)
                << LogSince(logged);
            Frames(40);
            ASSERT_NE(held.Get(), nullptr);
            EXPECT_NE(held.Get()->GetParent(), nullptr);
            ASSERT_TRUE(Save(90));
            const std::string saved = SavedView(90, view.element, view.layer);
            EXPECT_EQ(saved.find("<" + key + " ") != std::string::npos, admitted) << saved;
            ++slot;
        }
    }
}

// Hand-edited numbers of the story's camera, a layer's and their moves: a view with one that is
// not finite, a zoom not above 0 (a scale move's too) or an opacity outside 0..1 is passed over
// whole, at rest, with one line, while the rest of the save loads (another layer's camera); a
// finite zoom however large loads. No later save writes what was refused.
TEST_F(SavedViewTest, AViewWithANumberOutOfRangeIsPassedOverWholeAtRest) {
    Play();
    Layer(0).SetScale(1.25f);
    ASSERT_TRUE(Save(1));
    const char* const kGood = R"(pan="300,200" zoom="2" rotation="0.5")";
    const struct {
        const char* what;
        const char* element;
        const char* attributes;
        const char* content;
        bool refused;
        float zoom = 2.0f; // when loaded
    } cases[] = {
        {"a zoom not a number", "Camera", R"(pan="300,200" zoom="nan" rotation="0.5")", "", true},
        {"an infinite zoom", "Camera", R"(pan="300,200" zoom="inf" rotation="0.5")", "", true},
        {"a zoom of minus infinity", "LayerCamera", R"(pan="300,200" zoom="-inf" rotation="0.5")", "", true},
        {"a zoom past a float", "LayerCamera", R"(pan="300,200" zoom="1e39" rotation="0.5")", "", true},
        {"a zoom of 0", "Camera", R"(pan="300,200" zoom="0" rotation="0.5")", "", true},
        {"a negative zoom", "LayerCamera", R"(pan="300,200" zoom="-1" rotation="0.5")", "", true},
        {"a pan not a number", "Camera", R"(pan="nan,200" zoom="2" rotation="0.5")", "", true},
        {"an infinite pan", "LayerCamera", R"(pan="300,inf" zoom="2" rotation="0.5")", "", true},
        {"an infinite turn", "Camera", R"(pan="300,200" zoom="2" rotation="-inf")", "", true},
        {"an opacity past 1", "LayerCamera", R"(pan="300,200" zoom="2" rotation="0.5" opacity="2")", "",
         true},
        {"an opacity not a number", "LayerCamera", R"(pan="300,200" zoom="2" rotation="0.5" opacity="nan")",
         "", true},
        {"a move's end not a number", "Camera", kGood, R"(<scale start="2" end="nan" time="5"/>)", true},
        {"a move's infinite end", "LayerCamera", kGood, R"(<point-point start="0,0" end="inf,0" time="5"/>)",
         true},
        {"a move's time not a number", "Camera", kGood, R"(<rotate start="0" end="1" time="nan"/>)", true},
        {"a move's infinite counter", "LayerCamera", kGood,
         R"(<alpha start="1" end="0" time="5" counter="inf"/>)", true},
        {"a shake's infinite magnitude", "Camera", kGood, R"(<shake magnitude="inf" time="5"/>)", true},
        {"a scale move to 0", "LayerCamera", kGood, R"(<scale start="2" end="0" time="5"/>)", true},
        {"a scale move to a negative zoom", "Camera", kGood, R"(<scale start="2" end="-2" time="5"/>)", true},
        {"a scale move with no ends", "Camera", kGood, R"(<scale time="5"/>)", true},
        {"numbers out of range in a move passed over", "Camera", kGood,
         R"(<resize start="nan,nan" end="inf,0"/>)", false},
        {"no zoom", "Camera", R"(pan="300,200" rotation="0.5")", "", false, 1.0f},
        {"a zoom of 1e38", "Camera", R"(pan="300,200" zoom="1e38" rotation="0.5")", "", false, 1e38f},
        {"every number in range", "LayerCamera", kGood, R"(<scale start="2" end="2" time="5"/>)", false},
    };
    int slot = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " in " + c.element);
        const std::string layer = std::string(c.element) == "LayerCamera" ? "Front" : "";
        ASSERT_NO_FATAL_FAILURE(
            Edit(1, slot, [&](qrXML& index) { SetView(index, c.element, layer, c.attributes, c.content); }));
        const std::size_t logged = LogText().size();
        ASSERT_TRUE(Load(slot));
        qrObject& container = layer.empty() ? Camera() : Front();
        ExpectView(container, c.refused ? kRest : View{300.0f, 200.0f, c.zoom, 0.5f});
        EXPECT_EQ(CountOf(LogSince(logged), " is passed over: its "), c.refused ? 1u : 0u)
            << LogSince(logged);
        EXPECT_FLOAT_EQ(Layer(0).GetScale(), 1.25f);
        Frames(20);
        ASSERT_TRUE(Save(90));
        const std::string saved = SavedView(90, c.element, layer);
        EXPECT_FALSE(saved.empty());
        EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
        ++slot;
    }
}

// Numbers a script gave the cameras that a load would refuse are never written: the save leaves
// that camera out, with a line, and a load puts it at rest; the others are saved as they stand.
TEST_F(SavedViewTest, NoSaveWritesACameraALoadWouldRefuse) {
    Play();
    Camera().SetScale(std::numeric_limits<float>::quiet_NaN());
    Front().SetRotation(std::numeric_limits<float>::infinity());
    Layer(0).SetScale(-1.0f);
    Layer(1).SetScale(1.5f);
    const std::size_t logged = LogText().size();
    ASSERT_TRUE(Save(1));
    EXPECT_EQ(CountOf(LogSince(logged), " is not saved: its "), 3u) << LogSince(logged);
    EXPECT_EQ(SavedView(1, "Camera", ""), "");
    EXPECT_EQ(SavedView(1, "LayerCamera", "Front"), "");
    ASSERT_TRUE(Load(1));
    ExpectView(Camera(), kRest);
    ExpectView(Front(), kRest);
    ExpectView(Layer(0), kRest);
    EXPECT_FLOAT_EQ(Layer(1).GetScale(), 1.5f);
}

// The fuzzers of saves, scenes and stories reach every reader that makes something by name: their
// dictionaries hold, as an element, every key the modifier factory (traits among them) and the
// object type registry know, and the moves the player writes that the factory does not make.
TEST_F(SavedViewTest, TheFuzzersKnowEveryNameAReaderMakesSomethingOf) {
    Play();
    std::vector<std::string> names = qrObjectModifierFactory::Instance()->GetKeys();
    const std::vector<std::string>& types = qrObjectTypeRegistry::Instance().GetKeys();
    names.insert(names.end(), types.begin(), types.end());
    for (const char* written : {"color", "shake", "varsub"})
        names.push_back(written);
    ASSERT_NE(std::find(names.begin(), names.end(), "Portrait"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "Hotspot"), names.end());
    for (const char* dictionary : {"saves.dict", "scene.dict", "story.dict"}) {
        SCOPED_TRACE(dictionary);
        const std::string text = test::ReadFile(std::string(VYL_FUZZ_DIR) + "/" + dictionary);
        ASSERT_FALSE(text.empty());
        for (const std::string& name : names)
            EXPECT_NE(text.find("\"<" + name + "\"\n"), std::string::npos) << name;
    }
}

// Two layers the story left without names or uids, the second zoomed and turned, under a turned
// camera: a load gives each its own camera back, by uid while they keep the ones they drew (even
// when the save says otherwise of their places), by their places among the layers of their name
// in a new session, where they draw new uids; so does an object new to the save, into its layer.
TEST_F(SavedViewTest, LayersOfOneNameGetTheirOwnCamerasBackByUidThenByPlace) {
    Play();
    ASSERT_EQ(Scene().GetLayerByIndex(0)->GetName(), Scene().GetLayerByIndex(1)->GetName());
    const View second{350.0f, 250.0f, 2.0f, 0.3f};
    const View camera{420.0f, 310.0f, 1.5f, 0.4f};
    const auto place = [](qrObject& container, const View& view) {
        container.SetPosition({view.x, view.y});
        container.SetScale(view.zoom);
        container.SetRotation(view.rotation);
    };
    place(Layer(1), second);
    place(Camera(), camera);
    ASSERT_TRUE(Save(1));
    // Each of the two layers' cameras claiming the other one's place.
    ASSERT_NO_FATAL_FAILURE(Edit(1, 2, [](qrXML& index) {
        ASSERT_TRUE(index.EnterChild("LayerCamera"));
        ASSERT_EQ(index.ReadInt("place", -1), 0);
        index.WriteInt("place", 1);
        ASSERT_TRUE(index.NextSibling("LayerCamera"));
        ASSERT_EQ(index.ReadInt("place", -1), 1);
        index.WriteInt("place", 0);
        index.LeaveChild();
    }));
    // An object the second layer did not hold, as one a script made there.
    ASSERT_NO_FATAL_FAILURE(Edit(1, 3, [](qrXML& index) {
        ASSERT_TRUE(index.EnterChild("Scene"));
        ASSERT_TRUE(index.EnterChild("Layer"));
        ASSERT_TRUE(index.NextSibling("Layer"));
        ASSERT_EQ(index.ReadInt("place", -1), 1);
        index.InsertCopy(storytest::Parse(R"(<Group name="n" uid="999" size="5,5"/>)"), false);
        index.LeaveChild();
        index.LeaveChild();
    }));
    const struct {
        const char* what;
        int slot;
        bool newSession;
    } cases[] = {
        {"in the same session", 1, false},
        {"by uid before place", 2, false},
        {"in a new session", 1, true},
        {"with a new object of the second layer, in a new session", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newSession) Play();
        ASSERT_TRUE(Load(c.slot));
        ExpectView(Layer(0), kRest);
        ExpectView(Layer(1), second);
        ExpectView(Layer(2), kRest);
        ExpectView(Camera(), camera);
        if (c.slot != 3) continue;
        const vylObject* made = Scene().FindObjectByUID(999);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Scene().GetLayerOrder(made->GetLayer()), 1);
    }
}

// A layer hidden by "showhidelayer", at once or with a fade, and saved after it: the load shows
// it hidden, as does one saved during the fade once the fade ends. A save of an older player
// says nothing of it: the layer shows as the page builds it.
TEST_F(SavedViewTest, AHiddenLayerStaysHiddenAfterALoad) {
    const char* const kAtOnce = R"(<Action type="showhidelayer" layer="Front" show="false"/>)";
    const char* const kFading =
        R"(<Action type="showhidelayer" layer="Front" show="false" fade="true" time="1"/>)";
    const View hidden{400.0f, 300.0f, 1.0f, 0.0f, false, 1.0f};
    const View faded{400.0f, 300.0f, 1.0f, 0.0f, false, 0.0f};
    const struct {
        const char* what;
        const char* action;
        int frames; // before the save
        bool older;
        View end;
    } cases[] = {
        {"hidden at once", kAtOnce, 5, false, hidden},
        {"hidden with a fade that ended", kFading, 90, false, faded},
        {"saved during the fade", kFading, 20, false, faded},
        {"by an older player", kAtOnce, 5, true, kRest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play();
        Execute(c.action);
        Frames(c.frames);
        ASSERT_TRUE(Save(1));
        int slot = 1;
        if (c.older) {
            slot = 2;
            ASSERT_NO_FATAL_FAILURE(Edit(1, 2, [](qrXML& index) {
                ASSERT_TRUE(EnterView(index, "LayerCamera", "Front"));
                const std::string text = std::regex_replace(index.ElementToString(),
                                                            std::regex(R"( (visible|opacity)="[^"]*")"), "");
                index.ReplaceWith(storytest::Parse(text));
                index.LeaveChild();
            }));
            ASSERT_EQ(SavedView(2, "LayerCamera", "Front").find("visible"), std::string::npos);
        }
        ASSERT_TRUE(Load(slot));
        Frames(90);
        ExpectView(Front(), c.end);
    }
}

// The moves the player makes on the cameras, saved while they run: a layer's move and fade and a
// shaken scene come back and end where the same moves end without a load, the camera's pivot
// back at its place.
TEST_F(SavedViewTest, TheMovesThePlayerMakesComeBackAndEndAsTheyWould) {
    const auto start = [this] {
        Play();
        Execute(R"(<Action type="camera" layer="Front" pan="50,20" zoom="1.5" rotation="0.2" time="2"/>)");
        Execute(R"(<Action type="shake-scene" magnitude="20" time="2"/>)");
        Execute(R"(<Action type="showhidelayer" layer="Front" show="false" fade="true" time="2"/>)");
        Frames(30);
    };
    start();
    Frames(200);
    const View end = ViewOf(Front());
    ASSERT_FALSE(end.visible);
    ASSERT_NEAR(end.zoom, 1.5f, 1e-5f);

    start();
    ASSERT_TRUE(Save(1));
    ASSERT_TRUE(Load(1));
    std::vector<std::string> moves = MoveKeys(Front());
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"alpha", "point-point", "rotate", "scale"}));
    EXPECT_EQ(MoveKeys(Camera()), std::vector<std::string>{"shake"});
    Frames(200);
    ExpectView(Front(), end);
    EXPECT_TRUE(MoveKeys(Camera()).empty());
    EXPECT_EQ(Camera().GetPivot(), (qrVector2{400.0f, 300.0f}));
}

} // namespace
