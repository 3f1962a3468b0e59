// The "input" action: the question each observer receives, the answer stored in a variable
// (as text and number) or given to a cast member as its name, its element, and what happens
// with no one to answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryFixture.h"
#include "actions/vylActTextEntry.h"
#include "core/qrXML.h"
#include "script/ASVariant.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylProjectManager.h"
#include "story/vylUserInputNotifier.h"

namespace {

using Notes = std::vector<std::string>;

// The "after" note shows that the page went on past the input actions, the closing wait keeps the
// page from ending, and the cast gives the rename test its "hero".
std::string Story(const std::string& actions) {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11">)" + actions +
           R"(<Action type="t-note" id="after"/><Action type="wait"/></Page></Chapter>
           <Cast><Member id="hero" name="Hero"/></Cast></Story>)";
}

// Answers every question with its text and keeps what it was asked.
class Reader : public qrObserver<vylUserInputNotifier> {
public:
    // The notifier is shared by the whole process and is given a bare pointer to this object, so
    // the reader must take itself off again in its destructor. Otherwise a later test's question
    // would reach a dead object.
    explicit Reader(std::string answer) : answer_(std::move(answer)) {
        vylUserInputNotifier::Instance()->AddObserver(this);
    }
    ~Reader() override { vylUserInputNotifier::Instance()->RemoveObserver(this); }
    // The request comes by value, but its reply pointer leads back to the asker's string, so the
    // answer is there as soon as this call returns. The copy kept in asked still holds that
    // pointer; the tests read only its other fields, because the string may be gone by then.
    void OnUserInputRequest(vylUserInputRequest request) override {
        asked.push_back(request);
        if (request.reply) *request.reply = answer_;
    }
    std::vector<vylUserInputRequest> asked;

private:
    std::string answer_;
};

class TextEntry : public test::StoryFixture {
protected:
    // With false the lookup does not create the variable, so null means that nothing has stored
    // it.
    ASVariant* Variable(const std::string& name) const {
        return vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
    }
};

TEST_F(TextEntry, TheAnswerGoesIntoAVariableAsTextAndNumber) {
    Reader reader("12");
    Read(Story(R"(<Action type="input" variable="age" message="How old?" default="9" allow-empty="true" )"
               R"(max-length="-5"/>)"));
    Start();
    Frame(0.0f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    ASSERT_EQ(reader.asked.size(), 1u);
    EXPECT_EQ(reader.asked[0].message, "How old?");
    EXPECT_EQ(reader.asked[0].defaultText, "9");
    EXPECT_TRUE(reader.asked[0].allowEmpty);
    EXPECT_EQ(reader.asked[0].maxLength, 0); // a negative length is no limit
    ASSERT_NE(Variable("age"), nullptr);
    EXPECT_EQ(Variable("age")->AsString(), "12");
    EXPECT_FLOAT_EQ(Variable("age")->AsFloat(), 12.0f);
}

TEST_F(TextEntry, RenamesACastMemberOnlyForActorInSmallLetters) {
    Reader reader("Mira");
    // The three actions share one answer, "Mira". The first gives it to the hero as a name, the
    // second stores it in "who", and the third names a member the cast does not have.
    Read(Story(R"(<Action type="input" variable="who" actor="hero" output="actor"/>)"
               R"(<Action type="input" variable="who" actor="hero" output="Actor"/>)"
               R"(<Action type="input" actor="ghost" output="actor"/>)"));
    Start();
    Frame(0.0f);
    EXPECT_EQ(story.GetCast().GetMember("hero")->GetName(), "Mira");
    ASSERT_NE(Variable("who"), nullptr); // "Actor" is not "actor": the variable response
    EXPECT_EQ(Variable("who")->AsString(), "Mira");
    // A missing member: asked all the same, then reported.
    EXPECT_EQ(reader.asked.size(), 3u);
    // One message for three actions: only the missing member counts as a failure, and the note
    // below shows that it did not stop the page.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].first, "Error: Action failed (Get user input): Unable to rename actor");
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(TextEntry, TheElementKeepsTheRenameAndTheCaptionTheQuestion) {
    qrXML xml;
    ASSERT_TRUE(
        xml.Parse(R"(<Action type="input" variable="v" actor="hero" output="actor" message="Name?"/>)"));
    vylActTextEntry entry;
    ASSERT_TRUE(entry.Load(&xml));
    // The element is loaded, written and loaded again. Attributes the source left out are written
    // with their defaults, such as allow-empty="false" and max-length="0", while the type is not
    // written and the second Load does without it.
    qrXML written("Action");
    ASSERT_TRUE(entry.Save(&written));
    vylActTextEntry again;
    ASSERT_TRUE(again.Load(&written));
    EXPECT_EQ(again.GetResponse(), vylActTextEntry::kRenameActor);
    EXPECT_EQ(written.ToString(),
              "<Action variable=\"v\" message=\"Name?\" default=\"\" allow-empty=\"false\" "
              "max-length=\"0\" actor=\"hero\" output=\"actor\"/>\n");
    // The caption names the variable even though this action's output is the rename.
    EXPECT_EQ(entry.GetCaption(),
              "Prompt \"#LINE[Name?]#END\" and store reply in#ICON:Variable##LINE[v]#END");
    EXPECT_FALSE(entry.IsBlocking());
}

TEST_F(TextEntry, NoOneToAnswerStoresTheEmptyTextAndAnEmptyNameAsksNothing) {
    // No Reader exists in this test. The variable starts as "old", so the empty text proves that
    // the action overwrote it and did not just leave it unset.
    Read(Story(R"(<Action type="setvar" variable="v" value="old"/><Action type="input" variable="v"/>)"
               R"(<Action type="input" variable=""/>)"));
    Start();
    Frame(0.0f);
    ASSERT_NE(Variable("v"), nullptr);
    EXPECT_EQ(Variable("v")->AsString(), "");
    // Only the action without a variable name is reported; a question that nobody answers is no
    // failure.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].first, "Error: Action failed (Get user input): Variable name is undefined");
}

} // namespace
