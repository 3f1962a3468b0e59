// Writes the sound fuzzer's seeds into the folder given as the argument: a short sound of every
// format the sound back end reads, made as the audio tests make their fixtures (WAV, tracker
// modules and MIDI written here, the compressed formats by the ffmpeg tool), the sounds the
// back end was once caught by (one sample, looped), and short MIDI files that lead the sequencer
// through what it plays: tempo changes, running status, tracks of every kind, the system
// messages it passes on and those it leaves out, a moment crowded past its cap, and the ways a
// file ends. Without the ffmpeg tool the compressed formats are left out and said so; the rest is
// still written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundWriter.h"
#include "TestSupport.h"

namespace {

using test::MidiEvent;
using test::MidiFileOf;

const std::string kEnd = MidiEvent(0, {0xFF, 0x2F, 0});

// A tempo event: `micros` microseconds a quarter note.
std::string Tempo(std::uint32_t delta, std::uint32_t micros) {
    return MidiEvent(delta, {0xFF, 0x51, 3, static_cast<int>(micros >> 16),
                             static_cast<int>((micros >> 8) & 0xFF), static_cast<int>(micros & 0xFF)});
}

// `count` notes up from `key` on `channel`, each `length` ticks long, the note offs as note ons
// of velocity 0 in running status.
std::string Notes(int channel, int key, int count, std::uint32_t length) {
    std::string played;
    for (; count > 0; --count, ++key)
        played += MidiEvent(0, {0x90 | channel, key, 100}) + MidiEvent(length, {key, 0});
    return played;
}

// One track that sets a fast tempo, plays, quickens and slows, with controllers (the second in
// running status), a bend and pressure between its notes.
std::string TempoChanges() {
    const std::string track = Tempo(0, 250000) + MidiEvent(0, {0xC0, 11}) + Notes(0, 60, 3, 24) +
                              Tempo(0, 125000) + MidiEvent(0, {0xB0, 7, 90}) + MidiEvent(0, {10, 30}) +
                              MidiEvent(0, {0xE0, 0x00, 0x50}) + Notes(0, 64, 3, 24) +
                              MidiEvent(0, {0xD0, 80}) + MidiEvent(0, {0xA0, 67, 60}) + Tempo(12, 600000) +
                              Notes(0, 67, 2, 12) + kEnd;
    return MidiFileOf({track});
}

// Tracks played side by side (format 1, 480 ticks a quarter note): a tempo map of its own, a
// melody, an empty track, drums on channel 10, with a chunk no player knows among them.
std::string Tracks() {
    const std::string tempos = Tempo(0, 300000) + Tempo(480, 200000) + Tempo(240, 400000) + kEnd;
    const std::string melody = MidiEvent(0, {0xC1, 73}) + Notes(1, 72, 4, 120) + kEnd;
    const std::string drums = MidiEvent(0, {0x99, 36, 110}) + MidiEvent(0, {42, 90}) +
                              MidiEvent(240, {38, 100}) + MidiEvent(240, {0x89, 36, 0}) + kEnd;
    std::string file = MidiFileOf({tempos, melody, "", drums}, {.format = 1, .division = 480});
    // After the header, a chunk of a kind no player knows, which readers skip.
    file.insert(14, std::string("XFIH\0\0\0\3abc", 11));
    return file;
}

// The General MIDI, GS and XG system messages that are passed on (a GS drum part among them),
// messages of other lengths and makers that are left out (one of no bytes, one of a two-byte
// length, one without its end byte), and the meta events kept and read past.
std::string SystemMessages() {
    std::string track = MidiEvent(0, {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) +
                        MidiEvent(0, {0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}) +
                        MidiEvent(0, {0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7}) +
                        MidiEvent(0, {0xF0, 8, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    track += MidiEvent(0, {0xF0, 6, 0x7D, 0x01, 0x02, 0x03, 0x04, 0xF7}) + MidiEvent(0, {0xF0, 0}) +
             MidiEvent(0, {0xF0, 6, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0xF7}) +
             MidiEvent(0, {0xF0, 4, 0x43, 0x10, 0x4C, 0x00});
    track += MidiEvent(0, {0xF0, 0x81, 0x00, 0x7D}) + std::string(126, '\x01') + '\xF7';
    track += MidiEvent(0, {0xFF, 0x03, 4, 'n', 'a', 'm', 'e'}) + MidiEvent(0, {0xFF, 0x58, 4, 4, 2, 24, 8}) +
             MidiEvent(0, {0xFF, 0x59, 2, 0, 0}) + MidiEvent(0, {0xFF, 0x01, 2, 'h', 'i'});
    track += Notes(9, 36, 2, 24) + Notes(10, 40, 2, 24) + MidiEvent(0, {0xFF, 0x05, 2, 'l', 'a'}) +
             Notes(0, 60, 2, 24) + kEnd;
    return MidiFileOf({track});
}

// More events at one moment than a block sends (controllers, each a pass over the voices), then
// at that moment a tempo change, which is never dropped, and notes, which are; a note after them.
std::string Crowd() {
    std::string track = MidiEvent(0, {0xB0, 7, 100});
    for (int i = 0; i < 1100; ++i)
        track += MidiEvent(0, {i % 2 ? 10 : 11, i % 128});
    track += Tempo(0, 100000) + Notes(0, 60, 4, 0) + Notes(0, 64, 1, 48) + kEnd;
    return MidiFileOf({track});
}

// The ways a file ends (independent sequences, format 2): a track cut off without its end event,
// a drum struck as a track ends and never let go (a piano's note would ring for twenty seconds),
// the sustain pedal held past the end, and a marker after a rest.
std::string Endings() {
    const std::string cut = MidiEvent(0, {0xC0, 0}) + Notes(0, 60, 2, 24);
    const std::string struck = Notes(1, 67, 1, 24) + MidiEvent(0, {0x99, 42, 100}) + kEnd;
    const std::string pedal = MidiEvent(0, {0xB2, 64, 127}) + Notes(2, 48, 2, 24) + kEnd;
    const std::string marker = Notes(3, 55, 1, 24) + MidiEvent(96, {0xFF, 0x06, 1, 'x'});
    return MidiFileOf({cut, struck, pedal, marker}, {.format = 2});
}

} // namespace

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
    test::WriteFile("tempo-changes.mid", TempoChanges());
    test::WriteFile("tracks.mid", Tracks());
    test::WriteFile("system-messages.mid", SystemMessages());
    test::WriteFile("crowd.mid", Crowd());
    test::WriteFile("endings.mid", Endings());
    test::WriteFile("square.wav", test::SquareWav(1000, 8000));
    test::WriteFile("one-sample.wav", test::SquareWav(1, 8000));
    return 0;
}
