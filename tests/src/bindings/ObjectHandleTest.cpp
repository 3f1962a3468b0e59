// Script object handles: reads and writes on the live object or the definition, the handle
// on nothing, weak handles across an object's end, Destroy through the graveyard, the serial
// uids of bare handles, variables, and every common member declared as scripts call it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "app/qrEngineObjectTypes.h"
#include "bindings/ASObject.h"
#include "core/qrXML.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylCastManager.h"
#include "story/vylGraveyard.h"
#include "story/vylObject.h"
#include "story/vylProjectManager.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayerLink.h"

namespace {

// Stands in for the story player, so that the tests below can choose whether a story counts as
// running; Destroy, SetPersistent and handler assignments depend on that. The fixture loads story
// objects from markup into a layer and hands one to scripts through held(), while the script
// global kept carries a handle from one statement to the next. Most checks compare three views of
// the same object: what the script reads, the attributes of the definition, and the live object if
// one was created. Tests that create a live object put it on a local stage.
class Playing : public vylStoryPlayerLink {
public:
    explicit Playing(bool running) : running_(running) { SetCurrent(this); }
    // Clears the current player instead of restoring an earlier one, so two of these must not
    // overlap. The Destroy test closes the block of the stopped player before it makes the running
    // one.
    ~Playing() override { SetCurrent(nullptr); }
    bool IsRunning() const override { return running_; }
    vylPage* GetPreviousPage() const override { return nullptr; }
    vylActionRunner* GetActionRunner() override { return nullptr; }

private:
    bool running_;
};

class ObjectHandleTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() {
        // The registry outlives a single suite and other suites register the same types, so one
        // known type name is checked first to avoid registering twice.
        if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
    }
    // A variable declared inside an executed statement ends with that statement; a global of a
    // built script lasts, which the tests on vanished objects rely on.
    ObjectHandleTest() { EXPECT_TRUE(BuildScripts({{"globals", "Object@ kept;"}})); }
    // This body runs before the layer and the services are destroyed, so the held handle is let go
    // while they still exist.
    ~ObjectHandleTest() override { SetHeld(nullptr); }

    // A story object of the layer, loaded from the markup; no live object.
    vylObject* Add(const std::string& markup) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse(markup));
        auto* object = new vylObject();
        EXPECT_TRUE(object->Load(&xml));
        layer.AddObject(object);
        return object;
    }
    bool Run(const std::string& statement) { return engine->ExecuteString(statement); }
    std::string Attribute(const vylObject* object, const std::string& name) {
        // GetStringAttribute leaves the text alone when the attribute is missing, so this marker
        // tells a missing attribute from an empty one.
        std::string text = "<absent>";
        object->GetStringAttribute(name, text);
        return text;
    }
    std::string Logged() { return lines.empty() ? "<nothing>" : lines.back(); }

    test::ScopedStoryServices services;
    vylSceneLayer layer{"Main"};
};

TEST_F(ObjectHandleTest, WithoutALiveObjectTheDefinitionIsReadAndWritten) {
    vylObject* door = Add(R"(<Image name="Door" uid="7"/>)");
    SetHeld(new ASObject(door));
    ASSERT_TRUE(
        Run("held().position = Vector2(10, 20); log('' + held().position.x + ',' + held().position.y);"));
    EXPECT_EQ(Attribute(door, "position"), "10,20");
    EXPECT_EQ(Logged(), "10,20");
    // A scale that the definition does not give reads as 0, not as 1.
    ASSERT_TRUE(Run("log('' + held().scale);"));
    EXPECT_EQ(Logged(), "0");
    ASSERT_TRUE(Run("held().opacity = 0.5;"));
    // The opacity becomes the leading alpha byte: 0.5 * 255 = 127.5, cut to 127, which is 7F. The
    // colour was not set, so the rest is white.
    EXPECT_EQ(Attribute(door, "color"), "#7FFFFFFF");
    // A number outside the known modes is dropped without stopping the script, and the attribute
    // stays missing. BLEND_ADD is then recorded by its number, 2.
    ASSERT_TRUE(Run("held().blending = BlendingMode(3);"));
    EXPECT_EQ(Attribute(door, "blending"), "<absent>");
    ASSERT_TRUE(Run("held().blending = BLEND_ADD;"));
    EXPECT_EQ(Attribute(door, "blending"), "2");
    ASSERT_TRUE(Run("log(held().AsString());"));
    EXPECT_EQ(Logged(), "Door <Image> (UID = 7)");
    // Before play a handler name goes into the definition.
    ASSERT_TRUE(Run("held().OnMouseClick = 'Open';"));
    EXPECT_EQ(Attribute(door, "OnMouseClick"), "Open");
    EXPECT_EQ(door->GetHandler(vylObject::kOnMouseClick), "Open");
}

TEST_F(ObjectHandleTest, WithALiveObjectTheLiveObjectChanges) {
    qrObject stage;
    vylObject* door = Add(R"(<Group name="Door"/>)");
    qrObject* live = stage.AddChild(door->CreateInstance(true));
    for (int i = 0; i < 5; ++i)
        live->AddChild(new qrObject(nullptr, "child" + std::to_string(i)));
    live->SetColorRGBA(1, 1, 1, 0.5f);
    SetHeld(new ASObject(door));
    // SetColor with three values keeps the live alpha of 0.5, while the definition gets a colour
    // of six digits with no alpha. Assigning to position.x must reach the object itself and not a
    // temporary copy of the vector.
    ASSERT_TRUE(Run("held().SetColor(1, 0, 0); held().position.x = 3;"));
    EXPECT_FLOAT_EQ(live->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(live->GetColor().g, 0.0f);
    EXPECT_EQ(Attribute(door, "color"), "#FF0000");
    EXPECT_FLOAT_EQ(live->GetPosition().x, 3.0f);
    // The five children have indices 0 to 4, so index 5 is the first one past the end and gives
    // null instead of an error.
    ASSERT_TRUE(Run("log((held().GetChild(5) is null) + ' ' + held().GetChild(4).name + ' ' + "
                    "held().GetChild('child2').parent.name + ' ' + held().IsOfType('Object'));"));
    EXPECT_EQ(Logged(), "true child4 Door true");
}

TEST_F(ObjectHandleTest, AnOpacitySteppedPastItsEndIsReadBackAsWrittenAndPackedAsTheEndItPassed) {
    qrObject stage;
    vylObject* door = Add(R"(<Image name="Door"/>)");
    qrObject* live = stage.AddChild(door->CreateInstance(true));
    SetHeld(new ASObject(door));
    // The plainest fade-out: its last step passes 0.
    ASSERT_TRUE(Run("while (held().opacity > 0) held().opacity = held().opacity - 0.15; "
                    "log('' + held().opacity);"));
    // Six steps of 0.15 lead from 1 to 0.1, which is still above 0, so a seventh runs and ends at
    // -0.05. The script must read that value back unclamped, or its own arithmetic would drift
    // from what it wrote.
    EXPECT_EQ(Logged(), "-0.05");
    EXPECT_NEAR(live->GetColor().a, -0.05f, 1e-5f);
    // Only the packed colour is limited to the range 0 to 1. Without that, the negative alpha
    // would wrap round to a high byte and the faded object would show again.
    EXPECT_EQ(live->GetColor().ToARGB(), 0x00FFFFFFu); // was 0xF4: drawn at 96 %
    EXPECT_EQ(Attribute(door, "color"), "#00FFFFFF");
    // A fade-in by 0.3 from 0 passes 1.
    ASSERT_TRUE(Run("held().opacity = 0; while (held().opacity < 1) held().opacity = held().opacity + 0.3; "
                    "log('' + held().opacity);"));
    // Three steps reach 0.9, still below 1, so the fourth ends at 1.2. Packing takes it as full
    // opacity.
    EXPECT_EQ(Logged(), "1.2");
    EXPECT_EQ(live->GetColor().ToARGB(), 0xFFFFFFFFu); // was 0x32: drawn at a fifth
    EXPECT_EQ(Attribute(door, "color"), "#FFFFFFFF");  // alpha not exactly 1: eight digits
}

TEST_F(ObjectHandleTest, AHandleOnAnObjectThatIsGoneRefersToNothing) {
    qrObject stage;
    vylObject* door = Add(R"(<Group name="Door" uid="9"/>)");
    stage.AddChild(door->CreateInstance(true));
    SetHeld(new ASObject(door));
    ASSERT_TRUE(Run("@kept = held(); @held().GetChild(0) is null;"));
    // From here the script global is the only handle left, so what follows tests a handle that
    // outlives its object.
    SetHeld(nullptr);
    // The page goes: the live object first, then the story object.
    door->DestroyInstance();
    ASSERT_TRUE(Run("log(kept.name + '|' + kept.GetUID());"));
    EXPECT_EQ(Logged(), "|9"); // a story object is nameless without its live object
    // With the story object gone too, writes and calls through the handle do nothing and reads
    // give empty values: no name, uid 0, invisible, no children. The script itself runs on to its
    // end.
    ASSERT_TRUE(layer.RemoveObject(door, true));
    ASSERT_TRUE(
        Run("kept.position = Vector2(1, 1); kept.Show(0); log(kept.name + '|' + kept.GetUID() + '|' + "
            "kept.visible + '|' + kept.GetChildCount());"));
    EXPECT_EQ(Logged(), "|0|false|0");
    // Its variables are gone with it: asking for one stops the script, nothing is made.
    EXPECT_FALSE(Run("kept['visits'] = 1;"));
}

TEST_F(ObjectHandleTest, BareHandlesAreKeyedBySerialsThatAreNeverReused) {
    vylProjectManager::Instance();
    auto first = std::make_unique<qrObject>(nullptr, "spark");
    auto* a = new ASObject(first.get());
    auto* b = new ASObject(first.get());
    // Both handles were made from the plain scene object with no story object behind it. They must
    // agree on one uid, because variables are stored under it: a second handle has to find what
    // the first one stored.
    EXPECT_EQ(a->GetUID(), b->GetUID());
    EXPECT_NE(a->GetUID(), 0u);
    SetHeld(new ASObject(first.get()));
    ASSERT_TRUE(Run("held()['hits'] = 3;"));
    first.reset();
    // A handle whose object has ended reports 0, the value that never names an object.
    EXPECT_EQ(a->GetUID(), 0u);
    auto second = std::make_unique<qrObject>(nullptr, "spark"); // most likely at the same address
    // If the key came from the address, the new object could find the 3 stored for the old one.
    // The empty text shows that it got a serial of its own.
    SetHeld(new ASObject(second.get()));
    ASSERT_TRUE(Run("log(held()['hits'].AsString());"));
    EXPECT_EQ(Logged(), "");
    // These two were never passed to SetHeld, so the test gives up their references itself.
    a->Release();
    b->Release();
}

TEST_F(ObjectHandleTest, DestroyRemovesTheObjectThroughTheGraveyardAndTheCast) {
    qrObject stage;
    vylObject* door = Add(R"(<Group name="Door"/>)");
    // The stage is local to the test but the layer belongs to the fixture and outlives it, so the
    // root must be reset to null before the test ends.
    layer.SetRoot(&stage);
    stage.AddChild(door->CreateInstance(true));
    SetHeld(new ASObject(door));
    {
        // The player exists but is not running, so both calls only log a warning and the object
        // stays in the layer.
        Playing stopped(false);
        ASSERT_TRUE(Run("held().Destroy(); held().SetPersistent(0);"));
        EXPECT_NE(LogText().find("[Warning] Scripts are only allowed to destroy objects during play"),
                  std::string::npos);
        EXPECT_NE(
            LogText().find("[Warning] Scripts are only allowed to alter object persistence during play"),
            std::string::npos);
        EXPECT_EQ(layer.GetObjectCount(), 1u);
    }
    vylStoryManager structure;
    structure.GetCast().SetActorObject("hero", door);
    Playing playing(true);
    // Destroy empties the script handles at once, so only a weak reference made here can show when
    // the object is really deleted.
    qrWeakRef<vylObject> watch(door);
    {
        // Destroy takes the object out of the layer, the stage and the cast straight away, but it
        // lives on until the graveyard ends with this block. Code still working on the object
        // during the call therefore does not lose it underneath itself.
        vylGraveyard graveyard;
        ASSERT_TRUE(Run("@kept = held(); held().Destroy(); log(kept.name + '|' + held().GetUID());"));
        EXPECT_EQ(Logged(), "|0");
        EXPECT_EQ(layer.GetObjectCount(), 0u);
        EXPECT_EQ(stage.GetChildCount(), 0u);
        EXPECT_EQ(structure.GetCast().GetActorObject("hero"), nullptr);
        EXPECT_NE(watch.Get(), nullptr); // still buried
    }
    EXPECT_EQ(watch.Get(), nullptr);
    layer.SetRoot(nullptr);
}

TEST_F(ObjectHandleTest, ATimedDestroyTakesTheLiveObjectLaterAndTheStoryObjectForgetsIt) {
    qrObject stage;
    vylObject* door = Add(R"(<Group name="Door"/>)");
    layer.SetRoot(&stage);
    stage.AddChild(door->CreateInstance(true));
    SetHeld(new ASObject(door));
    Playing playing(true);
    ASSERT_TRUE(Run("held().Destroy(1.5);"));
    // The first update uses 1.0 of the 1.5 seconds, so the live object must still be there; the
    // next three carry the time well past the end.
    stage.Update(1.0f);
    EXPECT_NE(door->GetInstance(), nullptr);
    for (int i = 0; i < 3; ++i)
        stage.Update(1.0f);
    EXPECT_EQ(stage.GetChildCount(), 0u);
    // The story object itself is not deleted, so its pointers to the live object, the mouse
    // handler's target among them, must be cleared or they would dangle.
    EXPECT_EQ(door->GetInstance(), nullptr);
    EXPECT_EQ(door->GetMouseHandler().GetTarget(), nullptr);
    EXPECT_EQ(layer.FindObjectByName("Door"), nullptr);
    ASSERT_TRUE(Run("log(held().name + '|' + held().visible);"));
    EXPECT_EQ(Logged(), "Door|false"); // the definition answers now
    layer.SetRoot(nullptr);
}

TEST_F(ObjectHandleTest, PersistenceAndHandlersDuringPlay) {
    vylObject* door = Add(R"(<Group name="Door"/>)");
    SetHeld(new ASObject(door));
    Playing playing(true);
    ASSERT_TRUE(Run("held().SetPersistent(0);"));
    EXPECT_TRUE(door->IsNotSaved());
    ASSERT_TRUE(Run("held().SetPersistent(1); held().OnMouseClick = 'Open';"));
    EXPECT_FALSE(door->IsNotSaved());
    EXPECT_EQ(door->GetHandler(vylObject::kOnMouseClick), "Open");
    // During play a handler changes only the running object. Before play the same assignment also
    // writes the attribute, as the first handle test shows.
    EXPECT_EQ(Attribute(door, "OnMouseClick"), "<absent>");
}

// Every common member, as scripts call them: a misspelt or missing declaration fails the build.
TEST_F(ObjectHandleTest, EveryMemberIsDeclared) {
    // The function is compiled and never called, so no object is needed. Properties are both read
    // and assigned, because a getter and a setter are declared separately and one could be missing
    // alone.
    ASSERT_TRUE(BuildScripts({{"all", R"(
void all(Object@ o) {
    Vector2 v = o.position + o.pivot + o.size;
    float f = o.scale + o.rotation + o.red + o.green + o.blue + o.opacity;
    bool b = o.visible || o.pixelated || o.IsMouseOver() || o.IsOfType('Image');
    string s = o.name + o.type + o.AsString() + o.OnUpdate + o.OnShow + o.OnHide + o.OnCreate + o.OnDestroy
        + o.OnMouseEnter + o.OnMouseLeave + o.OnMouseClick + o.OnMouseRelease + o.OnMouseMove + o.OnMouseWheel;
    o.position = v; o.pivot = v; o.size = v; o.scale = f; o.rotation = f; o.visible = b; o.name = s;
    o.red = f; o.green = f; o.blue = f; o.opacity = f;
    o.OnUpdate = s; o.OnShow = s; o.OnHide = s; o.OnCreate = s; o.OnDestroy = s; o.OnMouseEnter = s;
    o.OnMouseLeave = s; o.OnMouseClick = s; o.OnMouseRelease = s; o.OnMouseMove = s; o.OnMouseWheel = s;
    o.blending = o.blending; o.pixelated = b;
    Color c = o.GetColor(); o.SetColor(c); o.SetColor(1, 1, 1); o.SetColor(1, 1, 1, 1);
    Object@ p = o.parent; @p = o.GetChild(0); @p = o.GetChild('x');
    uint n = o.GetChildCount(); UID u = o.GetUID();
    o.Hide(0); o.Show(0); o.Refresh(); o.Destroy(1); o.Destroy(); o.SetPersistent(1);
}
)"}}));
}

} // namespace
