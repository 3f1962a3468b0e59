// The property sheets of scene objects: sections and labels, the change callbacks (size,
// colour, blending) and the suppress flag, the "Custom" section of exposed child attributes
// and the sections of modifiers.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropertySheet.h"

using scenetest::ProbeModifier;

namespace {

// Skips sections that hold no property, so a title counts here once something was added under it.
// A section that was opened but left empty does not show up in the expected lists.
std::vector<std::string> Titles(const qrPropertySheet& sheet) {
    std::vector<std::string> titles;
    for (const qrPropertySection& section : sheet.GetSections())
        if (!section.properties.empty()) titles.push_back(section.title);
    return titles;
}

// Starts at index 1, so the entry a section stores first is left out of the comparison. An unknown
// title gives an empty list, as does a section with just that first entry.
std::vector<std::string> Labels(const qrPropertySheet& sheet, const std::string& title) {
    std::vector<std::string> labels;
    for (const qrPropertySection& section : sheet.GetSections())
        if (section.title == title)
            for (std::size_t i = 1; i < section.properties.size(); ++i)
                labels.push_back(section.properties[i]->GetLabel());
    return labels;
}

// Counts as Labels does: index 0 is the second stored property, so the position of a label in an
// expected list is also its index here. The pointer still belongs to the sheet, which has to
// outlive it. An unknown title or an index past the end gives null, and the callers use the result
// unchecked.
qrProperty* Find(const qrPropertySheet& sheet, const std::string& title, std::size_t index) {
    for (const qrPropertySection& section : sheet.GetSections())
        if (section.title == title && index + 1 < section.properties.size())
            return section.properties[index + 1].get();
    return nullptr;
}

using Strings = std::vector<std::string>;

TEST(ObjectProperties, TransformAndAppearanceSections) {
    qrContainer object;
    object.AddModifier(new ProbeModifier("Wobble"));
    qrPropertySheet sheet;
    object.BuildPropertySheet(&sheet);
    EXPECT_EQ(Titles(sheet), (Strings{"Transform", "Appearance", "[Trait] Wobble"}));
    // A property with two components takes two places, the second with an empty label. That gives
    // the indices used below: 0 and 1 position, 2 and 3 pivot, 4 and 5 size, 6 rotation, 7 scale.
    EXPECT_EQ(Labels(sheet, "Transform"),
              (Strings{"Position", "", "Pivot point", "", "Size", "", "Rotation", "Scale"}));
    EXPECT_EQ(Labels(sheet, "Appearance"), Strings{"Visible"});

    auto* x = static_cast<qrPropFloat*>(Find(sheet, "Transform", 0));
    EXPECT_EQ(x->GetSameRow(), 1);
    EXPECT_EQ(x->GetMinimum(), -FLT_MAX);
    auto* width = static_cast<qrPropFloat*>(Find(sheet, "Transform", 4));
    // A position may go down to -FLT_MAX, but a size stops at zero, and the scale further down
    // stops just above it.
    EXPECT_EQ(width->GetMinimum(), 0.0f);
    EXPECT_EQ(width->GetLabelColor(), 0xFFEEDD);
    EXPECT_EQ(Find(sheet, "Transform", 5)->GetLabelColor(), 0xFFEEDD);
    EXPECT_EQ(Find(sheet, "Transform", 6)->GetLabelColor(), 0xDFFFDD);
    auto* scale = static_cast<qrPropFloat*>(Find(sheet, "Transform", 7));
    EXPECT_EQ(scale->GetMinimum(), 0.001f);
    EXPECT_EQ(scale->GetLabelColor(), 0xCBE8FF);

    // A null sheet has to be accepted. There is no expectation to make: the call just has to
    // return.
    object.BuildPropertySheet(nullptr);
}

TEST(ObjectProperties, SizeCallbackRoundsAndLaysOutUnlessSuppressed) {
    qrContainer parent;
    qrObject* child = parent.AddChild(new qrObject());
    // Half the parent on both axes, so the child's size shows whether a change to the parent was
    // laid out.
    child->SetRelativeSize(qrDimension("50%,50%"));
    qrPropertySheet sheet;
    parent.BuildPropertySheet(&sheet);
    qrProperty* width = Find(sheet, "Transform", 4);
    qrProperty* height = Find(sheet, "Transform", 5);

    // The width is rounded up, not to the nearest: 100.4 becomes 101. Half of that is 50.5, which
    // rounds up again to the child's 51, while half of the height 50 is exactly 25.
    width->SetFloat(100.4f);
    height->SetFloat(50.0f);
    EXPECT_EQ(parent.GetSize(), (qrVector2{101, 50}));
    EXPECT_EQ(child->GetSize(), (qrVector2{51, 25}));

    // With a layout the child would become 150 wide. It stays at 51, which shows that suppression
    // stops the callback's work and not the write to the field.
    sheet.SetSuppressNotifications(true);
    width->SetFloat(300.0f);
    EXPECT_EQ(parent.GetSize().x, 300.0f); // the field is written ...
    EXPECT_EQ(child->GetSize().x, 51.0f);  // ... but nothing is laid out
    sheet.SetSuppressNotifications(false);

    // Position, rotation and scale write their fields directly; the scale keeps its bounds.
    Find(sheet, "Transform", 0)->SetFloat(7.0f);
    // The text is taken as degrees, while the object keeps radians: 90 arrives as about 1.5708.
    Find(sheet, "Transform", 6)->SetString("90");
    // Zero lies below the property's minimum, so the value that reaches the object is 0.001.
    Find(sheet, "Transform", 7)->SetFloat(0.0f);
    EXPECT_EQ(parent.GetPosition().x, 7.0f);
    EXPECT_NEAR(parent.GetRotation(), 1.5707964f, 1e-6f);
    EXPECT_EQ(parent.GetScale(), 0.001f);
}

TEST(ObjectProperties, ColourSectionCallbacks) {
    qrObject object;
    qrPropertySheet sheet;
    // Called directly because the sheet of a plain container, as the first test shows, has just
    // "Visible" under "Appearance".
    object.BuildColorProperties(&sheet);
    EXPECT_EQ(Labels(sheet, "Appearance"), (Strings{"Color", "Opacity", "Blending"}));
    auto* blending = static_cast<qrPropEnum*>(Find(sheet, "Appearance", 2));
    EXPECT_EQ(blending->GetChoices(), (Strings{"Normal", "Multiply", "Addition "}));

    Find(sheet, "Appearance", 1)->SetFloat(0.5f);
    EXPECT_EQ(object.GetOpacity(), 0.5f);
    EXPECT_TRUE(object.IsDirty());

    // The value is the index into the choices, so 2 selects the third one. The destination blend
    // factor has to follow the mode.
    blending->SetInt(2);
    EXPECT_EQ(object.GetBlending(), kBlendAdditive);
    EXPECT_EQ(object.GetDestinationBlend(), static_cast<DWORD>(D3DBLEND_ONE));

    // The colour property edits in place and leaves its callback to the panel.
    auto* color = static_cast<qrPropColor*>(Find(sheet, "Appearance", 0));
    color->SetString("#00FF00");
    EXPECT_EQ(object.GetColor().g, 1.0f);
    // The test plays the panel's part further down and calls the callback itself, with the
    // property and its user data.
    ASSERT_NE(color->GetCallback(), nullptr);
    qrPropertySheet muted;
    qrObject other;
    other.BuildColorProperties(&muted);
    muted.SetSuppressNotifications(true);
    auto* mutedColor = static_cast<qrPropColor*>(Find(muted, "Appearance", 0));
    // The object is still not dirty after this call, so the callback itself has to respect the
    // suppress flag of its sheet.
    mutedColor->GetCallback()(mutedColor, mutedColor->GetUserData());
    EXPECT_FALSE(other.IsDirty());
    // Null user data must be tolerated, since there is then no object to work on.
    mutedColor->GetCallback()(mutedColor, nullptr);
}

TEST(ObjectProperties, CustomSectionHoldsExposedChildAttributes) {
    qrContainer parent;
    qrPropertySheet plain;
    // A child that exposes nothing must not bring up an empty "Custom" section on its parent's
    // sheet.
    parent.AddChild(new qrObject(nullptr, "quiet"));
    parent.BuildPropertySheet(&plain);
    EXPECT_EQ(Titles(plain), (Strings{"Transform", "Appearance"}));

    qrXML xml;
    ASSERT_TRUE(xml.Parse(R"(<Object>
        <Expose label="Tint" attribute="color"/>
        <Expose label="Where" attribute="position"/>
        <Expose label="Mode" attribute="blending"/>
        <Expose label="Shown" attribute="visible"/>
        <Expose label="How big" attribute="size"/>
    </Object>)"));
    qrObject* exposing = parent.AddChild(new qrObject());
    exposing->Load(&xml);
    // The sheet lists the modifiers of the object it was built for. This one sits on the child, so
    // no "[Trait] m" title may appear below.
    exposing->AddModifier(new ProbeModifier("m"));
    qrPropertySheet sheet;
    parent.BuildPropertySheet(&sheet);
    EXPECT_EQ(Titles(sheet), (Strings{"Transform", "Appearance", "Custom"}));
    // Always in this order, whatever the order of the entries.
    EXPECT_EQ(Labels(sheet, "Custom"), (Strings{"Where", "", "How big", "", "Tint", "Mode", "Shown"}));
    // Position and size take two places each, so the order is 0 and 1 "Where", 2 and 3 "How big",
    // 4 "Tint", 5 "Mode" and 6 "Shown".
    auto* mode = static_cast<qrPropEnum*>(Find(sheet, "Custom", 5));
    EXPECT_EQ(mode->GetChoices(), (Strings{"Normal", "Multiply", "Additive"}));

    Find(sheet, "Custom", 2)->SetFloat(9.5f);
    EXPECT_EQ(exposing->GetSize().x, 10.0f); // the size callback rounded it
    mode->SetInt(1);
    EXPECT_EQ(exposing->GetBlending(), kBlendMultiply);
}

} // namespace
