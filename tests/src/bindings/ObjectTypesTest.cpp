// Typed object handles: casts to and from Object, the image members on the live object and
// on the definition, video channels, scroll positions, slider ranges, the mask and its
// texture coordinates, and every member declared as scripts call it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptEngineFixture.h"
#include "app/qrEngineObjectTypes.h"
#include "bindings/ASObject.h"
#include "core/qrXML.h"
#include "scene/objects/qrImage.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylObject.h"
#include "story/vylSceneLayer.h"

namespace {

// Checks the typed script handles by casting held() to a type and using its members, once against
// a bare definition and once against a live object on the stage. Add loads a story object from
// markup into the layer, and Build goes further by creating its live object and holding a handle
// on it. A test that wants only the definition calls Add and SetHeld itself. Results are read from
// the script's log, from the attributes and, for the mask, from the image directly.
class ObjectTypesTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() {
        if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
    }
    vylObject* Add(const std::string& markup) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse(markup));
        auto* object = new vylObject();
        EXPECT_TRUE(object->Load(&xml));
        layer.AddObject(object);
        return object;
    }
    // The object built on the stage and held for held().
    qrObject* Build(vylObject* object) {
        // The handle is made from the story object, not from the live one, so it can reach both
        // and stays usable after the live object is destroyed.
        qrObject* live = stage.AddChild(object->CreateInstance(true));
        SetHeld(new ASObject(object));
        return live;
    }
    bool Run(const std::string& statement) { return engine->ExecuteString(statement); }
    std::string Attribute(const vylObject* object, const std::string& name) {
        std::string text = "<absent>";
        object->GetStringAttribute(name, text);
        return text;
    }
    std::string Logged() { return lines.empty() ? "<nothing>" : lines.back(); }

    qrObject stage;
    // Members are destroyed in reverse order, so the layer goes before the stage declared above
    // it.
    vylSceneLayer layer{"Main"};
};

TEST_F(ObjectTypesTest, CastsTestTheTypeAndWarnWhenItDoesNotFit) {
    vylObject* group = Add(R"(<Group name="Box"/>)");
    Build(group);
    // A cast to a type that does not fit gives null and logs a warning with the object's name, its
    // type and the wanted type. A cast of a null handle simply gives null.
    ASSERT_TRUE(Run("Button@ b = cast<Button>(held()); Object@ nothing; Image@ i = cast<Image>(nothing); "
                    "log('' + (b is null) + (i is null));"));
    EXPECT_EQ(Logged(), "truetrue");
    EXPECT_NE(LogText().find(
                  "[Warning] Script: Casting error: Box (Group) can not be converted into a Button object"),
              std::string::npos);
    // Typed handles pass where an Object (and a Video where an Image) is expected.
    ASSERT_TRUE(BuildScripts({{"casts", R"(
string named(Object@ o) { return o.name; }
string pictured(Image@ i) { return i.name; }
void all(Slider@ s, ScrollCanvas@ c, Video@ v) { named(s); named(c); named(v); pictured(v); }
)"}}));
}

// Casts written with "as" whose operand holds another cast, each starting its line in a story
// script: the script builds and every cast in it takes the video for what it is.
TEST_F(ObjectTypesTest, CastsOfCastsWrittenWithAsBuildAndCast) {
    // There is no live object here, so the casts have to judge the type by the definition alone.
    SetHeld(new ASObject(Add(R"(<Video name="Film"/>)")));
    struct Case {
        const char* what;
        const char* line;
        const char* channel;
    };
    // Neighbouring cases write different channels, so a line that built but did nothing would
    // leave the previous value and fail. In the last case the video passes through a function that
    // takes and returns an Image, and the outer cast must still find the video in it.
    const Case cases[] = {
        {"a chain", "held() as Object as Video.channel = 1;", "1"},
        {"a cast of a bracketed cast", "(held() as Object) as Video.channel = 2;", "2"},
        {"a chain of three", "held() as Video as Image as Video.channel = 0;", "0"},
        {"a cast of a call holding a cast", "same(held() as Video) as Video.channel = 1;", "1"},
    };
    for (const Case& c : cases) {
        // The cast has to open its own line inside a function, as it would in a story script, so
        // it is built as a script and not run as a loose statement. The result is read back with
        // the cast<Video>() form, which keeps the check independent of the "as" form under test.
        const std::string script = std::string("Image@ same(Image@ i) { return i; }\nvoid run() {\n    ") +
                                   c.line + "\n    log('' + cast<Video>(held()).channel);\n}\n";
        ASSERT_TRUE(BuildScripts({{"casts", script}})) << c.what;
        ASSERT_TRUE(Run("run();")) << c.what;
        EXPECT_EQ(Logged(), c.channel) << c.what;
    }
    // The log gathers text over all four cases, so one search at the end covers them.
    EXPECT_EQ(LogText().find("Casting error"), std::string::npos);
}

TEST_F(ObjectTypesTest, ImageMembersOnTheDefinitionAndOnTheLiveObject) {
    vylObject* plan = Add(R"(<Image name="Plan" size="40,30"/>)");
    SetHeld(new ASObject(plan));
    // With nothing but a size in the markup, the clipping falls back to the whole picture,
    // 0,0,40,30, the tiling to 1,1 and the texture name to the word null.
    ASSERT_TRUE(
        Run("Image@ i = cast<Image>(held()); Vector4 c = i.GetClipping(); Vector2 t = i.GetTiling(); "
            "log(c.x + ',' + c.y + ',' + c.z + ',' + c.w + ' ' + t.x + ',' + t.y + ' ' + i.GetTexture());"));
    EXPECT_EQ(Logged(), "0,0,40,30 1,1 null");
    ASSERT_TRUE(
        Run("Image@ i = cast<Image>(held()); i.flip = true; i.SetTiling(2, 3); i.SetTexture('brick');"));
    EXPECT_EQ(Attribute(plan, "flip"), "true");
    EXPECT_EQ(Attribute(plan, "tile"), "2,3");
    EXPECT_EQ(Attribute(plan, "texture"), "brick");

    vylObject* picture = Add(R"(<Image name="Picture" size="8,8"/>)");
    Build(picture);
    // On a live image a texture that cannot be found makes SetTexture return false and log a
    // warning, and GetTexture goes on answering null. The name 'null' given to SetShape is
    // accepted as having no shape, so it returns true and logs no error.
    ASSERT_TRUE(
        Run("Image@ i = cast<Image>(held()); log('' + i.SetTexture('missing') + ' ' + i.GetTexture() + ' ' + "
            "i.SetShape('null') + ' ' + i.HasMask());"));
    EXPECT_EQ(Logged(), "false null true false");
    EXPECT_NE(LogText().find("[Warning] Script: Error in SetTexture: Texture asset (missing) not found"),
              std::string::npos);
    EXPECT_EQ(LogText().find("Error in SetShape"), std::string::npos);
    // The definition records the name that was asked for even though loading it failed, so the
    // attribute and GetTexture differ at this point.
    EXPECT_EQ(Attribute(picture, "texture"), "missing");
}

TEST_F(ObjectTypesTest, TheOtherTypesRecordTheirValues) {
    vylObject* video = Add(R"(<Video name="Film"/>)");
    SetHeld(new ASObject(video));
    // Channel 7 is too high and becomes 2 before it is stored, so the attribute and the value read
    // back agree.
    ASSERT_TRUE(Run("Video@ v = cast<Video>(held()); v.channel = 7; log('' + v.channel);"));
    EXPECT_EQ(Attribute(video, "channel"), "2");
    EXPECT_EQ(Logged(), "2");
    vylObject* canvas = Add(R"(<ScrollCanvas name="List"/>)");
    SetHeld(new ASObject(canvas));
    // ScrollX changes x alone and the missing y is written as 0. The canvas counts as relative
    // when the markup does not say.
    ASSERT_TRUE(Run("ScrollCanvas@ c = cast<ScrollCanvas>(held()); c.ScrollX(5); log('' + c.relative);"));
    EXPECT_EQ(Attribute(canvas, "scroll-position"), "5,0");
    EXPECT_EQ(Logged(), "true");
    vylObject* slider = Add(R"(<Slider name="Volume"/>)");
    SetHeld(new ASObject(slider));
    // The range is one value to scripts but two attributes, from and to, in the definition. It is
    // logged before the assignment, so 0,1 is the default; the value 4 is then set inside the new
    // range of 2 to 8.
    ASSERT_TRUE(Run("Slider@ s = cast<Slider>(held()); Vector2 r = s.range; log(r.x + ',' + r.y); "
                    "s.range = Vector2(2, 8); s.value = 4;"));
    EXPECT_EQ(Logged(), "0,1");
    EXPECT_EQ(Attribute(slider, "from"), "2");
    EXPECT_EQ(Attribute(slider, "to"), "8");
    EXPECT_EQ(Attribute(slider, "value"), "4");
}

TEST_F(ObjectTypesTest, TheMaskKeepsItsRectangleAndIsNotInUseWithoutATexture) {
    vylObject* picture = Add(R"(<Image name="Picture" size="8,8"/>)");
    // The mask is read from the image itself further down, so the test stops here if the Image
    // markup did not build a qrImage.
    auto* image = dynamic_cast<qrImage*>(Build(picture));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(Run(
        "Mask@ m = cast<Image>(held()).GetMask(); m.SetRect(10, 20, 30, 40); Vector4 r = m.GetRect(); "
        "m.SetTexture('missing'); m.mirror = true; "
        "log(r.x + ',' + r.y + ',' + r.z + ',' + r.w + ' ' + cast<Image>(held()).HasMask() + m.mirror);"));
    EXPECT_EQ(Logged(), "10,20,30,40 falsetrue");
    // Scripts give a position and a size, but the image keeps edges: right is 10 + 30 = 40 and
    // bottom is 20 + 40 = 60. GetRect has to turn them back into 30 and 40.
    const qrRect& rect = image->GetMask().pixelRect;
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(rect.bottom, 60);
    // The failed texture leaves no name behind in the mask, which fits HasMask answering false,
    // while the rectangle and the mirror flag are kept.
    EXPECT_EQ(image->GetMask().textureName, "");
}

TEST_F(ObjectTypesTest, AMaskKeptAfterItsImageIsGoneStopsTheScript) {
    vylObject* picture = Add(R"(<Image name="Picture" size="8,8"/>)");
    Build(picture);
    // The mask handle has to live in a script global, as it must last from the statement that
    // fetches it to the one that uses it after the image is gone.
    ASSERT_TRUE(BuildScripts({{"kept", "Mask@ kept;"}}));
    ASSERT_TRUE(Run("@kept = cast<Image>(held()).GetMask();"));
    picture->DestroyInstance();
    // Earlier messages are dropped so that the last check can only be met by the failing run. A
    // write through a stale mask must end the script with a message, whereas an Object handle on
    // nothing ignores writes.
    messages.clear();
    EXPECT_FALSE(Run("kept.SetRect(1, 2, 3, 4);"));
    EXPECT_FALSE(messages.empty());
}

TEST_F(ObjectTypesTest, EveryMemberIsDeclared) {
    // Only the build counts, as the function is never called. The assignments to back show that
    // typed handles convert to Object without a cast, and @i = v that a Video is also an Image;
    // the opposite direction needs cast<Video>.
    ASSERT_TRUE(BuildScripts({{"all", R"(
void all(Object@ o) {
    Image@ i = cast<Image>(o); i.flip = !i.flip; i.mirror = !i.mirror;
    bool b = i.SetTexture('x') || i.SetShape('x') || i.HasMask();
    string s = i.GetTexture() + i.GetShape(); i.SetClipping(i.GetClipping());
    uint n = i.GetAnimationCount(); array<string> names; i.EnumerateAnimations(names); i.ChangeAnimation('x');
    Mask@ m = i.GetMask(); i.SetTiling(1, 1); i.SetTiling(i.GetTiling());
    m.flip = !m.flip; m.mirror = !m.mirror; s = m.GetTexture(); m.SetTexture('x'); m.SetRect(m.GetRect());
    m.SetRect(1, 2, 3, 4); m.SetTiling(1, 1); m.SetTiling(Vector2(1, 1));
    Video@ v = cast<Video>(o); v.channel = v.channel + 1; @v = cast<Video>(i); @i = v;
    Text@ t = cast<Text>(o); t.SetText(t.GetText()); b = t.SetFont(t.GetFont());
    Set@ st = cast<Set>(o); st.EnumerateStates(names); st.ChangeState('x'); n = st.GetStateCount();
    b = st.HasState('x');
    Button@ bt = cast<Button>(o); bt.enabled = !bt.enabled; bt.SetCaption('x');
    Slider@ sl = cast<Slider>(o); sl.value = sl.value; sl.range = sl.range;
    ScrollCanvas@ sc = cast<ScrollCanvas>(o); sc.relative = !sc.relative; sc.Scroll(Vector2(1, 1));
    sc.Scroll(1, 1); sc.ScrollX(1); sc.ScrollY(1); Vector2 p = sc.GetScrollPosition() + sc.GetScrollRange();
    Object@ back = bt; @back = sl; @back = sc; @back = st; @back = t; @back = v; @back = i;
    s = bt.name + sl.AsString() + sc.type; sc.Destroy();
}
)"}}));
}

} // namespace
