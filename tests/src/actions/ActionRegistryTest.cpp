// The registry of the 45 story actions: its order, categories and colours, and each key's own
// class and names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoryActions.h"
#include "core/qrDebug.h"
#include "story/vylActionRegistry.h"

namespace {

class ActionRegistry : public ::testing::Test {
protected:
    void TearDown() override {
        vylActionRegistry::Destroy();
        qrDebug::Destroy();
    }
};

TEST_F(ActionRegistry, HoldsTheFortyFiveActionsInOrderByCategory) {
    vylActionRegistry* registry = StoryActions();
    const std::vector<std::string> expected = {
        "playbgm",       "playvocal",  "playsnd",      "stopbgm",      "stopvocal",    "stopsnd",
        "playvideo",     "stopvideo",  "seekvideo",    "say",          "wait",         "actor-enter",
        "actor-leave",   "menu",       "background",   "if",           "goto",         "thread",
        "label",         "goto-label", "exit",         "actor-rename", "change_state", "change_anim",
        "settext",       "showat",     "fade",         "setcolor",     "shake",        "showhide",
        "showhidelayer", "camera",     "reset-camera", "shake-scene",  "transform",    "move",
        "rotate",        "scale",      "resize",       "mirror",       "flip",         "setvar",
        "setswitch",     "input",      "script"};
    EXPECT_EQ(registry->GetKeys(), expected);

    const auto& categories = registry->GetCategories();
    ASSERT_EQ(categories.size(), 7u);
    const std::pair<const char*, std::size_t> sizes[] = {{"Audio", 6},    {"Video", 3},     {"Camera", 3},
                                                         {"Objects", 8},  {"Scripting", 4}, {"Story", 13},
                                                         {"Transform", 7}};
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(categories.at(name).size(), size) << name;
    EXPECT_EQ(categories.at("Story").front(), "say");
    EXPECT_EQ(categories.at("Story").back(), "actor-rename");
    for (const std::string& key : categories.at("Objects"))
        EXPECT_NE(key, "showat");

    const vylActionInfo* wait = registry->FindInfo("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->colour.r, 189.0f / 255.0f);
    EXPECT_FLOAT_EQ(wait->colour.g, 189.0f / 255.0f);
    EXPECT_FLOAT_EQ(wait->colour.b, 249.0f / 255.0f);
    EXPECT_FLOAT_EQ(wait->colour.a, 0.0f);
    EXPECT_EQ(registry->FindInfo("say")->colour, qrColor(1, 1, 1, 1));
    EXPECT_EQ(registry->FindInfo("playbgm")->displayName, "Play BGM");
    EXPECT_EQ(registry->FindInfo("input")->description,
              "Show a dialog that asks the player to enter some text");

    // Exact keys only; a hidden action is still made.
    EXPECT_EQ(registry->CreateAction("SAY"), nullptr);
    EXPECT_EQ(registry->CreateAction(""), nullptr);
    std::unique_ptr<vylAction> showat(registry->CreateAction("showat"));
    ASSERT_NE(showat, nullptr);
    EXPECT_EQ(showat->GetDisplayName(), "Show object at ...");

    // A registry made again starts empty; the story's registration fills it the same way.
    vylActionRegistry::Destroy();
    EXPECT_FALSE(vylActionRegistry::Exists());
    EXPECT_TRUE(vylActionRegistry::Instance()->GetKeys().empty());
    EXPECT_EQ(StoryActions()->GetKeys(), expected);
}

TEST_F(ActionRegistry, EveryKeyMakesAnActionOfThatKeyWithTheRegisteredNames) {
    vylActionRegistry* registry = StoryActions();
    for (const std::string& key : registry->GetKeys()) {
        std::unique_ptr<vylAction> action(registry->CreateAction(key));
        ASSERT_NE(action, nullptr) << key;
        EXPECT_EQ(action->GetKey(), key);
        const vylActionInfo* info = registry->FindInfo(key);
        ASSERT_NE(info, nullptr) << key;
        EXPECT_EQ(action->GetDisplayName(), info->displayName) << key;
        EXPECT_EQ(action->GetDescription(), info->description) << key;
        EXPECT_FALSE(action->IsDone()) << key;
        EXPECT_FALSE(action->Load(nullptr)) << key;
    }
}

} // namespace
