// One zip archive opened for reading, over libzip, from a file or from bytes in memory, with
// the archive's own entry map: built once when the archive opens, it is the only way entries
// are found and read. Entry names are outside input and never become file-system paths; a name
// that could not safely name a file (a NUL byte, "#", a leading "/", a drive letter, a ".."
// segment) is left out of the map, and an archive whose names collide is refused, since two
// readers could then see two different files under one name. Reads check the entry's stated
// size against a limit, against the bytes actually read and against its CRC.
// Used on one thread at a time (libzip's archive handle is not shared between threads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

class vylZipReader {
public:
    // How names are matched. Both rules treat "\" and "/" alike.
    enum class NameRule {
        kExact,      // case kept (archives opened from a file)
        kIgnoreCase, // ASCII letters in any case, white space around the name ignored (the embedded archive)
    };

    // Entries are read whole into memory and handed on with an int size; story assets are far
    // smaller, so anything larger is damage or a decompression bomb.
    static constexpr std::uint64_t kMaxEntrySize = 256ull << 20;
    // The central directory is read whole to check its names; real stories need a few MB.
    static constexpr std::uint64_t kMaxDirectorySize = 64ull << 20;

    ~vylZipReader();
    vylZipReader(const vylZipReader&) = delete;
    vylZipReader& operator=(const vylZipReader&) = delete;

    // Null, with the reason in `why`, when the archive does not open or its directory is not
    // consistent.
    static std::unique_ptr<vylZipReader> OpenFile(const std::string& path, NameRule rule, std::string& why);
    // The bytes are not copied and must outlive the reader.
    static std::unique_ptr<vylZipReader> OpenMemory(const void* data, std::size_t size, NameRule rule,
                                                    std::string& why);

    // Whether an entry name may stand for a file inside the archive's folder.
    static bool IsSafeName(std::string_view name);

    bool HasEntry(const std::string& name) const;
    // The name under which the entry map holds an entry: two names find the same entry exactly
    // when their keys are equal.
    std::string KeyOf(std::string_view name) const;
    // The entry's stated size; false (with the reason) when there is no such entry or it is
    // larger than kMaxEntrySize.
    bool GetEntrySize(const std::string& name, std::uint64_t& size, std::string& why) const;
    // Reads the entry whole into `buffer`, which holds `size` bytes (the size GetEntrySize
    // gave); false with the reason when the entry holds fewer or more bytes, fails to
    // decompress or does not match its CRC.
    bool ReadEntry(const std::string& name, void* buffer, std::uint64_t size, std::string& why) const;

    // Reads the first `count` bytes of the entry (at most its stated size) into `buffer`, so a
    // reader can look at a header before it pays for the whole; false with the reason when the
    // entry holds fewer or fails to decompress. Nothing is checked against the CRC here.
    bool ReadEntryHead(const std::string& name, void* buffer, std::uint64_t count, std::string& why) const;

    std::size_t GetEntryCount() const { return entries_.size(); }
    // Names left out of the map because they could not safely name a file.
    const std::vector<std::string>& GetRefusedNames() const { return refused_; }

private:
    struct Entry {
        std::uint64_t index = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        bool hasCrc = false;
    };

    explicit vylZipReader(NameRule rule) : rule_(rule) {}

    // Opens the archive on `source` (taken in every case) and builds the entry map from the
    // central directory, whose raw names `rawNames` were read beside libzip.
    bool Build(struct zip_source* source, const std::vector<std::string>& rawNames, std::string& why);
    const Entry* Find(const std::string& name) const;

    NameRule rule_;
    struct zip* archive_ = nullptr;
    std::map<std::string, Entry> entries_;
    std::vector<std::string> refused_;
};
