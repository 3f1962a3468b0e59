// Animation assets: implicit and named sequences and which is the default, frame times shared
// from the sequence, loops, grid regions (degenerate ones add nothing), saving, and the texture
// uses the sequences hold.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/qrAnimation.h"
#include "assets/qrTexture.h"

namespace {

// Feeds short XML snippets to fresh animation assets and reads back their sequences, frames, saved
// form and texture uses. Most tests go through the Load helper, which keeps every animation it
// makes until the test ends, so a test may hold several of the returned pointers at once. The
// texture test loads through the asset manager instead, because use counts and purges are kept
// there. Teardown drops the helper's animations before the base fixture's own teardown, while the
// manager that counts their textures is still in place.
class Animation : public test::AssetFixture {
protected:
    // The cursor is a local that dies on return, so whatever a test reads afterwards must have
    // been copied out of the XML during loading. The checks are EXPECT because a fatal ASSERT
    // cannot be used in a function that returns a value; a failed load is reported and the pointer
    // still comes back.
    qrAnimation* Load(const std::string& xml) {
        qrXML cursor;
        EXPECT_TRUE(cursor.Parse(xml)) << cursor.GetError();
        animations_.push_back(std::make_unique<qrAnimation>());
        EXPECT_TRUE(animations_.back()->Load(&cursor));
        return animations_.back().get();
    }
    void TearDown() override {
        animations_.clear();
        AssetFixture::TearDown();
    }
    // Held through pointers so that growth of the vector moves only the pointers, and an animation
    // returned earlier keeps its address.
    std::vector<std::unique_ptr<qrAnimation>> animations_;
};

// Takes the four edges, while a rect in the XML is x, y, width and height: "9,9,1,1" there is
// Rect(9, 9, 10, 10) here.
qrRect Rect(int left, int top, int right, int bottom) {
    qrRect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

TEST_F(Animation, RootFramesFormOneSequenceNamedLikeTheAsset) {
    qrAnimation* walk = Load(R"(<Animation name="Walk" time="1" loop="false">
        <Frame rect="0,0,32,48"/><Frame x="32" y="4" width="32" height="44" time="0.25" flip-uv="true"/></Animation>)");
    ASSERT_EQ(walk->GetSequences().size(), 1u);
    const qrAnimationSequence* sequence = walk->GetDefaultSequence();
    ASSERT_EQ(sequence, &walk->GetSequences().front());
    EXPECT_EQ(sequence->name, "Walk");
    EXPECT_FALSE(sequence->loop);
    ASSERT_EQ(sequence->frames.size(), 2u);
    // The sequence time of 1 is divided by both frames, although the second brings its own 0.25,
    // so the first gets 0.5 and is marked as having taken it from the sequence.
    EXPECT_FLOAT_EQ(sequence->frames[0].time, 0.5f);
    EXPECT_TRUE(sequence->frames[0].timeFromSequence);
    EXPECT_EQ(sequence->frames[0].rect, Rect(0, 0, 32, 48));
    EXPECT_FLOAT_EQ(sequence->frames[1].time, 0.25f);
    // Separate x, y, width and height attributes work like a rect: 32 + 32 gives the right edge 64
    // and 4 + 44 the bottom edge 48.
    EXPECT_EQ(sequence->frames[1].rect, Rect(32, 4, 64, 48));
    EXPECT_TRUE(sequence->frames[1].flipU && sequence->frames[1].flipV);
    qrRect first;
    ASSERT_TRUE(walk->GetDefaultFrameRect(first));
    EXPECT_EQ(first, Rect(0, 0, 32, 48));
    EXPECT_EQ(walk->FindSequence("Walk"), sequence);
    // Sequence names are matched with their case, unlike the asset names in the manager.
    EXPECT_EQ(walk->FindSequence("walk"), nullptr);
}

// Without a flag the first sequence is the default, and the implicit one made from root frames
// comes before the named ones. Among several flagged sequences the last wins, and "true", "1" and
// "True" all count as a flag.
TEST_F(Animation, TheDefaultSequence) {
    struct Case {
        const char* xml;
        const char* expected; // name of the default sequence
    };
    const Case cases[] = {
        {R"(<Animation><Sequence name="a"/><Sequence name="b"/></Animation>)", "a"},
        {R"(<Animation><Sequence name="a"/><Sequence name="b" default="true"/></Animation>)", "b"},
        {R"(<Animation><Sequence name="a"/><Sequence name="b" default="1"/><Sequence name="c" default="True"/></Animation>)",
         "c"},
        {R"(<Animation name="root"><Frame/><Sequence name="s" default="true"/></Animation>)", "s"},
        {R"(<Animation name="root"><Frame/><Sequence name="s"/></Animation>)", "root"},
        {R"(<Animation><Sequence name="a" default="false"/></Animation>)", "a"},
    };
    for (const Case& c : cases) {
        qrAnimation* animation = Load(c.xml);
        ASSERT_NE(animation->GetDefaultSequence(), nullptr) << c.xml;
        EXPECT_EQ(animation->GetDefaultSequence()->name, c.expected) << c.xml;
    }
    // With neither frames nor sequences no implicit sequence is made, so callers must be ready for
    // a null default and a false result.
    qrAnimation* empty = Load("<Animation/>");
    EXPECT_EQ(empty->GetDefaultSequence(), nullptr);
    qrRect rect;
    EXPECT_FALSE(empty->GetDefaultFrameRect(rect));
}

TEST_F(Animation, LoopsAndFrameTimes) {
    qrAnimation* animation = Load(R"(<Animation>
        <Sequence name="back" loop="reverse"><Frame/></Sequence>
        <Sequence name="caps" loop="Reverse"/>
        <Sequence name="plain" time="0"><Frame/><Frame time="0.3"/></Sequence></Animation>)");
    const qrAnimationSequence* back = animation->FindSequence("back");
    EXPECT_TRUE(back->loop && back->reverse);
    const qrAnimationSequence* caps = animation->FindSequence("caps");
    // The loop value is matched with its case: "Reverse" is neither the reverse mode nor a true
    // value, so it turns looping off altogether. A missing loop attribute means looping, as
    // "plain" shows below.
    EXPECT_FALSE(caps->loop || caps->reverse);
    const qrAnimationSequence* plain = animation->FindSequence("plain");
    EXPECT_TRUE(plain->loop);
    // A sequence time of 0 acts like a missing one: there is nothing to share out, so a frame
    // without its own time falls back to 0.1.
    EXPECT_FLOAT_EQ(plain->frames[0].time, 0.1f);
    EXPECT_FLOAT_EQ(plain->frames[1].time, 0.3f);
    EXPECT_FLOAT_EQ(back->frames[0].time, 0.1f);
}

TEST_F(Animation, RegionsCutFramesFromAGrid) {
    qrAnimation* animation = Load(R"(<Animation>
        <Sequence name="grid" time="2">
            <Region rect="0,0,256,128" frame-size="64,64">
                <Frame index="5"/><Frame index="-1"/><Frame index="0" time="0.5" flip-u="true"/>
                <Frame index="3" rect="1,2,3,4"/><Frame index="2147483647"/>
            </Region>
            <Frame rect="9,9,1,1"/>
        </Sequence></Animation>)");
    const qrAnimationSequence* grid = animation->FindSequence("grid");
    // Six frames are written but five remain, because the index of -1 is dropped.
    ASSERT_EQ(grid->frames.size(), 5u);
    // The region is 256 / 64 = 4 cells wide, so index 5 is column 1 of row 1. The dropped frame
    // still counts in the divisor of the shared time below, hence 2 / 5 and not 2 / 4.
    EXPECT_EQ(grid->frames[0].rect, Rect(64, 64, 128, 128));
    EXPECT_FLOAT_EQ(grid->frames[0].time, 2.0f / 5.0f); // the region's five frames share the time
    EXPECT_EQ(grid->frames[1].rect, Rect(0, 0, 64, 64));
    EXPECT_FLOAT_EQ(grid->frames[1].time, 0.5f);
    EXPECT_TRUE(grid->frames[1].flipU);
    // A frame's own rect takes the place of the cell its index names.
    EXPECT_EQ(grid->frames[2].rect, Rect(1, 2, 4, 6));
    // 2147483647 % 4 is column 3, so the left edge is 3 * 64 = 192, while row 536870911 times 64
    // is far beyond an int.
    EXPECT_EQ(grid->frames[3].rect.left, 192); // a far cell saturates instead of overflowing
    EXPECT_EQ(grid->frames[3].rect.bottom, INT_MAX);
    EXPECT_EQ(grid->frames[4].rect, Rect(9, 9, 10, 10));
    EXPECT_FLOAT_EQ(grid->frames[4].time, 2.0f); // the only plain frame of the sequence
}

TEST_F(Animation, DegenerateRegionsAddNoFrames) {
    const char* regions[] = {
        R"(rect="0,0,64,64" frame-size="65,32")",  // wider than the region
        R"(rect="0,0,64,64" frame-size="0.5,32")", // narrower than one pixel
        R"(rect="0,0,64,64" frame-size="32,0.9")",
        R"(rect="0,0,64,64" frame-size="0,32")",
        R"(rect="0,0,64,64" frame-size="-32,32")",
        R"(rect="0,0,0,64" frame-size="32,32")",
        R"(rect="0,0,64,0" frame-size="32,32")",
        R"(frame-size="32,32")",
        R"(rect="0,0,64,64")",
    };
    for (const char* region : regions) {
        qrAnimation* animation = Load(std::string("<Animation><Region ") + region +
                                      "><Frame index='0'/><Frame index='1'/></Region></Animation>");
        // The implicit sequence exists even when its region yields nothing, so a default sequence
        // may have no frames at all. A size of 65 in a width of 64 gives zero columns, which must
        // not be used as a divisor for the index.
        ASSERT_NE(animation->GetDefaultSequence(), nullptr) << region;
        EXPECT_TRUE(animation->GetDefaultSequence()->frames.empty()) << region;
    }
    // A negative width still counts its columns by its size.
    qrAnimation* mirrored = Load(
        R"(<Animation><Region rect="64,0,-64,32" frame-size="32,32"><Frame index="1"/></Region></Animation>)");
    ASSERT_EQ(mirrored->GetDefaultSequence()->frames.size(), 1u);
    // The width of -64 counts as 64 / 32 = 2 columns, so index 1 stays in row 0, and cells still
    // run to the right: 64 + 32 = 96.
    EXPECT_EQ(mirrored->GetDefaultSequence()->frames[0].rect, Rect(96, 0, 128, 32));
}

TEST_F(Animation, SaveWritesOneSequenceOntoTheElementAndSeveralAsChildren) {
    qrAnimation* single = Load(
        R"(<Animation name="One"><Frame rect="0,0,8,8"/><Frame rect="8,0,8,8" time="0.2" flip-v="true"/></Animation>)");
    qrXML one("Animation");
    ASSERT_TRUE(single->Save(&one));
    // Looping is the default and no time was given, so neither is written. Below, only the frame
    // with a time of its own writes one; the inherited time is left out so that loading works it
    // out again.
    EXPECT_FALSE(one.HasAttribute("loop"));
    EXPECT_FALSE(one.HasAttribute("time"));
    EXPECT_FALSE(one.HasAttribute("name"));
    ASSERT_TRUE(one.EnterChild("Frame"));
    EXPECT_EQ(one.ReadString("rect", ""), "0,0,8,8");
    EXPECT_FALSE(one.HasAttribute("time"));
    ASSERT_TRUE(one.NextSibling("Frame"));
    EXPECT_EQ(one.ReadString("time", ""), "0.2");
    EXPECT_EQ(one.ReadString("flip-v", ""), "true");
    EXPECT_FALSE(one.HasAttribute("flip-u"));

    qrAnimation* several = Load(R"(<Animation>
        <Sequence name="a" loop="reverse" time="1.5" texture="sheet"><Frame rect="0,0,4,4" flip-uv="true"/></Sequence>
        <Sequence name="b" loop="false"/></Animation>)");
    qrXML many("Animation");
    ASSERT_TRUE(several->Save(&many));
    ASSERT_TRUE(many.EnterChild("Sequence"));
    EXPECT_EQ(many.ReadString("name", ""), "a");
    EXPECT_EQ(many.ReadString("loop", ""), "reverse");
    EXPECT_EQ(many.ReadString("time", ""), "1.5");
    EXPECT_EQ(many.ReadString("texture", ""), "sheet");
    ASSERT_TRUE(many.EnterChild("Frame"));
    EXPECT_EQ(many.ReadString("flip-uv", ""), "true");
    // The cursor stands on the frame, so it must go back up to the sequence before it can step to
    // the next sequence.
    many.LeaveChild();
    ASSERT_TRUE(many.NextSibling("Sequence"));
    EXPECT_EQ(many.ReadString("loop", ""), "false");
    // As a child element a sequence writes its time even when none was given, unlike the single
    // sequence above.
    EXPECT_EQ(many.ReadString("time", ""), "0");
    EXPECT_FALSE(many.HasAttribute("texture"));
    EXPECT_FALSE(many.HasAttribute("default"));
}

TEST_F(Animation, SequencesHoldOneTextureUseEachForTheirLifetime) {
    auto* sheet = new qrTexture("sheet");
    Manager()->AddLoaded("sheet", sheet);
    test::LoadCatalogText(R"(<R><Animation name="Run">
        <Sequence name="a" texture="Sheet"><Frame/></Sequence><Sequence name="b" texture="sheet"/>
        <Sequence name="c" texture="missing"/></Animation></R>)");
    auto* run = dynamic_cast<qrAnimation*>(Manager()->GetAsset("Animation", "run"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->FindSequence("a")->GetTexture(), sheet);
    EXPECT_EQ(run->FindSequence("c")->GetTexture(), nullptr);
    EXPECT_EQ(run->FindSequence("c")->textureName, "missing");
    // "Sheet" and "sheet" resolve to the same texture, so sequences a and b hold one use each. The
    // missing texture holds none but keeps its name.
    EXPECT_EQ(Manager()->GetUseCount(sheet), 2);

    // Adding sequences never moves the stored ones or their uses.
    qrAnimationSequence* a = run->FindSequence("a");
    // The argument refers to an element of the very list that grows, so storage that moved its
    // elements would leave both it and the pointer dangling. Each copy takes a texture use of its
    // own: 2 + 20 = 22.
    for (int i = 0; i < 20; ++i)
        run->AddSequence(*a);
    EXPECT_EQ(run->FindSequence("a"), a);
    EXPECT_EQ(Manager()->GetUseCount(sheet), 22);
    Manager()->PurgeUnused();
    EXPECT_EQ(Manager()->FindLoaded("Texture", "sheet"), sheet);

    // The animation goes in a purge of its own; its textures follow at the next purge.
    Manager()->AddRef(run);
    // A purge takes only assets whose count has fallen back to zero. The animation was never
    // counted, so it needs one use taken and released before it can go.
    Manager()->ReleaseRef(run);
    Manager()->PurgeUnused();
    EXPECT_EQ(Manager()->FindLoaded("Animation", "Run"), nullptr);
    EXPECT_LE(Manager()->GetUseCount(sheet), 0); // gone already when its count came later in the walk
    Manager()->PurgeUnused();
    EXPECT_EQ(Manager()->FindLoaded("Texture", "sheet"), nullptr);
}

} // namespace
