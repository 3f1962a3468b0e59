// Story texts that show game variables: the reference scan (values, created variables, the
// highlight outside play, references that stop the scan), one subscriber for each variable
// through refreshes and re-sets, the refresh in the frame after a change, and variables that go
// while a text shows them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ScopedStoryServices.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "core/qrDebug.h"
#include "script/ASVariant.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylProjectManager.h"
#include "widgets/vylSystemText.h"
#include "widgets/vylText.h"
#include "widgets/vylVariableSubscriber.h"

namespace {

class DynamicTextTest : public ::testing::Test {
protected:
    ~DynamicTextTest() override {
        text.reset();
        qrDebug::Destroy();
    }
    static vylGameMemoryManager& Memory() { return vylProjectManager::Instance()->GetGameMemory(); }
    static ASVariant* Variable(const std::string& name) { return Memory().GetVariable(name, false); }
    static void Set(const std::string& name, const std::string& value) {
        Memory().GetVariable(name, true)->SetString(value);
    }
    std::size_t Subscribers() const {
        std::size_t count = 0;
        for (const auto& modifier : text->GetModifiers())
            count += modifier->GetTypeKey() == "varsub" ? 1 : 0;
        return count;
    }

    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    storytest::TestPlayer player;
    std::unique_ptr<vylText> text = std::make_unique<vylText>();
};

TEST_F(DynamicTextTest, ReferencesAreReplacedAsTheScanFindsThem) {
    Set("gold", "25");
    struct Case {
        const char* source;
        const char* shown;
        std::size_t subscribers;
    };
    const Case cases[] = {
        {"Gold: [$gold]", "Gold: 25", 1},
        {"[$gold]/[$gold]", "25/25", 1},                       // one subscriber for each variable shown
        {"[$new] coins", " coins", 1},                         // created, empty
        {"[$my var] and [$gold]", "[$my var] and [$gold]", 0}, // a blank ends the scan
        {"[$gold] [$a\tb] [$gold]", "25 [$a\tb] [$gold]", 1},
        {"[x [$gold]", "[x 25", 1},                // "[" without "$" is passed over
        {"[$gold and more", "[$gold and more", 0}, // no "]" after it
        {"ends with [$", "ends with [$", 0},
        {"[$]", "", 1}, // the empty name
    };
    for (const Case& c : cases) {
        text->SetText(c.source, true);
        EXPECT_EQ(text->GetDisplayText(), c.shown) << c.source;
        EXPECT_EQ(text->GetSourceText(), c.source);
        EXPECT_EQ(Subscribers(), c.subscribers) << c.source;
    }
    ASSERT_NE(Variable("new"), nullptr);
    EXPECT_NE(Variable(""), nullptr);

    // A value is shown as it is, never scanned again.
    Set("gold", "[$gold]");
    text->SetText("=[$gold]=", true);
    EXPECT_EQ(text->GetDisplayText(), "=[$gold]=");
}

// A text of two variables has one subscriber for each, however often it refreshes or is set
// again, whatever order it names them in.
TEST_F(DynamicTextTest, ATextOfTwoVariablesKeepsOneSubscriberForEach) {
    Set("a", "1");
    Set("b", "2");
    const auto each = [this] {
        std::map<const ASVariant*, int> subscribers;
        for (const auto& modifier : text->GetModifiers())
            if (modifier->GetTypeKey() == "varsub")
                ++subscribers[static_cast<const vylVariableSubscriber*>(modifier.get())->GetVariable()];
        return subscribers;
    };
    const std::map<const ASVariant*, int> once{{Variable("a"), 1}, {Variable("b"), 1}};
    text->SetText("[$a] and [$b]", true);
    EXPECT_EQ(each(), once);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Set("a", std::to_string(10 + i));
        text->Update(0.0f);
        EXPECT_EQ(each(), once);
        Set("b", std::to_string(20 + i));
        text->Update(0.0f);
        EXPECT_EQ(each(), once);
        text->SetText(i % 2 == 0 ? "[$b] then [$a]" : "[$a] and [$b]", true);
        EXPECT_EQ(each(), once);
    }
    EXPECT_EQ(text->GetDisplayText(), "22 then 12");
}

TEST_F(DynamicTextTest, OutsidePlayReferencesAreHighlightedAndNothingIsWatched) {
    player.running = false;
    Set("known", "7");
    text->SetText("[$gold] and [$known]", true);
    EXPECT_EQ(text->GetDisplayText(), "[#FFE000][$gold][/#] and 7");
    EXPECT_EQ(Variable("gold"), nullptr);
    EXPECT_EQ(Subscribers(), 0u);

    vylSystemText system;
    system.SetText("[$gold]!", true);
    EXPECT_EQ(system.GetDisplayText(), "[#FFE000][$gold][/#]!");
}

TEST_F(DynamicTextTest, AChangedVariableShowsFromTheNextFrameOn) {
    Set("gold", "25");
    text->SetText("Gold: [$gold]", true);
    Set("gold", "30");
    Set("gold", "35"); // two changes between frames: one refresh
    EXPECT_EQ(text->GetDisplayText(), "Gold: 25");
    EXPECT_TRUE(text->IsRefreshDue());
    text->Update(0.0f);
    EXPECT_EQ(text->GetDisplayText(), "Gold: 35");
    EXPECT_FALSE(text->IsRefreshDue());
    EXPECT_EQ(Subscribers(), 1u);

    vylSystemText system;
    system.SetText("[$gold]", true);
    Set("gold", "40");
    system.Update(0.0f);
    EXPECT_EQ(system.GetDisplayText(), "40");
    Set("other", "1");
    EXPECT_FALSE(system.IsRefreshDue());
}

TEST_F(DynamicTextTest, AVariableThatGoesIsForgottenAndTheTextSubscribesAnew) {
    Set("gold", "25");
    text->SetText("Gold: [$gold]", true);
    ASSERT_TRUE(Memory().EraseVariable("gold"));
    EXPECT_TRUE(text->IsRefreshDue());
    auto* subscriber = static_cast<vylVariableSubscriber*>(text->FindModifier("varsub"));
    ASSERT_NE(subscriber, nullptr);
    EXPECT_EQ(subscriber->GetVariable(), nullptr);
    text->Update(0.0f); // looks the name up again, creating it empty
    EXPECT_EQ(text->GetDisplayText(), "Gold: ");
    Set("gold", "5");
    text->Update(0.0f);
    EXPECT_EQ(text->GetDisplayText(), "Gold: 5");

    Memory().Reset();
    EXPECT_TRUE(text->IsRefreshDue());
    text->Update(0.0f);
    EXPECT_EQ(text->GetDisplayText(), "Gold: ");
    // The text goes before the variable it watches: the variable is left with no stale observer.
    text.reset();
    Set("gold", "6");
}

TEST_F(DynamicTextTest, TheSubscriberOnlyAttachesWhileAStoryPlays) {
    Set("gold", "1");
    AttachVariableSubscriber(Variable("gold"), nullptr);
    AttachVariableSubscriber(nullptr, text.get());
    EXPECT_EQ(Subscribers(), 0u);
    player.running = false;
    AttachVariableSubscriber(Variable("gold"), text.get());
    EXPECT_EQ(Subscribers(), 0u);
    player.running = true;
    AttachVariableSubscriber(Variable("gold"), text.get());
    ASSERT_EQ(Subscribers(), 1u);
    auto* subscriber = static_cast<vylVariableSubscriber*>(text->FindModifier("varsub"));
    EXPECT_EQ(subscriber->GetText(), static_cast<vylDynamicTextBase*>(text.get()));
    EXPECT_TRUE(subscriber->CanAttachTo(text.get()));
    // Not a story text: attached, but it marks nothing.
    qrObject plain;
    AttachVariableSubscriber(Variable("gold"), &plain);
    EXPECT_EQ(static_cast<vylVariableSubscriber*>(plain.FindModifier("varsub"))->GetText(), nullptr);
    Set("gold", "2");
}

} // namespace
