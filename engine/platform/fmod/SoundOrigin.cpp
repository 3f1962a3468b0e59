// A sound's origin: MIDI goes to FluidSynth, everything else to FFmpeg, told apart by the first
// bytes.
#include "platform/fmod/SoundOrigin.h"

#include <cstdio>

#include "core/ContentFile.h"
#include "platform/fmod/MediaDecoder.h"
#include "platform/fmod/MidiSound.h"

namespace FMOD::detail {

namespace {

// Whether the regular file at `path` starts as a MIDI file; false when it cannot be read.
bool FileIsMidi(const std::string& path) {
    ContentFile opened;
    std::string why;
    if (!opened.Open(path, why)) return false;
    std::FILE* file = opened.ReleaseAsStream();
    if (!file) return false;
    std::uint8_t head[4] = {};
    // A file shorter than four bytes leaves `got` below 4, and IsMidi is told that count, so the
    // zeros filling the rest of `head` are not taken for content.
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return MidiSound::IsMidi(head, got);
}

} // namespace

std::unique_ptr<SoundOrigin> SoundOrigin::OpenFile(const std::string& path, Result& result) {
    std::unique_ptr<SoundOrigin> origin(new SoundOrigin());
    if (FileIsMidi(path)) {
        origin->midi_ = MidiSound::OpenFile(path, result);
        // The move is spelled out because a conditional expression, unlike a plain `return
        // origin`, does not move a local by itself.
        return origin->midi_ ? std::move(origin) : nullptr;
    }
    origin->first_ = MediaDecoder::OpenFile(path, result);
    if (!origin->first_) return nullptr;
    origin->path_ = path;
    return origin;
}

std::unique_ptr<SoundOrigin> SoundOrigin::OpenMemory(const std::uint8_t* data, std::size_t size,
                                                     Result& result) {
    std::unique_ptr<SoundOrigin> origin(new SoundOrigin());
    if (MidiSound::IsMidi(data, size)) {
        origin->midi_ = MidiSound::OpenMemory(data, size, result);
        return origin->midi_ ? std::move(origin) : nullptr;
    }
    origin->first_ = MediaDecoder::OpenMemory(data, size, result);
    if (!origin->first_) return nullptr;
    // Only the pointer is kept, so the block must outlive each later NewDecoder and the decoders
    // reading it.
    origin->data_ = data;
    origin->size_ = size;
    return origin;
}

// Defined here, where MidiSound is complete: the header only declares it, and unique_ptr needs the
// whole type to delete it.
SoundOrigin::~SoundOrigin() = default;

std::unique_ptr<SoundDecoder> SoundOrigin::NewDecoder(Result& result) {
    result = OK;
    // Moving out empties `first_`, so the first call takes the decoder opened at load and the
    // second falls through to open a new one.
    if (first_) return std::move(first_);
    if (midi_) return midi_->NewDecoder(result);
    if (data_) return MediaDecoder::OpenMemory(data_, size_, result);
    return MediaDecoder::OpenFile(path_, result);
}

} // namespace FMOD::detail
