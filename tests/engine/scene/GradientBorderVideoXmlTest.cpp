// Gradients, borders and video images without drawing: gradient stops and directions from XML
// and back, stop positions clamped, borders refusing a missing texture, and the channel rule
// of video images.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrVideoNotifier.h"
#include "core/qrXML.h"
#include "scene/objects/qrBorder.h"
#include "scene/objects/qrGradient.h"
#include "scene/objects/qrVideoImage.h"
#include "scene/qrObjectTypeRegistry.h"
#include "video/qrVideoPlayerBank.h"

namespace {

using scenetest::Load;
using scenetest::Save;

// Loads gradients, borders and video images from XML, checks the values they hold and reads them
// back from a save, without a device. The tables pair an input text with the value kept and the
// value written, since the two can differ when the input is out of range or unknown. Asset
// manager, video bank and video notifier are shared singletons, so they are destroyed after each
// test and the next one starts from new ones.
class GradientBorderVideoXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qrObjectTypeRegistry::IsRegistered("Gradient")) RegisterEngineObjectTypes();
    }
    void TearDown() override {
        qrAssetManager::Destroy();
        qrVideoPlayerBank::Destroy();
        qrVideoNotifier::Destroy();
    }
    test::ScopedWorkDir dir;
};

TEST_F(GradientBorderVideoXmlTest, GradientStopsAndDirections) {
    qrGradient gradient;
    ASSERT_TRUE(Load(gradient, R"(<Gradient opacity="0.8" direction="UP" from="#FF0000" to="#0000FF">
        <Stop position="0.5" color="#00FF00" opacity="0.5"/><Stop color="#FFFFFF"/></Gradient>)"));
    // The direction is written in capitals here and saved in small letters below, so reading it
    // ignores case.
    EXPECT_EQ(gradient.GetDirection(), kGradientUp);
    EXPECT_EQ(gradient.GetSize(), (qrVector2{100, 100}));
    EXPECT_EQ(gradient.GetTexture(), qrAssetManager::GetNullTexture());
    // From and to supply the stops at 0 and 1. The Stop without a position also lands on 1 and
    // replaces the blue one, leaving three stops and not four.
    ASSERT_EQ(gradient.GetStops().size(), 3u);
    EXPECT_EQ(gradient.GetStops().at(0.0f), qrColor(1, 0, 0, 1));
    // Kept as given; the tint's 0.8 is applied when drawn.
    EXPECT_EQ(gradient.GetStops().at(0.5f), qrColor(0, 1, 0, 0.5f));
    EXPECT_EQ(gradient.GetStops().at(1.0f), qrColor(1, 1, 1, 1)); // the later stop at 1 wins

    qrXML saved = Save(gradient);
    EXPECT_EQ(saved.ReadString("direction", ""), "up");
    EXPECT_EQ(saved.CountChildren("Stop"), 3);
    qrGradient again;
    ASSERT_TRUE(again.Load(&saved));
    ASSERT_EQ(again.GetStops().size(), 3u);
    EXPECT_NEAR(again.GetStops().at(0.5f).a, 0.5f, 1.0f / 255); // colours are written in bytes
    EXPECT_EQ(again.GetStops().at(0.0f), qrColor(1, 0, 0, 1));

    struct Case {
        const char* text;
        qrGradientDirection direction;
        const char* saved;
        const char* savedInGame;
    };
    const Case cases[] = {
        {"left", kGradientLeft, "left", "left"},
        {"Down", kGradientDown, "down", "down"},
        {"sideways", kGradientRight, "<none>", "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qrGradient g;
        ASSERT_TRUE(Load(g, std::string(R"(<Gradient direction=")") + c.text + R"("/>)"));
        EXPECT_EQ(g.GetDirection(), c.direction);
        EXPECT_EQ(Save(g).ReadString("direction", "<none>"), c.saved);
        EXPECT_EQ(Save(g, qrObject::kSaveGame).ReadString("direction", "<none>"), c.savedInGame);
    }
}

TEST_F(GradientBorderVideoXmlTest, StopPositionsAreClampedAndMissingStopsAreBlack) {
    qrGradient gradient;
    gradient.SetStop(1.5f, qrColor(1, 0, 0, 1));
    gradient.SetStop(-2.0f, qrColor(0, 1, 0, 1));
    // NaN ends up at 1 and overwrites the red stop that 1.5 was clamped to, so two stops remain
    // after three calls.
    gradient.SetStop(std::nanf(""), qrColor(0, 0, 1, 1));
    ASSERT_EQ(gradient.GetStops().size(), 2u);
    EXPECT_EQ(gradient.GetStops().at(0.0f), qrColor(0, 1, 0, 1));
    EXPECT_EQ(gradient.GetStops().at(1.0f), qrColor(0, 0, 1, 1));
    EXPECT_EQ(gradient.GetStopColor(0.25f), qrColor(0, 0, 0, 1));
    // Asking for the colour at 0.25 added a black stop there, so this getter changes the gradient.
    EXPECT_EQ(gradient.GetStops().size(), 3u);
}

TEST_F(GradientBorderVideoXmlTest, ABorderNeedsItsTexture) {
    qrBorder border;
    EXPECT_FALSE(Load(border, R"(<Border texture="missing"/>)"));
    // The texture is registered by name, so the border finds it without an image file on disk.
    qrAssetManager::Instance()->AddLoaded("frame", new qrTexture("frame"));
    qrBorder framed;
    ASSERT_TRUE(Load(framed, R"(<Border texture="frame" size="30,20" tile="2,2" mirror="true"/>)"));
    qrXML saved = Save(framed);
    EXPECT_EQ(saved.ReadString("texture", ""), "frame");
    EXPECT_TRUE(saved.ReadBool("mirror", false));
    // Of the attributes given, mirror comes back in the save but tile does not.
    EXPECT_FALSE(saved.HasAttribute("tile"));
}

TEST_F(GradientBorderVideoXmlTest, VideoChannelsOutsideZeroAndOneAreChannelTwo) {
    struct Case {
        const char* xml;
        int channel;
    };
    const Case cases[] = {{R"(<Video/>)", 0},
                          {R"(<Video channel="1"/>)", 1},
                          {R"(<Video channel="7"/>)", 2},
                          {R"(<Video channel="-1"/>)", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        qrVideoImage video;
        ASSERT_TRUE(Load(video, c.xml));
        EXPECT_EQ(video.GetChannel(), c.channel);
        // The player has to be the bank's own object for that channel. The cast is sound because
        // the expected channels run from 0 to 2.
        EXPECT_EQ(video.GetPlayer(),
                  qrVideoPlayerBank::Instance()->GetChannel(static_cast<unsigned>(c.channel)));
        EXPECT_EQ(video.GetTexture(), nullptr); // a closed channel has no picture
        // The mapped channel is saved, so 7 comes back as 2. The fallback -5 matches no expected
        // channel, so an attribute that was not written would fail the check.
        EXPECT_EQ(Save(video).ReadInt("channel", -5), c.channel);
    }
}

} // namespace
