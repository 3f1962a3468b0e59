// What one text object's layout takes, counted among what the layouts of every live text object
// take together, which is bounded. A story's words reach its texts from many places (its
// index.xml, scripts, markup, saved games, game variables put into a text), and a shared layer
// shown by many screens is laid out once for each; every one of them is laid out through the
// text base, which asks here first, so the bound holds whatever gave a text its words. A layout
// only grows (qrTextBase::MaxBytesPerTextByte), so a text counts the most it laid out, until it
// goes. Leans on nothing; what frees room for a refused layout is the caller's. Window's
// thread only.
#pragma once

#include <cstddef>
#include <string>

class qrLaidOutText {
public:
    // What the layouts of every live text may take together: far beyond the few pages of words
    // a story shows at once (one text may lay out nearly half a megabyte of words on its own).
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    qrLaidOutText() = default;
    ~qrLaidOutText();
    qrLaidOutText(const qrLaidOutText&) = delete;
    qrLaidOutText& operator=(const qrLaidOutText&) = delete;

    // Before the text `what` lays out what takes `bytes`: true, and counted, when that fits
    // beside what the other texts laid out (the room maker asked first when it would not), or
    // takes no more than this one counts already; false otherwise, counting nothing, and the
    // text must not be laid out.
    bool Admit(std::size_t bytes, const std::string& what);
    std::size_t Counted() const { return counted_; }

    // What every live text counts together, and what they may.
    static std::size_t Total();
    static std::size_t Limit();
    // Lowers or raises the bound (tests); what is counted already stays counted.
    static void SetLimit(std::size_t bytes);
    // How many layouts were refused so far: a builder that compares it before and after knows
    // whether a text of what it built was refused.
    static std::size_t Refusals();
    // Asked, with the text's name and the bytes it lacks, before a layout is refused: it frees
    // at least that much of what other texts laid out (the story ends the fades of closed
    // screens) and answers true, or frees nothing at all and answers false, so that a refusal
    // changes nothing. Null for none.
    using RoomMaker = bool (*)(const std::string& what, std::size_t needed);
    static void SetRoomMaker(RoomMaker maker);

private:
    std::size_t counted_ = 0;
};
