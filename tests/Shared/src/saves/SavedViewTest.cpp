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

#include "GraphicsFixture.h"
#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "core/qrWeakRef.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "render/qrDirectXDevice.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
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

using storytest::CountOf;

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
    float red = 1.0f, green = 1.0f, blue = 1.0f;
};
const View kRest;

View ViewOf(const qrObject& container) {
    const qrColor color = container.GetColor();
    return {container.GetPosition().x,
            container.GetPosition().y,
            container.GetScale(),
            container.GetRotation(),
            container.IsVisible(),
            color.a,
            color.r,
            color.g,
            color.b};
}

// Near: the rows give their numbers as decimal text.
void ExpectView(const View& view, const View& expected) {
    EXPECT_NEAR(view.x, expected.x, 0.01f);
    EXPECT_NEAR(view.y, expected.y, 0.01f);
    EXPECT_NEAR(view.zoom, expected.zoom, 1e-5f);
    EXPECT_NEAR(view.rotation, expected.rotation, 1e-5f);
    EXPECT_EQ(view.visible, expected.visible);
    EXPECT_NEAR(view.opacity, expected.opacity, 1e-5f);
    EXPECT_NEAR(view.red, expected.red, 1e-5f);
    EXPECT_NEAR(view.green, expected.green, 1e-5f);
    EXPECT_NEAR(view.blue, expected.blue, 1e-5f);
}

// The very numbers: a save holds them bit for bit.
void ExpectSameView(const View& view, const View& expected) {
    EXPECT_EQ(view.x, expected.x);
    EXPECT_EQ(view.y, expected.y);
    EXPECT_EQ(view.zoom, expected.zoom);
    EXPECT_EQ(view.rotation, expected.rotation);
    EXPECT_EQ(view.visible, expected.visible);
    EXPECT_EQ(view.opacity, expected.opacity);
    EXPECT_EQ(view.red, expected.red);
    EXPECT_EQ(view.green, expected.green);
    EXPECT_EQ(view.blue, expected.blue);
}

void ExpectView(const qrObject& container, const View& expected) {
    ExpectView(ViewOf(container), expected);
}

std::vector<std::string> MoveKeys(const qrObject& container) {
    std::vector<std::string> keys;
    for (const auto& modifier : container.GetModifiers())
        keys.push_back(modifier->GetTypeKey());
    return keys;
}

// A seed for the player's random numbers other than the one a player started in the same second
// draws with: the layers the story gave no uid draw other uids, as in a new session.
constexpr unsigned kNewSession = 4242;

class SavedViewTest : public PlayedStoryFixture {
protected:
    // The story played anew; with a seed, as in a new session.
    void Play(const char* story = kStory, unsigned seed = 0, const std::string& scripts = "") {
        PlayStory(story, scripts,
                  {.beforeStory =
                       [seed] {
                           if (seed) win32::srand(seed);
                       },
                   .saves = true});
    }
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
// not finite (in any of its moves) or a zoom of 0 is passed over whole, at rest, with one line,
// while the rest of the save loads (another layer's camera); a finite zoom however large or below
// 0 loads, so does an opacity past 1 (as a script leaves one) and a scale move to any finite zoom
// (the engine gives 0 a stand-in). No later save writes what was refused.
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
        float opacity = 1.0f;
    } cases[] = {
        {"a zoom not a number", "Camera", R"(pan="300,200" zoom="nan" rotation="0.5")", "", true},
        {"an infinite zoom", "Camera", R"(pan="300,200" zoom="inf" rotation="0.5")", "", true},
        {"a zoom of minus infinity", "LayerCamera", R"(pan="300,200" zoom="-inf" rotation="0.5")", "", true},
        {"a zoom past a float", "LayerCamera", R"(pan="300,200" zoom="1e39" rotation="0.5")", "", true},
        {"a zoom of 0", "Camera", R"(pan="300,200" zoom="0" rotation="0.5")", "", true},
        {"a negative zoom", "LayerCamera", R"(pan="300,200" zoom="-1" rotation="0.5")", "", false, -1.0f},
        {"a pan not a number", "Camera", R"(pan="nan,200" zoom="2" rotation="0.5")", "", true},
        {"an infinite pan", "LayerCamera", R"(pan="300,inf" zoom="2" rotation="0.5")", "", true},
        {"an infinite turn", "Camera", R"(pan="300,200" zoom="2" rotation="-inf")", "", true},
        {"an opacity past 1", "LayerCamera", R"(pan="300,200" zoom="2" rotation="0.5" opacity="2")", "",
         false, 2.0f, 2.0f},
        {"an opacity not a number", "LayerCamera", R"(pan="300,200" zoom="2" rotation="0.5" opacity="nan")",
         "", true},
        {"a colour not a number", "Camera", R"(pan="300,200" zoom="2" rotation="0.5" color="1,nan,1,1")", "",
         true},
        {"an infinite colour", "LayerCamera", R"(pan="300,200" zoom="2" rotation="0.5" color="1,1,1,inf")",
         "", true},
        {"a move's end not a number", "Camera", kGood, R"(<scale start="2" end="nan" time="5"/>)", true},
        {"a move's infinite end", "LayerCamera", kGood, R"(<point-point start="0,0" end="inf,0" time="5"/>)",
         true},
        {"a move's time not a number", "Camera", kGood, R"(<rotate start="0" end="1" time="nan"/>)", true},
        {"a move's infinite counter", "LayerCamera", kGood,
         R"(<alpha start="1" end="0" time="5" counter="inf"/>)", true},
        {"a shake's infinite magnitude", "Camera", kGood, R"(<shake magnitude="inf" time="5"/>)", true},
        {"a second move's end not a number", "LayerCamera", kGood,
         R"(<rotate start="0" end="1" time="5"/><scale start="2" end="nan" time="5"/>)", true},
        {"a scale move to 0", "LayerCamera", kGood, R"(<scale start="2" end="0" time="5"/>)", false},
        {"a scale move to a negative zoom", "Camera", kGood, R"(<scale start="2" end="-2" time="5"/>)",
         false},
        {"a scale move with no ends", "Camera", kGood, R"(<scale time="5"/>)", false},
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
        ExpectView(container, c.refused ? kRest : View{300.0f, 200.0f, c.zoom, 0.5f, true, c.opacity});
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

// Numbers a script gave the cameras, written as the reader sees them: an opacity as it draws (a
// fade stepped a little below 0, one past 1: packed as they stand), a zoom below 0 as it is; one
// that is not finite as the
// view at rest has it, with a line, the rest of the view kept; a move holding one left out with a
// line, the view's other moves kept. A load in a new session shows each so, and no save holds a
// number a load refuses.
TEST_F(SavedViewTest, TheWriterKeepsWhatTheReaderSees) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto alpha = [](float a) { return qrColor(1.0f, 1.0f, 1.0f, a); };
    const std::string front = "The camera of the layer \"Front\" is saved with";
    const struct {
        const char* what;
        bool camera; // else the layer "Front"
        std::function<void(qrObject&)> give;
        View end;
        std::string line; // the writer's, once; empty: none
        std::vector<std::string> moves{};
    } cases[] = {
        {"a fade stepped below 0",
         false,
         [&](qrObject& view) {
             view.SetScale(1.2f);
             view.SetColor(alpha(-7.45058e-08f));
         },
         {400.0f, 300.0f, 1.2f, 0.0f, true, -7.45058e-08f},
         ""},
        {"an opacity past 1",
         false,
         [&](qrObject& view) {
             view.SetScale(1.2f);
             view.SetColor(alpha(1.2f));
         },
         {400.0f, 300.0f, 1.2f, 0.0f, true, 1.2f},
         ""},
        {"a layer's zoom below 0",
         false,
         [](qrObject& view) { view.SetScale(-1.2f); },
         {400.0f, 300.0f, -1.2f, 0.0f},
         ""},
        {"the camera's zoom below 0",
         true,
         [](qrObject& view) { view.SetScale(-1.2f); },
         {400.0f, 300.0f, -1.2f, 0.0f},
         ""},
        {"a zoom not a number",
         true,
         [&](qrObject& view) {
             view.SetPosition({300.0f, 200.0f});
             view.SetScale(nan);
             view.SetRotation(0.5f);
         },
         {300.0f, 200.0f, 1.0f, 0.5f},
         "The camera is saved with its \"zoom\" at rest"},
        {"an infinite turn",
         false,
         [&](qrObject& view) {
             view.SetScale(1.5f);
             view.SetRotation(inf);
         },
         {400.0f, 300.0f, 1.5f, 0.0f},
         front + " its \"rotation\" at rest"},
        {"a pan not a number",
         false,
         [&](qrObject& view) {
             view.SetPosition({nan, 250.0f});
             view.SetScale(1.5f);
         },
         {400.0f, 250.0f, 1.5f, 0.0f},
         front + " its \"pan\" at rest"},
        {"an opacity not a number",
         false,
         [&](qrObject& view) {
             view.SetScale(1.5f);
             view.SetColor(alpha(nan));
         },
         {400.0f, 300.0f, 1.5f, 0.0f},
         front + " its \"color\" at rest"},
        {"a tint",
         false,
         [&](qrObject& view) { view.SetColor(qrColor(0.3f, -0.2f, 1.5f, 0.8f)); },
         {400.0f, 300.0f, 1.0f, 0.0f, true, 0.8f, 0.3f, -0.2f, 1.5f},
         ""},
        {"the stage tinted",
         true,
         [&](qrObject& view) { view.SetColor(qrColor(0.2f, 1.0f, 1.0f, 1.0f)); },
         {400.0f, 300.0f, 1.0f, 0.0f, true, 1.0f, 0.2f},
         ""},
        {"a tint not a number",
         true,
         [&](qrObject& view) {
             view.SetColor(qrColor(0.2f, nan, 0.5f, 1.0f));
             view.SetScale(1.5f);
         },
         {400.0f, 300.0f, 1.5f, 0.0f, true, 1.0f, 0.2f, 1.0f, 0.5f},
         "The camera is saved with its \"color\" at rest"},
        {"a second move not finite",
         true,
         [&](qrObject& view) {
             view.SetScale(1.5f);
             view.AddModifier(new qrObjectModRotate(0.0f, 1.0f, 100.0f, false));
             view.AddModifier(new qrObjectModScale(1.5f, nan, 100.0f, false));
         },
         {400.0f, 300.0f, 1.5f, 0.0f},
         "The camera is saved without its move \"scale\": its \"end\"",
         {"rotate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play();
        c.give(c.camera ? Camera() : Front());
        const std::size_t logged = LogText().size();
        ASSERT_TRUE(Save(1));
        const std::string lines = LogSince(logged);
        EXPECT_EQ(CountOf(lines, " is saved with its "), c.line.empty() || !c.moves.empty() ? 0u : 1u)
            << lines;
        EXPECT_EQ(CountOf(lines, " is saved without its "), c.moves.empty() ? 0u : 1u) << lines;
        if (!c.line.empty()) EXPECT_EQ(CountOf(lines, c.line), 1u) << lines;
        const std::string saved = SavedView(1, c.camera ? "Camera" : "LayerCamera", c.camera ? "" : "Front");
        EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
        Play(kStory, kNewSession);
        ASSERT_TRUE(Load(1));
        ExpectView(c.camera ? Camera() : Front(), c.end);
        EXPECT_EQ(MoveKeys(c.camera ? Camera() : Front()), c.moves);
    }
}

// The layers' names by the first object each holds: in the scene's order, and in the order the
// stage draws their containers.
std::vector<std::string> LayerNames(const vylScene& scene) {
    std::vector<std::string> names;
    for (unsigned i = 0; const vylSceneLayer* layer = scene.GetLayerByIndex(i); ++i)
        names.push_back(layer->GetObjects().front()->GetName());
    return names;
}
std::vector<std::string> DrawnNames(const vylScene& scene, const qrObject& camera) {
    std::vector<std::string> names;
    for (const qrObject* container : camera.GetChildren())
        for (unsigned i = 0; const vylSceneLayer* layer = scene.GetLayerByIndex(i); ++i)
            if (layer->GetRoot() == container) names.push_back(layer->GetObjects().front()->GetName());
    return names;
}

// "Hall" shows two layers "L" of one uid (one copied whole), neither the first of the scene.
const char* const kOneUid = R"(<Story><Chapter name="One">
  <Page name="Hall" uid="11"><Scene>
    <Layer name="Back"><Group name="k" size="10,10"/></Layer>
    <Layer name="L" uid="110"><Group name="a" size="10,10"/></Layer>
    <Layer name="Mid"><Group name="m" size="10,10"/></Layer>
    <Layer name="L" uid="110"><Group name="b" size="10,10"/></Layer></Scene>
    <Action type="t-block" id="hall" ticks="100000"/></Page>
  <Page name="Yard" uid="12"><Action type="t-block" id="yard" ticks="100000"/></Page>
</Chapter></Story>)";

// Two layers of one name and one uid, each zoomed its own way: each gets its own camera back by
// its place among the layers of that name, over two loads in one session and in a new one.
TEST_F(SavedViewTest, LayersOfOneUidGetTheirOwnCamerasBack) {
    Play(kOneUid);
    Layer(1).SetScale(1.3f);
    Layer(3).SetScale(1.6f);
    const auto expect = [this] {
        EXPECT_EQ(LayerNames(Scene()), (std::vector<std::string>{"k", "a", "m", "b"}));
        EXPECT_FLOAT_EQ(Layer(0).GetScale(), 1.0f);
        EXPECT_FLOAT_EQ(Layer(1).GetScale(), 1.3f);
        EXPECT_FLOAT_EQ(Layer(2).GetScale(), 1.0f);
        EXPECT_FLOAT_EQ(Layer(3).GetScale(), 1.6f);
    };
    ASSERT_TRUE(Save(1));
    // Counted among the layers of the name, as the player's earlier saves count them.
    qrXML index = *Provider().GetStateInfo(1)->GetDocument();
    std::vector<int> places;
    ASSERT_TRUE(index.EnterChild("LayerCamera"));
    do {
        if (index.ReadString("name", "") == "L") places.push_back(index.ReadInt("place", -1));
    } while (index.NextSibling("LayerCamera"));
    EXPECT_EQ(places, (std::vector<int>{0, 1}));
    ASSERT_TRUE(Load(1));
    expect();
    ASSERT_TRUE(Save(2));
    ASSERT_TRUE(Load(2));
    expect();
    Play(kOneUid, kNewSession);
    ASSERT_TRUE(Load(2));
    expect();
}

// Two layers of one name that a script drew the other way round, each zoomed its own way: play
// draws them so at once; a load in a new session, where they draw new uids, gives each its own
// camera back (by its place among the layers of its name as the page reads them) and draws them
// in the script's order, as play did.
TEST_F(SavedViewTest, LayersOfOneNameAScriptReorderedKeepTheirCamerasAndTheirOrder) {
    Play();
    const std::int32_t uid = Scene().GetLayerByIndex(0)->GetUID();
    Step("Scene.OrderLayer(Scene.GetLayer(1), 0);");
    const std::vector<std::string> reordered{"b", "a", "c"};
    ASSERT_EQ(LayerNames(Scene()), reordered);
    EXPECT_EQ(DrawnNames(Scene(), Camera()), reordered);
    Layer(0).SetScale(1.3f);
    Layer(1).SetScale(1.6f);
    ASSERT_TRUE(Save(1));
    Play(kStory, kNewSession);
    ASSERT_NE(Scene().GetLayerByIndex(1)->GetUID(), uid) << "the layers draw new uids";
    ASSERT_EQ(LayerNames(Scene()), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(LayerNames(Scene()), reordered);
    EXPECT_EQ(DrawnNames(Scene(), Camera()), reordered);
    EXPECT_FLOAT_EQ(Layer(0).GetScale(), 1.3f);
    EXPECT_FLOAT_EQ(Layer(1).GetScale(), 1.6f);
    EXPECT_FLOAT_EQ(Layer(2).GetScale(), 1.0f);
}

// "Hall" draws a sky in "Back" and a door in "Front".
const char* const kDrawn = R"(<Story><Chapter name="One">
  <Page name="Hall" uid="11"><Scene>
    <Layer name="Back"><Gradient name="sky" size="800,600" from="#203060" to="#206030"/></Layer>
    <Layer name="Front"><Gradient name="door" position="250,150" size="200,250" from="#FF8000" to="#FFFF40"/></Layer>
    </Scene><Action type="t-block" id="hall" ticks="100000"/></Page>
  <Page name="Yard" uid="12"><Action type="t-block" id="yard" ticks="100000"/></Page>
</Chapter></Story>)";

// What a script or the story gave the cameras, saved during play (in the middle of a fade or a
// move) and loaded in a player just started: once both played on as long, the stage draws what
// play drew, the layers in the order play drew them, and each view stands as in play, to the
// bit. The plainest fade-out a script writes ends a little below 0 and draws nothing, a fade-in
// past 1 draws opaque, a tint stays, a page's OnEnter that reorders its layers leaves the order
// play drew after it, a zoom below 0 turns the view half round, and a shake an author typed past
// any float shakes by an infinite magnitude.
TEST_F(SavedViewTest, ASaveLoadedInAPlayerJustStartedShowsWhatPlayShowed) {
    const char* const kFront = "Scene.GetLayer('Front').GetRootObject()";
    const auto step = [kFront](const char* condition, const char* by) {
        return std::string("{ Object@ r = ") + kFront + "; if (r.opacity " + condition +
               ") r.opacity = r.opacity " + by + "; }";
    };
    // What a stage played on must draw as well: the door's layer as a reader expects it.
    const auto frontShown = [this](bool shown) {
        return [this, shown] {
            qrColor color = Front().GetColor();
            color.a = 1.0f;
            Front().SetColor(color);
            Front().SetVisible(shown);
        };
    };
    const struct {
        const char* what;
        std::string once;       // a script, when the game starts
        const char* action;     // an action of the story's, then
        std::string everyFrame; // a script, before each frame on "Hall"
        int beforeSave = 20;    // the frames played before the save
        std::string scripts{};  // the story's own
        std::function<void()> drawnAs{};
    } cases[] = {
        {"a fade-out a script steps each frame", std::string(kFront) + ".scale = 1.2;", "",
         step("> 0", "- 0.1"), 20, "", frontShown(false)},
        {"a fade-out by 0.15 saved midway", "", "", step("> 0", "- 0.15"), 4, "", frontShown(false)},
        {"a fade-out by 0.1 saved at 0.4", "", "", step("> 0", "- 0.1"), 6, "", frontShown(false)},
        {"a fade-in by 0.3 past 1", std::string(kFront) + ".opacity = 0;", "", step("< 1", "+ 0.3"), 2, "",
         frontShown(true)},
        {"a layer's opacity past 1",
         std::string("{ Object@ r = ") + kFront + "; r.opacity = 1.2; r.scale = 1.2; }", "", ""},
        {"a night tint on a layer", "Scene.GetLayer('Back').GetRootObject().SetColor(0.3, 0.3, 0.5);", "",
         ""},
        {"a tint on the stage", std::string(kFront) + ".parent.red = 0.2;", "", ""},
        {"a page's OnEnter that reorders its layers", "", "", "", 20,
         "event Hall.OnEnter { Scene.OrderLayer(Scene.GetLayer(1), 0); }"},
        {"the camera's zoom in motion", "Camera.Zoom(1.6, 2);", "", ""},
        {"a layer's zoom below 0", std::string(kFront) + ".scale = -1.2;", "", ""},
        {"the camera's zoom below 0", std::string(kFront) + ".parent.scale = -1.2;", "", ""},
        {"a shake typed past any float", std::string(kFront) + ".parent.scale = 1.3;",
         R"(<Action type="shake-scene" magnitude="1e39" time="2"/>)", ""},
    };
    // Drawn now and then, as the window draws every frame: a translucent layer draws through a
    // canvas made at the scale of its first draw, which must not be the save's thumbnail.
    const auto playOn = [this](int frames, const std::string& statement) {
        for (int i = 0; i < frames; ++i) {
            if (!statement.empty()) ASSERT_TRUE(engine->ExecuteString(statement)) << statement;
            Frame();
            if (i % 20 == 0) app->Render();
        }
    };
    const auto stage = [this] {
        app->Render();
        return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    };
    const auto expectSameStage = [](const test::Pixels& stage, const test::Pixels& expected) {
        ASSERT_EQ(stage.argb.size(), expected.argb.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.argb.size(); ++i)
            differing += test::ColorNear(stage.argb[i], expected.argb[i]) ? 0 : 1;
        EXPECT_EQ(differing, 0u);
    };
    // The views as drawn, and the layers in the order the stage draws them.
    const auto views = [this] {
        std::vector<View> views{ViewOf(Camera())};
        for (unsigned i = 0; i < Scene().GetLayerCount(); ++i)
            views.push_back(ViewOf(Layer(i)));
        return views;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play(kDrawn, 0, c.scripts);
        ASSERT_TRUE(engine->ExecuteString(c.once)) << c.once;
        if (*c.action) Execute(c.action);
        playOn(c.beforeSave, c.everyFrame);
        ASSERT_TRUE(Save(1));
        playOn(200, c.everyFrame);
        const std::vector<View> played = views();
        const std::vector<std::string> playedOrder = DrawnNames(Scene(), Camera());
        const auto playedStage = stage();
        if (c.drawnAs) {
            c.drawnAs();
            SCOPED_TRACE("as a reader expects it");
            expectSameStage(playedStage, stage());
        }

        Play(kDrawn, kNewSession, c.scripts);
        ASSERT_TRUE(Load(1));
        playOn(200, c.everyFrame);
        const std::vector<View> loaded = views();
        ASSERT_EQ(loaded.size(), played.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "the camera" : "the layer " + std::to_string(i - 1));
            ExpectSameView(loaded[i], played[i]);
        }
        EXPECT_EQ(DrawnNames(Scene(), Camera()), playedOrder);
        expectSameStage(stage(), playedStage);
    }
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
    const std::int32_t uid = Scene().GetLayerByIndex(1)->GetUID();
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
        if (c.newSession) {
            Play(kStory, kNewSession);
            ASSERT_NE(Scene().GetLayerByIndex(1)->GetUID(), uid) << "the layers draw new uids";
        }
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
