// The cast: members read and written with unique ids and templates, and the live actor objects
// made from the templates, replaced, removed and forgotten when a page is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "scene/qrObject.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylObjectFactory.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

namespace {

using storytest::Parse;

// Fixture that observes its own cast: OnCastChanged appends the member's id to told, or "(all)"
// when the member is null, so a test can compare the whole sequence of notifications at once. The
// constructor registers after the members are built, and the destructor deregisters while cast and
// told still exist.
class CastTest : public ::testing::Test, public qrObserver<vylCastManager> {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    CastTest() { cast.AddObserver(this); }
    ~CastTest() override { cast.RemoveObserver(this); }
    void OnCastChanged(vylActor* member) override { told.push_back(member ? member->Id() : "(all)"); }
    // A failed ASSERT here leaves this helper alone, not the test that called it, so the caller
    // goes on with whatever cast it has.
    void Load(const std::string& text) {
        qrXML xml = Parse(text);
        ASSERT_TRUE(cast.Load(&xml));
    }

    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    vylCastManager cast;
    std::vector<std::string> told;
};

TEST_F(CastTest, MembersGetUniqueIdsAndKeepTheirTemplates) {
    // 300 characters is past the length an id keeps: the checks below find this member under the
    // first 255.
    const std::string longId(300, 'x');
    Load(R"(<Cast>
      <Member id="A" name="First" color="#00FF00" gender="1"><Image texture="a"/><Ignored/></Member>
      <Member id="A" name="Second"/>
      <Member id="A#1" name="Third"/>
      <Member id="B"/>
      <Member id=")" +
         longId + R"(" name="Long"/>
    </Cast>)");
    // Ids are settled in document order, and a taken id gets "#1" appended: the second "A" becomes
    // "A#1", so the third, which asks for "A#1" itself, becomes "A#1#1".
    ASSERT_EQ(cast.GetMemberCount(), 4u); // the member without a name is skipped
    EXPECT_EQ(cast.GetMember("A")->GetName(), "First");
    EXPECT_EQ(cast.GetMember("A#1")->GetName(), "Second");
    EXPECT_EQ(cast.GetMember("A#1#1")->GetName(), "Third");
    EXPECT_EQ(cast.GetMember(longId.substr(0, 255))->GetName(), "Long");
    // Members are told under their final ids, in document order, between two notices for the cast
    // as a whole.
    EXPECT_EQ(told, (std::vector<std::string>{"(all)", "A", "A#1", "A#1#1", longId.substr(0, 255), "(all)"}));

    const vylActor* first = cast.GetMember("A");
    // FF is full intensity, so 00, FF, 00 reads as 0, 1, 0; the alpha that the text leaves out
    // becomes 1. A member without a color is opaque white, as A#1 shows below.
    EXPECT_EQ(first->GetColor(), qrColor(0, 1, 0, 1));
    EXPECT_EQ(first->GetGender(), 1);
    EXPECT_TRUE(first->HasTemplate());
    EXPECT_EQ(first->GetTemplate().GetName(), "Image");
    EXPECT_FALSE(cast.GetMember("A#1")->HasTemplate());
    EXPECT_EQ(cast.GetMember("A#1")->GetColor(), qrColor(1, 1, 1, 1));

    qrXML saved("Cast");
    cast.Save(&saved);
    // Compares two saves rather than a save with the input, because loading already changed the
    // ids and dropped the unnamed member. Equal texts show that the settled ids load again without
    // further suffixes.
    vylCastManager again;
    qrXML reread = Parse(saved.ToString());
    again.Load(&reread);
    qrXML resaved("Cast");
    again.Save(&resaved);
    EXPECT_EQ(resaved.ToString(), saved.ToString());
    ASSERT_TRUE(resaved.EnterChild("Member"));
    EXPECT_EQ(resaved.ReadString("id", ""), "A");
    ASSERT_TRUE(resaved.EnterFirstChild());
    EXPECT_EQ(resaved.GetName(), "Image");
    EXPECT_FALSE(resaved.NextElement()); // only the first child element is the template
}

TEST_F(CastTest, ANewNameLastsUntilTheNamesAreResetAndCopiesKeepBoth) {
    Load(R"(<Cast><Member id="hero" name="Mira"/><Member id="guide" name="Oren"/></Cast>)");
    vylActor* hero = cast.GetMember("hero");
    EXPECT_FALSE(hero->IsRenamed());
    hero->SetName("Mira the Brave");
    EXPECT_TRUE(hero->IsRenamed());
    EXPECT_EQ(hero->GetName(), "Mira the Brave");
    const vylActor copy(*hero);
    EXPECT_EQ(copy.GetName(), "Mira the Brave");
    EXPECT_TRUE(copy.IsRenamed());
    // Being renamed is a matter of the current name differing from the defined one, not of SetName
    // having been called.
    hero->SetName("Mira");
    EXPECT_FALSE(hero->IsRenamed()); // the defined name again
    hero->SetName("Someone");
    cast.ResetNames();
    EXPECT_EQ(hero->GetName(), "Mira");
    EXPECT_EQ(cast.GetMember("guide")->GetName(), "Oren");
    EXPECT_EQ(cast.GetMembers().size(), 2u);
}

TEST_F(CastTest, ActorObjectsAreMadeFromTemplatesAndForgottenWithThePage) {
    Load(R"(<Cast><Member id="hero" name="Hero"><Group name="x" size="10,10"/></Member>
                  <Member id="ghost" name="Ghost"/></Cast>)");
    EXPECT_EQ(cast.GetOrCreateActorObject("ghost"), nullptr); // no template
    EXPECT_EQ(cast.GetOrCreateActorObject("nobody"), nullptr);
    vylObject* hero = cast.GetOrCreateActorObject("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->IsActor());
    EXPECT_EQ(hero->GetName(), "Actor: hero");
    EXPECT_EQ(hero->OpenDefinition()->ReadString("name", ""), "Actor: hero");
    EXPECT_EQ(cast.GetOrCreateActorObject("hero"), hero);
    EXPECT_TRUE(cast.IsActorObject(hero));

    // The page's scene owns it once it is on stage; leaving the page forgets it there.
    qrObject stage;
    vylScene scene;
    ASSERT_TRUE(scene.BuildStage(&stage));
    ASSERT_TRUE(scene.AddObject(hero, false));
    cast.OnPageLeaving(nullptr);
    EXPECT_EQ(cast.GetActorObject("hero"), nullptr);
    EXPECT_EQ(scene.GetLayerByIndex(0)->GetObjectCount(), 1u);
    vylObject* next = cast.GetOrCreateActorObject("hero");
    EXPECT_NE(next, nullptr);
    // The first object is still alive in the layer, so its address cannot have been reused and a
    // different pointer proves a new object.
    EXPECT_NE(next, hero);
    cast.RemoveActorObject("hero", true);
    EXPECT_EQ(cast.GetActorObject("hero"), nullptr);
    cast.OnStoryEnded();
}

TEST_F(CastTest, ReplacedActorObjectsLeaveTheirLayerBeforeTheyGo) {
    qrObject stage;
    vylScene scene;
    ASSERT_TRUE(scene.BuildStage(&stage));
    qrXML definition = Parse(R"(<Group name="Actor: hero"/>)");
    vylObject* onStage = vylObjectFactory::Instance()->CreateStoryObject(&definition, true).release();
    ASSERT_TRUE(scene.AddObject(onStage, false));
    cast.SetActorObject("hero", onStage);
    EXPECT_TRUE(onStage->IsActor());
    cast.SetActorObject("hero", onStage); // the same object again stays
    EXPECT_EQ(cast.GetActorObject("hero"), onStage);

    // A saved game restores another object under the id: the first leaves the layer, deleted.
    vylObject* restored = vylObjectFactory::Instance()->CreateStoryObject(&definition, true).release();
    // Both objects are in the layer at this moment and bear the same name, so the checks below
    // tell them apart by pointer. Setting the actor object takes the count from 2 back to 1.
    ASSERT_TRUE(scene.AddObject(restored, false));
    cast.SetActorObject("hero", restored);
    EXPECT_EQ(cast.GetActorObject("hero"), restored);
    const vylSceneLayer* layer = scene.GetLayerByIndex(0);
    ASSERT_EQ(layer->GetObjectCount(), 1u);
    EXPECT_EQ(layer->GetObjects()[0].get(), restored);
    // Checked apart from the object list: the replaced object must also be gone from under the
    // layer's root in the scene tree.
    EXPECT_EQ(layer->GetRoot()->GetChildCount(), 1u);

    // Another member on the same object keeps it when the first member moves on.
    cast.SetActorObject("double", restored);
    vylObject* third = vylObjectFactory::Instance()->CreateStoryObject(&definition, true).release();
    ASSERT_TRUE(scene.AddObject(third, false));
    // The layer now holds restored, still in use as "double", and third, hence 2; without that
    // second use restored would be deleted as onStage was.
    cast.SetActorObject("hero", third);
    EXPECT_EQ(layer->GetObjectCount(), 2u);
    EXPECT_EQ(cast.GetActorObject("double")->GetName(), "Actor: hero"); // alive
    cast.RemoveActorObject("double", false);

    // One that never reached a layer is deleted with its live object.
    vylObject* loose = vylObjectFactory::Instance()->CreateStoryObject(&definition, true).release();
    cast.SetActorObject("extra", loose);
    cast.SetActorObject("extra", nullptr); // ignored
    cast.RemoveActorObject("extra", true);
    EXPECT_EQ(cast.GetActorObject("extra"), nullptr);
}

} // namespace
