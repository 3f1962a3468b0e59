// Scenes and their layers: the XML with shared layers and uids, object order under the stage,
// lookups by name, uid, type, point and rectangle, the staged live form, agents, and the
// saved-game form restored by uid.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "core/qrDebug.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylSceneNotifier.h"
#include "story/vylStoryManager.h"

namespace {

using storytest::Parse;

// Two layers without uids on their objects; the second locked.
const char* const kScene = R"(<Scene>
  <Layer name="Back" uid="100">
    <Group name="Sky" size="100,100"/>
    <Group name="Hill" position="10,10" size="20,20"/>
  </Layer>
  <Layer name="Front" uid="200" locked="true">
    <Group name="Door" position="10,10" size="20,20"/>
  </Layer>
</Scene>)";

// The fixture observes the scene notifier itself, so a test can check which codes were sent and in
// what order. A scene made in a test body is destroyed before the fixture is, so its notices still
// find a registered observer.
class SceneTest : public ::testing::Test, public qrObserver<vylSceneNotifier> {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    SceneTest() { vylSceneNotifier::Instance()->AddObserver(this); }
    // Unregisters first, so that no notice reaches a fixture that is going away. The log is closed
    // in the body because members, among them the working directory, are destroyed only after it.
    ~SceneTest() override {
        vylSceneNotifier::Instance()->RemoveObserver(this);
        qrDebug::Destroy();
    }
    // The code is stored before the callback runs, so a callback that reads codes already finds
    // its own notice there.
    void OnSceneChanged(int code, qrObject* object) override {
        codes.push_back(code);
        if (onChanged) onChanged(code, object);
    }
    // Objects without a uid get one that depends on the seed. Tests that don't care share 7, and
    // two loads with the same text and seed can be compared. A failed assertion here ends only
    // this helper, not the calling test.
    void Load(vylScene& scene, const std::string& text, std::uint32_t seed = 7) {
        qrXML xml = Parse(text);
        ASSERT_TRUE(scene.Load(&xml, seed));
    }
    // Keeps the order of the list, so comparing the result also checks the order in which the
    // scene collected the objects.
    static std::vector<std::string> Names(const std::list<vylObject*>& objects) {
        std::vector<std::string> names;
        for (const vylObject* object : objects)
            names.push_back(object->GetName());
        return names;
    }
    // Reads the live tree rather than the layer's list. Tests compare the two to see that they
    // stay in step.
    static std::vector<std::string> ChildNames(const qrObject& parent) {
        std::vector<std::string> names;
        for (const qrObject* child : parent.GetChildren())
            names.push_back(child->GetName());
        return names;
    }

    // Declared first, so it exists before the other members and outlives them.
    test::ScopedWorkDir dir;
    std::vector<int> codes;
    // Empty unless a test sets it. It runs inside the notifying call, which lets a test look at
    // the scene halfway through an operation.
    std::function<void(int, qrObject*)> onChanged;
    qrObject stage;
};

// A scene has a layer even when nothing was read: a new one and one loaded from an empty element
// both hold a single "Untitled layer". Loading replaces layers instead of adding to them, so two
// listed layers give a count of 2, not 3.
TEST_F(SceneTest, LayersAreReadWithTheirSettingsAndWrittenBack) {
    vylScene scene;
    ASSERT_EQ(scene.GetLayerCount(), 1u);
    EXPECT_EQ(scene.GetLayerByIndex(0)->GetName(), "Untitled layer");

    Load(scene, "<Scene/>");
    ASSERT_EQ(scene.GetLayerCount(), 1u);
    EXPECT_EQ(scene.GetLayerByIndex(0)->GetName(), "Untitled layer");

    Load(scene,
         R"(<Scene><Layer closed="true" significant="1" uid="5"/><Layer name="B" locked="true"/></Scene>)");
    ASSERT_EQ(scene.GetLayerCount(), 2u);
    vylSceneLayer* first = scene.GetLayerByIndex(0);
    // The first element has no name and gets the default one. Its flags are spelled "true" and
    // "1", and both count as set.
    EXPECT_EQ(first->GetName(), "Untitled layer");
    EXPECT_TRUE(first->IsClosed());
    EXPECT_TRUE(first->IsSignificant());
    EXPECT_EQ(first->GetUID(), 5);
    EXPECT_EQ(scene.GetLayerByUID(5), first);
    EXPECT_EQ(scene.GetLayerOrderByName("B"), 1);
    // Valid indexes here are 0 and 1; an index equal to the count gives null.
    EXPECT_EQ(scene.GetLayerByIndex(2), nullptr);

    qrXML saved("Scene");
    scene.Save(&saved);
    // EnterChild and NextSibling move the cursor of the document, so the reads that follow belong
    // to the layer it stands on, and the checks must keep the order of the file.
    ASSERT_TRUE(saved.EnterChild("Layer"));
    EXPECT_EQ(saved.ReadString("closed", ""), "true");
    // A flag that is not set is left out instead of being written as "false".
    EXPECT_FALSE(saved.HasAttribute("locked"));
    EXPECT_EQ(saved.ReadInt("uid", 0), 5);
    ASSERT_TRUE(saved.NextSibling("Layer"));
    EXPECT_EQ(saved.ReadString("locked", ""), "true");
}

TEST_F(SceneTest, SharedLayersAreListedByNameAndNeverDeletedByTheScene) {
    vylStoryManager story;
    qrXML structure =
        Parse(R"(<Story><Global><Layer name="HUD"><Group name="Clock"/></Layer></Global></Story>)");
    // The story is read before the scene, because an import is matched by name with the layers the
    // story already holds.
    story.ReadStructure(&structure);
    vylSceneLayer* hud = story.FindGlobalLayer("HUD");
    ASSERT_NE(hud, nullptr);
    {
        vylScene scene;
        Load(scene, R"(<Scene><Layer name="HUD" import="true"/><Layer name="Missing" import="true"/>
                       <Layer name="Own"/></Scene>)");
        ASSERT_EQ(scene.GetLayerCount(), 2u); // the unknown import is skipped
        // The scene lists the story's own layer, the same pointer and not a copy, so a change made
        // through one is seen through the other.
        EXPECT_EQ(scene.GetLayerByIndex(0), hud);
        EXPECT_EQ(scene.GetDefaultLayer(), hud); // the first layer listed
        qrXML saved("Scene");
        scene.Save(&saved);
        ASSERT_TRUE(saved.EnterChild("Layer"));
        EXPECT_EQ(saved.ReadString("import", ""), "true");
        EXPECT_FALSE(saved.EnterFirstChild()); // the shared layer's objects stay with the story
    }
    // The scene that listed the layer is gone by now. The layer and its one object, the clock, are
    // still there because the story owns them.
    EXPECT_EQ(story.FindGlobalLayer("HUD")->GetObjectCount(), 1u);
}

// Generated uids must repeat, since a saved state finds its objects by uid in a later session.
// They depend on the text and the seed, not on the scene instance.
TEST_F(SceneTest, ObjectsWithoutUidGetTheSameUidsEveryTimeAndDuplicatesAreRenumbered) {
    vylScene first;
    vylScene again;
    Load(first, kScene);
    Load(again, kScene);
    std::vector<std::int32_t> uids;
    // Collects the uids layer by layer: Sky and Hill from the first, Door from the second, three
    // in all. The two comparisons below therefore cover a pair within one layer and a pair across
    // two.
    for (unsigned l = 0; l < 2; ++l) {
        const auto& objects = first.GetLayerByIndex(l)->GetObjects();
        const auto& others = again.GetLayerByIndex(l)->GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i]->GetUID(), others[i]->GetUID());
            uids.push_back(objects[i]->GetUID());
        }
    }
    EXPECT_EQ(uids.size(), 3u);
    EXPECT_NE(uids[0], uids[1]);
    EXPECT_NE(uids[1], uids[2]);
    vylScene otherPage; // another page's seed gives other uids
    Load(otherPage, kScene, 8);
    EXPECT_NE(otherPage.GetLayerByIndex(0)->GetObjects()[0]->GetUID(), uids[0]);

    vylScene twice;
    // Both objects ask for uid 9. The first in document order keeps it and the second gets a new
    // one, so neither is dropped.
    Load(twice, R"(<Scene><Layer><Group name="A" uid="9"/><Group name="B" uid="9"/></Layer></Scene>)");
    const vylSceneLayer* layer = twice.GetLayerByIndex(0);
    ASSERT_EQ(layer->GetObjectCount(), 2u);
    EXPECT_EQ(layer->GetObjects()[0]->GetUID(), 9);
    const std::int32_t renumbered = layer->GetObjects()[1]->GetUID();
    EXPECT_NE(renumbered, 9);
    // The lookup by uid has to know the new number as well, or the renumbered object could not be
    // reached.
    EXPECT_EQ(twice.FindObjectByUID(renumbered), layer->GetObjects()[1].get());
    EXPECT_NE(test::ReadFile("log.txt").find("[Warning] Scene: object uid 9 is used twice"),
              std::string::npos);
}

// An object whose type is not registered stays in its layer but has no live object. The test
// follows one such object, Ghost, through the lookups that need a live object and those that
// don't.
TEST_F(SceneTest, TheStageHasAContainerPerLayerAndTheObjectsInOrder) {
    vylScene scene;
    Load(scene, R"(<Scene><Layer name="Back"><Group name="Sky"/><Nothing name="Ghost"/></Layer>
                   <Layer name="Front"><Group name="Door"/></Layer></Scene>)");
    stage.SetSize(qrVector2{800, 600});
    // A child left over from before. Building clears the stage first, so this group is missing
    // from the names checked below.
    stage.AddChild(qrObjectTypeRegistry::Create("Group"));
    ASSERT_TRUE(scene.BuildStage(&stage));
    EXPECT_EQ(codes, (std::vector<int>{vylSceneNotifier::kStageCleared, vylSceneNotifier::kStageBuilt}));
    EXPECT_TRUE(scene.IsStaged());
    EXPECT_EQ(ChildNames(stage), (std::vector<std::string>{"Back", "Front"}));
    qrObject* back = stage.GetChild(0);
    // The container is as large as the stage, with position and pivot both at half of it: 800 / 2
    // = 400 and 600 / 2 = 300. The two cancel out, so the layer's origin falls on the stage's
    // origin.
    EXPECT_EQ(back->GetSize(), (qrVector2{800, 600}));
    EXPECT_EQ(back->GetPosition(), (qrVector2{400, 300}));
    EXPECT_EQ(back->GetPivot(), (qrVector2{400, 300}));
    EXPECT_EQ(scene.GetLayerByIndex(0)->GetRoot(), back);
    EXPECT_EQ(ChildNames(*back), (std::vector<std::string>{"Sky"}));
    EXPECT_NE(test::ReadFile("log.txt").find("[Error] Scene: Failed to create object from resource: Ghost"),
              std::string::npos);
    EXPECT_EQ(scene.FindObject("ghost"), nullptr); // no live object
    std::list<vylObject*> named;
    // Goes by the story objects, not the live ones, so it still finds the Ghost that FindObject
    // has just missed.
    scene.CollectObjectsByName("Ghost", named);
    EXPECT_EQ(named.size(), 1u);

    // Released, the objects forget their live objects; the stage still holds them.
    scene.ReleaseInstances();
    // The layer drops its pointer to the container without deleting it. That is why back can still
    // be used two lines further on.
    EXPECT_EQ(scene.GetLayerByIndex(0)->GetRoot(), nullptr);
    EXPECT_EQ(scene.FindObject("Sky"), nullptr);
    EXPECT_EQ(back->GetChildCount(), 1u);
    EXPECT_FALSE(scene.BuildStage(nullptr));
}

TEST_F(SceneTest, ObjectsAreOrderedInTheLayerAndUnderItsRoot) {
    vylScene scene;
    Load(scene, R"(<Scene><Layer><Group name="A"/><Group name="B"/><Group name="C"/></Layer></Scene>)");
    ASSERT_TRUE(scene.BuildStage(&stage));
    vylSceneLayer* layer = scene.GetLayerByIndex(0);
    qrObject* root = layer->GetRoot();
    // Returns the order in the layer and checks on each call that the live children under the root
    // have the same one. Every expectation below thus tests both lists.
    auto order = [&] {
        std::vector<std::string> names;
        for (const auto& object : layer->GetObjects())
            names.push_back(object->GetName());
        EXPECT_EQ(ChildNames(*root), names);
        return names;
    };
    vylObject* a = layer->GetObjects()[0].get();
    vylObject* c = layer->GetObjects()[2].get();
    // Front is the end of the list, which is drawn last, and back is its start: A B C becomes B C
    // A, then moving C to the back gives C B A.
    layer->MoveObjectToFront(a);
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "C", "A"}));
    layer->MoveObjectToBack(c);
    EXPECT_EQ(order(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_TRUE(layer->SetObjectOrder(c, 2)); // count - 1: the end
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "A", "C"}));
    // With three objects the last valid index is 2. An index of 3 is refused and leaves C where it
    // was.
    EXPECT_FALSE(layer->SetObjectOrder(c, 3));
    EXPECT_EQ(layer->IndexOfObject(c), 2);

    auto inserted = std::make_unique<vylObject>();
    qrXML xml = Parse(R"(<Group name="First"/>)");
    inserted->Load(&xml);
    // The live object is made before the insertion, so the layer can place it under its root at
    // the same index.
    inserted->CreateInstance(true);
    // From here the layer owns the object, so the unique_ptr has to let go of it before the
    // insertion.
    vylObject* first = inserted.release();
    layer->InsertObjectAt(first, 0);
    EXPECT_EQ(order(), (std::vector<std::string>{"First", "B", "A", "C"}));
    EXPECT_EQ(first->GetLayer(), layer);

    // Layers: an index equal to the count does nothing.
    vylScene layered;
    Load(layered, R"(<Scene><Layer name="1"/><Layer name="2"/><Layer name="3"/></Scene>)");
    vylSceneLayer* one = layered.GetLayer("1");
    layered.OrderLayer(one, 3);
    EXPECT_EQ(layered.GetLayerOrder(one), 0);
    // Index 2 is the last of three places; moving the layer there and then to 0 brings it back to
    // where it began.
    layered.OrderLayer(one, 2);
    EXPECT_EQ(layered.GetLayerOrder(one), 2);
    layered.OrderLayer(one, 0);
    EXPECT_EQ(layered.GetLayerOrder(one), 0);
}

// An observer may query the scene while it handles the notice, so the object must already be gone
// from both the layer's list and its uid map by then.
TEST_F(SceneTest, ARemovedObjectIsOutOfTheListAndTheMapBeforeItIsAnnounced) {
    vylScene scene;
    Load(scene, R"(<Scene><Layer><Group name="A" uid="1"/><Group name="B" uid="2"/></Layer></Scene>)");
    ASSERT_TRUE(scene.BuildStage(&stage));
    vylSceneLayer* layer = scene.GetLayerByIndex(0);
    vylObject* a = scene.FindObjectByUID(1);
    qrObject* live = a->GetInstance();
    // Starts as true, so the test also fails if no notice with this live object ever arrives.
    bool seenInLayer = true;
    // Runs while RemoveObject is still at work. It filters by the live object, and uses the story
    // object only as an address to look up.
    onChanged = [&](int code, qrObject* object) {
        if (code != vylSceneNotifier::kObjectRemoved || object != live) return;
        seenInLayer = layer->IndexOfObject(a) >= 0 || layer->FindObjectByUID(1) != nullptr;
    };
    // Drops the codes sent by building the stage. What follows is from the removal alone, which
    // sends its code twice.
    codes.clear();
    scene.RemoveObject(a, true);
    EXPECT_FALSE(seenInLayer);
    EXPECT_EQ(codes, (std::vector<int>{vylSceneNotifier::kObjectRemoved, vylSceneNotifier::kObjectRemoved}));
    EXPECT_EQ(layer->GetObjectCount(), 1u);
    EXPECT_EQ(layer->GetRoot()->GetChildCount(), 1u);
    EXPECT_EQ(scene.FindObjectByUID(1), nullptr);

    // Without destroy the object is the caller's, its live object out of the root.
    std::unique_ptr<vylObject> b(scene.FindObjectByUID(2));
    EXPECT_TRUE(layer->RemoveObject(b.get(), false));
    EXPECT_EQ(b->GetLayer(), nullptr);
    EXPECT_EQ(layer->GetRoot()->GetChildCount(), 0u);
    // The object no longer belongs to the layer, so a second removal finds nothing and says so.
    EXPECT_FALSE(layer->RemoveObject(b.get(), false));
    // The live object was taken out of the root, so no parent will delete it. Its holder does so
    // before the story object goes.
    b->DestroyInstance();
}

// A refused AddObject leaves ownership with the caller, so the unique_ptr keeps the object through
// the failed attempts and releases it only after the one that succeeds.
TEST_F(SceneTest, ObjectsAreAddedToTheDefaultLayerOfAStagedScene) {
    vylScene scene;
    Load(scene, R"(<Scene><Layer name="A"/><Layer name="B" locked="true"/></Scene>)");
    auto object = std::make_unique<vylObject>();
    EXPECT_FALSE(scene.AddObject(object.get(), true)); // not staged
    ASSERT_TRUE(scene.BuildStage(&stage));
    // Layer B is locked from the start, so A is the default. Once A is locked too there is none,
    // and an add that doesn't insist fails.
    EXPECT_EQ(scene.GetDefaultLayer(), scene.GetLayer("A"));
    scene.GetLayer("A")->SetLocked(true);
    EXPECT_EQ(scene.GetDefaultLayer(), nullptr);
    EXPECT_FALSE(scene.AddObject(object.get(), false));
    codes.clear();
    EXPECT_TRUE(scene.AddObject(object.get(), true)); // the topmost layer, locked or not
    // The topmost layer is the last one listed, B, although it is locked.
    EXPECT_EQ(object.release()->GetLayer(), scene.GetLayer("B"));
    EXPECT_EQ(codes, (std::vector<int>{vylSceneNotifier::kObjectAdded}));
}

TEST_F(SceneTest, ObjectsAreFoundByNameTypePointAndRectangle) {
    vylScene scene;
    Load(scene, R"(<Scene>
      <Layer name="Back"><Group name="Sky" size="100,100"/><Gradient name="Hill" position="10,10" size="20,20"/></Layer>
      <Layer name="Front" locked="true"><Group name="Door" position="10,10" size="20,20"/></Layer>
      <Layer name="Turned"><Group name="Bar" position="60,60" size="40,4" pivot="20,2" rotation="45d"/></Layer>
    </Scene>)");
    ASSERT_TRUE(scene.BuildStage(&stage));
    // The name is matched without regard to case.
    EXPECT_EQ(scene.FindObject("DOOR"), scene.GetLayer("Front")->GetObjects()[0].get()); // locked or not
    EXPECT_EQ(scene.FindObject(""), nullptr);
    // Hill and Door both cover 10 to 30 on each axis, and Door lies in the higher layer. The point
    // 5.9 is outside both, so it falls through to Sky, which covers 0 to 100.
    EXPECT_EQ(scene.FindObjectAt(15, 15)->GetName(), "Hill"); // the locked door is skipped
    EXPECT_EQ(scene.FindObjectAt(5.9f, 5.9f)->GetName(), "Sky");
    EXPECT_EQ(scene.FindObjectAt(500, 500), nullptr);
    EXPECT_EQ(scene.FindObjectByUID(-1), nullptr);

    std::list<vylObject*> found;
    scene.CollectObjects("Gradient", found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Hill"}));
    found.clear();
    // An empty type matches every type, and locked layers count as well: Sky, Hill, Door and Bar.
    scene.CollectObjects("", found);
    EXPECT_EQ(found.size(), 4u);

    // The bar turned by 45 degrees about its centre (60, 60): a rectangle on its outline finds
    // it, one in a corner of its unrotated bounds does not.
    found.clear();
    // Half the bar's length is 20, which at 45 degrees reaches 20 * 0.707 = 14.1 along each axis.
    // The diagonal from (70, 70) to (72, 72) therefore lies on it. Results come from the back
    // layer to the front.
    scene.CollectObjectsInRect(qrRectF{70, 70, 72, 72}, found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Sky", "Bar"}));
    found.clear();
    // Unrotated, the bar would span 40 to 80 across and 58 to 62 down, which takes in this
    // rectangle. Turned, its furthest corner is at about 60 + 14.1 + 1.4 = 75.5, short of 76.
    scene.CollectObjectsInRect(qrRectF{76, 58, 79, 61}, found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Sky"}));
    found.clear();
    scene.CollectObjectsInRect(qrRectF{200, 200, 300, 300}, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(SceneTest, AgentsAreKeptPerRole) {
    vylScene scene;
    qrObject text;
    auto* gradient = qrObjectTypeRegistry::Create("Gradient");
    // The stage takes ownership of the gradient, while the other agent lives in this function; the
    // scene only keeps pointers to them.
    stage.AddChild(gradient);
    scene.RegisterAgent(vylAgentRole::kDialogue, &text);
    scene.RegisterAgent(vylAgentRole::kDialogue, gradient);
    scene.RegisterAgent(vylAgentRole::kSpeakerName, nullptr); // ignored
    // Without a type the agent registered first is the answer; a type name picks among those of
    // the role.
    EXPECT_EQ(scene.FindAgent(vylAgentRole::kDialogue, nullptr), &text);
    EXPECT_EQ(scene.FindAgent(vylAgentRole::kDialogue, "Gradient"), gradient);
    scene.RegisterAgent(vylAgentRole::kPortrait, &text); // a new role for the same object
    // An object has one role at a time. The new registration took the text out of the dialogue
    // role, so the gradient is now first there.
    EXPECT_EQ(scene.FindAgent(vylAgentRole::kDialogue, nullptr), gradient);
    std::list<qrObject*> portraits;
    scene.CollectAgents(vylAgentRole::kPortrait, portraits);
    EXPECT_EQ(portraits, (std::list<qrObject*>{&text}));
    scene.UnregisterAgent(gradient);
    EXPECT_EQ(scene.FindAgent(vylAgentRole::kDialogue, nullptr), nullptr);
}

// Sky, Hill and Door carry no uid in the text. They are matched across sessions only because both
// loads use the same seed and so generate the same uids.
TEST_F(SceneTest, ASavedStateRestoresObjectsByUidWithoutDuplicatesInANewSession) {
    qrXML state("Scene");
    {
        vylScene scene;
        Load(scene, kScene);
        ASSERT_TRUE(scene.BuildStage(&stage));
        // Changes only the live object, so saving has to take the position from there and not from
        // what the story file said.
        scene.FindObject("Hill")->GetInstance()->SetPositionXY(70, 80);
        // An object made during play, in the middle of the back layer.
        auto made = std::make_unique<vylObject>();
        qrXML xml = Parse(R"(<Group name="Made" uid="555"/>)");
        made->Load(&xml);
        made->CreateInstance(true);
        // Index 1 lies between Sky and Hill, so the restored order shows whether a made object
        // returns to its place or is just appended.
        scene.GetLayer("Back")->InsertObjectAt(made.release(), 1);
        ASSERT_TRUE(scene.SaveState(&state));
    }
    // The next session reads the story again (the layers renamed since) and restores.
    stage.RemoveAllChildren(true);
    std::string renamed = kScene;
    // Replaces the six characters of the quoted name. The layer keeps uid 100, by which the state
    // must find it, since its name no longer matches.
    renamed.replace(renamed.find("\"Back\""), 6, "\"Behind\"");
    vylScene scene;
    Load(scene, renamed);
    ASSERT_TRUE(scene.BuildStage(&stage));
    ASSERT_TRUE(scene.LoadState(&state));
    const vylSceneLayer* back = scene.GetLayer("Behind");
    std::vector<std::string> names;
    for (const auto& object : back->GetObjects())
        names.push_back(object->GetName());
    // Made exists only in the state and is created again. Sky and Hill are already in the scene
    // and are reused, so the list has three entries and not five.
    EXPECT_EQ(names, (std::vector<std::string>{"Sky", "Made", "Hill"}));
    EXPECT_EQ(ChildNames(*back->GetRoot()), names);
    EXPECT_EQ(scene.FindObject("Hill")->GetInstance()->GetPosition(), (qrVector2{70, 80}));
    EXPECT_EQ(scene.GetLayer("Front")->GetObjectCount(), 1u);

    // Restoring twice changes nothing more.
    ASSERT_TRUE(scene.LoadState(&state));
    EXPECT_EQ(back->GetObjectCount(), 3u);
    // A state that lists no layers is valid and is accepted; only a null one is refused.
    qrXML empty("Scene");
    EXPECT_TRUE(scene.LoadState(&empty));
    EXPECT_FALSE(scene.LoadState(nullptr));
}

// Whether a saved state can be restored is known before anything changes: an object rebuilt
// from an element of a type nothing builds would lose its live object, unless it never had
// one (a type the story gave it that this player does not know).
TEST_F(SceneTest, AStateThatCannotRebuildAnObjectIsKnownBeforehand) {
    // Nothing registers Oddity, so object 2 has no live object from the start, while object 1 has
    // one to lose.
    const char* const scene = R"(<Scene><Layer name="Back" uid="100">
        <Group name="Sky" uid="1"/><Oddity name="Odd" uid="2"/></Layer></Scene>)";
    struct Case {
        const char* objects;
        bool restorable;
    };
    // An unknown type is accepted only where the object already had that same type: Oddity passes
    // for uid 2, but Nonsense fails even there. It also fails for uid 1, which has a live object,
    // and for uid 3, which would be new.
    const Case cases[] = {
        {R"(<Group name="Sky" uid="1"/><Group name="New" uid="3"/>)", true},
        {R"(<Oddity name="Odd" uid="2"/>)", true},
        {R"(<Nonsense uid="1"/>)", false},
        {R"(<Nonsense uid="2"/>)", false},
        {R"(<Nonsense uid="3"/>)", false},
    };
    for (const Case& c : cases) {
        vylScene restored;
        Load(restored, scene);
        ASSERT_TRUE(restored.BuildStage(&stage));
        qrXML state = Parse(std::string(R"(<Scene><Layer uid="100">)") + c.objects + "</Layer></Scene>");
        EXPECT_EQ(restored.CheckState(&state), c.restorable) << c.objects;
        // The check has to leave the cursor at the root, because LoadState then reads the same
        // document.
        EXPECT_EQ(state.GetName(), "Scene");
        EXPECT_NE(restored.FindObjectByUID(1)->GetInstance(), nullptr);
        if (c.restorable) {
            EXPECT_TRUE(restored.LoadState(&state)) << c.objects;
        }
        // The stage is shared by all cases, so the containers built for this one are deleted
        // before the next scene is built on it.
        stage.RemoveAllChildren(true);
    }
    vylScene restored;
    Load(restored, scene);
    ASSERT_TRUE(restored.BuildStage(&stage));
    qrXML state = Parse(R"(<Scene><Layer uid="100"><Nonsense uid="1"/></Layer></Scene>)");
    // LoadState refuses such a state by itself, even when the caller didn't run the check first.
    EXPECT_FALSE(restored.LoadState(&state));
    EXPECT_FALSE(restored.CheckState(nullptr));
}

} // namespace
