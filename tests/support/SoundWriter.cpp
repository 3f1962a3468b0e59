// Sound files for the audio tests, the audio driver of a test and the disk driver's output.
#include "SoundWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "TestSupport.h"

namespace test {

namespace {

// Little-endian and big-endian numbers appended to a byte string, and numbers patched in later.
struct Bytes {
    std::string data;
    // Keeps the low eight bits, so a negative sample goes in as two's complement: -100 becomes
    // 0x9C.
    void U8(int v) { data += static_cast<char>(v & 0xFF); }
    void Le16(int v) {
        U8(v);
        U8(v >> 8);
    }
    void Le32(std::uint32_t v) {
        Le16(static_cast<int>(v & 0xFFFF));
        Le16(static_cast<int>(v >> 16));
    }
    void Be16(int v) {
        U8(v >> 8);
        U8(v);
    }
    void Be32(std::uint32_t v) {
        Be16(static_cast<int>(v >> 16));
        Be16(static_cast<int>(v & 0xFFFF));
    }
    // The field takes exactly `size` bytes: shorter text is filled with zeros, longer text is cut.
    void Text(const std::string& text, std::size_t size) {
        std::string padded = text;
        padded.resize(size, '\0');
        data += padded;
    }
    void Zeros(std::size_t count) { data.append(count, '\0'); }
    // Counts from the start of this buffer and adds nothing when the size is already a multiple;
    // `to` must not be 0.
    void Align(std::size_t to) {
        while (data.size() % to)
            U8(0);
    }
    std::size_t Size() const { return data.size(); }
    // Overwrites bytes that must already be there. The writers below put in a zero pointer first
    // and patch it once the target's position is known.
    void Le16At(std::size_t at, int v) {
        data[at] = static_cast<char>(v & 0xFF);
        data[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    void Le32At(std::size_t at, std::uint32_t v) {
        Le16At(at, static_cast<int>(v & 0xFFFF));
        Le16At(at + 2, static_cast<int>(v >> 16));
    }
};

// The note's sample: a signed 8-bit square wave, 50 samples a period.
constexpr int kSampleLength = 2000;
// Samples 0 to 24 are 100, 25 to 49 are -100, then it repeats.
std::int8_t SampleAt(int i) {
    return (i / 25) % 2 ? -100 : 100;
}
constexpr int kRows = 64;
// Rows count from 0, so this is the fourth. At speed 6 and tempo 125 a tick lasts 20 ms and a row
// 120 ms, so four rows take 0.48 s.
constexpr int kBreakRow = 3;

// The format holds no offsets: a reader finds each part by the sizes of those before it, so every
// field must keep its width. The headers end at byte 1084, the pattern takes 64 * 4 * 4 = 1024
// bytes, and the sample starts at 2108.
std::string Mod() {
    Bytes b;
    b.Text("tone", 20);
    for (int i = 0; i < 31; ++i) {
        b.Text("", 22);
        b.Be16(i == 0 ? kSampleLength / 2 : 0); // length in words
        b.U8(0);                                // finetune
        b.U8(i == 0 ? 64 : 0);                  // volume
        b.Be16(0);                              // loop start
        b.Be16(1);                              // loop length: none
    }
    b.U8(1);   // orders
    b.U8(127); // restart
    // The order table has a fixed 128 entries; the one order in use is entry 0, which names
    // pattern 0.
    b.Zeros(128);
    b.data += "M.K.";
    for (int row = 0; row < kRows; ++row)
        for (int channel = 0; channel < 4; ++channel) {
            if (channel != 0 || (row != 0 && row != kBreakRow)) {
                b.Zeros(4);
            } else if (row == 0) { // sample 1 at period 428 (C)
                // The period 428 is 0x1AC: its top digit goes in the low half of this byte and
                // 0xAC in the next. The sample number is split as well, its low half being the 1
                // of 0x10.
                b.U8(0x01);
                b.U8(0xAC);
                b.U8(0x10);
                b.U8(0);
            } else { // D00: pattern break, past the last order
                b.Zeros(2);
                b.U8(0x0D);
                b.U8(0);
            }
        }
    for (int i = 0; i < kSampleLength; ++i)
        b.U8(SampleAt(i));
    return b.data;
}

// Pointers here count paragraphs of 16 bytes, so each block is aligned before its pointer is
// patched; without that the division would round down to a place before the block.
std::string S3m() {
    Bytes b;
    b.Text("tone", 28);
    b.U8(0x1A);
    b.U8(16); // module type
    b.Zeros(2);
    b.Le16(2);      // orders
    b.Le16(1);      // instruments
    b.Le16(1);      // patterns
    b.Le16(0);      // flags
    b.Le16(0x1320); // tracker version
    b.Le16(2);      // unsigned samples
    b.data += "SCRM";
    b.U8(64);        // global volume
    b.U8(6);         // speed
    b.U8(125);       // tempo
    b.U8(0x80 | 48); // stereo, master volume
    b.U8(0);
    b.U8(0);
    b.Zeros(8);
    b.Le16(0);
    // Channels 0 to 3 are on; 255 marks a channel as unused.
    for (int i = 0; i < 32; ++i)
        b.U8(i < 4 ? i : 255);
    // The order list is pattern 0, then 255 as its end mark, which is why the header states two
    // orders.
    b.U8(0);
    b.U8(255);
    const std::size_t instrumentPointer = b.Size();
    b.Le16(0);
    const std::size_t patternPointer = b.Size();
    b.Le16(0);
    b.Align(16);
    // The headers and pointers end at byte 102, so the instrument starts at 112 and is stored as
    // 7.
    b.Le16At(instrumentPointer, static_cast<int>(b.Size() / 16));
    b.U8(1); // a sample
    b.Text("tone.raw", 12);
    // The sample's address is three bytes, the high byte first and then the low 16 bits in
    // little-endian order; it is filled in after the pattern is written.
    const std::size_t dataPointer = b.Size();
    b.Zeros(3);
    b.Le32(kSampleLength);
    b.Le32(0);
    b.Le32(0);
    b.U8(64); // volume
    b.Zeros(3);
    b.Le32(8363);
    b.Zeros(12);
    b.Text("tone", 28);
    b.data += "SCRS";
    b.Align(16);
    b.Le16At(patternPointer, static_cast<int>(b.Size() / 16));
    Bytes rows;
    rows.U8(0x20 | 0x40); // channel 0: note, instrument and volume
    rows.U8(0x40);        // C-4
    rows.U8(1);
    rows.U8(64);
    rows.U8(0);
    // A zero byte ends each row, so the break's three bytes must come before the zero of their
    // row.
    for (int row = 1; row < kRows; ++row) {
        if (row == kBreakRow) { // command C: pattern break
            rows.U8(0x80);
            rows.U8(3);
            rows.U8(0);
        }
        rows.U8(0);
    }
    // The stated length includes its own two bytes: 71 bytes of rows are written as 73.
    b.Le16(static_cast<int>(rows.Size() + 2));
    b.data += rows.data;
    b.Align(16);
    // The instrument takes 80 bytes, so the pattern is at 192 and ends at 265; the sample starts
    // at 272, which is paragraph 17.
    const std::size_t paragraph = b.Size() / 16;
    b.data[dataPointer] = static_cast<char>((paragraph >> 16) & 0xFF);
    b.Le16At(dataPointer + 1, static_cast<int>(paragraph & 0xFFFF));
    // The header declares unsigned samples, so 100 is stored as 228 and -100 as 28.
    for (int i = 0; i < kSampleLength; ++i)
        b.U8(SampleAt(i) + 128);
    return b.data;
}

std::string Xm() {
    Bytes b;
    b.data += "Extended Module: ";
    b.Text("tone", 20);
    b.U8(0x1A);
    b.Text("test", 20);
    b.Le16(0x0104);
    // Counted from this field itself: 4 bytes, eight 16-bit values and the 256-byte order table.
    b.Le32(276); // header size
    b.Le16(1);   // song length
    b.Le16(0);   // restart
    b.Le16(2);   // channels
    b.Le16(1);   // patterns
    b.Le16(1);   // instruments
    b.Le16(1);   // linear frequencies
    b.Le16(6);   // speed
    b.Le16(125); // tempo
    b.Zeros(256);
    Bytes rows;
    // The high bit marks a packed cell, and the low bits say which fields follow.
    rows.U8(0x80 | 1 | 2 | 4); // note C-4, instrument 1, volume 64
    rows.U8(49);
    rows.U8(1);
    // The volume column stores a set volume as 0x10 plus the volume, so 64 is 0x50.
    rows.U8(0x50);
    rows.U8(0x80);
    for (int row = 1; row < kRows; ++row) {
        if (row == kBreakRow) {
            // Only the effect number is present; its parameter is left out and counts as 0.
            rows.U8(0x80 | 8); // effect D: pattern break
            rows.U8(0x0D);
        } else {
            rows.U8(0x80);
        }
        // The second channel's empty cell. Two channels are declared, so a row without it would
        // shift all the cells after it.
        rows.U8(0x80);
    }
    // The pattern header's own length: 4 + 1 + 2 + 2 bytes.
    b.Le32(9);
    b.U8(0);
    b.Le16(kRows);
    b.Le16(static_cast<int>(rows.Size()));
    b.data += rows.data;
    const std::size_t instrument = b.Size();
    b.Le32(263);
    b.Text("tone", 22);
    b.U8(0);
    b.Le16(1);  // samples
    b.Le32(40); // sample header size
    // Fills the instrument up to its stated 263 bytes, where a reader looks for the sample header.
    while (b.Size() < instrument + 263)
        b.U8(0);
    b.Le32(kSampleLength);
    b.Le32(0);
    b.Le32(0);
    b.U8(64);  // volume
    b.U8(0);   // finetune
    b.U8(0);   // 8-bit, no loop
    b.U8(128); // panning
    b.U8(0);   // relative note
    b.U8(0);
    b.Text("tone", 22);
    // The reader adds the differences up in eight bits, so wrapping does no harm: the step from
    // 100 to -100 is -200, stored as 56, and 100 + 56 = 156 reads back as -100.
    std::int8_t previous = 0;
    for (int i = 0; i < kSampleLength; ++i) { // stored as differences
        b.U8(static_cast<std::int8_t>(SampleAt(i) - previous));
        previous = SampleAt(i);
    }
    return b.data;
}

// Pointers are plain byte offsets from the start of the file, so blocks need no alignment, but
// each is patched just before its block is written.
std::string It() {
    Bytes b;
    b.data += "IMPM";
    b.Text("tone", 26);
    b.Le16(0x1004);
    b.Le16(2);      // orders
    b.Le16(0);      // instruments
    b.Le16(1);      // samples
    b.Le16(1);      // patterns
    b.Le16(0x0214); // made with
    b.Le16(0x0214); // compatible with
    b.Le16(1);      // stereo, samples without instruments
    b.Le16(0);
    b.U8(128); // global volume
    b.U8(48);  // mixing volume
    b.U8(6);   // speed
    b.U8(125); // tempo
    b.U8(128); // separation
    b.U8(0);
    b.Le16(0);
    b.Le32(0);
    b.Le32(0);
    for (int i = 0; i < 64; ++i)
        b.U8(i < 4 ? 32 : 160); // pan: centre, or channel off
    for (int i = 0; i < 64; ++i)
        b.U8(64);
    // Pattern 0, then the end mark, as the two orders stated above.
    b.U8(0);
    b.U8(255);
    const std::size_t samplePointer = b.Size();
    b.Le32(0);
    const std::size_t patternPointer = b.Size();
    b.Le32(0);
    // The header, both channel tables, the orders and the two pointers take 202 bytes, so that is
    // the value stored.
    b.Le32At(samplePointer, static_cast<std::uint32_t>(b.Size()));
    b.data += "IMPS";
    b.Text("tone.raw", 12);
    b.U8(0);
    b.U8(64); // global volume
    b.U8(1);  // sample present, 8-bit
    b.U8(64); // volume
    b.Text("tone", 26);
    b.U8(1); // signed samples
    b.U8(32);
    b.Le32(kSampleLength);
    b.Le32(0);
    b.Le32(0);
    b.Le32(8363);
    b.Le32(0);
    b.Le32(0);
    const std::size_t dataPointer = b.Size();
    b.Le32(0);
    b.Zeros(4);
    b.Le32At(patternPointer, static_cast<std::uint32_t>(b.Size()));
    Bytes rows;
    // The high bit announces a mask byte, and the mask says which of note, instrument, volume and
    // command follow.
    rows.U8(1 | 128); // channel 1 with a mask
    rows.U8(1 | 2 | 4);
    rows.U8(60); // C-5
    rows.U8(1);
    rows.U8(64);
    rows.U8(0);
    for (int row = 1; row < kRows; ++row) {
        if (row == kBreakRow) { // command C: pattern break
            rows.U8(1 | 128);
            rows.U8(8);
            rows.U8(3);
            rows.U8(0);
        }
        rows.U8(0);
    }
    // Unlike the S3M length, this one leaves out the pattern's header: it is 73 for these rows.
    b.Le16(static_cast<int>(rows.Size()));
    b.Le16(kRows);
    b.Zeros(4);
    b.data += rows.data;
    // The sample header is at 202 and takes 80 bytes, the pattern 8 + 73, so the sample starts at
    // 363.
    b.Le32At(dataPointer, static_cast<std::uint32_t>(b.Size()));
    for (int i = 0; i < kSampleLength; ++i)
        b.U8(SampleAt(i));
    return b.data;
}

} // namespace

// Runs the tool once with one input and an output for each extension. An extension that the table
// lacks makes at() throw std::out_of_range before anything is started.
bool EncodeTones(const std::vector<std::string>& extensions, double seconds, std::string& error, int rate) {
    static const std::map<std::string, std::string> codecs = {
        {"wav", "pcm_s16le"}, {"aiff", "pcm_s16be"}, {"ogg", "libvorbis"}, {"mp3", "libmp3lame"},
        {"flac", "flac"},     {"mp2", "mp2"},        {"wma", "wmav2"}};
    std::string command =
        "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=" +
        std::to_string(seconds) + ":sample_rate=" + std::to_string(rate);
    for (const std::string& extension : extensions)
        command += " -c:a " + codecs.at(extension) + " tone." + extension;
    // The tool's error output is sent into the pipe, as popen would otherwise pass on only its
    // standard output.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        error = "cannot run ffmpeg";
        return false;
    }
    char buffer[512];
    std::size_t got;
    // Reads until the tool closes its end, so it can't block on a full pipe while pclose waits for
    // it. The words are added to whatever `error` already held.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        error.append(buffer, got);
    return pclose(pipe) == 0;
}

// A name other than the first three gives the IT module.
std::string TrackerModule(const std::string& format) {
    if (format == "mod") return Mod();
    if (format == "s3m") return S3m();
    if (format == "xm") return Xm();
    return It();
}

// The delta is cut into groups of seven bits, lowest first, and written highest first with the top
// bit set on all but the last byte. 200 becomes 0x81 0x48, as 1 * 128 + 72.
std::string MidiEvent(std::uint32_t delta, std::initializer_list<int> bytes) {
    Bytes event;
    std::uint8_t number[4];
    int count = 0;
    number[count++] = delta & 0x7F;
    // Four bytes hold 28 bits; higher bits of a larger delta are dropped.
    while ((delta >>= 7) && count < 4)
        number[count++] = 0x80 | (delta & 0x7F);
    while (count)
        event.U8(number[--count]);
    for (const int byte : bytes)
        event.U8(byte);
    return event.data;
}

std::string MidiFileOf(const std::vector<std::string>& tracks, const MidiHeader& header) {
    Bytes file;
    file.data += "MThd";
    file.Be32(header.length);
    file.Be16(header.format);
    // A count of 0 or more is written as given, so the header can disagree with the chunks that
    // follow.
    file.Be16(header.tracks < 0 ? static_cast<int>(tracks.size()) : header.tracks);
    file.Be16(header.division);
    // The three fields above take 6 bytes, so the length must be at least 6; a length of 10 adds
    // four zeros.
    file.Zeros(header.length - 6);
    for (const std::string& track : tracks) {
        file.data += "MTrk";
        file.Be32(static_cast<std::uint32_t>(track.size()));
        file.data += track;
    }
    return file.data;
}

std::string MidiFile(int notes, std::uint32_t restTicks) {
    std::string track = MidiEvent(0, {0xC0, 0}); // piano
    // The note's length is the delta of its release: 96 ticks are a quarter at the default
    // division, half a second since no tempo event changes the standard 120 beats a minute.
    for (int i = 0; i < notes; ++i)
        track += MidiEvent(0, {0x90, 60, 100}) + MidiEvent(96, {0x80, 60, 0}); // a quarter of middle C
    // The rest is the delta of the end-of-track event, so it lengthens the track without another
    // note.
    return MidiFileOf({track + MidiEvent(restTicks, {0xFF, 0x2F, 0})});
}

std::string SquareWav(int frames, std::int16_t amplitude) {
    std::string data;
    // Copies the number as it lies in memory, which is the order WAV needs on a little-endian
    // machine.
    auto put32 = [&data](std::uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&data](std::uint16_t v) { data.append(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 4;
    data += "RIFF";
    // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36.
    put32(36 + bytes);
    data += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(2);     // stereo
    put32(44100); // frames a second
    put32(44100 * 4);
    put16(4);
    put16(16);
    data += "data";
    put32(bytes);
    for (int i = 0; i < frames; ++i) {
        const std::int16_t sample = (i / 50) % 2 ? static_cast<std::int16_t>(-amplitude) : amplitude;
        put16(static_cast<std::uint16_t>(sample));
        put16(static_cast<std::uint16_t>(sample));
    }
    return data;
}

// A file that can't be read gives no samples, hence zero peaks and no sounding frames. An odd last
// byte is ignored.
MixedSound ReadMixedSound(const std::string& rawPath) {
    const std::string raw = ReadFile(rawPath);
    std::vector<std::int16_t> samples(raw.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    MixedSound mixed;
    // Steps over left and right pairs and stops before a lone last sample. Widening to int first
    // lets -32768 count as a peak of 32768.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        mixed.peakLeft = std::max(mixed.peakLeft, std::abs(static_cast<int>(samples[i])));
        mixed.peakRight = std::max(mixed.peakRight, std::abs(static_cast<int>(samples[i + 1])));
        if (samples[i] != 0 || samples[i + 1] != 0) ++mixed.soundingFrames;
    }
    return mixed;
}

// SDL reads these variables when it opens the audio, so this object must exist before then. Values
// already set are replaced.
ScopedAudioDriver::ScopedAudioDriver(const char* driver, const std::string& file) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

ScopedAudioDriver::~ScopedAudioDriver() {
    // The disk driver's two variables keep their values.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace test
