// Sliders: bounds and parts from XML, where the thumb stands, dragging with the mouse (clamped,
// equal bounds, a thumb with no room to travel), and the story slider's outputs: a game
// variable, a script function found by its argument type (and one that deletes its own slider
// in the middle of a drag), an attribute binding and the scroll position of a scroll canvas,
// only while a story plays.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "WidgetTestSupport.h"
#include "core/qrDebug.h"
#include "scene/objects/qrScrollCanvas.h"
#include "script/ASVariant.h"
#include "story/vylChapter.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"
#include "widgets/vylSlider.h"

namespace {

using storytest::Parse;
using widgettest::MoveTo;
using widgettest::Press;
using widgettest::Release;

// Records every value it is told.
class RecordingSlider : public vylSliderBase {
public:
    // The order and number of entries matter as much as the values: tests compare the whole vector
    // to see exactly when the base class notifies.
    void OnValueChanged(float value) override { values.push_back(value); }
    std::vector<float> values;
};

// A failed load is recorded but does not stop the test, so the caller still gets a slider. The
// parsed XML dies on return, so the slider has to take what it needs during Load.
template <class Slider>
std::unique_ptr<Slider> Make(const std::string& text) {
    auto slider = std::make_unique<Slider>();
    qrXML xml = Parse(text);
    EXPECT_TRUE(slider->Load(&xml));
    return slider;
}

class SliderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { widgettest::RegisterWidgetTypes(); }
    ~SliderTest() override {
        // Sliders made in a test body are locals and are already gone here, so the input manager
        // is destroyed after them. The work directory, being a member, outlives both calls.
        qrInputManager::Destroy();
        qrDebug::Destroy();
    }
    test::ScopedWorkDir dir;
};

// Reversed bounds are sorted, 10 and 0 becoming min 0 and max 10, before the value is clamped, so
// 15 ends at 10. The save writes the sorted bounds and the clamped value, not the original text.
TEST_F(SliderTest, BoundsAreReadInEitherOrderAndTheSliderWritesItselfBack) {
    auto slider = Make<vylSliderBase>(R"(<Slider from="10" to="0" value="15"><Bar><Group name="Track"/></Bar>
        <Thumb><Group name="Knob"/></Thumb></Slider>)");
    EXPECT_EQ(slider->GetMin(), 0.0f);
    EXPECT_EQ(slider->GetMax(), 10.0f);
    EXPECT_EQ(slider->GetValue(), 10.0f); // clamped
    EXPECT_EQ(slider->GetSize(), (qrVector2{400, 32}));
    ASSERT_NE(slider->GetBar(), nullptr);
    EXPECT_EQ(slider->GetBar()->GetSize(), (qrVector2{400, 32}));
    EXPECT_EQ(slider->GetBar()->GetChild(0)->GetSize(), (qrVector2{400, 32})); // fills its part
    EXPECT_TRUE(slider->HasAutomaticThumbSize());
    // Without a size the thumb takes a fifth of the slider's length, 400 / 5 = 80, and its full
    // thickness.
    EXPECT_EQ(slider->GetThumb()->GetSize(), (qrVector2{80, 32}));

    qrXML saved("Slider");
    ASSERT_TRUE(slider->Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("from", ""), "0");
    EXPECT_EQ(saved.ReadString("to", ""), "10");
    EXPECT_EQ(saved.ReadString("value", ""), "10");
    // Horizontal is the default and is not written.
    EXPECT_FALSE(saved.HasAttribute("direction"));
    ASSERT_TRUE(saved.EnterChild("Thumb"));
    // An automatic thumb size is left out, so that loading the file again gives an automatic thumb
    // and not one fixed at 80.
    EXPECT_FALSE(saved.HasAttribute("size"));
    EXPECT_TRUE(saved.EnterChild("Group"));

    // The direction is read in any letter case and written in lower case. It also turns the
    // default size round, from 400 x 32 to 32 x 400.
    auto vertical = Make<vylSliderBase>(R"(<Slider direction="VERTICAL"><Thumb size="32,20"/></Slider>)");
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_EQ(vertical->GetSize(), (qrVector2{32, 400}));
    EXPECT_EQ(vertical->GetMax(), 1.0f);
    // A slider without a Bar element has no bar at all, so code using GetBar has to allow for
    // null.
    EXPECT_EQ(vertical->GetBar(), nullptr);
    qrXML again("Slider");
    ASSERT_TRUE(vertical->Save(&again, 0));
    EXPECT_EQ(again.ReadString("direction", ""), "vertical");
    ASSERT_TRUE(again.EnterChild("Thumb"));
    EXPECT_EQ(again.ReadString("size", ""), "32,20");
}

TEST_F(SliderTest, TheThumbStandsWhereTheValueSaysMinAtTheStart) {
    struct Case {
        const char* xml;
        float value;
        qrVector2 centre;
    };
    const Case cases[] = {
        // 400 x 32, automatic thumb 80 wide: 320 pixels of travel.
        {R"(<Slider><Thumb/></Slider>)", 0.0f, {40, 16}},
        {R"(<Slider><Thumb/></Slider>)", 1.0f, {360, 16}},
        {R"(<Slider from="0" to="3"><Thumb/></Slider>)", 1.0f, {146, 16}}, // 106.67 + 40, truncated
        // Vertical: max at the bottom.
        {R"(<Slider direction="vertical"><Thumb/></Slider>)", 1.0f, {16, 360}},
        {R"(<Slider direction="vertical" size="20,100"><Thumb size="20,10"/></Slider>)", 0.5f, {10, 50}},
        // Equal bounds: at the start.
        {R"(<Slider from="5" to="5" value="5"><Thumb size="40,32"/></Slider>)", 5.0f, {20, 16}},
        // A thumb as wide as the bar has nowhere to go.
        {R"(<Slider><Thumb size="400,32"/></Slider>)", 1.0f, {200, 16}},
    };
    for (const Case& c : cases) {
        auto slider = Make<RecordingSlider>(c.xml);
        slider->SetValue(c.value);
        EXPECT_EQ(slider->GetThumb()->GetPosition(), c.centre) << c.xml;
        // Exactly one entry means that loading told nobody, and that SetValue notifies even when
        // the value is the one already held, as with 0 in the first case.
        EXPECT_EQ(slider->values, std::vector<float>{c.value}) << c.xml;
    }
}

TEST_F(SliderTest, DraggingTheThumbClampsToTheBoundsAndSkipsUnchangedValues) {
    auto slider = Make<RecordingSlider>(
        R"(<Slider position="100,50" from="0" to="100"><Thumb size="40,20"/></Slider>)");
    // The thumb is 40 wide on 400: local x = 20 + value * 3.6.
    EXPECT_FALSE(Press(100 + 200, 50 + 16)); // off the thumb
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(Press(100 + 25, 50 + 16)); // on the thumb, 5 pixels right of its centre
    EXPECT_TRUE(slider->IsDragging());
    // The press already sets the value: the thumb's centre goes to the pointer and the 5 pixel
    // offset is not kept. Local x 25 gives (25 - 20) / 3.6, about 1.39.
    EXPECT_NEAR(slider->GetValue(), 5.0f / 3.6f, 1e-4);
    // Screen x 300 is local 200, and (200 - 20) / 3.6 = 50.
    MoveTo(100 + 20 + 180, 40); // across the bar: only x counts
    EXPECT_FLOAT_EQ(slider->GetValue(), 50.0f);
    MoveTo(100 + 20 + 180, 90); // the same value again: not told
    // Far outside the slider the drag goes on: local x 900 would map to about 244 and is clamped
    // to 100.
    MoveTo(1000, 0);
    EXPECT_EQ(slider->GetValue(), 100.0f);
    MoveTo(-1000, 0);
    EXPECT_EQ(slider->GetValue(), 0.0f);
    // The release is handled although the pointer is off the slider, because the drag owns it. Its
    // position maps to 0 again, so it adds no entry.
    EXPECT_TRUE(Release(-500, 0));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->values.size(), 4u); // press, 50, 100, 0; nothing for the unchanged ones
    MoveTo(300, 60);
    EXPECT_EQ(slider->GetValue(), 0.0f);
    EXPECT_FALSE(Release(300, 60)); // not dragging: not handled
}

// Both sliders have nothing to divide by: the first has a range of 3 - 3 = 0, the second a travel
// of 400 - 400 = 0. The drag then falls back to the minimum and, unlike an ordinary drag, notifies
// even when the value is unchanged.
TEST_F(SliderTest, WithNoRangeToMapToEveryDragSetsTheMinimum) {
    // Equal bounds, and a thumb that fills the bar (which would divide by zero).
    for (const char* xml : {R"(<Slider from="3" to="3"><Thumb size="40,32"/></Slider>)",
                            R"(<Slider from="3" to="9"><Thumb size="400,32"/></Slider>)"}) {
        auto slider = Make<RecordingSlider>(xml);
        // The slider stands at the origin, so the thumb's local centre is also the screen
        // position: x is 20 for the first and 200 for the second.
        ASSERT_TRUE(Press(static_cast<int>(slider->GetThumb()->GetPosition().x), 16)) << xml;
        MoveTo(390, 16);
        MoveTo(391, 16);
        EXPECT_TRUE(Release(0, 16));
        // The press, two moves, and the release with the move before it.
        EXPECT_EQ(slider->values, (std::vector<float>{3, 3, 3, 3, 3})) << xml;
        EXPECT_EQ(slider->GetValue(), 3.0f);
        // A division by the zero range or travel would leave NaN or infinity in the thumb's
        // position.
        EXPECT_TRUE(std::isfinite(slider->GetThumb()->GetPosition().x));
    }
}

// ---------------------------------------------------------------- outputs of the story slider

const char* const kStage = R"(<Story><Chapter><Page name="p"><Scene><Layer name="L">
    <Group name="Target" position="1,2"><Binding name="left" attribute="position.left"/></Group>
    <ScrollCanvas name="List" size="100,100"/>
    <Slider name="Volume" position="0,300" to="100" output="script" function="Leave"><Thumb size="40,20"/></Slider>
  </Layer></Scene></Page></Chapter></Story>)";

// Builds a live stage from kStage, so that outputs have a variable store, a script engine and
// named objects to reach. Most tests drive a separate slider made with Make, which finds its
// target by name; only the last one drags the Volume slider on the stage itself.
class SliderOutputTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { widgettest::RegisterWidgetTypes(); }
    // The order matters: the structure has to be read before there is a page to select, and the
    // stage is built from the selected page.
    SliderOutputTest() {
        qrXML xml = Parse(kStage);
        story.ReadStructure(&xml);
        story.SetCurrentPage(story.GetChapter(0)->GetPage(0), 0);
        story.BuildCurrentStage(&stage);
    }
    // The story is reset first, while the stage, the services and the input manager still exist.
    ~SliderOutputTest() override {
        story.Reset();
        qrInputManager::Destroy();
    }
    // Passing false keeps the lookup from creating the variable, so null really means that nothing
    // has written it yet.
    ASVariant* Variable(const std::string& name) const {
        return vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
    }
    // The page's scene holds the definition; GetInstance leads from it to the object on the stage,
    // which is the one the outputs change. Nothing is checked for null, so the name must be one in
    // kStage.
    qrObject* Live(const std::string& name) const {
        return story.GetCurrentPage()->GetScene().FindObject(name)->GetInstance();
    }
    // Counts over the whole log so far, so a later count in the same test includes the earlier
    // reports.
    int LogCount(const std::string& text) const {
        const std::string log = LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    // Members are destroyed in reverse order: the story goes before the stage it was built on, and
    // the services go last.
    test::ScopedStoryServices services;
    storytest::TestPlayer player;
    qrObject stage;
    vylStoryManager story;
};

TEST_F(SliderOutputTest, AVariableReceivesTheValueAsAFloatAndIsCreatedWhenMissing) {
    auto slider = Make<vylSlider>(R"(<Slider name="Volume" output="var" variable="volume" to="1"/>)");
    EXPECT_EQ(Variable("volume"), nullptr); // loading writes nothing
    slider->SetValue(0.3f);
    ASSERT_NE(Variable("volume"), nullptr);
    // The float is widened, not rounded: 0.3f is really 0.3000000119..., and the text shows that
    // to 15 digits.
    EXPECT_EQ(Variable("volume")->GetText(), "0.300000011920929");
    // The slider itself drops from 0.3 to 0.1 here, so until the next SetValue the variable and
    // the slider disagree.
    slider->SetRange({0.0f, 0.1f}); // clamps without telling the output
    EXPECT_EQ(Variable("volume")->GetText(), "0.300000011920929");

    // With the story stopped, SetValue no longer reaches the output and the variable keeps its old
    // text.
    player.running = false;
    slider->SetValue(0.05f);
    EXPECT_EQ(Variable("volume")->GetText(), "0.300000011920929");

    qrXML saved("Slider");
    ASSERT_TRUE(slider->Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("output", ""), "var");
    EXPECT_EQ(saved.ReadString("variable", ""), "volume");
    // Only the attributes belonging to the chosen output are written.
    EXPECT_FALSE(saved.HasAttribute("function"));
}

// The slider tries the signatures in turn and keeps the first that exists. Both has int and double
// forms, so int wins and 2.75 arrives as 2; Wide has no int form, so the search goes on to double.
// 2.75 is exact in binary, so the float and double lines print alike.
TEST_F(SliderOutputTest, AScriptFunctionIsFoundByItsArgumentIntFirstThenDoubleThenFloat) {
    ASSERT_TRUE(BuildScripts({{"sliders", R"(
void Both(int v) { log('int ' + v); }
void Both(double v) { log('double ' + v); }
void Wide(double v) { log('double ' + v); }
void Narrow(float v) { log('float ' + v); })"}}));
    struct Case {
        const char* function;
        std::int32_t kind;
        const char* line;
    };
    const Case cases[] = {{"Both", vylSlider::kArgumentInt, "int 2"},
                          {"Wide", vylSlider::kArgumentDouble, "double 2.75"},
                          {"Narrow", vylSlider::kArgumentFloat, "float 2.75"}};
    for (const Case& c : cases) {
        lines.clear();
        auto slider = Make<vylSlider>(std::string(R"(<Slider output="script" to="10" function=")") +
                                      c.function + "\"/>");
        slider->SetValue(2.75f);
        // The kind is read after SetValue, since the call is what looks the function up.
        EXPECT_EQ(slider->GetArgumentKind(), c.kind) << c.function;
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        qrXML saved("Slider");
        ASSERT_TRUE(slider->Save(&saved, 0));
        EXPECT_EQ(saved.ReadString("function", ""), c.function);
        EXPECT_FALSE(saved.HasAttribute("variable"));
    }
    // An int argument saturates instead of overflowing.
    lines.clear();
    auto huge = Make<vylSlider>(R"(<Slider output="script" to="1e12" function="Both"/>)");
    // 1e12 is far beyond the int range, and converting such a float directly would be undefined
    // behaviour in C++, so it is capped at 2147483647.
    huge->SetValue(1e12f);
    EXPECT_EQ(lines, std::vector<std::string>{"int 2147483647"});
}

TEST_F(SliderOutputTest, AMissingFunctionIsReportedOnceAndStopsTheOutputUntilReloaded) {
    ASSERT_TRUE(BuildScripts({{"sliders", "void Other(int v) { log('other'); }"}}));
    const char* const xml = R"(<Slider name="S" output="script" function="None" to="10"/>)";
    auto slider = Make<vylSlider>(xml);
    slider->SetValue(1.0f);
    // The first failure sets a flag that makes later values skip the lookup, so the second value
    // adds no line to the log.
    slider->SetValue(2.0f);
    EXPECT_TRUE(slider->HasFailed());
    // The message names the float form because that is the last signature tried.
    EXPECT_EQ(LogCount("[Error] Slider (S): Can't find matching script function: void None(float) "), 1);
    qrXML again = Parse(xml);
    // Loading clears the flag, so the next value searches again and reports again, which makes two
    // in the whole log.
    ASSERT_TRUE(slider->Load(&again));
    EXPECT_FALSE(slider->HasFailed());
    slider->SetValue(3.0f);
    EXPECT_EQ(LogCount("Can't find matching script function"), 2);

    // Without built scripts it says so, once.
    engine->Discard();
    // Other was in the scripts just discarded, so the message is about the engine and not about a
    // missing function. It too is given once for two values.
    auto unbuilt = Make<vylSlider>(R"(<Slider name="T" output="script" function="Other"/>)");
    unbuilt->SetValue(1.0f);
    unbuilt->SetValue(0.0f);
    EXPECT_EQ(LogCount("[Error] Slider (T): Script engine is not running"), 1);
    EXPECT_TRUE(lines.empty());
}

// These sliders are not on the stage; they reach objects of the current scene by name. A target
// that is missing or of the wrong type is passed over quietly, leaving the rest of the scene as it
// was.
TEST_F(SliderOutputTest, ABindingAndAScrollCanvasOfTheCurrentSceneFollowTheValue) {
    auto binding = Make<vylSlider>(
        R"(<Slider output="binding" object-name="Target" binding-name="left" from="0" to="500"/>)");
    binding->SetValue(250.0f);
    // The binding covers position.left only, so x goes from 1 to 250 while y stays 2.
    EXPECT_EQ(Live("Target")->GetPosition(), (qrVector2{250, 2}));
    auto nowhere = Make<vylSlider>(R"(<Slider output="binding" object-name="Gone" binding-name="left"/>)");
    nowhere->SetValue(1.0f); // no such object: nothing

    auto* list = dynamic_cast<qrScrollCanvas*>(Live("List"));
    ASSERT_NE(list, nullptr);
    auto across = Make<vylSlider>(R"(<Slider output="scroll-x" object-name="List"/>)");
    auto down = Make<vylSlider>(R"(<Slider output="scroll-y" object-name="List"/>)");
    across->SetValue(0.25f);
    down->SetValue(0.75f);
    // Each slider writes its own axis and must keep the other's: setting y to 0.75 leaves x at
    // 0.25.
    EXPECT_EQ(list->GetScrollPosition(), (qrVector2{0.25f, 0.75f}));
    // Target is a group and has no scroll position, so the value goes nowhere and its position is
    // unchanged.
    auto notCanvas = Make<vylSlider>(R"(<Slider output="scroll-x" object-name="Target"/>)");
    notCanvas->SetValue(1.0f);
    EXPECT_EQ(Live("Target")->GetPosition(), (qrVector2{250, 2}));

    qrXML saved("Slider");
    ASSERT_TRUE(binding->Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("output", ""), "binding");
    EXPECT_EQ(saved.ReadString("object-name", ""), "Target");
    EXPECT_EQ(saved.ReadString("binding-name", ""), "left");
    qrXML scroll("Slider");
    ASSERT_TRUE(down->Save(&scroll, 0));
    EXPECT_EQ(scroll.ReadString("output", ""), "scroll-y");
    EXPECT_FALSE(scroll.HasAttribute("binding-name"));
}

// The slider's own function deletes the slider it was called for: the drag ends there, and the
// function runs to its end.
TEST_F(SliderOutputTest, AFunctionThatDeletesItsOwnSliderEndsTheDrag) {
    ASSERT_TRUE(BuildScripts(
        {{"sliders", "void Leave(float v) { log('leave'); GetObject('Volume').Destroy(); log('left'); }"}}));
    // The thumb is 40 wide on 400, at the left end.
    EXPECT_TRUE(Press(20, 310));
    EXPECT_TRUE(lines.empty()); // the value stays 0
    // This maps to (200 - 20) / 3.6 = 50 and calls Leave, which destroys the slider while its own
    // drag handler is still running. After the callback that handler must not touch the slider
    // again.
    MoveTo(200, 310);
    EXPECT_EQ(lines, (std::vector<std::string>{"leave", "left"}));
    EXPECT_EQ(story.GetCurrentScene()->FindObject("Volume"), nullptr);
    // The input manager must have let go of the deleted slider, or this move would reach freed
    // memory.
    MoveTo(300, 310);
    EXPECT_FALSE(Release(300, 310)); // nothing is dragged any more
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
