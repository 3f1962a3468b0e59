// Loading and saving animations. Numbers come from content: rectangle arithmetic saturates
// instead of overflowing, and a grid region narrower than one cell adds no frames.
#include "assets/qrAnimation.h"

#include <cstdint>
#include <cstdlib>

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/StringUtils.h"
#include "core/qrXML.h"

namespace {

// The time of a frame without its own: its share of the sequence, else a tenth of a second.
float SharedTime(float sequenceTime, int frameCount) {
    // A sequence time of 2.0 over 8 frames gives 0.25 each. With a time of 0, the value read when
    // the attribute is missing, the share is 0 and the tenth of a second applies; a negative time
    // ends there too. The frame count is tested first so that nothing is divided by zero.
    const float share = frameCount > 0 ? sequenceTime / static_cast<float>(frameCount) : 0.0f;
    return share > 0.0f ? share : 0.1f;
}

// The sum is formed in double, which holds the sum of two ints exactly, so it cannot overflow
// before the conversion back to int.
int SaturatedSum(double a, double b) {
    return TruncateToInt(a + b);
}

} // namespace

// ---------------------------------------------------------------- frames

void qrAnimationFrame::Load(const qrXML& cursor) {
    // Records just that the element had no "time"; the value stays 0 here, and the sequence that
    // loads the frame puts the share in afterwards.
    timeFromSequence = !cursor.HasAttribute("time");
    time = cursor.ReadFloat("time", 0.0f);
    if (cursor.HasAttribute("rect")) {
        rect = Vector4ToRect(cursor.ReadVector4("rect", qrVector4{}));
    } else if (!cursor.HasAttribute("index")) {
        // With "index" and no "rect", the rectangle is left as the caller set it: LoadRegion has
        // already placed the computed cell there.
        const int x = cursor.ReadInt("x", 0);
        const int y = cursor.ReadInt("y", 0);
        rect.left = x;
        rect.top = y;
        // Sizes become exclusive edges: x 10 with width 32 gives a right edge of 42.
        rect.right = SaturatedSum(x, cursor.ReadInt("width", 0));
        rect.bottom = SaturatedSum(y, cursor.ReadInt("height", 0));
    }
    flipU = cursor.ReadBool("flip-u", false);
    flipV = cursor.ReadBool("flip-v", false);
    // Can switch both flips on but not off: when it is false or missing, the two separate
    // attributes stand.
    if (cursor.ReadBool("flip-uv", false)) flipU = flipV = true;
}

void qrAnimationFrame::Save(qrXML& cursor) const {
    if (flipU && flipV) {
        cursor.WriteString("flip-uv", "true");
    } else {
        if (flipU) cursor.WriteString("flip-u", "true");
        if (flipV) cursor.WriteString("flip-v", "true");
    }
    // The rectangle is written out for region cells as well, so after a save they come back as
    // plain frames with a "rect" and no longer depend on the grid.
    cursor.WriteVector4("rect", RectToVector4(rect));
    // A shared time is left out, so the next load works it out again from the sequence time and
    // the number of frames.
    if (!timeFromSequence) cursor.WriteFloat("time", time);
}

// ---------------------------------------------------------------- sequences

qrAnimationSequence::qrAnimationSequence(const qrAnimationSequence& other)
    : name(other.name), textureName(other.textureName), frames(other.frames), loop(other.loop),
      reverse(other.reverse), time(other.time) {
    // Goes through SetTexture because each destructor gives one use back; copying the bare pointer
    // would leave the count one short. texture_ is still null at this point, so nothing is
    // released.
    SetTexture(other.texture_);
}

qrAnimationSequence& qrAnimationSequence::operator=(const qrAnimationSequence& other) {
    if (this == &other) return *this;
    name = other.name;
    textureName = other.textureName;
    frames = other.frames;
    loop = other.loop;
    reverse = other.reverse;
    time = other.time;
    SetTexture(other.texture_);
    return *this;
}

qrAnimationSequence::~qrAnimationSequence() {
    SetTexture(nullptr);
}

void qrAnimationSequence::SetTexture(qrTexture* texture) {
    // Setting the texture already held changes no count: a sequence holds one use, however often
    // it is set.
    if (texture == texture_) return;
    // The manager is gone only at shutdown, when no count matters any more.
    if (qrAssetManager::Exists()) {
        // Releasing just lowers the count. A texture that reaches zero stays loaded until the
        // manager's next purge.
        qrAssetManager::Instance()->ReleaseRef(texture_);
        qrAssetManager::Instance()->AddRef(texture);
    }
    texture_ = texture;
}

qrAnimationFrame* qrAnimationSequence::AddFrame(const qrAnimationFrame& frame) {
    frames.push_back(frame);
    return &frames.back();
}

qrAnimationFrame* qrAnimationSequence::AddFrameRect(const qrRect& rect, float frameTime, bool flipU,
                                                    bool flipV) {
    qrAnimationFrame frame;
    frame.rect = rect;
    frame.time = frameTime;
    frame.flipU = flipU;
    frame.flipV = flipV;
    frame.timeFromSequence = true;
    return AddFrame(frame);
}

void qrAnimationSequence::Load(qrXML& cursor) {
    name = cursor.ReadString("name", "");
    time = cursor.ReadFloat("time", 0.0f);
    // "reverse" shares the attribute with the true and false values, so the text is compared
    // before it is read as a bool. It implies looping.
    if (cursor.ReadString("loop", "") == "reverse") {
        loop = true;
        reverse = true;
    } else {
        loop = cursor.ReadBool("loop", true);
        reverse = false;
    }
    const std::string texture = cursor.ReadString("texture", "");
    // Without the attribute, the present texture and name stay. If the asset cannot be loaded or
    // is not a texture, the cast gives null, but the name is kept and can still be saved.
    if (!texture.empty()) {
        textureName = texture;
        SetTexture(dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", texture)));
    }

    // Counted before the cursor goes down, and without the frames inside regions, which share the
    // time among themselves. With a time of 1.0, four direct frames get 0.25 each, while a region
    // of ten gives its own frames 0.1 each.
    const int frameCount = cursor.CountChildren("Frame");
    if (!cursor.EnterFirstChild()) return;
    do {
        const std::string element = cursor.GetName();
        if (element == "Frame") {
            qrAnimationFrame* frame = AddFrameRect(qrRect{}, 0.0f, false, false);
            frame->Load(cursor);
            // Has to follow the frame's Load, which sets both the flag and the time.
            if (frame->timeFromSequence) frame->time = SharedTime(time, frameCount);
        } else if (element == "Region") {
            LoadRegion(cursor);
        }
    } while (cursor.NextElement());
    // Brings the cursor back to the sequence element, where qrAnimation::Load goes on to read
    // "default" and step to the next sibling.
    cursor.LeaveChild();
}

void qrAnimationSequence::LoadRegion(qrXML& cursor) {
    const qrRect area = Vector4ToRect(cursor.ReadVector4("rect", qrVector4{}));
    const qrVector2 frameSize = cursor.ReadVector2("frame-size", qrVector2{});
    // Taken in 64 bits, since the difference of two int edges may not fit in an int.
    const std::int64_t width = std::llabs(static_cast<std::int64_t>(area.right) - area.left);
    const std::int64_t height = static_cast<std::int64_t>(area.bottom) - area.top;
    // The negated comparisons also turn away a NaN size, which a plain "<= 0" test would let
    // through.
    if (width == 0 || height == 0 || !(frameSize.x > 0.0f) || !(frameSize.y > 0.0f)) return;
    const int cellWidth = TruncateToInt(frameSize.x);
    const int cellHeight = TruncateToInt(frameSize.y);
    // A cell below one pixel, or wider than the area, leaves no column to count cells by.
    if (cellWidth < 1 || cellHeight < 1) return;
    // Whole cells count: a width of 100 with cells of 32 gives 3 columns, and the last 4 pixels
    // belong to none. Zero columns must stop here, because the index is divided by this number
    // below.
    const std::int64_t columns = width / cellWidth;
    if (columns == 0) return;

    const int regionCount = cursor.CountChildren("Frame");
    if (!cursor.EnterChild("Frame")) return;
    do {
        const int index = cursor.ReadInt("index", 0);
        // In a do-while, continue jumps to the condition, so the cursor still moves to the next
        // frame.
        if (index < 0) continue;
        // Cells are numbered row by row from 0. With the area at (10, 20), cells of 32 by 32 and 3
        // columns, index 5 is row 1, column 2, which gives the rectangle 74, 52, 106, 84.
        const std::int64_t row = index / columns;
        const std::int64_t column = index % columns;
        qrRect cell;
        cell.left = TruncateToInt(static_cast<double>(area.left) + static_cast<double>(column) * cellWidth);
        cell.top = TruncateToInt(static_cast<double>(area.top) + static_cast<double>(row) * cellHeight);
        cell.right = SaturatedSum(cell.left, cellWidth);
        cell.bottom = SaturatedSum(cell.top, cellHeight);
        qrAnimationFrame* frame = AddFrameRect(cell, 0.0f, false, false);
        // Runs after the cell is stored, so that a "rect" on the frame can replace it.
        frame->Load(cursor);
        if (frame->timeFromSequence) frame->time = SharedTime(time, regionCount);
    } while (cursor.NextSibling("Frame"));
    cursor.LeaveChild();
}

// ---------------------------------------------------------------- animation

qrAnimationSequence* qrAnimation::AddSequence(const qrAnimationSequence& sequence) {
    sequences_.push_back(sequence);
    qrAnimationSequence* stored = &sequences_.back();
    // The list never moves its elements, so this pointer stays good as more sequences are added.
    if (!default_) default_ = stored;
    return stored;
}

qrAnimationSequence* qrAnimation::AddNamedSequence(const std::string& name, float time, bool loop) {
    qrAnimationSequence sequence;
    sequence.name = name;
    sequence.time = time;
    sequence.loop = loop;
    return AddSequence(sequence);
}

qrAnimationSequence* qrAnimation::FindSequence(const std::string& name) {
    for (qrAnimationSequence& sequence : sequences_) {
        if (sequence.name == name) return &sequence;
    }
    return nullptr;
}

bool qrAnimation::GetDefaultFrameRect(qrRect& out) const {
    if (!default_ || default_->frames.empty()) return false;
    out = default_->frames.front().rect;
    return true;
}

bool qrAnimation::Load(qrXML* cursor) {
    if (!cursor) return false;
    default_ = nullptr;
    name_ = cursor->ReadString("name", "");
    // Frames or regions directly under the animation make the animation's own element serve as a
    // sequence, with its "time", "loop" and "texture". "Sequence" children are skipped by that
    // load and read below.
    if (cursor->CountChildren("Frame") > 0 || cursor->CountChildren("Region") > 0)
        AddNamedSequence("Default", 0.0f, true)->Load(*cursor);
    if (!cursor->EnterChild("Sequence")) return true;
    do {
        // Noted before the add, because AddSequence makes the first sequence the default by
        // itself. Among the later ones, the last marked "default" wins.
        const bool hadDefault = default_ != nullptr;
        qrAnimationSequence* sequence = AddNamedSequence("", 0.0f, true);
        sequence->Load(*cursor);
        if (hadDefault && cursor->ReadBool("default", false)) default_ = sequence;
    } while (cursor->NextSibling("Sequence"));
    cursor->LeaveChild();
    return true;
}

bool qrAnimation::Save(qrXML* cursor) {
    if (!cursor) return false;
    auto saveFrames = [cursor](const qrAnimationSequence& sequence) {
        for (const qrAnimationFrame& frame : sequence.frames) {
            cursor->AddChild("Frame");
            frame.Save(*cursor);
            cursor->LeaveChild();
        }
    };
    // A lone sequence is written straight onto the animation's element, the short form Load
    // accepts, leaving out a loop of true and a time of 0, which Load assumes anyway.
    if (sequences_.size() == 1) {
        const qrAnimationSequence& only = sequences_.front();
        if (!only.loop) cursor->WriteString("loop", "false");
        if (only.time != 0.0f) cursor->WriteFloat("time", only.time);
        saveFrames(only);
        return true;
    }
    for (const qrAnimationSequence& sequence : sequences_) {
        cursor->AddChild("Sequence");
        cursor->WriteString("name", sequence.name);
        cursor->WriteString("loop", sequence.reverse ? "reverse" : BoolToString(sequence.loop));
        cursor->WriteFloat("time", sequence.time);
        if (!sequence.textureName.empty()) cursor->WriteString("texture", sequence.textureName);
        saveFrames(sequence);
        cursor->LeaveChild();
    }
    return true;
}
