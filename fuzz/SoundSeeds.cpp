// Writes the sound fuzzer's seeds into the folder given as the argument: a short sound of every
// format the sound back end reads, made as the audio tests make their fixtures (WAV, tracker
// modules and MIDI written here, the compressed formats by the ffmpeg tool), and the sounds the
// back end was once caught by (one sample, looped). Without the ffmpeg tool the compressed formats
// are left out and said so; the rest is still written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "SoundWriter.h"
#include "TestSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "vyl_sound_seeds: cannot enter %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::string why;
    if (!test::EncodeTones({"wav", "aiff", "ogg", "mp3", "flac", "mp2", "wma"}, 0.05, why))
        std::fprintf(stderr, "vyl_sound_seeds: no compressed seeds, the ffmpeg tool failed: %s\n",
                     why.c_str());
    for (const char* format : {"mod", "s3m", "xm", "it"})
        test::WriteFile(std::string("tone.") + format, test::TrackerModule(format));
    test::WriteFile("tone.mid", test::MidiFile(2, 48));
    test::WriteFile("square.wav", test::SquareWav(1000, 8000));
    test::WriteFile("one-sample.wav", test::SquareWav(1, 8000));
    return 0;
}
