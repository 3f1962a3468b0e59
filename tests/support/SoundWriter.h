// Sounds for the audio tests, made at test time so no sound fixture is committed (WAV, tracker
// modules and MIDI files written here, the compressed formats by the ffmpeg command-line tool),
// the choice of SDL's audio driver for a test, and a reader of what SDL's disk driver wrote
// (raw signed 16-bit stereo at 44.1 kHz).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace test {

// A 44.1 kHz stereo 16-bit WAV file of a square wave (+amplitude / -amplitude, 100 frames a
// period) lasting `frames` frames.
std::string SquareWav(int frames, std::int16_t amplitude);

// Writes "tone.<extension>" into the working folder for each extension, a 440 Hz tone of
// `seconds` at `rate` samples a second (22.05 kHz unless told), mono, encoded by the ffmpeg tool
// as that extension says ("wav", "aiff", "ogg", "mp3", "flac", "mp2", "wma"); false, with the
// tool's words in `error`, when it failed.
bool EncodeTones(const std::vector<std::string>& extensions, double seconds, std::string& error,
                 int rate = 22050);

// A tracker module ("mod", "s3m", "xm" or "it") of one pattern that plays a square-wave note on
// its first row and breaks out of the song on its fourth (about half a second).
std::string TrackerModule(const std::string& format);

// A standard MIDI file of `notes` quarter notes of middle C on a piano at 120 beats a minute,
// with `restTicks` ticks of rest (96 a quarter note) before its end.
std::string MidiFile(int notes, std::uint32_t restTicks = 0);

// One event of a MIDI track: its delta time, then its bytes as they stand.
std::string MidiEvent(std::uint32_t delta, std::initializer_list<int> bytes);

// What a MIDI file's header says: the header's length, the format, the count of tracks (that of
// the tracks given when negative) and the ticks a quarter note.
struct MidiHeader {
    std::uint32_t length = 6;
    int format = 0;
    int tracks = -1;
    int division = 96;
};

// A standard MIDI file of the tracks' events, each track a chunk of its own.
std::string MidiFileOf(const std::vector<std::string>& tracks, const MidiHeader& header = {});

struct MixedSound {
    int peakLeft = 0;
    int peakRight = 0;
    int soundingFrames = 0; // frames where either side is not 0
};

MixedSound ReadMixedSound(const std::string& rawPath);

// The audio driver the sound output opens next, through SDL's environment variables; the
// disk driver writes to `file` without waiting. Back to "dummy" (the tests' own) afterwards.
class ScopedAudioDriver {
public:
    ScopedAudioDriver(const char* driver, const std::string& file);
    ~ScopedAudioDriver();
    ScopedAudioDriver(const ScopedAudioDriver&) = delete;
    ScopedAudioDriver& operator=(const ScopedAudioDriver&) = delete;
};

} // namespace test
