// What the window's mouse and key events become for the engine's input manager, kept apart from
// the toolkit: positions relative to the centre of the canvas, wheel rotations gathered into
// whole notches, and the command-line debug switch.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host {

// x - trunc(size * 0.5): the position relative to the centre of a canvas of that size.
int CentreRelative(int position, int size);

// Toolkits that scroll smoothly report rotations smaller than one notch (GTK does); they add up
// here until they make whole notches, the rest waiting for the next event.
class WheelAccumulator {
public:
    // The whole notches (signed) that `rotation` completes, given the rotation of one notch.
    int Add(int rotation, int delta);
    int Remainder() const { return remainder_; }

private:
    int remainder_ = 0;
};

// Windows repeats a held key, modifiers included, and the story player counts on it: a page
// change lets go of the held skip key (Ctrl) until the key's next repeat. X repeats no modifier,
// so the window repeats the keys named here itself, at Windows' default pace, until they are
// released or the window loses the keyboard.
class HeldKeyRepeat {
public:
    static constexpr std::uint32_t kDelay = 500;   // milliseconds from the press to the first repeat
    static constexpr std::uint32_t kInterval = 33; // and between repeats

    explicit HeldKeyRepeat(std::vector<int> keys) : keys_(std::move(keys)) {}
    // A press (or a repeat the system sent after all, which puts the next one off).
    void Down(int key, std::uint32_t now);
    void Up(int key);
    // The keyboard went elsewhere: no release will come.
    void Clear() { held_.clear(); }
    // The keys whose repeat is due at `now`, each once; their next repeat is then kInterval on.
    std::vector<int> Due(std::uint32_t now);

private:
    std::vector<int> keys_;
    std::map<int, std::uint32_t> held_; // key -> tick count of its next repeat
};

// "/debug" in any case, each "-" counting as "/": "-DEBUG" and "/Debug" are, "--debug" is not.
bool IsDebugSwitch(const std::string& argument);

} // namespace host
