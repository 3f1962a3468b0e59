// Writes small Matroska clips for the video tests with FFmpeg's encoders (FFV1
// pictures, PCM sound), so no video fixture is committed. Frame n has its top half
// red 200, green 9n, blue 40 and its bottom half red 40, green 9n, blue 200; the sound is
// a 441 Hz sine of the given amplitude.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct ClipOptions {
    int width = 64;
    int height = 48;
    int fps = 25;
    int frames = 25;
    bool picture = true;
    bool sound = true;
    int amplitude = 8000;
    // Pictures stored 4:4:4 at full range (luma 0-255) instead of 4:2:0 at TV range.
    bool fullRange444 = false;
};

bool WriteClip(const std::string& path, const ClipOptions& clip, std::string* error);

// Green of frame n, and the frame whose green is closest to a value.
inline int GreenOfFrame(int n) {
    return 9 * n;
}
inline int FrameOfGreen(int green) {
    return (green + 4) / 9;
}

} // namespace test
