/*
 * Checks the property sheet: how it binds properties to an owner's fields, groups them into titled
 * sections, and owns, removes and announces them. An edit runs from the property's setter through
 * its binding, which writes the field and then calls the owner's callback unless the sheet
 * suppresses it. Most tests pass Record as that callback and read the calls back from the global
 * gCalls, which the fixture empties before each test. The last test plays the whole cycle with a
 * small owner whose sheet changes shape when one of its settings does.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/qrColor.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropBool.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropInt.h"
#include "scene/properties/qrPropString.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropTitle.h"
#include "scene/properties/qrPropertyBind.h"
#include "scene/properties/qrPropertyOwner.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

struct Call {
    qrProperty* property;
    void* user;
};
// A global, because the callback is a plain function and its one user argument is taken by the
// owner pointer that the tests verify.
std::vector<Call> gCalls;

void Record(qrProperty* property, void* user) {
    gCalls.push_back({property, user});
}

class PropertySheetTest : public ::testing::Test {
protected:
    // gCalls outlives the fixture, so calls left by an earlier test would otherwise break the size
    // checks.
    void SetUp() override { gCalls.clear(); }
    qrPropertySheet sheet;
    int owner = 0; // stands for the owner handed to callbacks
};

// Gives the labels in display order. A section's title is itself a property, so it comes first in
// the result.
std::vector<std::string> Labels(const qrPropertySection& section) {
    std::vector<std::string> labels;
    for (const auto& p : section.properties)
        labels.push_back(p->GetLabel());
    return labels;
}

// Building a sheet reads the fields without writing them back or calling the owner, even
// when a value is outside the property's range; an edit writes the field and calls back.
TEST_F(PropertySheetTest, EveryBindingLoadsThenWritesItsField) {
    sheet.AddTitle("All");
    float f = 5.0f, angle = 7.0f;
    std::int32_t i = 42, e = 1;
    bool b = true;
    std::string s = "hello";

    auto* pf = sheet.AddFloat("f", &f, 0.0f, 1.0f, Record, &owner);
    auto* pa = sheet.AddAngle("a", &angle, Record, &owner, false);
    auto* pi = sheet.AddInt("i", &i, 0, 10, Record, &owner);
    auto* pe = sheet.AddEnum("e", &e, Record, &owner);
    auto* pb = sheet.AddBool("b", &b, Record, &owner);
    auto* ps = sheet.AddString("s", &s, Record, &owner);
    // The property holds the clamped value 1 while the field keeps 5, as checked below. The two
    // agree only after the first edit.
    EXPECT_FLOAT_EQ(pf->GetFloat(), 1.0f);
    EXPECT_FLOAT_EQ(pa->GetFloat(), 7.0f - 6.2831855f);
    EXPECT_EQ(pi->GetInt(), 10);
    EXPECT_EQ(pe->GetInt(), 1);
    EXPECT_TRUE(pb->GetBool());
    EXPECT_EQ(ps->GetString(), "hello");
    EXPECT_EQ(f, 5.0f);
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(gCalls.empty());

    pf->SetString("0.25");
    pa->SetString("90");
    pi->SetFloat(3.7f);
    // No choices were added, yet index 2 is accepted and written, because an enum index has no
    // upper limit.
    pe->SetInt(2);
    pb->SetString("no");
    ps->SetInt(8);
    EXPECT_FLOAT_EQ(f, 0.25f);
    EXPECT_FLOAT_EQ(angle, 3.1415927f / 2);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(e, 2);
    EXPECT_FALSE(b);
    EXPECT_EQ(s, "8");
    // ASSERT rather than EXPECT: the loop below indexes gCalls and would read past its end if a
    // call were missing.
    ASSERT_EQ(gCalls.size(), 6u);
    const qrProperty* order[] = {pf, pa, pi, pe, pb, ps};
    for (std::size_t n = 0; n < 6; ++n) {
        EXPECT_EQ(gCalls[n].property, order[n]);
        EXPECT_EQ(gCalls[n].user, &owner);
    }
}

// Integer fields are 32 bits: writing one must not touch its neighbour.
TEST_F(PropertySheetTest, IntegerBindingWritesExactly32Bits) {
    // Keeps the two integers next to each other, so a store wider than 32 bits through the first
    // would land in the second.
    struct {
        std::int32_t value = 0;
        std::int32_t neighbour = 0x5A5A5A5A;
    } fields;
    sheet.AddTitle("T");
    auto* p = sheet.AddInt("i", &fields.value, -100, 100);
    // -1 sets every bit, so a sign-extended 64-bit write would turn the neighbour into 0xFFFFFFFF.
    p->SetInt(-1);
    EXPECT_EQ(fields.value, -1);
    EXPECT_EQ(fields.neighbour, 0x5A5A5A5A);
    static_assert(sizeof(std::int32_t) == 4);
}

TEST_F(PropertySheetTest, SuppressedSheetWritesFieldsWithoutCallbacks) {
    sheet.AddTitle("T");
    float f = 0.0f;
    auto* p = sheet.AddFloat("f", &f, -10, 10, Record, &owner);
    sheet.SetSuppressNotifications(true);
    p->SetFloat(2.0f);
    EXPECT_EQ(f, 2.0f);
    EXPECT_TRUE(gCalls.empty());
    sheet.SetSuppressNotifications(false);
    p->SetFloat(3.0f);
    // Exactly one call: the edit made under suppression was dropped, not queued for delivery once
    // suppression ended.
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(PropertySheetTest, PropertyWithoutSheetAlwaysNotifies) {
    float f = 0.0f;
    qrPropFloat p("f", 0, 1);
    // The binding is given the property's address so it can name it to the callback, and the
    // property takes ownership of the binding.
    p.SetBinding(std::make_unique<qrPropertyBind<float>>(&p, &f, Record, &owner));
    p.SetFloat(0.5f);
    EXPECT_EQ(f, 0.5f);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].property, &p);
}

// These two setters change the property alone: no field write, no callback.
TEST_F(PropertySheetTest, ChoiceSettersThatLeaveTheFieldAlone) {
    sheet.AddTitle("T");
    // Starts at 2 so that the fallback to index 0 can be told apart from the field's own value.
    std::int32_t index = 2;
    auto* e = sheet.AddEnum("e", &index, Record, &owner);
    for (const char* c : {"Left", "Center", "Right"})
        e->AddChoice(c);
    // Unknown text selects the first choice in the property only, so property and field now
    // disagree: 0 against 2.
    e->SetString("Nowhere");
    EXPECT_EQ(e->GetInt(), 0);
    EXPECT_EQ(index, 2);

    std::string text = "x";
    auto* se = sheet.AddStringEnum("se", &text, Record, &owner);
    se->AddChoice("one");
    se->SetInt(0);
    EXPECT_EQ(se->GetString(), "one");
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PropertySheetTest, ColorEditsInPlaceAndLeavesTheCallbackToThePanel) {
    sheet.AddTitle("T");
    qrColor color;
    auto* p = sheet.AddColor("c", &color, Record, &owner);
    // There is no binding because the property edits the colour through its pointer. Callback and
    // user data are only stored on it, for whoever drives the edit to call.
    EXPECT_EQ(p->GetBinding(), nullptr);
    EXPECT_EQ(p->GetCallback(), &Record);
    EXPECT_EQ(p->GetUserData(), &owner);
    // With eight digits the first pair is alpha, so 80 is the alpha and FF0000 the red.
    p->SetString("#80FF0000");
    EXPECT_EQ(color.ToARGB(), 0x80FF0000u);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PropertySheetTest, CloneCopiesHintsAndBindsTheSameField) {
    sheet.AddTitle("T");
    float f = 0.0f;
    auto* p = sheet.AddFloat("f", &f, 0, 10, Record, &owner);
    p->SetLabelColor(0xDDFFDD);
    p->SetSameRow(1);
    p->SetReadOnly(true);
    p->SetVisible(false);
    p->SetPanelFlag(true);
    // Drops anything recorded during the setup, so that the count below covers only the copy's
    // edit.
    gCalls.clear();

    std::unique_ptr<qrProperty> copy = p->Clone();
    EXPECT_EQ(copy->GetLabel(), "f");
    EXPECT_EQ(copy->GetLabelColor(), 0xDDFFDD);
    EXPECT_EQ(copy->GetSameRow(), 1);
    EXPECT_TRUE(copy->IsReadOnly());
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_TRUE(copy->GetPanelFlag());
    EXPECT_EQ(copy->GetSheet(), &sheet);
    ASSERT_NE(copy->GetBinding(), nullptr);
    // The copy needs a binding of its own: a shared one would report the original property to the
    // callback instead of the copy.
    EXPECT_NE(copy->GetBinding(), p->GetBinding());

    copy->SetFloat(20.0f); // the copy keeps the bounds
    EXPECT_EQ(f, 10.0f);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].property, copy.get());
    // The field is now 10 but the original still reads 0. A property does not follow changes that
    // reach its field by another way.
    EXPECT_FLOAT_EQ(p->GetFloat(), 0.0f); // values are separate

    qrColor color;
    qrPropColor c("c", &color);
    // The clone dies at the end of this statement, but its edit stays because both properties
    // point at the same colour.
    c.Clone()->SetInt(static_cast<int>(0xFF00FF00u));
    EXPECT_EQ(color.ToARGB(), 0xFF00FF00u);

    qrPropEnum e("e");
    e.AddChoice("a");
    e.AddChoice("b");
    auto ec = e.Clone();
    // Selecting "b" by text works only if the choices were cloned too.
    ec->SetString("b");
    EXPECT_EQ(ec->GetString(), "b");

    qrPropTitle t("t");
    t.SetExpanded(false);
    EXPECT_FALSE(static_cast<qrPropTitle&>(*t.Clone()).IsExpanded());
    EXPECT_TRUE(qrPropTitle("new").IsExpanded());
}

TEST_F(PropertySheetTest, TitlesOpenAndReopenSections) {
    std::string a, b, c;
    qrProperty* first = sheet.AddTitle("Text");
    sheet.AddString("a", &a);
    sheet.AddTitle("Layout");
    sheet.AddString("b", &b);
    // Adding an existing title creates nothing: it returns the title already there and makes its
    // section current again, so "c" lands after "a" and not in "Layout".
    qrProperty* again = sheet.AddTitle("Text");
    sheet.AddString("c", &c);

    EXPECT_EQ(again, first);
    EXPECT_EQ(first->GetType(), kPropertyTitle);
    EXPECT_EQ(sheet.GetCurrentTitle(), "Text");
    ASSERT_EQ(sheet.GetSections().size(), 2u);
    EXPECT_EQ(sheet.GetSections()[0].title, "Text");
    EXPECT_EQ(Labels(sheet.GetSections()[0]), (std::vector<std::string>{"Text", "a", "c"}));
    EXPECT_EQ(Labels(sheet.GetSections()[1]), (std::vector<std::string>{"Layout", "b"}));
    // Titles count as properties: Text, a, c, Layout and b make five.
    EXPECT_EQ(sheet.GetPropertyCount(), 5);
    for (const auto& section : sheet.GetSections())
        for (const auto& p : section.properties)
            EXPECT_EQ(p->GetSheet(), &sheet);
}

// A removed title leaves its section empty; reopening the section gives it a new title.
TEST_F(PropertySheetTest, EmptiedSectionTakesANewTitle) {
    qrProperty* custom = sheet.AddTitle("Custom");
    // The true argument destroys the property, so custom must not be dereferenced after this.
    sheet.RemoveProperty(custom, true);
    EXPECT_EQ(sheet.GetPropertyCount(), 0);
    qrProperty* again = sheet.AddTitle("Custom");
    // Still one section: it is found again by its stored title, even though no title property was
    // left in it.
    ASSERT_EQ(sheet.GetSections().size(), 1u);
    ASSERT_EQ(sheet.GetSections()[0].properties.size(), 1u);
    EXPECT_EQ(sheet.GetSections()[0].properties[0].get(), again);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
}

// A property added with no matching section is returned and works, belongs to no section,
// and is freed with the sheet (the leak check of the sanitizer build would catch it).
TEST_F(PropertySheetTest, PropertyWithoutSectionIsUsableAndOwned) {
    std::string s = "v";
    auto* p = sheet.AddString("loose", &s, Record, &owner);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(sheet.GetSections().empty());
    // The count covers sections only, so a loose property does not show in it even though the
    // sheet owns it.
    EXPECT_EQ(sheet.GetPropertyCount(), 0);
    EXPECT_EQ(p->GetSheet(), &sheet);
    p->SetString("w");
    EXPECT_EQ(s, "w");
    EXPECT_EQ(gCalls.size(), 1u);

    sheet.RemovePropertyByLabel("loose", true); // not in a section: not found by label
    // Proves that the removal above did nothing: had the property been destroyed, this would touch
    // freed memory.
    p->SetString("x");
    EXPECT_EQ(s, "x");

    auto* gone = sheet.AddBool("gone", nullptr);
    // Removal by pointer reaches properties outside sections, unlike removal by label. The null
    // field given to AddBool is accepted as well.
    sheet.RemoveProperty(gone, true); // freed now, and not again with the sheet
}

TEST_F(PropertySheetTest, RemoveByLabelTakesTheFirstInSectionOrder) {
    std::string x, y, z;
    sheet.AddTitle("First");
    sheet.AddTitle("Second");
    sheet.AddString("dup", &x);
    sheet.AddTitle("First"); // added later, but its section comes first
    auto* early = sheet.AddString("dup", &y);
    sheet.AddString("other", &z);
    // "dup" was added to Second first, but the search walks sections in the order they were
    // created, so the later one in First goes. Only one match is removed per call.
    sheet.RemovePropertyByLabel("dup", true);
    EXPECT_EQ(Labels(sheet.GetSections()[0]), (std::vector<std::string>{"First", "other"}));
    EXPECT_EQ(Labels(sheet.GetSections()[1]), (std::vector<std::string>{"Second", "dup"}));
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    (void)early;
    sheet.RemovePropertyByLabel("nothing", true);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
}

TEST_F(PropertySheetTest, RemoveWithoutDestroyHandsThePropertyBack) {
    sheet.AddTitle("T");
    float f = 0.0f;
    // Until the next line both the sheet and this pointer own the property. The removal with false
    // must follow, or it would be deleted twice.
    std::unique_ptr<qrProperty> taken(sheet.AddFloat("f", &f, 0, 1, Record, &owner));
    sheet.RemoveProperty(taken.get(), false);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    EXPECT_EQ(taken->GetSheet(), nullptr);
    // Suppression is switched on to show that the detached property no longer consults this sheet.
    // Its binding stays with it, so the field is still written.
    sheet.SetSuppressNotifications(true);
    taken->SetFloat(1.0f); // no sheet any more: it notifies
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(gCalls.size(), 1u);

    // Lives on the stack, so the sheet must check that a property is its own before destroying it;
    // deleting this one would be invalid.
    qrPropBool stranger("s");
    sheet.RemoveProperty(&stranger, true); // not the sheet's: nothing happens
    sheet.RemoveProperty(nullptr, true);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
}

TEST_F(PropertySheetTest, AddPropertyTakesACallersProperty) {
    sheet.AddTitle("T");
    // A null property is handed back as null and adds nothing, so the count stays at the title
    // alone.
    EXPECT_EQ(sheet.AddProperty(nullptr), nullptr);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    // Ownership moves to the sheet; the returned raw pointer is only for use while the sheet holds
    // the property.
    qrProperty* p = sheet.AddProperty(std::make_unique<qrPropString>("made"));
    EXPECT_EQ(p->GetSheet(), &sheet);
    EXPECT_EQ(Labels(sheet.GetSections()[0]), (std::vector<std::string>{"T", "made"}));
}

// Keeps the sheets it was told about in order, so a test can check both how many notices came and
// from which sheet.
struct SheetWatcher : qrObserver<qrPropertySheet> {
    std::vector<qrPropertySheet*> seen;
    void OnPropertySheetChanged(qrPropertySheet* sheet) override { seen.push_back(sheet); }
};

TEST_F(PropertySheetTest, NotifyChangedTellsObservers) {
    SheetWatcher watcher, gone;
    sheet.AddObserver(&watcher);
    sheet.AddObserver(&gone);
    // Added and then removed before the notice, so this observer must stay silent.
    sheet.RemoveObserver(&gone);
    sheet.NotifyChanged();
    EXPECT_EQ(watcher.seen, std::vector<qrPropertySheet*>{&sheet});
    EXPECT_TRUE(gone.seen.empty());
}

// An owner as scene objects are: it fills a sheet, ignores callbacks while a sheet
// suppresses them, and asks for a rebuild when a setting changes which properties exist.
class Panel : public qrPropertyOwner {
public:
    std::int32_t mode = 0;
    float width = 10.0f;
    int relayouts = 0;

    // The enum loads mode before its choices exist, which works because the index is kept as it
    // is: with mode 1 it reads "Free" once the choices are in. Width is present only while mode is
    // 0, so the sheet holds three properties or two.
    void BuildPropertySheet(qrPropertySheet* sheet) override {
        sheet->AddTitle("Layout");
        auto* m = sheet->AddEnum("Mode", &mode, &ModeChanged, this);
        m->AddChoice("Fixed");
        m->AddChoice("Free");
        if (mode == 0) sheet->AddFloat("Width", &width, 0, 100, &WidthChanged, this);
    }

private:
    // A property that belongs to no sheet is not ignored, since there is nothing to suppress it.
    static bool Ignored(qrProperty* p, void* user) {
        return !user || (p->GetSheet() && p->GetSheet()->NotificationsSuppressed());
    }
    // Only announces the change and leaves the sheet's contents alone, because the edited property
    // is still inside its setter. Rebuilding is up to the observers.
    static void ModeChanged(qrProperty* p, void* user) {
        if (!Ignored(p, user)) p->GetSheet()->NotifyChanged();
    }
    static void WidthChanged(qrProperty* p, void* user) {
        // The cast is valid because BuildPropertySheet passes this as a Panel pointer; user must
        // be exactly that type.
        if (!Ignored(p, user)) ++static_cast<Panel*>(user)->relayouts;
    }
};

TEST_F(PropertySheetTest, OwnerFillsAndReactsToItsSheet) {
    Panel panel;
    SheetWatcher watcher;
    sheet.AddObserver(&watcher);
    panel.BuildPropertySheet(&sheet);
    ASSERT_EQ(sheet.GetPropertyCount(), 3);

    // Index 0 is the title, 1 is Mode and 2 is Width, in the order they were added. The count
    // check above guards these indexes.
    auto& props = sheet.GetSections()[0].properties;
    props[2]->SetString("50");
    EXPECT_EQ(panel.width, 50.0f);
    EXPECT_EQ(panel.relayouts, 1);

    props[1]->SetInt(1);
    EXPECT_EQ(panel.mode, 1);
    EXPECT_EQ(watcher.seen.size(), 1u);

    // The old sheet still shows Width after the mode change; the new shape appears only when the
    // owner fills another sheet.
    qrPropertySheet rebuilt;
    panel.BuildPropertySheet(&rebuilt);
    EXPECT_EQ(rebuilt.GetPropertyCount(), 2);
    EXPECT_EQ(rebuilt.GetSections()[0].properties[1]->GetString(), "Free");
}

} // namespace
