// Images without drawing: the frame playback record, and how an image reads and writes its XML
// (source rectangles, animations and their sequences, missing textures, the mask element).
#include <gtest/gtest.h>

#include <string>

#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAnimation.h"
#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrXML.h"
#include "scene/objects/qrAnimationState.h"
#include "scene/objects/qrImage.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

using scenetest::Load;
using scenetest::Save;

// An animation of one sequence of `frames` frames of `time` seconds, frame n at x = 10 n.
qrAnimation* MakeAnimation(int frames, float time, bool loop, bool reverse,
                           const std::string& name = "walk") {
    // The caller owns the returned animation. The playback fixture puts it in a unique_ptr, the
    // image tests hand it to the asset manager.
    auto* animation = new qrAnimation();
    qrAnimationSequence* sequence = animation->AddNamedSequence(name, time, loop);
    // AddNamedSequence takes the loop flag but not the direction, so forward and back playback is
    // switched on in the field.
    sequence->reverse = reverse;
    for (int i = 0; i < frames; ++i)
        sequence->AddFrameRect(qrRect(10 * i, 0, 10, 20), time, false, false);
    return animation;
}

class AnimationStateTest : public ::testing::Test {
protected:
    // The tests of this fixture don't name the asset manager themselves. It is dropped after each
    // of them so that nothing a playback may have put there reaches the next test.
    void TearDown() override { qrAssetManager::Destroy(); }
    void Start(qrAnimation* animation) {
        // The state is given a raw pointer, so the fixture keeps the animation alive for as long
        // as the test steps through it.
        owned_.reset(animation);
        state.SetAnimation(animation);
        state.Play();
    }
    qrAnimationState state;
    std::unique_ptr<qrAnimation> owned_;
};

TEST_F(AnimationStateTest, NonLoopingSequenceStepsDropsTheRemainderAndStopsAtItsEnd) {
    Start(MakeAnimation(3, 0.1f, false, false));
    // 0.25 s covers two frames of 0.1 s, which takes frame 0 to frame 2. The 0.05 s left over is
    // not carried into the last frame: its time starts at 0.
    state.Update(0.25f);
    EXPECT_EQ(state.frame, 2);
    EXPECT_FLOAT_EQ(state.time, 0.0f);
    // Reading the flag clears it. It is a flag and not a count: two frames were stepped, yet the
    // second call already returns false.
    EXPECT_TRUE(state.ConsumeFrameChanged());
    EXPECT_FALSE(state.ConsumeFrameChanged());
    // The last frame began at time 0, so it needs its full 0.1 s. Completing it leaves the frame
    // number at 2 instead of moving past the end, sets atEnd and clears playing.
    state.Update(0.1f);
    EXPECT_EQ(state.frame, 2);
    EXPECT_TRUE(state.atEnd);
    EXPECT_FALSE(state.playing);

    // Play resumes on the last frame; completing its time stops it there again.
    state.Play();
    EXPECT_TRUE(state.playing);
    // Two halves of 0.05 s show that the resumed frame runs its whole time again: the first half
    // leaves it playing, the second completes it.
    state.Update(0.05f);
    EXPECT_TRUE(state.playing);
    state.Update(0.05f);
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.frame, 2);
}

TEST_F(AnimationStateTest, FrameSequencesOverTime) {
    struct Case {
        const char* what;
        int frames;
        bool reverse;
        std::vector<int> shown;
    };
    // In the forward and back case the upper turn shows frame 3 twice. The lower turn happens at
    // frame 1, which is also shown twice, and frame 0 does not come back after the start.
    const Case cases[] = {
        {"looping wraps to the first frame", 3, false, {0, 1, 2, 0, 1, 2, 0}},
        {"forward and back shows the ends twice", 4, true, {0, 1, 2, 3, 3, 2, 1, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(MakeAnimation(c.frames, 0.1f, true, c.reverse));
        // The starting frame is recorded before the first update, so a list of 7 expected frames
        // takes 6 updates. Every update lasts exactly one frame time and therefore moves one step.
        std::vector<int> shown{state.frame};
        while (shown.size() < c.shown.size()) {
            state.Update(0.1f);
            shown.push_back(state.frame);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(AnimationStateTest, ASingleFrameStopsPlayingAndTheRectIsTheFrames) {
    // The sequence is set to loop, yet with one frame there is nothing to step to. An update of
    // five frame times ends the playing and leaves frame 0.
    Start(MakeAnimation(1, 0.1f, true, false));
    qrRect rect;
    ASSERT_TRUE(state.GetFrameRect(rect));
    EXPECT_EQ(rect, qrRect(0, 0, 10, 20));
    state.Update(0.5f);
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.frame, 0);
}

class ImageXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The registry outlives this suite, so the guard keeps the engine's types from being
        // registered again when another suite in the same program has done so.
        if (!qrObjectTypeRegistry::IsRegistered("Image")) RegisterEngineObjectTypes();
    }
    void SetUp() override {
        qrAssetManager::Instance()->AddLoaded("tex", new qrTexture("tex"));
        qrAssetManager::Instance()->AddLoaded("walk", MakeAnimation(3, 0.1f, true, false, "walk"));
        // "hero" has two sequences. "idle" is added first and is the default one, with frames of
        // 10 by 20. "run" has a single frame of 16 by 8, so a size tells which sequence it was
        // taken from.
        auto* two = MakeAnimation(2, 0.1f, true, false, "idle");
        qrAnimationSequence* run = two->AddNamedSequence("run", 0.1f, true);
        run->AddFrameRect(qrRect(0, 20, 16, 8), 0.1f, false, false);
        qrAssetManager::Instance()->AddLoaded("hero", two);
    }
    void TearDown() override {
        // Both singletons go after each test, so assets and observers are not shared between tests
        // and SetUp can add the same names again.
        qrAssetManager::Destroy();
        qrAssetErrorNotifier::Destroy();
    }

    test::ScopedWorkDir dir;
};

TEST_F(ImageXmlTest, SourceRectanglesFromRectAndClip) {
    struct Case {
        const char* xml;
        qrRect rect;
        qrVector2 size;
    };
    // A rect of two numbers is a size at the origin. A clip takes the place of the rect and its
    // last two numbers become the size, here 7 by 8, unless a size attribute is given, which wins.
    const Case cases[] = {
        {R"(<Image texture="tex" rect="64,32"/>)", qrRect(0, 0, 64, 32), {64, 32}},
        {R"(<Image texture="tex" rect="1,2,3,4" clip="5,6,7,8"/>)", qrRect(5, 6, 7, 8), {7, 8}},
        {R"(<Image texture="tex" clip="5,6,7,8" size="100,50"/>)", qrRect(5, 6, 7, 8), {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        qrImage image;
        ASSERT_TRUE(Load(image, c.xml));
        qrRect rect;
        image.GetSourceRect(rect);
        EXPECT_EQ(rect, c.rect);
        EXPECT_EQ(image.GetSize(), c.size);
        EXPECT_TRUE(image.HasSourceRect());
    }
    qrImage clipped;
    ASSERT_TRUE(Load(clipped, R"(<Image texture="tex" clip="5,6,7,8"/>)"));
    EXPECT_TRUE(clipped.IsWrapped()); // repeat addressing
    // A source rectangle that came from a clip is written back under that name and not as a rect.
    EXPECT_EQ(Save(clipped).ReadString("clip", ""), "5,6,7,8");
}

TEST_F(ImageXmlTest, LoadingAgainWithoutTileForgetsTheFactorsOfTheFirstLoad) {
    qrImage image;
    // Both later loads go into the same object, so a value that Load does not reset would show up
    // here.
    ASSERT_TRUE(Load(image, R"(<Image texture="tex" tile="3,2"/>)"));
    EXPECT_EQ(image.GetTile(), (qrVector2{3, 2}));
    ASSERT_TRUE(Load(image, R"(<Image texture="tex" clip="5,6,7,8"/>)"));
    EXPECT_EQ(image.GetTile(), (qrVector2{1, 1}));
    EXPECT_TRUE(image.IsWrapped());
    // The fallback passed is {}, so reading 1,1 shows that the attribute was written. A clip wraps
    // the image, and the tile factors are saved with it even at 1,1.
    EXPECT_EQ(Save(image).ReadVector2("tile", {}), (qrVector2{1, 1}));
    // With neither tile nor clip the image stops being wrapped, and then no tile attribute is
    // written.
    ASSERT_TRUE(Load(image, R"(<Image texture="tex"/>)"));
    EXPECT_FALSE(image.IsWrapped());
    EXPECT_FALSE(Save(image).HasAttribute("tile"));
}

TEST_F(ImageXmlTest, AMissingTextureFailsReportsAndKeepsItsNameWhenSaved) {
    struct Watcher : qrObserver<qrAssetErrorNotifier> {
        void OnAssetError(qrAssetError* error) override {
            // The error is copied because the checks run after the callback has returned. The copy
            // is taken before handled is set.
            last = *error;
            error->handled = true;
        }
        qrAssetError last;
    } watcher;
    // The watcher is a local object, so it has to be taken off the notifier before the test ends.
    // That happens below, once the error has been checked.
    qrAssetErrorNotifier::Instance()->AddObserver(&watcher);
    qrImage image;
    EXPECT_FALSE(Load(image, R"(<Image name="door" texture="gone"/>)"));
    EXPECT_EQ(watcher.last.code, 4);
    EXPECT_EQ(watcher.last.message, "Texture asset 'gone' is invalid or doesn't exist");
    // The title is built from the image's name attribute, which has therefore been read by the
    // time the texture is looked up.
    EXPECT_EQ(watcher.last.title, "Image named 'door'");
    qrAssetErrorNotifier::Instance()->RemoveObserver(&watcher);
    // The load failed, but the name is kept. Saving such an image does not lose its reference to
    // the texture.
    EXPECT_EQ(Save(image).ReadString("texture", ""), "gone");

    // An animation that names a texture makes a missing texture no failure.
    qrImage animated;
    // No asset called "sheet" is loaded in this test. The name on the default sequence is enough
    // to let the load succeed, and it must be set before Load.
    static_cast<qrAnimation*>(qrAssetManager::Instance()->FindLoaded("Animation", "walk"))
        ->GetDefaultSequence()
        ->textureName = "sheet";
    EXPECT_TRUE(Load(animated, R"(<Image texture="gone" animation="walk"/>)"));
}

TEST_F(ImageXmlTest, AnAnimationAssetPlaysItsNamedSequenceAndSavesIt) {
    qrImage image;
    ASSERT_TRUE(Load(image, R"(<Image texture="tex" animation="hero" sequence="run" animation-speed="2"/>)"));
    const qrAnimationState& state = image.GetAnimationState();
    ASSERT_NE(state.sequence, nullptr);
    EXPECT_EQ(state.sequence->name, "run");
    EXPECT_TRUE(state.playing);
    // The playing sequence is "run" with a frame of 16 by 8, so this size shows that choosing a
    // sequence does not change where the size comes from.
    EXPECT_EQ(image.GetSize(), (qrVector2{10, 20})); // the default sequence's first frame

    qrXML saved = Save(image);
    EXPECT_EQ(saved.ReadString("animation", ""), "hero");
    EXPECT_EQ(saved.ReadString("sequence", ""), "run");
    EXPECT_EQ(saved.ReadString("animation-speed", ""), "2");
    EXPECT_FALSE(saved.HasAttribute("frame")); // playback only in saved games

    qrImage restored;
    // The saved element is loaded as it is, which shows that the attributes checked above are
    // enough to find the sequence again.
    ASSERT_TRUE(restored.Load(&saved));
    ASSERT_NE(restored.GetAnimationState().sequence, nullptr);
    EXPECT_EQ(restored.GetAnimationState().sequence->name, "run");
}

TEST_F(ImageXmlTest, InlineAnimationsRoundTripWithTheirPlayback) {
    qrImage image;
    // No sequence attribute is given: the image takes "blink", the one sequence of its inline
    // animation, and frame="1" puts playback on the second frame.
    ASSERT_TRUE(Load(image, R"(<Image texture="tex" frame="1" counter="0.05">
        <Animation><Sequence name="blink" time="0.2"><Frame rect="0,0,8,8"/><Frame rect="8,0,8,8"/></Sequence>
        </Animation></Image>)"));
    ASSERT_NE(image.GetInlineAnimation(), nullptr);
    EXPECT_EQ(image.GetAnimationState().frame, 1);
    EXPECT_EQ(image.GetSequenceName(), "blink");
    EXPECT_EQ(image.GetSize(), (qrVector2{8, 8}));

    qrXML game = Save(image, qrObject::kSaveGame);
    EXPECT_EQ(game.ReadInt("frame", -1), 1);
    // EnterChild moves the document's position into the child, so frame is read first. The plain
    // save goes into a document of its own.
    EXPECT_TRUE(game.EnterChild("Animation"));
    qrXML plain = Save(image);
    EXPECT_FALSE(plain.HasAttribute("frame"));
    EXPECT_FALSE(plain.HasAttribute("sequence")); // a single sequence needs no name

    // A failed inline animation falls back to the rectangle.
    qrImage fallback;
    // The Animation element has no sequence, so no inline animation is kept. Load still succeeds,
    // because the image can show its 4 by 4 rectangle.
    ASSERT_TRUE(Load(fallback, R"(<Image texture="tex" rect="4,4"><Animation/></Image>)"));
    EXPECT_EQ(fallback.GetInlineAnimation(), nullptr);
    EXPECT_TRUE(fallback.HasSourceRect());
}

TEST_F(ImageXmlTest, UpdateTakesTheSequenceTextureOnAFrameChange) {
    auto* sheet = new qrTexture("sheet");
    qrAssetManager::Instance()->AddLoaded("sheet", sheet);
    auto* animation = static_cast<qrAnimation*>(qrAssetManager::Instance()->FindLoaded("Animation", "walk"));
    animation->GetDefaultSequence()->SetTexture(sheet);
    qrImage image;
    ASSERT_TRUE(Load(image, R"(<Image texture="tex" animation="walk" animation-speed="0.5"/>)"));
    // An update of no time already swaps "tex" for the sequence's texture: the frame set by the
    // load counts as a change.
    image.Update(0.0f);
    EXPECT_EQ(image.GetTexture(), sheet);
    image.Update(0.1f); // half speed: not yet a frame
    EXPECT_EQ(image.GetAnimationState().frame, 0);
    // The two updates make 0.2 s, which at speed 0.5 is 0.1 s of animation, the time of one frame.
    image.Update(0.1f);
    EXPECT_EQ(image.GetAnimationState().frame, 1);
}

TEST_F(ImageXmlTest, MaskElementReadsItsTilingAndIsWrittenBack) {
    qrImage image;
    ASSERT_TRUE(
        Load(image, R"(<Image texture="tex"><Mask texture="tex" tile="0,-1" mirror="true"/></Image>)"));
    const qrImageMask& mask = image.GetMask();
    // Factors of 0 and -1 are both replaced by 1. Since 1,1 is what a mask has without the
    // attribute, saving leaves tile out.
    EXPECT_EQ(mask.tile, (qrVector2{1, 1}));
    EXPECT_TRUE(mask.InUse());
    qrXML saved = Save(image);
    ASSERT_TRUE(saved.EnterChild("Mask"));
    EXPECT_EQ(saved.ReadString("texture", ""), "tex");
    EXPECT_FALSE(saved.HasAttribute("tile"));
    EXPECT_TRUE(saved.ReadBool("mirror", false));

    qrImage missing;
    // A mask whose texture is missing does not fail the image. The load succeeds and the mask is
    // not in use.
    ASSERT_TRUE(Load(missing, R"(<Image texture="tex"><Mask texture="nothing"/></Image>)"));
    EXPECT_FALSE(missing.GetMask().InUse());
}

TEST_F(ImageXmlTest, AssetsAreCollectedByTheirKinds) {
    qrImage image;
    // The child's texture does not exist, yet the parent's load succeeds.
    ASSERT_TRUE(Load(
        image,
        R"(<Image texture="tex" animation="hero"><Mask texture="tex"/><Image texture="gone"/></Image>)"));
    qrAssetDependencies assets;
    image.CollectAssets(assets);
    // Keys are the kind, a dot and the asset's name. The ASSERT comes first because at() throws
    // when the key is absent.
    ASSERT_EQ(assets.GetAssets().count("Texture.tex"), 1u);
    EXPECT_EQ(assets.GetAssets().at("Texture.tex").count, 2); // the picture and the mask
    EXPECT_EQ(assets.GetAssets().count("Animation.hero"), 1u);
    EXPECT_EQ(assets.GetAssets().count("Texture.gone"), 1u); // a child's, missing or not
}

} // namespace
