// Story objects: their definitions and the live objects built from them, property bindings
// linked to game variables, placement, showing and hiding, mouse notes, scripted events run in
// the script engine, the property sheet, and the object factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "core/qrDebug.h"
#include "core/qrWeakRef.h"
#include "input/qrInputManager.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "script/ASVariant.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylObject.h"
#include "story/vylObjectFactory.h"
#include "story/vylProjectManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicScriptProvider.h"
#include "story/vylSceneLayer.h"

namespace {

using storytest::Parse;

// The definition sets up three cases: "left" has a binding and a variable, "width" has a binding
// but no variable, and "gone" has a variable but no binding. The handler text "Reveal" differs
// from the name "Door", so a test can tell binding by handler from binding by name.
const char* const kDoor = R"(<Group name="Door" position="5,6" size="10,20" OnShow="Reveal">
  <Binding name="left" attribute="position.left"/>
  <Binding name="width" attribute="size.width"/>
  <Connect socket="left" var="doorX"/>
  <Connect socket="gone" var="other"/>
</Group>)";

// Order of teardown matters here. A test's local story objects go first, with their mouse
// handlers, then TearDown drops the input manager those handlers register with. After that the
// members go in reverse: the stage with its live objects, the work directory, and last the story
// services.
class ObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void TearDown() override { qrInputManager::Destroy(); }
    // A story object loaded from `text`.
    std::unique_ptr<vylObject> Make(const std::string& text) {
        // The parsed document is a local that dies on return, so whatever the tests read later has
        // to be held by the object itself.
        qrXML xml = Parse(text);
        auto object = std::make_unique<vylObject>();
        // A failed load is reported but the object is still returned: gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(object->Load(&xml));
        return object;
    }
    // The object's live object, built and put on the stage (which deletes it at the end).
    qrObject* Build(vylObject& object) {
        qrObject* live = object.CreateInstance(true);
        EXPECT_NE(live, nullptr);
        return stage.AddChild(live);
    }
    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    qrObject stage;
};

TEST_F(ObjectTest, DefinitionsAreCopiedAndWrittenBackWithTheirUid) {
    vylObject fresh;
    // With nothing loaded the type name falls back to "Objects", which the type registry cannot
    // build, so CreateInstance gives null instead of an empty live object.
    EXPECT_EQ(fresh.GetTypeName(), "Objects");
    EXPECT_EQ(fresh.CreateInstance(true), nullptr); // "Objects" is no scene-object type
    EXPECT_FALSE(fresh.Load(nullptr));

    auto door = Make(R"(<Group name="Door" uid="42" size="3,4"/>)");
    EXPECT_EQ(door->GetName(), "Door");
    EXPECT_EQ(door->GetUID(), 42);
    EXPECT_EQ(door->GetTypeName(), "Group");
    EXPECT_FALSE(door->IsA("Group")); // no live object yet

    qrXML layer("Layer");
    // Both saves append to the same "Layer" element. This one runs while the uid is still 42, the
    // next after SetUID(7), so the children read 42 and then 7.
    EXPECT_TRUE(door->Save(&layer, false));
    door->SetUID(7);
    EXPECT_TRUE(door->Save(&layer, true));
    EXPECT_EQ(layer.GetName(), "Layer"); // the cursor stays
    ASSERT_TRUE(layer.EnterFirstChild());
    EXPECT_EQ(layer.ReadString("size", ""), "3,4");
    EXPECT_EQ(layer.ReadInt("uid", 0), 42); // the definition as read
    ASSERT_TRUE(layer.NextElement());
    EXPECT_EQ(layer.ReadInt("uid", 0), 7);
    // The cursor has to return to "Layer": the next Save writes below the element the cursor is
    // on, and CountChildren counts there too.
    layer.LeaveChild();

    door->SetNotSaved(true);
    // An object marked as not saved reports success yet writes nothing, so the count stays at the
    // two elements from before. A null target is a failure.
    EXPECT_TRUE(door->Save(&layer, true));
    EXPECT_EQ(layer.CountChildren("Group"), 2);
    EXPECT_FALSE(door->Save(nullptr, true));

    std::string text;
    EXPECT_TRUE(door->GetStringAttribute("size", text));
    EXPECT_EQ(text, "3,4");
    // The starting value differs from the stored one, so a read that left it untouched would show.
    // A missing attribute does the reverse below: the call returns false and the caller's 5.0
    // stays.
    qrVector2 size{9, 9};
    EXPECT_TRUE(door->GetVector2Attribute("size", size));
    EXPECT_EQ(size, (qrVector2{3, 4}));
    float missing = 5.0f;
    EXPECT_FALSE(door->GetFloatAttribute("scale", missing));
    EXPECT_EQ(missing, 5.0f);
    door->SetAttribute("font", "serif");
    EXPECT_TRUE(door->GetStringAttribute("font", text));
    EXPECT_EQ(text, "serif");
    // Attributes written later replace theirs where they stand; new ones follow the rest.
    door->SetNotSaved(false);
    door->SetAttribute("size", "8,8");
    door->SetAttribute("rotation", "1");
    // "font" was first added before "rotation", so replacing it keeps it ahead: the element ends
    // up as name, uid, size, font, rotation, with size and font changed where they stood.
    door->SetAttribute("font", "sans");
    qrXML written("Layer");
    // With false the stored definition is written as it is, so the uid reads 42 although SetUID
    // made it 7. Neither SetUID nor the earlier saves with true changed the definition itself.
    ASSERT_TRUE(door->Save(&written, false));
    ASSERT_TRUE(written.EnterFirstChild());
    EXPECT_EQ(written.ElementToString(),
              R"(<Group name="Door" uid="42" size="8,8" font="sans" rotation="1"/>)");
}

// What a scene's bound counts of an object: itself, whatever its type, and every element inside
// it that names an object type.
TEST_F(ObjectTest, AnObjectCountsTheSceneObjectsBuildingItMakes) {
    EXPECT_EQ(vylObject().GetSceneObjectCount(), 1u);
    EXPECT_EQ(Make(R"(<Nonsense><Trait/></Nonsense>)")->GetSceneObjectCount(), 1u);
    // The outer Group counts 1, Image 2, the inner Group 3, Text 4 and the Group inside Other 5.
    // Traits, Fade and Other name no object type and add nothing, but the search still goes down
    // into them.
    EXPECT_EQ(
        Make(
            R"(<Group><Image/><Traits><Fade/></Traits><Group><Text/><Other><Group/></Other></Group></Group>)")
            ->GetSceneObjectCount(),
        5u);
}

TEST_F(ObjectTest, LiveObjectsAreBuiltAttachedAndDestroyed) {
    auto door = Make(kDoor);
    // The new live object stands in no tree yet. The story object points to it, and so does its
    // mouse handler, which needs a target to test the pointer against.
    qrObject* live = door->CreateInstance(true);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(door->GetInstance(), live);
    EXPECT_EQ(door->GetMouseHandler().GetTarget(), live);
    EXPECT_TRUE(door->IsA("Group"));
    EXPECT_EQ(live->GetPosition(), (qrVector2{5, 6}));
    EXPECT_EQ(door->GetHandler(vylObject::kOnShow), "Reveal");

    // A parent keeps the live object; destroying the instance takes it out first.
    qrObject stage;
    // This local stage hides the fixture's member of the same name, so the child counts below
    // concern this tree alone.
    stage.AddChild(live);
    live->SetName("Renamed");
    // While a live object exists the name is read from it, so a rename made on the live object
    // shows through the story object at once.
    EXPECT_EQ(door->GetName(), "Renamed");
    door->DestroyInstance();
    EXPECT_EQ(stage.GetChildCount(), 0u);
    EXPECT_EQ(door->GetInstance(), nullptr);
    EXPECT_EQ(door->GetName(), ""); // until the next instance

    // Attaching an object makes the definition and the name follow it.
    auto* other = qrObjectTypeRegistry::Create("Gradient");
    other->SetName("Sunset");
    stage.AddChild(other);
    // The object is already on stage, and attaching it does not move it. Name and type come from
    // the new live object, while attributes that belong to the story object, such as OnShow, are
    // carried over to the rewritten definition.
    door->AttachInstance(other, false);
    EXPECT_EQ(door->GetName(), "Sunset");
    EXPECT_EQ(door->GetTypeName(), "Gradient");
    EXPECT_EQ(door->OpenDefinition()->GetName(), "Gradient");
    EXPECT_EQ(door->OpenDefinition()->ReadString("OnShow", ""), "Reveal");

    // Detached, the live object stays with the tree and the definition with the story object.
    door->GetMouseHandler().SetActive(true);
    // Passing null detaches without deleting: the stage still has its child. Name and type survive
    // here, unlike after DestroyInstance, which leaves the name empty. The handler was switched on
    // just before so that its switching off can be seen.
    EXPECT_EQ(door->AttachInstance(nullptr, false), nullptr);
    EXPECT_FALSE(door->GetMouseHandler().IsActive());
    EXPECT_EQ(stage.GetChildCount(), 1u);
    EXPECT_EQ(door->GetName(), "Sunset");
    EXPECT_EQ(door->GetTypeName(), "Gradient");
}

TEST_F(ObjectTest, WeakReferencesReadNullOnceTheObjectOrItsLiveObjectIsGone) {
    qrObject stage;
    vylSceneLayer layer("Front");
    // Ownership passes to the layer with AddObject, so the plain pointer is good until
    // RemoveObject is called with true, which deletes the object.
    vylObject* door = Make(kDoor).release();
    layer.AddObject(door);
    qrWeakRef<vylObject> toDoor(door);
    qrWeakRef<qrObject> toLive(Build(*door));
    EXPECT_EQ(toLive.Get(), door->GetInstance());

    // The two lifetimes are ended one at a time: destroying the live object clears its reference
    // while the one to the story object still resolves. The second clears once the layer deletes
    // the story object.
    door->DestroyInstance();
    EXPECT_EQ(toLive.Get(), nullptr);
    EXPECT_EQ(toDoor.Get(), door);

    ASSERT_TRUE(layer.RemoveObject(door, true));
    EXPECT_EQ(toDoor.Get(), nullptr);
}

TEST_F(ObjectTest, PropertyBindingsFollowTheSocketsTheObjectOffers) {
    auto door = Make(kDoor);
    Build(*door);
    // "gone" is not offered and is dropped; "width" is offered without a variable.
    const std::map<std::string, std::string> expected{{"left", "doorX"}, {"width", ""}};
    EXPECT_EQ(door->GetPropertyBindings(), expected);

    // Capturing rewrites the definition from the current state, bindings included. Without it the
    // save would write the Connect elements as they were read, with "gone" and without "width".
    door->CaptureDefinition(0);
    qrXML saved("Layer");
    door->Save(&saved, false);
    ASSERT_TRUE(saved.EnterChild("Group"));
    EXPECT_EQ(saved.ReadString("OnShow", ""), "Reveal");
    ASSERT_TRUE(saved.EnterChild("Connect"));
    EXPECT_EQ(saved.ReadString("socket", ""), "left");
    EXPECT_EQ(saved.ReadString("var", "?"), "doorX");
    ASSERT_TRUE(saved.NextSibling("Connect"));
    EXPECT_EQ(saved.ReadString("socket", ""), "width");
    // An empty variable is written as an empty attribute instead of being left out. HasAttribute
    // and the "?" default tell the two apart.
    EXPECT_TRUE(saved.HasAttribute("var"));
    EXPECT_EQ(saved.ReadString("var", "?"), "");
    EXPECT_FALSE(saved.NextSibling("Connect"));
}

TEST_F(ObjectTest, VariableLinksWriteTheVariableIntoTheSocketWhileAStoryPlays) {
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    // The variable gets its value before anything is linked, so the 40 found after BindScripts
    // proves that linking itself writes the current value, replacing the 5 from the definition.
    memory.GetVariable("doorX", true)->SetString("40");
    auto door = Make(kDoor);
    qrObject* live = Build(*door);
    ASSERT_NE(live, nullptr);

    door->BindScripts(); // no story plays: no links
    EXPECT_EQ(door->GetVariableLinkCount(), 0u);

    // A story plays for as long as this object lives, which is what lets the second BindScripts
    // make links. Of the two bindings only "left" names a variable, hence one link.
    storytest::TestPlayer player;
    door->BindScripts();
    EXPECT_EQ(door->GetVariableLinkCount(), 1u);
    EXPECT_EQ(live->GetPosition().x, 40.0f);
    // Setting the variable moves the live object straight away, with no Update in between.
    memory.GetVariable("doorX", false)->SetString("12.5");
    EXPECT_EQ(live->GetPosition().x, 12.5f);

    // Erasing the variable leaves the link on nothing; a later variable of that name is new.
    EXPECT_TRUE(memory.EraseVariable("doorX"));
    memory.GetVariable("doorX", true)->SetString("99");
    EXPECT_EQ(live->GetPosition().x, 12.5f);
    door->DestroyInstance();
    EXPECT_EQ(door->GetVariableLinkCount(), 0u);
}

TEST_F(ObjectTest, PlacementGoesToTheLiveObjectAndTheDefinition) {
    auto door = Make(R"(<Group size="8,9" rotation="90d"/>)");
    // Without a live object the placement is read from the definition: "90d" is ninety degrees, a
    // quarter turn, which comes out as 1.5707964 radians.
    vylObjectTransform unbuilt = door->GetTransform();
    EXPECT_EQ(unbuilt.size, (qrVector2{8, 9}));
    EXPECT_FLOAT_EQ(unbuilt.rotation, 1.5707964f);
    EXPECT_EQ(unbuilt.scale, 1.0f); // missing: as the loader reads it

    qrObject* live = Build(*door);
    vylObjectTransform transform;
    transform.position = {1, 2};
    transform.pivot = {3, 4};
    transform.size = {50, 60};
    // Zero is the edge case: the live object takes 1e-8 in its place, while the definition keeps
    // the 0 that was asked for, so the two differ on purpose in the checks below.
    transform.scale = 0.0f;
    transform.rotation = 0.5f;
    door->SetTransform(transform);
    EXPECT_EQ(live->GetScale(), 1e-8f);
    EXPECT_EQ(live->GetSize(), (qrVector2{50, 60}));
    std::string scale;
    door->GetStringAttribute("scale", scale);
    EXPECT_EQ(scale, "0");
    transform.scale = 2.0f;
    door->SetTransform(transform);
    EXPECT_EQ(live->GetScale(), 2.0f);
    EXPECT_EQ(door->GetTransform().pivot, (qrVector2{3, 4}));
}

TEST_F(ObjectTest, ShowingAndHidingWithoutHandlersIsImmediateOrAFade) {
    // This definition names an OnShow handler, but BindScripts is not called, so no event is bound
    // and the paths without a handler are taken.
    auto door = Make(kDoor);
    door->ChangeVisibility(vylObject::kShow, 0.0f); // nothing without a live object
    qrObject* live = Build(*door);

    live->SetOpacity(0.5f);
    live->SetVisible(false);
    // With a duration of zero, showing sets full opacity as well as visibility, whereas hiding
    // further down leaves the opacity at 0.5.
    door->ChangeVisibility(vylObject::kShow, 0.0f);
    EXPECT_EQ(live->GetOpacity(), 1.0f);
    EXPECT_TRUE(live->IsVisible());

    live->SetOpacity(0.5f);
    door->ChangeVisibility(vylObject::kHide, 0.0f);
    EXPECT_FALSE(live->IsVisible());
    EXPECT_EQ(live->GetOpacity(), 0.5f); // only hidden

    door->ChangeVisibility(vylObject::kShow, 2.0f);
    door->ChangeVisibility(vylObject::kShow, 1.0f); // replaces the first fade
    ASSERT_EQ(live->GetModifiers().size(), 1u);
    EXPECT_EQ(live->GetModifiers()[0]->GetTypeKey(), qrObjectModAlpha::kKey);
    // One second completes the fade that replaced the first. Had the two-second fade remained, it
    // would be only halfway through its time and short of full opacity.
    live->UpdateModifiers(1.0f);
    EXPECT_EQ(live->GetOpacity(), 1.0f);
    EXPECT_EQ(door->GetPendingVisibility(), vylObject::kNoChange);
}

TEST_F(ObjectTest, MouseNotesFollowThePointerOverTheTarget) {
    auto door = Make(R"(<Group size="10,10"/>)");
    qrObject* live = Build(*door);
    vylObjectMouseHandler& mouse = door->GetMouseHandler();
    qrInputManager* input = qrInputManager::Instance();
    mouse.SetActive(true);
    EXPECT_TRUE(mouse.IsRegistered());

    qrMouseEvent over(5, 5);
    mouse.OnMouseMove(over); // no story plays
    EXPECT_FALSE(mouse.IsHovering());

    storytest::TestPlayer player;
    mouse.OnMouseMove(over);
    EXPECT_TRUE(mouse.IsHovering());
    // The right button's press and release are noted as button 3. A left release without a left
    // press before it is ignored, so TakeUp stays false until OnRightUp.
    qrMouseEvent press(5, 5);
    mouse.OnRightDown(press);
    mouse.OnMouseUp(press); // the left button was not held
    EXPECT_FALSE(mouse.TakeUp());
    mouse.OnRightUp(press);
    EXPECT_TRUE(mouse.TakeEntered());
    EXPECT_TRUE(mouse.TakeMoved());
    EXPECT_TRUE(mouse.TakeDown());
    EXPECT_EQ(mouse.GetDownButton(), 3);
    EXPECT_TRUE(mouse.TakeUp());
    EXPECT_EQ(mouse.GetUpButton(), 3);
    // Taking a note clears it: the same call returned true a few lines above.
    EXPECT_FALSE(mouse.TakeEntered());

    // A wheel over the object stops at its handler; older listeners never see it.
    struct Older : qrMouseListener {
        int wheels = 0;
        void OnMouseWheel(qrMouseEvent&) override { ++wheels; }
    };
    Older older;
    input->AddMouseListener(&older);
    // The first object covers the same area, so its handler is switched off to leave the wheel to
    // the second one. Listeners are asked from the newest to the oldest, which is why the second
    // handler is activated after "older" was added.
    door->GetMouseHandler().SetActive(false);
    auto other = Make(R"(<Group size="10,10"/>)");
    Build(*other);
    other->GetMouseHandler().SetActive(true); // newer than `older`
    // The pointer is moved over the object first, since the wheel event carries its step count,
    // here -2, and no position.
    input->DispatchEvent(8, 5, 5);
    EXPECT_TRUE(input->DispatchEvent(9, -2, 0));
    EXPECT_EQ(older.wheels, 0);
    EXPECT_TRUE(other->GetMouseHandler().TakeWheel());
    EXPECT_EQ(other->GetMouseHandler().GetWheelSteps(), -2);

    input->DispatchEvent(8, 50, 50);
    EXPECT_TRUE(other->GetMouseHandler().TakeLeft());
    other->GetMouseHandler().Reset();
    EXPECT_FALSE(other->GetMouseHandler().IsHovering());
    // The listener is a local, registered by address, while the input manager lives on until
    // TearDown, so it has to be taken out before the test returns.
    input->RemoveMouseListener(&older);
    (void)live;
}

TEST_F(ObjectTest, RestoringReplacesTheLiveObjectInItsPlace) {
    auto door = Make(R"(<Group name="Door" uid="5" size="1,1"/>)");
    qrObject stage;
    // Neighbours on both sides make the place checkable: the restored object must be child 1 of 3,
    // neither appended at the end nor put first.
    qrObject* first = stage.AddChild(qrObjectTypeRegistry::Create("Group"));
    stage.AddChild(door->CreateInstance(true));
    qrObject* last = stage.AddChild(qrObjectTypeRegistry::Create("Group"));

    qrXML saved = Parse(R"(<Group name="Door" uid="5" size="30,40"/>)");
    EXPECT_TRUE(door->RestoreFromElement(&saved));
    ASSERT_EQ(stage.GetChildCount(), 3u);
    EXPECT_EQ(stage.GetChild(0), first);
    EXPECT_EQ(stage.GetChild(1), door->GetInstance());
    EXPECT_EQ(stage.GetChild(2), last);
    EXPECT_EQ(door->GetInstance()->GetSize(), (qrVector2{30, 40}));

    // A type that cannot be built: the old object stays in the tree, forgotten here.
    qrXML unknown = Parse(R"(<Nothing name="Door" uid="5"/>)");
    // The old pointer is kept because the story object forgets it when the restore fails. From
    // then on the stage alone holds that object and deletes it.
    qrObject* before = door->GetInstance();
    EXPECT_FALSE(door->RestoreFromElement(&unknown));
    EXPECT_EQ(door->GetInstance(), nullptr);
    EXPECT_EQ(stage.GetChild(1), before);
    EXPECT_FALSE(door->RestoreFromElement(nullptr));
}

// A live object its holder keeps where it stands (pinned), which no story object's live object is
// in play: a restore is refused and leaves it there, still the story object's, with no stand-in
// left over (run alone, the leak check finds none); a new live object and the object's
// destruction let go of it, standing where it stood.
TEST_F(ObjectTest, ALiveObjectItsHolderKeepsStaysWhereItStands) {
    auto door = Make(R"(<Group name="Door" uid="5" size="1,1"/>)");
    qrObject parent;
    qrObject* held = parent.AddChild(door->CreateInstance(true));
    held->SetPinned(true);

    qrXML saved = Parse(R"(<Group name="Door" uid="5" size="30,40"/>)");
    // Unlike the failed restore of an unknown type, a refused one changes nothing: the story
    // object still has the same live object.
    EXPECT_FALSE(door->RestoreFromElement(&saved));
    EXPECT_EQ(door->GetInstance(), held);
    ASSERT_EQ(parent.GetChildCount(), 1u);
    EXPECT_EQ(parent.GetChild(0), held);
    EXPECT_EQ(held->GetParent(), &parent);

    // Creating a second instance while the first is pinned moves the story object on to the new
    // one and leaves the first in its parent, so the parent then holds two children.
    qrObject* built = parent.AddChild(door->CreateInstance(true));
    EXPECT_EQ(door->GetInstance(), built);
    EXPECT_EQ(held->GetParent(), &parent);
    built->SetPinned(true);
    // For a pinned object DestroyInstance only lets go. Both objects stay children of the parent,
    // which deletes them at the end of the test.
    door->DestroyInstance();
    EXPECT_EQ(door->GetInstance(), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 2u);
    EXPECT_EQ(built->GetParent(), &parent);
}

TEST_F(ObjectTest, TheFactoryBuildsRegisteredTypesOnly) {
    vylObjectFactory* factory = vylObjectFactory::Instance();
    qrXML unknown = Parse(R"(<Nothing name="x"/>)");
    // Unknown types and a null element give a null result from the factory, so callers have to
    // check it before use.
    EXPECT_EQ(factory->CreateStoryObject(&unknown, true), nullptr);
    EXPECT_EQ(factory->CreateSceneObject(&unknown), nullptr);
    EXPECT_EQ(factory->CreateStoryObject(nullptr, true), nullptr);

    qrXML group = Parse(R"(<Group name="Box" size="4,4"/>)");
    std::unique_ptr<vylObject> unbuilt = factory->CreateStoryObject(&group, false);
    ASSERT_NE(unbuilt, nullptr);
    EXPECT_EQ(unbuilt->GetInstance(), nullptr);
    std::unique_ptr<vylObject> built = factory->CreateStoryObject(&group, true);
    ASSERT_NE(built->GetInstance(), nullptr);
    // This live object was put in no tree, so the test deletes it by hand. The scene object below
    // comes in a unique_ptr and needs no such step.
    delete built->GetInstance();
    std::unique_ptr<qrObject> scene = factory->CreateSceneObject(&group);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetName(), "Box");

    // A scene object whose load fails is not handed out.
    qrXML image = Parse(R"(<Image texture="missing"/>)");
    EXPECT_EQ(factory->CreateSceneObject(&image), nullptr);
    // The objects made above are still in scope when the factory goes, so their destruction must
    // not depend on it.
    vylObjectFactory::Destroy();
}

// ---------------------------------------------------------------- scripted events

class ObjectScriptTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    // MakeBound puts the live objects in no tree, so they are destroyed here. A destructor body
    // runs before the base fixture's members go, and the input manager is dropped last, once no
    // mouse handler is left to use it.
    ~ObjectScriptTest() override {
        for (auto& object : objects)
            if (object->GetInstance()) object->DestroyInstance();
        objects.clear();
        qrInputManager::Destroy();
    }
    // A built story object whose scripts are bound.
    vylObject* MakeBound(const std::string& text) {
        qrXML xml = storytest::Parse(text);
        // The vector owns the objects and the tests borrow plain pointers. Those stay valid when
        // the vector grows, because only the unique_ptrs move.
        objects.push_back(std::make_unique<vylObject>());
        vylObject* object = objects.back().get();
        EXPECT_TRUE(object->Load(&xml));
        EXPECT_NE(object->CreateInstance(true), nullptr);
        // Binding looks the events up among the scripts already built, so a test has to call
        // BuildScripts before MakeBound.
        object->BindScripts();
        return object;
    }
    std::vector<std::unique_ptr<vylObject>> objects;
};

TEST_F(ObjectScriptTest, EventsBindByHandlerElseByNameAndRunEachFrame) {
    ASSERT_TRUE(BuildScripts({{"objects", R"(
event Door.OnUpdate { log('update ' + elapsed); }
event Door.OnCreate { log('create'); }
event Door.OnDestroy { log('destroy'); }
event Knock.OnMouseClick { log('click ' + mouseButton + ' ' + mouseX); }
)"}}));
    storytest::TestPlayer player;
    // The object's name matches the "Door" events, while its OnMouseClick names "Knock" and so
    // goes there. OnShow has neither an attribute nor a matching event and stays unbound.
    vylObject* door = MakeBound(R"(<Group name="Door" size="10,10" OnMouseClick="Knock"/>)");
    EXPECT_TRUE(door->IsBound(vylObject::kOnUpdate));
    EXPECT_TRUE(door->IsBound(vylObject::kOnMouseClick));
    EXPECT_FALSE(door->IsBound(vylObject::kOnShow));
    EXPECT_NE(door->GetScriptContext(), nullptr);
    EXPECT_TRUE(door->GetMouseHandler().IsActive());

    door->FireCreate();
    door->Update(0.25f);
    // The click is only noted when it is dispatched. The next Update runs OnUpdate first and the
    // click's handler after it, which gives "update 0.5" followed by "click 1 0".
    qrInputManager::Instance()->DispatchEvent(8, 3, 3);
    qrInputManager::Instance()->DispatchEvent(2, 0, 0);
    door->Update(0.5f);
    door->Update(0.5f); // the click was taken
    door->FireDestroy();
    EXPECT_EQ(lines, (std::vector<std::string>{"create", "update 0.25", "update 0.5", "click 1 0",
                                               "update 0.5", "destroy"}));

    // A handler set with bind goes by its text alone; a missing one fails but is kept.
    EXPECT_FALSE(door->SetOnUpdate("Nobody", true));
    EXPECT_EQ(door->GetHandler(vylObject::kOnUpdate), "Nobody");
    // The scripts do have an OnUpdate event under the object's own name, yet it is not used: an
    // explicit handler that is missing does not fall back to the name.
    EXPECT_FALSE(door->IsBound(vylObject::kOnUpdate));
    EXPECT_TRUE(door->SetOnUpdate("Door", true));
    // With false nothing is looked up, so storing the name of a missing handler succeeds.
    EXPECT_TRUE(door->SetOnShow("Nobody", false));

    // An object without any handler gets no context and its mouse handler stays inactive.
    vylObject* plain = MakeBound(R"(<Group name="Plain" size="10,10"/>)");
    EXPECT_EQ(plain->GetScriptContext(), nullptr);
    EXPECT_FALSE(plain->GetMouseHandler().IsActive());
    lines.clear();
    plain->Update(1.0f);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ObjectScriptTest, AScriptedShowReportsItsProgressUntilTheTimeIsReached) {
    ASSERT_TRUE(BuildScripts({{"objects", R"(
event Door.OnShow { log('show ' + progress); }
event Door.OnHide { log('hide ' + progress); }
)"}}));
    vylObject* door = MakeBound(R"(<Group name="Door" size="10,10"/>)");
    qrObject* live = door->GetInstance();
    live->SetVisible(false);
    door->ChangeVisibility(vylObject::kShow, 2.0f);
    EXPECT_TRUE(live->GetModifiers().empty()); // the handler does it all
    EXPECT_EQ(door->GetPendingVisibility(), vylObject::kShow);
    door->Update(0.5f);
    EXPECT_TRUE(live->IsVisible());
    door->Update(0.499f);
    // The times add up to 0.5 + 0.499 + 1.5 = 2.499 seconds, past the 2 asked for. The handler
    // gets a last call with progress 1 and the pending change is cleared, so the Update after it
    // logs nothing.
    door->Update(1.5f);
    door->Update(1.0f); // nothing pending any more
    EXPECT_EQ(door->GetPendingVisibility(), vylObject::kNoChange);
    EXPECT_EQ(lines, (std::vector<std::string>{"show 0", "show 0.5", "show 1"}));

    lines.clear();
    door->ChangeVisibility(vylObject::kHide, 1.0f);
    door->Update(0.25f);
    // A scripted hide keeps the object visible while its handler runs. It is hidden once the time
    // is reached: 0.25 + 1.0 passes the 1 second asked for.
    EXPECT_TRUE(live->IsVisible());
    door->Update(1.0f);
    EXPECT_FALSE(live->IsVisible());
    EXPECT_EQ(lines, (std::vector<std::string>{"hide 0", "hide 1"}));
}

// An engine whose contexts can never be prepared.
class UnpreparedContext : public vylAngelScriptContext {
public:
    explicit UnpreparedContext(vylAngelScriptEngine* engine) : vylAngelScriptContext(engine, nullptr) {}
    // The failure comes at the moment a handler is about to run, not when it is bound, so events
    // still count as bound until the first attempt.
    int Prepare(qrScriptEvent*) override { return -1; }
};

// Only the context is replaced. Building scripts and finding events work as in the base class, so
// the test gets as far as running a handler.
class UnpreparedEngine : public StandInScriptEngine {
public:
    qrScriptContext* CreateContext() override { return new UnpreparedContext(this); }
};

TEST_F(ObjectScriptTest, AHandlerThatCannotBePreparedIsUnboundAndEndsTheFrame) {
    ASSERT_TRUE(vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<UnpreparedEngine>()));
    // The fixture's pointer is set to the engine just installed, so it does not go on naming the
    // previous one.
    engine = static_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    ASSERT_TRUE(BuildScripts({{"objects", R"(
event Door.OnUpdate { log('update'); }
event Door.OnShow { log('show'); }
)"}}));
    vylObject* door = MakeBound(R"(<Group name="Door" size="10,10"/>)");
    door->ChangeVisibility(vylObject::kShow, 1.0f);
    // Both OnUpdate and the pending OnShow are due in this frame. OnUpdate fails first, is unbound
    // and ends the frame; in the next one OnShow is reached and goes the same way. One handler is
    // lost per frame and no script line is logged.
    door->Update(0.1f);
    EXPECT_FALSE(door->IsBound(vylObject::kOnUpdate));
    EXPECT_NE(LogText().find("[Error] Script: Failed to prepare context"), std::string::npos);
    EXPECT_TRUE(door->IsBound(vylObject::kOnShow)); // skipped this frame
    door->Update(0.1f);
    EXPECT_FALSE(door->IsBound(vylObject::kOnShow));
    EXPECT_TRUE(lines.empty());
}

TEST_F(ObjectScriptTest, ThePropertySheetListsEventsAndBindings) {
    ASSERT_TRUE(BuildScripts({{"objects", "event Door.OnShow { }\nevent Gate.OnShow { }"}}));
    vylObject* door = MakeBound(kDoor);
    qrPropertySheet sheet;
    door->BuildPropertySheet(&sheet);
    std::vector<std::string> events;
    std::vector<std::string> bindings;
    vylPropDynamic* show = nullptr;
    for (const qrPropertySection& section : sheet.GetSections()) {
        // The first property of each section is left out of both lists. A section with no
        // properties is skipped, as the loop's condition fails at once.
        for (std::size_t i = 1; i < section.properties.size(); ++i) {
            qrProperty* property = section.properties[i].get();
            if (section.title == "Scripted events") events.push_back(property->GetLabel());
            if (section.title == "Property bindings") bindings.push_back(property->GetLabel());
            if (property->GetLabel() == "OnShow") show = dynamic_cast<vylPropDynamic*>(property);
        }
    }
    // All eleven events are listed in a fixed order, whether or not the object has a handler for
    // them.
    EXPECT_EQ(events, (std::vector<std::string>{"OnUpdate", "OnCreate", "OnDestroy", "OnShow", "OnHide",
                                                "OnMouseClick", "OnMouseRelease", "OnMouseEnter",
                                                "OnMouseMove", "OnMouseLeave", "OnMouseWheel"}));
    EXPECT_EQ(bindings, (std::vector<std::string>{"left", "width"}));
    ASSERT_NE(show, nullptr);
    // The sheet shows the handler's text as stored, although no script here defines "Reveal" and
    // it is not among the choices.
    EXPECT_EQ(show->GetString(), "Reveal");
    // The choices are read after Populate has gathered them: an entry for no handler, then the
    // names that have an OnShow event in the scripts.
    show->GetProvider()->Populate();
    const auto& choices = static_cast<vylPropDynamicScriptProvider*>(show->GetProvider())->GetChoices();
    std::vector<std::string> labels;
    for (const auto& choice : choices)
        labels.push_back(choice.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"(None)", "Door", "Gate"}));
    // The property writes through to the story object, so the stored handler changes without a
    // further step.
    show->SetString(""); // "(None)" stores the empty text
    EXPECT_EQ(door->GetHandler(vylObject::kOnShow), "");
}

} // namespace
