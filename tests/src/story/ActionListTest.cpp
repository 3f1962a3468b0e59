/*
 * Checks that a list of story actions loads from an element's children, writes itself back,
 * gathers its label names and tells observers when it is destroyed. The tests load through the
 * fixture's helper and mostly compare type keys in list order. The test action types have to be
 * registered before a load, since an action of unknown type is dropped.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "TestActions.h"
#include "core/qrXML.h"
#include "story/vylActLabel.h"
#include "story/vylActionList.h"

namespace {

class ActionLists : public ::testing::Test {
protected:
    void SetUp() override { test::RegisterTestActions(); }

    // The name check makes sure that loading leaves the element positioned where it was, not on
    // one of the children it walked through.
    static bool Load(vylActionList& list, const std::string& children) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse("<Page>" + children + "</Page>"));
        const bool loaded = list.Load(&xml);
        EXPECT_EQ(xml.GetName(), "Page");
        return loaded;
    }
    static std::vector<std::string> Keys(const vylActionList& list) {
        std::vector<std::string> keys;
        for (const auto& action : list.GetActions())
            keys.push_back(action->GetKey());
        return keys;
    }

    test::ScopedStoryServices services;
};

TEST_F(ActionLists, LoadKeepsKnownActionsInOrderAndDropsTheRest) {
    vylActionList list;
    EXPECT_TRUE(Load(list, "<Other/>"));
    EXPECT_EQ(list.GetCount(), 0);

    // Two of the seven children remain. Dropped are an unknown type, a missing type, a type in the
    // wrong case, an element not called Action, and an action that refuses to load.
    ASSERT_TRUE(Load(list, "<Action type=\"t-instant\" id=\"a\"/>"
                           "<Action type=\"unknown\"/><Action/><Action type=\"T-INSTANT\"/>"
                           "<Other type=\"t-instant\"/>"
                           "<Action type=\"t-refuse\"/>"
                           "<Action type=\"t-block\" id=\"b\" ticks=\"3\"/>"));
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"t-instant", "t-block"}));
    EXPECT_EQ(static_cast<test::BlockingAction*>(list.GetAction(1))->ticks, 3);
    EXPECT_EQ(list.GetAction(2), nullptr);
    EXPECT_EQ(list.GetAction(-1), nullptr);

    // A second load replaces the first.
    ASSERT_TRUE(Load(list, "<Action type=\"t-block\"/>"));
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"t-block"}));
    EXPECT_FALSE(list.Load(nullptr));
    EXPECT_FALSE(list.Save(nullptr));
}

TEST_F(ActionLists, SaveThenLoadGivesTheSameActionsAndLabelsAreCollected) {
    vylActionList list;
    ASSERT_TRUE(Load(list,
                     "<Action type=\"label\" name=\"start\"/>"
                     "<Action type=\"t-instant\" id=\"a\"/><Action type=\"t-block\" id=\"b\" ticks=\"2\"/>"
                     "<Action type=\"label\" name=\"end\"/><Action type=\"label\"/>"));
    qrXML saved("Thread");
    ASSERT_TRUE(list.Save(&saved));
    EXPECT_EQ(saved.GetName(), "Thread");
    vylActionList reloaded;
    // Loads from the very element just saved to, without going through text.
    ASSERT_TRUE(reloaded.Load(&saved));
    EXPECT_EQ(Keys(reloaded), Keys(list));
    EXPECT_EQ(static_cast<test::InstantAction*>(reloaded.GetAction(1))->id, "a");
    EXPECT_EQ(static_cast<test::BlockingAction*>(reloaded.GetAction(2))->ticks, 2);

    // Names are added after what the list already holds, and a label without a name gives an empty
    // entry.
    std::list<std::string> labels{"kept"};
    reloaded.CollectLabelNames(labels);
    EXPECT_EQ(labels, (std::list<std::string>{"kept", "start", "end", ""}));
}

TEST_F(ActionLists, ObserversAreToldWhenAListIsDestroyed) {
    struct Watcher : qrObserver<vylActionList> {
        void OnActionListDestroyed(vylActionList* list) override { gone = list; }
        vylActionList* gone = nullptr;
    } watcher;
    auto list = std::make_unique<vylActionList>();
    // Kept for the comparison alone; it must not be followed once the list is reset.
    vylActionList* address = list.get();
    list->AddObserver(&watcher);
    list.reset();
    EXPECT_EQ(watcher.gone, address);
}

} // namespace
