// Scene objects as XML: every common attribute read and written back, the size rules, relative
// values (and values moved away from their percentage), modifiers and their running state,
// child objects by registered type, exposed attributes, bindings and sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/qrAttributeSocket.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "scene/objects/qrContainer.h"
#include "scene/qrObjectTypeRegistry.h"

using scenetest::Load;
using scenetest::Probe;

namespace {

class ObjectXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The registry is shared by the whole program, so another suite may have filled it
        // already. "Group" stands for the full set of engine types here.
        if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
    }

    // With flags 0 an object is written as a definition. Passing kSaveGame adds running state,
    // such as the counters of modifiers.
    std::string Save(qrObject& object, int flags = 0) { return scenetest::Save(object, flags).ToString(); }

    // The saved element's attribute, "<none>" when absent.
    std::string Saved(qrObject& object, const std::string& attribute, int flags = 0) {
        return scenetest::Save(object, flags).ReadString(attribute, "<none>");
    }
};

TEST_F(ObjectXmlTest, CommonAttributesRoundTrip) {
    qrObject object;
    // The values differ from the defaults, since an attribute at its default is left out when
    // saving and would drop out of the round trip unnoticed.
    ASSERT_TRUE(Load(object, R"(<Object name="hero" position="10.5,20" pivot="3,4" size="64,32" scale="2"
        rotation="90d" color="#FF0000" visible="false" blending="multiply" pixelated="true"
        behind-parent="true"/>)"));
    EXPECT_EQ(object.GetName(), "hero");
    EXPECT_EQ(object.GetPosition(), (qrVector2{10.5f, 20}));
    EXPECT_EQ(object.GetPivot(), (qrVector2{3, 4}));
    EXPECT_EQ(object.GetSize(), (qrVector2{64, 32}));
    EXPECT_FALSE(object.IsSizeUnset());
    EXPECT_EQ(object.GetScale(), 2.0f);
    EXPECT_NEAR(object.GetRotation(), 1.5707964f, 1e-6f);
    EXPECT_EQ(object.GetColor(), qrColor(1, 0, 0, 1));
    EXPECT_FALSE(object.IsVisible());
    EXPECT_EQ(object.GetBlending(), kBlendMultiply);
    EXPECT_EQ(object.GetSourceBlend(), static_cast<DWORD>(D3DBLEND_ZERO));
    EXPECT_TRUE(object.IsPixelated());
    EXPECT_TRUE(object.IsBehindParent());

    // Compares the texts of two saves instead of the fields. The angle is written as 1.5708, so
    // the reloaded float differs a little from the first one, yet it prints the same.
    qrObject again;
    ASSERT_TRUE(Load(again, Save(object)));
    EXPECT_EQ(Save(again), Save(object));
    // The "d" suffix means degrees on reading, but the value is written back in radians without a
    // suffix.
    EXPECT_EQ(Saved(object, "rotation"), "1.5708");
    EXPECT_EQ(Saved(object, "color"), "#FF0000");
    EXPECT_EQ(Saved(object, "visible"), "false");
    EXPECT_EQ(Saved(object, "blending"), "multiply");

    qrObject additive;
    Load(additive, R"(<Object blending="add"/>)");
    EXPECT_EQ(additive.GetBlending(), kBlendAdditive);
    EXPECT_EQ(Saved(additive, "blending"), "add");
    // Blending names mind their case. An unknown one resets the mode to normal, and does not keep
    // the additive mode from the load before.
    Load(additive, R"(<Object blending="Add"/>)");
    EXPECT_EQ(additive.GetBlending(), kBlendNormal);
}

TEST_F(ObjectXmlTest, DefaultObjectWritesNothingAndANameAlone) {
    qrObject object;
    ASSERT_TRUE(Load(object, "<Object/>"));
    // A size that was not given is remembered as unset, which is not the same as a size of zero.
    EXPECT_TRUE(object.IsSizeUnset());
    EXPECT_EQ(object.GetScale(), 1.0f);
    EXPECT_EQ(object.GetColor(), qrColor(1, 1, 1, 1));
    EXPECT_TRUE(object.IsVisible());
    EXPECT_EQ(Save(object), "<Object/>\n");
    object.SetName("n");
    EXPECT_EQ(Save(object), "<Object name=\"n\"/>\n");

    // Without an XML object both directions report failure and do nothing.
    EXPECT_FALSE(object.Load(nullptr));
    EXPECT_FALSE(object.Save(nullptr, 0));
}

// One size text and the size it must give for a child of an 800 by 600 parent.
struct SizeCase {
    const char* text;
    qrVector2 size;
};

TEST_F(ObjectXmlTest, SizeTextRules) {
    // A single positive number or percentage counts for both axes, so "64" gives 64 by 64 and
    // "50%" gives 400 by 300. A single negative number sets the width and leaves the height at
    // zero. Fractions round up, so 10.2 becomes 11, and the two axes may mix pixels and
    // percentages.
    const SizeCase cases[] = {
        {"64", {64, 64}},    {"64,0", {64, 0}},     {"50%", {400, 300}}, {"0", {0, 0}},
        {"10.2,3", {11, 3}}, {"25%,10", {200, 10}}, {"-5", {-5, 0}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        qrContainer parent;
        parent.SetSizeXY(800, 600);
        // The parent is passed in before loading, so that it is known when the percentages are
        // read, although the child is not yet in its list.
        qrObject* child = new qrObject(&parent);
        Load(*child, std::string("<Object size=\"") + c.text + "\"/>");
        parent.AddChild(child);
        EXPECT_EQ(child->GetSize(), c.size);
    }
}

TEST_F(ObjectXmlTest, ScaleZeroAndColourRules) {
    qrObject object;
    Load(object, R"(<Object scale="0"/>)");
    // A scale of zero is replaced by a tiny positive one, so that dividing by the scale stays
    // possible. It is written with a three-digit exponent.
    EXPECT_EQ(object.GetScale(), 1e-8f);
    EXPECT_EQ(Saved(object, "scale"), "1e-008");

    // With both present, "color" wins over "rgb", and "opacity" then replaces the alpha that came
    // with the colour: 0.5 becomes 1.
    Load(object, R"(<Object color="1,0,0,0.5" opacity="1" rgb="0,1,0"/>)");
    EXPECT_EQ(object.GetColor(), qrColor(1, 0, 0, 1));
    // Without "color" the "rgb" attribute is used, and the opacity fills in the alpha.
    Load(object, R"(<Object rgb="0,1,0" opacity="0.25"/>)");
    EXPECT_EQ(object.GetColor(), qrColor(0, 1, 0, 0.25f));
    EXPECT_EQ(Saved(object, "color"), "#3F00FF00"); // 0.25 x 255 truncated
    // The alpha is already in the first two digits of the colour, so a separate opacity would say
    // it twice. An opaque colour, as in the round trip above, is written with six digits.
    EXPECT_EQ(Saved(object, "opacity"), "<none>");
    // Tints are kept as given, out of range too.
    Load(object, R"(<Object color="2,0,0" opacity="1.5"/>)");
    EXPECT_EQ(object.GetColor(), qrColor(2, 0, 0, 1.5f));
}

TEST_F(ObjectXmlTest, RelativeValuesResolveAndAreWrittenAsRead) {
    qrContainer parent;
    parent.SetSizeXY(800, 600);
    qrObject* child = new qrObject(&parent);
    Load(*child, R"(<Object position="50%,50%" size="25%,10" pivot="50%,100%"/>)");
    parent.AddChild(child);
    EXPECT_EQ(child->GetPosition(), (qrVector2{400, 300}));
    EXPECT_EQ(child->GetSize(), (qrVector2{200, 10}));
    // Percentages of the pivot refer to the object's own size, not to the parent: 50% of 200 and
    // 100% of 10. The size therefore has to be known before the pivot can be worked out.
    EXPECT_EQ(child->GetPivot(), (qrVector2{100, 10}));
    EXPECT_EQ(Saved(*child, "position"), "50%,50%");
    EXPECT_EQ(Saved(*child, "size"), "25%,10");
    EXPECT_EQ(Saved(*child, "pivot"), "50%,100%");

    // A parent of odd size: the size rounds up and still counts as its percentage.
    parent.SetSizeXY(801, 600);
    // A quarter of 801 is 200.25, which rounds up to 201. The comparison made when saving has to
    // allow for this rounding, or the width would be written as a fixed 201 and stop following the
    // parent.
    EXPECT_EQ(child->GetSize(), (qrVector2{201, 10}));
    EXPECT_EQ(Saved(*child, "size"), "25%,10");
}

TEST_F(ObjectXmlTest, MovedRelativeObjectIsSavedWhereItIs) {
    qrContainer parent;
    parent.SetSizeXY(800, 600);
    qrObject* child = new qrObject(&parent);
    Load(*child, R"(<Object position="50%,20" size="50%,50%"/>)");
    parent.AddChild(child);

    // Starts where the percentage had put the object, x = 400, and ends at 100. The single update
    // of one second covers the whole way.
    child->AddModifier(new qrObjectModPointToPoint({400, 20}, {100, 20}, 1.0f, false));
    child->Update(1.0f);
    // The width moves away from its 400, but 300 is still half of the parent's 600 in height. The
    // axes are judged one by one, so the height keeps its percentage and the width is written in
    // pixels.
    child->SetSizeXY(300, 300);
    EXPECT_EQ(Saved(*child, "position"), "100,20");
    EXPECT_EQ(Saved(*child, "size"), "300,50%");

    // Reading the mixed text must give the same place and size again: 300 as written, and 50% of
    // 600.
    qrObject* again = new qrObject(&parent);
    Load(*again, Save(*child));
    parent.AddChild(again);
    EXPECT_EQ(again->GetPosition(), (qrVector2{100, 20}));
    EXPECT_EQ(again->GetSize(), (qrVector2{300, 300}));
}

TEST_F(ObjectXmlTest, ModifiersAreReadFromTraitsAndBehaviourAndWrittenToTraits) {
    qrObject object;
    Load(object, R"(<Object>
        <Behaviour type="alpha" start="0" end="1" time="2"/>
        <Behaviour type="nothing-like-this"/>
        <Traits>
            <point-point start="1,2" end="3,4" time="1" sine="true" counter="0.5"/>
            <color start="#FF0000" end="#00FF00" time="1"/>
            <unknown/>
        </Traits>
    </Object>)");
    // Five entries are read and two remain: the unknown behaviour, the unknown trait and the
    // "color" trait make no modifier. The "Behaviour" form comes first in the list, as it does in
    // the text.
    ASSERT_EQ(object.GetModifiers().size(), 2u);
    EXPECT_EQ(object.GetModifiers()[0]->GetTypeKey(), "alpha");
    EXPECT_EQ(object.GetModifiers()[1]->GetTypeKey(), "point-point");

    qrXML saved("Object");
    object.Save(&saved, 0);
    ASSERT_TRUE(saved.EnterChild("Traits"));
    ASSERT_TRUE(saved.EnterChild("alpha"));
    EXPECT_EQ(saved.ReadString("start", ""), "0");
    EXPECT_EQ(saved.ReadString("end", ""), "1");
    EXPECT_EQ(saved.ReadString("time", ""), "2");
    // A plain save describes how the modifier starts, not how far it has run. The same holds for
    // "point-point" below, although its counter was given in the text.
    EXPECT_FALSE(saved.HasAttribute("counter"));
    // Moves from "alpha" to the next element inside "Traits", which keeps the order of the
    // modifiers.
    ASSERT_TRUE(saved.NextElement());
    EXPECT_EQ(saved.GetName(), "point-point");
    EXPECT_EQ(saved.ReadString("start", ""), "1,2");
    EXPECT_EQ(saved.ReadString("sine", ""), "true");
    EXPECT_FALSE(saved.HasAttribute("counter"));
    EXPECT_EQ(saved.CountChildren(""), 0);
    // Both ways of writing a modifier are read, but "Traits" is the one that is written.
    EXPECT_EQ(Save(object).find("Behaviour"), std::string::npos);
}

TEST_F(ObjectXmlTest, RunningFadeKeepsItsCounterOnlyInSavedGames) {
    qrObject object;
    object.AddModifier(new qrObjectModAlpha(0, 1, 2));
    object.Update(0.5f);

    qrXML game("Object");
    object.Save(&game, qrObject::kSaveGame);
    qrObject restored;
    restored.Load(&game);
    auto* fade = static_cast<qrObjectModAlpha*>(restored.FindModifier("alpha"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetCounter(), 0.5f);
    // The counter resumes at 0.5 and reaches 1.0 of 2 seconds, so the fade from 0 to 1 stands at
    // one half. A counter that started over would give 0.25.
    restored.Update(0.5f);
    EXPECT_FLOAT_EQ(restored.GetOpacity(), 0.5f);

    qrXML definition("Object");
    object.Save(&definition, 0);
    qrObject restarted;
    restarted.Load(&definition);
    // The same object saved as a definition carries no counter, so its fade starts again from
    // zero.
    EXPECT_EQ(static_cast<qrObjectModAlpha*>(restarted.FindModifier("alpha"))->GetCounter(), 0.0f);
}

TEST_F(ObjectXmlTest, ShakenObjectIsSavedAtItsRestingPivot) {
    qrObject object;
    object.SetPivot({10, 10});
    object.AddModifier(new qrObjectModShake(20, 5, true, true));
    // One step of the shake may happen to leave the pivot where it was, so up to three are tried.
    // The assertion after the loop makes sure that the object really is displaced when it is
    // saved.
    for (int i = 0; i < 3 && object.GetPivot() == (qrVector2{10, 10}); ++i)
        object.Update(0.1f);
    ASSERT_NE(object.GetPivot(), (qrVector2{10, 10}));

    qrXML game("Object");
    object.Save(&game, qrObject::kSaveGame);
    // The written pivot is the one the shake started from. Saving the displaced one would shift
    // the object for good, since nothing would bring it back after loading.
    EXPECT_EQ(game.ReadString("pivot", ""), "10,10");
    ASSERT_TRUE(game.EnterChild("Traits"));
    ASSERT_TRUE(game.EnterChild("shake"));
    EXPECT_EQ(game.ReadString("origpos", ""), "10,10");
    // The two calls bring the reading position back from "shake" to the root element, which is
    // where loading has to begin.
    game.LeaveChild();
    game.LeaveChild();

    // Shakes are not read back (only actions make them): the object rests where it was.
    qrObject restored;
    restored.Load(&game);
    EXPECT_EQ(restored.GetPivot(), (qrVector2{10, 10}));
    EXPECT_EQ(restored.FindModifier("shake"), nullptr);
}

TEST_F(ObjectXmlTest, ChildrenOfRegisteredTypesAreLoadedInOrder) {
    qrContainer parent;
    Load(parent, R"(<Group size="100,50">
        <Group name="a" size="50%,50%"/>
        <Traits/><Expose label="x" attribute="y"/><Binding name="b" attribute="scale"/>
        <group name="lower case"/><Object name="base"/><Picture name="no such type"/>
        <Group name="b"><Group name="grandchild"/></Group>
    </Group>)");
    // Two of the entries become children. "Traits", "Expose" and "Binding" have readers of their
    // own, and the names "group", "Object" and "Picture" are not in the registry, so they are
    // passed over without making the load fail.
    ASSERT_EQ(parent.GetChildCount(), 2u);
    EXPECT_EQ(parent.GetChild(0)->GetName(), "a");
    // Half of 100 by 50, so the parent's own size has to be read before its children are loaded.
    EXPECT_EQ(parent.GetChild(0)->GetSize(), (qrVector2{50, 25}));
    EXPECT_EQ(parent.GetChild(0)->GetParent(), &parent);
    EXPECT_EQ(parent.GetChild(1)->GetChild(0)->GetName(), "grandchild");

    // Loading again replaces the children.
    Load(parent, R"(<Group><Group name="only"/></Group>)");
    ASSERT_EQ(parent.GetChildCount(), 1u);
    EXPECT_EQ(parent.GetChild(0)->GetName(), "only");
    // Without XML the call fails, yet the old children are gone afterwards. A caller must not take
    // false to mean that nothing has changed.
    EXPECT_FALSE(parent.LoadChildren(nullptr, true));
    EXPECT_EQ(parent.GetChildCount(), 0u);
}

TEST_F(ObjectXmlTest, ChildrenAreSavedByTypeWithTheFlags) {
    qrContainer parent;
    EXPECT_FALSE(parent.SaveChildren(nullptr, 0));
    qrXML none("Group");
    // False also means that there was nothing to write, not just that the XML was missing.
    EXPECT_FALSE(parent.SaveChildren(&none, 0));

    qrObject* child = parent.AddChild(new qrContainer("c"));
    child->AddModifier(new qrObjectModAlpha(0, 1, 2));
    child->Update(1.0f);
    qrXML xml("Group");
    // The flags have to be passed on to the children: the counter in the child's "alpha" element
    // is there because this is a saved game.
    EXPECT_TRUE(parent.SaveChildren(&xml, qrObject::kSaveGame));
    ASSERT_TRUE(xml.EnterChild("Group"));
    EXPECT_EQ(xml.ReadString("name", ""), "c");
    ASSERT_TRUE(xml.EnterChild("Traits"));
    ASSERT_TRUE(xml.EnterChild("alpha"));
    EXPECT_EQ(xml.ReadString("counter", ""), "1");
}

TEST_F(ObjectXmlTest, ExposedAttributesAndBindingsRoundTrip) {
    qrObject object;
    Load(object, R"(<Object>
        <Expose label="Where" attribute="position"/>
        <Expose label="" attribute="size"/>
        <Expose label="Tint" attribute="color"/>
        <Expose label="Colour" attribute="color"/>
        <Binding name="z" attribute="size.width"/>
        <Binding name="a" attribute="position.left"/>
        <Binding name="bad" attribute="size.depth"/>
    </Object>)");
    EXPECT_TRUE(object.IsExposed("position"));
    EXPECT_FALSE(object.IsExposed("size"));
    // An attribute has one label, and the later entry replaces the earlier one. An entry with an
    // empty label exposes nothing.
    EXPECT_EQ(object.GetExposedLabel("color"), "Colour");
    // The entries come out sorted, the exposed ones by attribute and the bindings by name, not in
    // the order they were read. The binding to "size.depth" names no known attribute and is gone.
    EXPECT_EQ(Save(object), "<Object>\n"
                            "\t<Expose label=\"Colour\" attribute=\"color\"/>\n"
                            "\t<Expose label=\"Where\" attribute=\"position\"/>\n"
                            "\t<Binding name=\"a\" attribute=\"position.left\"/>\n"
                            "\t<Binding name=\"z\" attribute=\"size.width\"/>\n"
                            "</Object>\n");
    std::vector<std::string> names;
    object.CollectAttributeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "z"}));
}

TEST_F(ObjectXmlTest, SocketsWriteFieldsAndSizesAndColoursRelayout) {
    qrContainer parent;
    Load(parent, R"(<Group size="100,100">
        <Binding name="left" attribute="position.left"/>
        <Binding name="width" attribute="size.width"/>
        <Binding name="red" attribute="color.red"/>
        <Group name="child" size="50%,50%"><Binding name="deep" attribute="rotation"/></Group>
    </Group>)");
    qrObject* child = parent.GetChild(0);
    ASSERT_NE(parent.FindSocket("left"), nullptr);
    // A position is written straight into the field: no rounding, and the object does not become
    // dirty.
    parent.FindSocket("left")->SetValue(12.5f);
    EXPECT_EQ(parent.GetPosition().x, 12.5f);
    EXPECT_FALSE(parent.IsDirty());

    // A width goes further: it marks the object dirty and lays out the children again, so half of
    // 300 gives the child 150.
    parent.FindSocket("width")->SetValue(300.0f);
    EXPECT_EQ(parent.GetSize().x, 300.0f);
    EXPECT_EQ(child->GetSize(), (qrVector2{150, 50})); // laid out again
    EXPECT_TRUE(parent.IsDirty());

    parent.FindSocket("red")->SetValue(0.25f);
    EXPECT_EQ(parent.GetColor().r, 0.25f);

    ASSERT_NE(parent.FindSocket("deep"), nullptr); // found in a child
    parent.FindSocket("deep")->SetValue(1.0f);
    EXPECT_EQ(child->GetRotation(), 1.0f);
    EXPECT_EQ(parent.FindSocket("missing"), nullptr);

    const char* attributes[] = {"position.top", "size.height", "scale",
                                "color.green",  "color.blue",  "color.opacity"};
    for (const char* attribute : attributes) {
        // The new socket belongs to the caller, which is why the loop deletes it. Sockets that
        // come from "Binding" entries are looked up with FindSocket and are not deleted here.
        qrAttributeSocket* socket = child->CreateSocket("s", attribute);
        ASSERT_NE(socket, nullptr) << attribute;
        EXPECT_EQ(socket->GetKind(), qrAttributeSocket::kFloat);
        delete socket;
    }
    // An attribute that this class does not offer gives null, not a socket without effect.
    EXPECT_EQ(child->CreateSocket("s", "scroll.left"), nullptr);
}

// An object of the image family: a "shape" attribute replaces its quad.
class Shaped : public qrObject {
public:
    bool SupportsShape() const override { return true; }
};

TEST_F(ObjectXmlTest, ShapesAreReadWrittenAndCollected) {
    // The "Shape" entries of the catalog need their asset type registered before the catalog is
    // loaded.
    RegisterEngineAssetTypes();
    qrXML catalog;
    ASSERT_TRUE(catalog.Parse(R"(<Resources>
        <Shape name="Wedge" type="fan"><Point coord="0,0"/><Point coord="2,0"/><Point coord="0,2"/></Shape>
    </Resources>)"));
    qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);

    Shaped shaped;
    // The lookup ignores case, and from then on the object goes by the name of the asset, not by
    // the text it was loaded with.
    Load(shaped, R"(<Object shape="wedge"/>)");
    EXPECT_TRUE(shaped.HasShape());
    EXPECT_EQ(shaped.GetShapeName(), "Wedge"); // the asset's own name
    EXPECT_EQ(Saved(shaped, "shape"), "Wedge");

    Shaped missing;
    Load(missing, R"(<Object shape="Gone"/>)");
    EXPECT_FALSE(missing.HasShape());
    // A shape that was not found is not written back, though its name is still reported as a
    // dependency below.
    EXPECT_EQ(Saved(missing, "shape"), "<none>");
    qrContainer holder;
    holder.AddChild(new Shaped()); // names no shape
    Shaped* nested = static_cast<Shaped*>(holder.AddChild(new Shaped()));
    Load(*nested, R"(<Object shape="Gone"/>)");
    qrAssetDependencies assets;
    // Collecting goes down into the children. The one without a shape name adds nothing, so a
    // single entry is expected.
    holder.CollectAssets(assets);
    ASSERT_EQ(assets.GetAssets().size(), 1u);
    EXPECT_EQ(assets.GetAssets().begin()->second.name, "Gone"); // collected though never found

    // Classes without shapes neither read nor write the attribute.
    qrObject plain;
    // "Wedge" is in the catalog, so it is the class, not a failed lookup, that keeps the shape out
    // here.
    Load(plain, R"(<Object shape="Wedge"/>)");
    EXPECT_FALSE(plain.HasShape());
    EXPECT_TRUE(plain.GetShapeName().empty());
    qrAssetDependencies none;
    plain.CollectAssets(none);
    EXPECT_TRUE(none.GetAssets().empty());

    // Takes away the shape but not its name, so a name alone does not tell whether the object has
    // a shape.
    shaped.SetShape(nullptr);
    EXPECT_FALSE(shaped.HasShape());
    EXPECT_EQ(shaped.GetShapeName(), "Wedge");
    qrAssetManager::Destroy();
}

TEST_F(ObjectXmlTest, InspectReportsTheTree) {
    qrContainer parent("top");
    parent.AddChild(new qrObject(nullptr, "leaf"));
    qrXML report("Report");
    // Adds one element for the object, named after its type, and nests the children inside it. A
    // null report, as in the last call, must simply be ignored.
    parent.Inspect(&report);
    EXPECT_EQ(report.ToString(), "<Report>\n"
                                 "\t<Group Name=\"top\">\n"
                                 "\t\t<Object Name=\"leaf\"/>\n"
                                 "\t</Group>\n"
                                 "</Report>\n");
    parent.Inspect(nullptr);
}

} // namespace
