// vyl_sample_sounds: makes the sounds of the sample story.
//
//   vyl_sample_sounds <folder>
//
// Every sound is computed here (decaying sine partials with a soft attack) and written as a
// 16-bit mono WAV file under <folder>/sounds, so the story's sounds are part of the project's
// own sources and come out the same on every build. A file "done" marks a complete run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One sine partial: frequency (Hz), level (0..1) and how fast it dies away (per second).
struct Partial {
    double frequency;
    double level;
    double decay;
};

// The partials summed over `seconds`, with a few milliseconds of attack so nothing clicks in.
std::vector<std::int16_t> Tone(double seconds, double attack, std::initializer_list<Partial> partials) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double value = 0.0;
        for (const Partial& p : partials)
            value += p.level * std::exp(-p.decay * t) * std::sin(2.0 * kPi * p.frequency * t);
        value *= std::min(1.0, t / attack);
        // The last frames fade to silence, so the end never clicks either.
        value *= std::min(1.0, (seconds - t) / 0.005);
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::clamp(value, -1.0, 1.0) * 32000.0);
    }
    return samples;
}

// Notes one after another, each `beat` seconds apart and ringing on under the next; a note of 0
// is a rest. The sum fades in and out at its ends, so a loop of it never clicks.
std::vector<std::int16_t> Melody(double beat, double ring, std::initializer_list<double> notes,
                                 double level) {
    const int step = static_cast<int>(beat * kRate);
    std::vector<double> mix(static_cast<std::size_t>(step) * notes.size(), 0.0);
    std::size_t start = 0;
    for (double frequency : notes) {
        if (frequency > 0.0) {
            const std::vector<std::int16_t> note = Tone(ring, 0.02,
                                                        {{frequency, level, 2.0},
                                                         {frequency * 2.0, level * 0.3, 3.0},
                                                         {frequency * 0.5, level * 0.4, 1.5}});
            for (std::size_t i = 0; i < note.size(); ++i)
                mix[(start + i) % mix.size()] += note[i] / 32000.0;
        }
        start += static_cast<std::size_t>(step);
    }
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::clamp(mix[i], -1.0, 1.0) * 32000.0);
    return samples;
}

// A voice's murmur: short vowel-like syllables (a low pitch with two formant partials) and pauses.
std::vector<std::int16_t> Murmur(std::initializer_list<double> pitches) {
    std::vector<std::int16_t> samples;
    for (double pitch : pitches) {
        const std::vector<std::int16_t> syllable =
            Tone(0.16, 0.02, {{pitch, 0.30, 6}, {pitch * 3.0, 0.20, 9}, {pitch * 5.0, 0.12, 12}});
        samples.insert(samples.end(), syllable.begin(), syllable.end());
        samples.insert(samples.end(), static_cast<std::size_t>(0.05 * kRate), std::int16_t{0});
    }
    return samples;
}

void Put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, 1, 2); // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    for (std::int16_t sample : samples)
        Put(out, static_cast<std::uint16_t>(sample), 2);
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyl_sample_sounds <folder>\n");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "sounds";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::pair<const char*, std::vector<std::int16_t>> sounds[] = {
        // A wooden click for buttons.
        {"click.wav", Tone(0.08, 0.001, {{1400, 0.55, 60}, {2900, 0.25, 90}, {520, 0.25, 45}})},
        // A soft tick as the pointer comes onto a button.
        {"hover.wav", Tone(0.05, 0.002, {{2200, 0.18, 80}, {1100, 0.10, 60}})},
        // A small bell for the lantern.
        {"chime.wav",
         Tone(1.2, 0.004, {{880, 0.35, 3.5}, {1760, 0.18, 5}, {2640, 0.10, 7}, {1320, 0.12, 4}})},
        // The dusk theme: an A minor walk that loops every 6.4 seconds.
        {"dusk.wav", Melody(0.4, 1.6,
                            {220, 261.63, 329.63, 261.63, 293.66, 349.23, 440, 349.23, 329.63, 261.63, 246.94,
                             293.66, 220, 0, 164.81, 0},
                            0.16)},
        // The night theme: slower and lower, in C major, looping every 7.2 seconds.
        {"night.wav", Melody(0.9, 2.4, {130.81, 196, 164.81, 261.63, 174.61, 220, 196, 0}, 0.18)},
        // The stranger's greeting.
        {"wren-hello.wav", Murmur({180, 210, 170, 200, 160, 190})},
    };
    for (const auto& [name, samples] : sounds) {
        if (!WriteWav(folder / name, samples)) {
            std::fprintf(stderr, "vyl_sample_sounds: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    std::ofstream(std::filesystem::path(argv[1]) / "done") << "sample sounds made\n";
    return 0;
}
