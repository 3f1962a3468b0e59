// The saved-game file: a zip archive holding "index.xml" (the game's state, root
// "VyloriaState", UTF-8 with CR LF line ends and no XML declaration), then the stage's
// pictures "thumb_texture.png" (256 x 256) and "thumb.png" (80 x 60) when they were made.
// Writing replaces the file whole or not at all. Save files are outside input: they are read
// through the archive reader, whose entry names and sizes are checked like a content
// archive's, and their index through the XML reader's bounds; a save that a reader would
// refuse is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class qrXML;
class vylZipReader;

class vylSaveFile {
public:
    static constexpr const char* kIndexEntry = "index.xml";
    static constexpr const char* kTextureEntry = "thumb_texture.png";
    static constexpr const char* kListEntry = "thumb.png";
    // The most bytes a picture entry may hold: a picture of the sizes the player writes takes a
    // few hundred kilobytes at most, even uncompressed.
    static constexpr std::uint64_t kMaxPictureEntry = 1u << 20;

    // What a reader takes of an index: its entry's size (the archive reader's bound) and its
    // nodes (the XML reader's).
    struct IndexBounds {
        std::uint64_t bytes;
        std::size_t nodes;
    };
    static IndexBounds GetIndexBounds();
    // Tests lower them rather than make saves of hundreds of megabytes.
    static void SetIndexBounds(const IndexBounds& bounds);

    // The index as the file holds it: tab-indented, CR LF line ends, and carriage returns
    // inside values written as character references, so reading gives every value back.
    static std::string IndexText(const qrXML& index);
    // The archive written over `path` whole or not at all; each picture only when it is not
    // empty. False with the reason, also for an index past the bounds a reader takes.
    static bool Write(const std::string& path, const qrXML& index, const std::string& texturePng,
                      const std::string& listPng, std::string& why);

    // Null with the reason when the file is not a zip archive whose directory checks out.
    static std::shared_ptr<const vylZipReader> Open(const std::string& path, std::string& why);
    // The index entry read whole and parsed; false with the reason.
    static bool ReadIndex(const vylZipReader& zip, qrXML& index, std::string& why);
    // A whole entry; false with the reason (missing, too large, damaged).
    static bool ReadEntry(const vylZipReader& zip, const std::string& name, std::string& data,
                          std::string& why);
    // A picture entry read whole, when it is no longer than kMaxPictureEntry and its header is
    // that of a picture no larger than width x height (the size the player writes it at);
    // false with the reason otherwise. A larger picture is refused before it is decoded.
    static bool ReadPicture(const vylZipReader& zip, const std::string& name, unsigned width, unsigned height,
                            std::string& data, std::string& why);
};
