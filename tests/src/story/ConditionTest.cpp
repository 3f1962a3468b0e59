/*
 * Checks conditions on game memory, from single comparisons up to trees that are loaded, saved,
 * copied and shown in a property sheet. The tests write variables into the project's game memory,
 * build conditions from operator tokens, and compare what Evaluate, EvaluateTree and Describe
 * return. Variables have to be set before evaluating, because a condition looks them up by name at
 * that moment. A counting condition stands beside the real ones to show which nodes a tree asks;
 * its counter is shared by its instances, so it is reset before use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScopedStoryServices.h"
#include "core/qrXML.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "story/vylConditionRegistry.h"
#include "story/vylGameMemoryCondition.h"
#include "story/vylNullCondition.h"
#include "story/vylProjectManager.h"

namespace {

// Counts its evaluations; holds when told to.
class CountingCondition : public vylCondition {
public:
    std::string GetKey() const override { return "count"; }
    std::string GetDisplayName() const override { return "Count"; }
    std::string Describe() const override { return "Count"; }
    // Evaluate is const, so the count lives in a static member; one total serves a whole tree,
    // however many of these nodes it contains.
    bool Evaluate() const override {
        ++evaluations;
        return holds;
    }
    void CopySettingsTo(vylCondition* other) const override {
        static_cast<CountingCondition*>(other)->holds = holds;
    }
    bool holds = false;
    static inline int evaluations = 0;
};

class Conditions : public ::testing::Test {
protected:
    void SetUp() override {
        vylConditionRegistry::Instance()->RegisterType<CountingCondition>("count");
        CountingCondition::evaluations = 0;
    }
    static void Set(const std::string& name, const std::string& text) {
        vylProjectManager::Instance()->GetGameMemory().GetVariable(name, true)->SetString(text);
    }
    static std::unique_ptr<vylGameMemoryCondition> Mem(const std::string& variable, const std::string& token,
                                                       const std::string& value) {
        auto c = std::make_unique<vylGameMemoryCondition>();
        c->Set(variable, vylGameMemoryCondition::OperatorFromToken(token), value);
        return c;
    }

    test::ScopedStoryServices services;
};

TEST_F(Conditions, EveryOperatorComparesAsItsKindSays) {
    Set("score", "10.0");
    Set("zero", "0");
    Set("no", "False");
    Set("b", "12");
    Set("same", "10.0");
    // Equality compares texts, so "10.0" is not equal to "10", while the ordering operators
    // compare numbers, so 10.0 >= 10 holds. A value that starts with $ names a second variable:
    // score < $b compares 10 with 12. When that variable is missing the result is false even for
    // !=, just as a missing first variable makes both the true and the false test fail.
    struct Case {
        const char* variable;
        const char* token;
        const char* value;
        bool expected;
    } cases[] = {
        {"score", "==", "10", false}, // texts
        {"score", "==", "10.0", true},
        {"score", "!=", "10", true},
        {"score", ">=", "10", true}, // numbers
        {"score", ">", "10", false},
        {"score", ">", "9.5", true},
        {"score", "<", "abc", false},
        {"score", "<=", "10,99", true},
        {"score", "<", "$b", true}, // a second variable
        {"score", ">", "$b", false},
        {"score", "==", "$same", true},
        {"score", "!=", "$same", false},
        {"score", "<", "$missing", false},
        {"score", "!=", "$missing", false},
        {"zero", "1", "", true}, // the text "0" reads true
        {"zero", "0", "", false},
        {"no", "1", "", false},
        {"no", "0", "", true},
        {"missing", "1", "", false},
        {"missing", "0", "", false},
        {"missing", "def", "", false},
        {"missing", "!def", "", true},
        {"score", "def", "", true},
        {"score", "!def", "", false},
        {"missing", "==", "", false},
        {"", "!def", "", false},       // no name: false whatever the operator
        {"score", "=", "10.0", false}, // an unknown token is operator 10
        {"score", "(undefined)", "10.0", false},
    };
    for (const Case& c : cases) {
        const auto condition = Mem(c.variable, c.token, c.value);
        EXPECT_EQ(condition->Evaluate(), c.expected) << c.variable << " " << c.token << " " << c.value;
    }
    // Evaluating never creates variables.
    EXPECT_EQ(vylProjectManager::Instance()->GetGameMemory().GetVariable("missing", false), nullptr);
}

TEST_F(Conditions, DescriptionsAndTokensKeepTheirStoredSpelling) {
    // Operators that take no value leave it out of the text, as "1" with value "x" shows. An empty
    // name is written as (Undefined) without the $, and an unknown operator replaces the whole
    // phrase after the name. Texts are compared letter for letter, so a change of wording has to
    // be made in both places.
    struct Case {
        const char* variable;
        const char* token;
        const char* value;
        const char* description;
    } cases[] = {
        {"score", ">", "10", "$score is greather than 10"},
        {"score", ">=", "10", "$score is greater than or equal to 10"},
        {"a", "==", "x", "$a is equal to x"},
        {"a", "!=", "x", "$a is not equal to x"},
        {"a", "<", "x", "$a is less than x"},
        {"a", "<=", "x", "$a is less than or equal to x"},
        {"a", "1", "x", "$a is true"},
        {"a", "0", "x", "$a is false"},
        {"a", "def", "", "$a is defined"},
        {"", "!def", "", "(Undefined) is not defined"},
        {"a", "??", "x", "$a (undefined)"},
    };
    for (const Case& c : cases) {
        const auto condition = Mem(c.variable, c.token, c.value);
        EXPECT_EQ(condition->Describe(), c.description);
    }
    EXPECT_EQ(vylNullCondition().Describe(), "Null");
    EXPECT_FALSE(Mem("", "==", "1")->IsValid());
    // Validity here turns on the variable name: the empty name fails with a known operator, and a
    // name passes with an unknown one.
    EXPECT_TRUE(Mem("a", "??", "")->IsValid());
    EXPECT_EQ(vylGameMemoryCondition::TokenOf(10), "(undefined)");
    EXPECT_EQ(vylGameMemoryCondition::TokenOf(-1), "(undefined)");
}

TEST_F(Conditions, ARootHoldsWhenAllChildrenHoldAndEvaluatesThemAll) {
    Set("score", "5");
    Set("flag", "1");
    vylNullCondition root;
    EXPECT_FALSE(root.EvaluateTree()); // an empty root
    // With score at 5 this child fails while the other two hold, so the root fails. Setting score
    // to 11 makes all three hold; then the text "false" in flag makes the last one fail.
    root.AddChild(Mem("score", ">", "10"));
    root.AddChild(std::make_unique<CountingCondition>());
    static_cast<CountingCondition*>(root.GetChildren()[1].get())->holds = true;
    root.AddChild(Mem("flag", "1", ""));
    EXPECT_FALSE(root.EvaluateTree());
    EXPECT_EQ(CountingCondition::evaluations, 1); // evaluated after the first child failed
    Set("score", "11");
    EXPECT_TRUE(root.EvaluateTree());
    Set("flag", "false");
    EXPECT_FALSE(root.EvaluateTree());

    // A node that holds by itself does not ask its children.
    CountingCondition holds;
    holds.holds = true;
    holds.AddChild(std::make_unique<CountingCondition>());
    CountingCondition::evaluations = 0;
    EXPECT_TRUE(holds.EvaluateTree());
    // One evaluation is the node's own; asking the child would have made it 2.
    EXPECT_EQ(CountingCondition::evaluations, 1);
    EXPECT_EQ(holds.GetChildren()[0]->GetParent(), &holds);
}

TEST_F(Conditions, TreesLoadSaveAndCopy) {
    qrXML xml;
    ASSERT_TRUE(
        xml.Parse("<Action type=\"if\">"
                  "<Condition type=\"mem\" op=\"&gt;\" variable=\"score\" value=\"10\">"
                  "<Condition type=\"mem\" op=\"1\" variable=\"flag\"/>"
                  "</Condition>"
                  "<Condition type=\"xyz\"><Condition type=\"mem\" op=\"def\" variable=\"a\"/></Condition>"
                  "<Condition type=\"mem\" op=\"==\" variable=\"b\" value=\"$c\"/>"
                  "<Condition type=\"mem\" op=\"bad\" variable=\"d\"/>"
                  "<Condition/>"
                  "</Action>"));
    vylNullCondition root;
    root.AddChild(std::make_unique<vylNullCondition>()); // replaced by the load
    ASSERT_TRUE(root.Load(&xml));
    EXPECT_EQ(xml.GetName(), "Action");
    // Five elements come down to three: the unknown type goes together with the condition nested
    // in it, and so does the element without a type. The unknown operator does not drop its
    // condition.
    ASSERT_EQ(root.GetChildren().size(), 3u);
    const auto* first = static_cast<const vylGameMemoryCondition*>(root.GetChildren()[0].get());
    EXPECT_EQ(first->Describe(), "$score is greather than 10");
    ASSERT_EQ(first->GetChildren().size(), 1u);
    EXPECT_EQ(first->GetChildren()[0]->Describe(), "$flag is true");
    EXPECT_EQ(first->GetChildren()[0]->GetParent(), first);
    EXPECT_EQ(root.GetChildren()[1]->Describe(), "$b is equal to $c");
    EXPECT_EQ(static_cast<const vylGameMemoryCondition*>(root.GetChildren()[2].get())->GetOperator(), 10);

    qrXML saved("Action");
    ASSERT_TRUE(root.Save(&saved));
    ASSERT_TRUE(saved.EnterChild("Condition"));
    ASSERT_TRUE(saved.NextSibling("Condition"));
    ASSERT_TRUE(saved.NextSibling("Condition"));
    // The token "bad" is not kept: an unknown operator is saved as "(undefined)", which is itself
    // no known token and so loads as operator 10 again.
    EXPECT_EQ(saved.ReadString("op", ""), "(undefined)");
    // Load reads the children of the element the cursor stands on, so the cursor must go back up
    // to Action first.
    saved.LeaveChild();
    vylNullCondition reloaded;
    ASSERT_TRUE(reloaded.Load(&saved));
    ASSERT_EQ(reloaded.GetChildren().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reloaded.GetChildren()[i]->Describe(), root.GetChildren()[i]->Describe());
    EXPECT_EQ(static_cast<const vylGameMemoryCondition*>(reloaded.GetChildren()[2].get())->GetOperator(), 10);

    const vylNullCondition copy(root);
    ASSERT_EQ(copy.GetChildren().size(), 3u);
    EXPECT_EQ(copy.GetChildren()[0]->GetChildren()[0]->Describe(), "$flag is true");
    EXPECT_NE(copy.GetChildren()[0].get(), root.GetChildren()[0].get());
    // The copied child must point to the copy; a parent still pointing to root would dangle once
    // root is gone.
    EXPECT_EQ(copy.GetChildren()[0]->GetParent(), &copy);
    EXPECT_FALSE(root.Load(nullptr));
    EXPECT_FALSE(root.Save(nullptr));
}

TEST_F(Conditions, TheValueFieldShowsOnlyForComparingOperators) {
    struct Rebuilds : qrObserver<qrPropertySheet> {
        void OnPropertySheetChanged(qrPropertySheet*) override { ++count; }
        int count = 0;
    };
    // Joins the labels in order, so one comparison covers which fields there are and how they are
    // arranged.
    auto labels = [](const qrPropertySheet& sheet) {
        std::string all;
        for (const auto& section : sheet.GetSections())
            for (const auto& p : section.properties)
                all += p->GetLabel() + "|";
        return all;
    };
    auto condition = Mem("a", ">", "3");
    qrPropertySheet sheet;
    Rebuilds rebuilds;
    sheet.AddObserver(&rebuilds);
    condition->BuildPropertySheet(&sheet);
    EXPECT_EQ(labels(sheet), "Compare variable|Variable name|Operator|Value|");

    qrProperty* op = nullptr;
    for (const auto& p : sheet.GetSections()[0].properties)
        if (p->GetLabel() == "Operator") op = p.get();
    ASSERT_NE(op, nullptr);
    // Setting the property writes through to the condition, and the sheet's observers are told
    // once; the Value field is then missing from a sheet built anew.
    op->SetInt(vylGameMemoryCondition::kDefined);
    EXPECT_EQ(condition->GetOperator(), vylGameMemoryCondition::kDefined);
    EXPECT_EQ(rebuilds.count, 1);

    qrPropertySheet rebuilt;
    condition->BuildPropertySheet(&rebuilt);
    EXPECT_EQ(labels(rebuilt), "Compare variable|Variable name|Operator|");
    // rebuilds is declared after sheet and so destroyed first; the sheet must not keep a pointer
    // to it.
    sheet.RemoveObserver(&rebuilds);
}

} // namespace
