// What one fill of a playback's ring may cost: a looping sound rewinds its decoder at most once a
// fill, and one short enough to be kept never again after its first pass, whatever its length
// (one sample used to reopen its file for every frame); a stop ends a running fill after the
// block it decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SoundWriter.h"
#include "platform/fmod/MediaDecoder.h"
#include "platform/fmod/StreamVoice.h"

namespace {

using FMOD::detail::SoundDecoder;
using FMOD::detail::StreamVoice;

constexpr std::int16_t kAmplitude = 8000;

// Counts the rewinds asked of a real decoder.
class CountingDecoder : public SoundDecoder {
public:
    CountingDecoder(std::unique_ptr<SoundDecoder> inner, int& rewinds)
        : inner_(std::move(inner)), rewinds_(rewinds) {}
    int Read(std::int16_t* out, int frames) override { return inner_->Read(out, frames); }
    bool Rewind() override {
        ++rewinds_;
        return inner_->Rewind();
    }

private:
    std::unique_ptr<SoundDecoder> inner_;
    int& rewinds_;
};

// The sample test::SquareWav writes at frame `i`.
std::int16_t SquareAt(std::int64_t i) {
    return (i / 50) % 2 ? -kAmplitude : kAmplitude;
}

TEST(StreamVoiceTest, ALoopingSoundRewindsAtMostOnceAFillAndAShortOneNever) {
    const int lengths[] = {1, 100, StreamVoice::kKeptFrames, StreamVoice::kKeptFrames + 1, 50000};
    for (const int length : lengths) {
        SCOPED_TRACE(std::to_string(length) + " frames");
        const std::string wav = test::SquareWav(length, kAmplitude);
        FMOD::Result result = FMOD::OK;
        std::unique_ptr<SoundDecoder> decoder = FMOD::detail::MediaDecoder::OpenMemory(
            reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size(), result);
        ASSERT_NE(decoder, nullptr) << FMOD::ErrorString(result);
        int rewinds = 0;
        StreamVoice voice(std::make_unique<CountingDecoder>(std::move(decoder), rewinds));
        voice.SetLoops(-1);
        std::vector<std::int16_t> out(static_cast<std::size_t>(StreamVoice::kRingFrames) * 2);
        std::int64_t heard = 0;
        for (int fill = 0; fill < 4; ++fill) {
            const int before = rewinds;
            voice.Fill();
            EXPECT_LE(rewinds - before, 1);
            bool ended = true;
            const int got = voice.Take(out.data(), StreamVoice::kRingFrames, ended);
            ASSERT_EQ(got, StreamVoice::kRingFrames); // every fill fills the ring
            EXPECT_FALSE(ended);
            int wrong = 0;
            for (int i = 0; i < got; ++i) {
                const std::int16_t expected = SquareAt((heard + i) % length);
                wrong += out[static_cast<std::size_t>(i) * 2] != expected ||
                         out[static_cast<std::size_t>(i) * 2 + 1] != expected;
            }
            EXPECT_EQ(wrong, 0) << "fill " << fill;
            heard += got;
        }
        if (length <= StreamVoice::kKeptFrames) {
            EXPECT_EQ(rewinds, 0);
        } else {
            EXPECT_EQ(rewinds, (heard - 1) / length);
        }
        voice.Close();
    }
}

// Endless silence that stops its own playback on its third read, as a stop from the window's
// thread does while the feeder fills.
class StoppingDecoder : public SoundDecoder {
public:
    int Read(std::int16_t* out, int frames) override {
        if (++reads == 3) voice->Stop();
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, std::int16_t{0});
        return frames;
    }
    bool Rewind() override { return true; }
    StreamVoice* voice = nullptr;
    int reads = 0;
};

TEST(StreamVoiceTest, AStopEndsARunningFillAfterTheBlockItDecodes) {
    auto owned = std::make_unique<StoppingDecoder>();
    StoppingDecoder* decoder = owned.get();
    StreamVoice voice(std::move(owned));
    decoder->voice = &voice;
    voice.SetLoops(-1);
    voice.Fill();
    EXPECT_EQ(decoder->reads, 3);
    voice.Fill();
    EXPECT_EQ(decoder->reads, 3);
    voice.Close();
}

} // namespace
