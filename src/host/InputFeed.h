// What the window's mouse and key events become for the engine's input manager, kept apart from
// the toolkit: positions relative to the centre of the canvas, wheel rotations gathered into
// whole notches, and the command-line debug switch.
#pragma once

#include <string>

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

// "/debug" in any case, each "-" counting as "/": "-DEBUG" and "/Debug" are, "--debug" is not.
bool IsDebugSwitch(const std::string& argument);

} // namespace host
