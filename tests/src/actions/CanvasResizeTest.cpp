// Containers that draw through an internal canvas (a translucent smart canvas, set or button
// look) in a played story: one of their objects leaves after a frame was drawn, and a "resize"
// action's tween resizes the container in the updates that follow before the next draw.
#include <gtest/gtest.h>

#include <string>

#include "StoryFixture.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrButton.h"

namespace {

// Each container holds an object that destroys itself after 0.1 s and one that stays.
const char* const kLeaving =
    R"(<Image name="leaving" size="10,10"><Behaviour type="destroy" time="0.1"/></Image>)";
const char* const kStaying = R"(<Image name="staying" size="20,20"/>)";

std::string Story(const std::string& box) {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Stage">)" + box +
           R"(</Layer></Scene><Action type="resize" object="box" time="1" to="200,150"/>
           <Action type="t-note" id="after"/><Action type="wait"/></Page></Chapter></Story>)";
}

class CanvasResize : public test::StoryFixture {};

TEST_F(CanvasResize, AContainerResizedAfterOneOfItsObjectsLeftKeepsDrawingTheRest) {
    const std::string objects = std::string(kLeaving) + kStaying;
    const std::string boxes[] = {
        R"(<SmartCanvas name="box" size="100,100" opacity="0.5">)" + objects + "</SmartCanvas>",
        R"(<Set name="box" size="100,100" opacity="0.5" state="one"><State name="one">)" + objects +
            "</State></Set>",
        R"(<Button name="box" size="100,100"><Default opacity="0.5">)" + objects + "</Default></Button>",
    };
    for (const std::string& box : boxes) {
        SCOPED_TRACE(box);
        player->EndStory();
        Read(Story(box));
        Start();
        Frame(0.0f);
        ASSERT_NE(Live("box"), nullptr);
        stage.Render();
        Frames(10, 0.05f);
        EXPECT_EQ(Live("box")->GetSize(), (qrVector2{150, 125}));
        // The look a button shows is its own container.
        const qrObject* container = Live("box");
        if (const auto* button = dynamic_cast<const qrButton*>(container))
            container = button->GetAppearance(kButtonDefault);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->FindChild("leaving"), nullptr);
        EXPECT_NE(container->FindChild("staying"), nullptr);
        stage.Render();
        Frames(20, 0.05f);
        EXPECT_EQ(Live("box")->GetSize(), (qrVector2{200, 150}));
    }
}

} // namespace
