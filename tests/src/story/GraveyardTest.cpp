// The graveyard: buried objects live until it is emptied (or die at once with none open), and
// action lists reloaded while one is open keep their old actions alive until then.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestActions.h"
#include "core/qrXML.h"
#include "story/vylActionList.h"
#include "story/vylActionRegistry.h"
#include "story/vylGraveyard.h"

namespace {

// Tells when it dies, and may bury another on its way out.
struct Mortal {
    Mortal(std::vector<std::string>& deaths, std::string name) : deaths_(deaths), name_(std::move(name)) {}
    ~Mortal() {
        deaths_.push_back(name_);
        vylGraveyard::Bury(std::move(heir));
    }
    std::unique_ptr<Mortal> heir;

private:
    std::vector<std::string>& deaths_;
    std::string name_;
};

TEST(Graveyard, KeepsTheBuriedUntilEmptiedAndDeletesAtOnceWhenClosed) {
    std::vector<std::string> deaths;
    vylGraveyard::Bury(std::make_unique<Mortal>(deaths, "unburied"));
    EXPECT_EQ(deaths, std::vector<std::string>{"unburied"});
    deaths.clear();
    {
        vylGraveyard graveyard;
        EXPECT_EQ(vylGraveyard::Current(), &graveyard);
        auto parent = std::make_unique<Mortal>(deaths, "parent");
        parent->heir = std::make_unique<Mortal>(deaths, "heir");
        vylGraveyard::Bury(std::move(parent));
        vylGraveyard::Bury(std::unique_ptr<Mortal>());
        EXPECT_EQ(graveyard.GetCount(), 1u);
        EXPECT_TRUE(deaths.empty());
        // What the dead bury goes too.
        graveyard.Empty();
        EXPECT_EQ(deaths, (std::vector<std::string>{"parent", "heir"}));
        EXPECT_EQ(graveyard.GetCount(), 0u);

        deaths.clear();
        vylGraveyard::Bury(std::make_unique<Mortal>(deaths, "last"));
    }
    EXPECT_EQ(deaths, std::vector<std::string>{"last"});
    EXPECT_EQ(vylGraveyard::Current(), nullptr);
}

TEST(Graveyard, ReloadedActionListKeepsItsOldActionsUntilEmptied) {
    test::RegisterTestActions();
    vylGraveyard graveyard;
    vylActionList list;
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Page><Action type=\"t-instant\" id=\"old\"/></Page>"));
    ASSERT_TRUE(list.Load(&xml));
    auto* old = static_cast<test::InstantAction*>(list.GetAction(0));
    ASSERT_TRUE(list.Load(&xml));
    EXPECT_NE(list.GetAction(0), old);
    // Still alive: an action whose Execute made its page reload may go on reading itself.
    EXPECT_EQ(old->id, "old");
    EXPECT_EQ(graveyard.GetCount(), 1u);
    graveyard.Empty();
    EXPECT_EQ(graveyard.GetCount(), 0u);
    vylActionRegistry::Destroy();
}

} // namespace
