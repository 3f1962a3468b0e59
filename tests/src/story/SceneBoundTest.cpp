// The bound of a scene's objects in a played story: a page (with the shared layers it shows)
// past it is read without the objects past it, says so once in the log, and plays on; an object
// that would take a scene on stage past it is not added.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "StoryTestSupport.h"
#include "story/vylObject.h"
#include "story/vylScene.h"

namespace {

// Five objects in all: the shared layer's one and the page's first ones (a group counts with
// the two it holds); "b1" on would pass them.
const char* const kCrowdedStory = R"(<Story>
  <Global><Layer name="Shared"><Group name="s1"/></Layer></Global>
  <Chapter name="One">
    <Page name="Crowded" uid="11">
      <Scene>
        <Layer name="Back"><Group name="a1"/><Group name="g"><Group name="g1"/><Group name="g2"/></Group></Layer>
        <Layer name="Front"><Group name="b1"/><Group name="b2"/><Group name="b3"/></Layer>
        <Layer name="Shared" import="true"/>
      </Scene>
      <Action type="t-note" id="played"/>
      <Action type="wait" mode="user"/>
    </Page>
  </Chapter>
</Story>)";

class SceneBound : public test::StoryFixture {
protected:
    int Logged(const std::string& fragment) const {
        int count = 0;
        for (const auto& message : log.messages)
            count += message.first.find(fragment) != std::string::npos;
        return count;
    }
};

TEST_F(SceneBound, APagePastTheBoundPlaysWithoutTheObjectsPastIt) {
    const storytest::LoweredSceneBound lowered(5);
    Read(kCrowdedStory);
    Start();
    Frame(0.0f);
    for (const char* kept : {"s1", "a1", "g"})
        EXPECT_NE(Live(kept), nullptr) << kept;
    for (const char* left : {"b1", "b2", "b3"})
        EXPECT_EQ(Live(left), nullptr) << left;
    EXPECT_EQ(
        Logged("Scene: the page \"Crowded\" holds more objects than a scene may (5): its last 3 objects "
               "are left out"),
        1);
    EXPECT_EQ(test::StoryFixture::TakeNotes(), std::vector<std::string>{"played"});

    // Full, the scene on stage takes nothing more, and says so once.
    vylScene* scene = story.GetCurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetSceneObjectCount(), 5u);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto late = std::make_unique<vylObject>();
        qrXML element = storytest::Parse(R"(<Group name="late"/>)");
        ASSERT_TRUE(late->Load(&element));
        ASSERT_NE(late->CreateInstance(true), nullptr);
        EXPECT_FALSE(scene->AddObject(late.get(), true));
        late->DestroyInstance();
    }
    EXPECT_EQ(Live("late"), nullptr);
    EXPECT_EQ(Logged("Scene: the object \"late\" is not added"), 1);
}

} // namespace
