// The zip entry map over libzip. libzip reads and decompresses; the central directory is also
// walked here, because libzip turns a NUL byte inside a name into a space, so only the raw
// directory shows which names hold one. The walk must agree with libzip entry by entry, or the
// archive is refused.
#include "archive/vylZipReader.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>

#include "core/ContentPath.h"

namespace {

// Reads `count` bytes at `offset` of the archive; false when the range is not all there.
using ReadAt = std::function<bool(std::uint64_t offset, void* out, std::size_t count)>;

constexpr std::size_t kEndRecordSize = 22;
// The comment length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557 bytes
// before the archive's end.
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kDirectoryHeaderSize = 46;

// Builds the number from its highest byte down, so the result does not depend on the machine's
// byte order or on alignment. The bytes 34 12 give 0x12 first, then 0x12 << 8 | 0x34 = 0x1234. At
// most 8 bytes fit.
std::uint64_t Little(const unsigned char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

bool HasSignature(const unsigned char* p, unsigned char a, unsigned char b) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
}

struct DirectoryPlace {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The end-of-directory record is the one whose comment runs exactly to the archive's end.
bool FindDirectory(const ReadAt& readAt, std::uint64_t archiveSize, DirectoryPlace& place, std::string& why) {
    if (archiveSize < kEndRecordSize) {
        why = "too short for a zip archive";
        return false;
    }
    // Only the stretch where the end record can lie is read. The length check above keeps tailSize
    // at 22 or more, so the loop's starting point cannot wrap.
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(archiveSize, kEndRecordSize + kMaxCommentSize));
    std::vector<unsigned char> tail(tailSize);
    const std::uint64_t tailStart = archiveSize - tailSize;
    if (!readAt(tailStart, tail.data(), tailSize)) {
        why = "cannot read the end of the archive";
        return false;
    }
    // Searches backwards from the last place where a whole record fits. In a 100-byte archive with
    // a 5-byte comment the record is at 73, as 73 + 22 + 5 = 100. A signature that merely occurs
    // in other data is passed over unless its comment length fits too.
    for (std::size_t at = tailSize - kEndRecordSize + 1; at-- > 0;) {
        const unsigned char* record = tail.data() + at;
        if (!HasSignature(record, 5, 6) || at + kEndRecordSize + Little(record + 20, 2) != tailSize) continue;
        place.entries = Little(record + 10, 2);
        place.size = Little(record + 12, 4);
        place.offset = Little(record + 16, 4);
        // A field filled with ones means that the real value is in the zip64 record, which is
        // reached through a locator just before this record.
        const bool zip64 = place.entries == 0xFFFF || place.size == 0xFFFFFFFF || place.offset == 0xFFFFFFFF;
        if (!zip64) return true;
        const std::uint64_t recordAt = tailStart + at;
        unsigned char locator[kZip64LocatorSize];
        unsigned char end64[kZip64EndRecordSize];
        // The order matters: the distance check keeps the subtraction from wrapping, and each
        // record's signature is checked before a value from it is used.
        if (recordAt < kZip64LocatorSize || !readAt(recordAt - kZip64LocatorSize, locator, sizeof locator) ||
            !HasSignature(locator, 6, 7) || !readAt(Little(locator + 8, 8), end64, sizeof end64) ||
            !HasSignature(end64, 6, 6)) {
            why = "damaged zip64 directory record";
            return false;
        }
        place.entries = Little(end64 + 32, 8);
        place.size = Little(end64 + 40, 8);
        place.offset = Little(end64 + 48, 8);
        return true;
    }
    why = "no end-of-directory record";
    return false;
}

// The names of the central directory as stored, NUL bytes included, in directory order.
bool ReadRawNames(const ReadAt& readAt, std::uint64_t archiveSize, std::vector<std::string>& names,
                  std::string& why) {
    DirectoryPlace place;
    if (!FindDirectory(readAt, archiveSize, place, why)) return false;
    // Subtracting after the offset check avoids the overflow that offset + size could have with
    // 64-bit values. The size cap limits what is allocated next.
    if (place.size > vylZipReader::kMaxDirectorySize || place.offset > archiveSize ||
        place.size > archiveSize - place.offset) {
        why = "central directory out of bounds";
        return false;
    }
    std::vector<unsigned char> directory(static_cast<std::size_t>(place.size));
    if (!directory.empty() && !readAt(place.offset, directory.data(), directory.size())) {
        why = "cannot read the central directory";
        return false;
    }
    names.clear();
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < place.entries; ++i) {
        // `at` never passes directory.size(), so the subtraction cannot wrap, and an entry count
        // that is far too large ends here once the bytes run out.
        if (directory.size() - at < kDirectoryHeaderSize || !HasSignature(directory.data() + at, 1, 2)) {
            why = "damaged central directory";
            return false;
        }
        const unsigned char* header = directory.data() + at;
        const std::size_t nameSize = Little(header + 28, 2);
        const std::size_t rest = nameSize + Little(header + 30, 2) + Little(header + 32, 2);
        if (directory.size() - at - kDirectoryHeaderSize < rest) {
            why = "damaged central directory";
            return false;
        }
        names.emplace_back(reinterpret_cast<const char*>(header + kDirectoryHeaderSize), nameSize);
        // The extra field and the comment follow the name and are skipped. A 9-byte name with
        // neither of them moves `at` on by 46 + 9 = 55.
        at += kDirectoryHeaderSize + rest;
    }
    return true;
}

std::string ZipError(zip_error_t* error) {
    return error ? zip_error_strerror(error) : "unknown zip error";
}

std::string ZipErrorCode(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied into a string before zip_error_fini
    // releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ZipErrorOf(zip_t* archive) {
    return ZipError(zip_get_error(archive));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Opens entry `index` and reads its first `count` bytes into `buffer`; null, with the reason,
// when it does not open or holds fewer.
ZipFile OpenAndRead(zip_t* archive, zip_uint64_t index, void* buffer, std::uint64_t count, std::string& why) {
    ZipFile file(zip_fopen_index(archive, index, 0));
    if (!file) {
        why = ZipErrorOf(archive);
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::uint64_t done = 0;
    while (done < count) {
        // zip_fread may return fewer bytes than asked, so the loop goes on until count is reached.
        // A 0 before that means the entry ended early. With a count of 0 nothing is read and the
        // entry is only opened.
        const zip_int64_t got = zip_fread(file.get(), bytes + done, count - done);
        if (got <= 0) {
            why = got < 0 ? ZipError(zip_file_get_error(file.get())) : "entry shorter than its stated size";
            return nullptr;
        }
        done += static_cast<std::uint64_t>(got);
    }
    // Returned still open, so ReadEntry can go on to test for bytes past the stated size.
    return file;
}

} // namespace

vylZipReader::~vylZipReader() {
    // Releases the archive without writing anything back. The check covers a Build that failed
    // before the archive was open.
    if (archive_) zip_discard(archive_);
}

std::unique_ptr<vylZipReader> vylZipReader::OpenFile(const std::string& path, NameRule rule,
                                                     std::string& why) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat info {};
    // On POSIX systems fopen can succeed on a folder, so the file type is checked too.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "cannot open the file";
        return nullptr;
    }
    const ReadAt readAt = [&file](std::uint64_t offset, void* out, std::size_t count) {
        // Seeking beyond the end is allowed, so a range that is not all there shows up as a short
        // fread.
        return fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(out, 1, count, file.get()) == count;
    };
    std::vector<std::string> rawNames;
    if (!ReadRawNames(readAt, static_cast<std::uint64_t>(info.st_size), rawNames, why)) return nullptr;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, 0, &error);
    if (!source) {
        why = ZipError(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    std::unique_ptr<vylZipReader> reader(new vylZipReader(rule));
    // If Build fails, the unique_ptr destroys the half-built reader, whose destructor discards an
    // archive already opened.
    if (!reader->Build(source, rawNames, why)) return nullptr;
    return reader;
}

std::unique_ptr<vylZipReader> vylZipReader::OpenMemory(const void* data, std::size_t size, NameRule rule,
                                                       std::string& why) {
    if (!data) {
        why = "no data";
        return nullptr;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const ReadAt readAt = [bytes, size](std::uint64_t offset, void* out, std::size_t count) {
        // Testing the offset first keeps size - offset from wrapping.
        if (offset > size || count > size - offset) return false;
        std::memcpy(out, bytes + offset, count);
        return true;
    };
    std::vector<std::string> rawNames;
    if (!ReadRawNames(readAt, size, rawNames, why)) return nullptr;

    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership with the caller: libzip neither copies nor frees the data, so it must
    // outlive the reader.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) {
        why = ZipError(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    std::unique_ptr<vylZipReader> reader(new vylZipReader(rule));
    if (!reader->Build(source, rawNames, why)) return nullptr;
    return reader;
}

bool vylZipReader::Build(zip_source_t* source, const std::vector<std::string>& rawNames, std::string& why) {
    zip_error_t error;
    zip_error_init(&error);
    // Without libzip's consistency check: it refuses the whole archive for one entry whose
    // local header disagrees with the directory. Each entry is checked when it is read (its
    // size and CRC), and names stored twice are refused below.
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        // zip_open_from_source takes over the source only on success. After a failure it still has
        // to be freed here; after a success zip_discard does it.
        zip_source_free(source);
        why = ZipError(&error);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // The loop below uses one index for both rawNames and libzip's entries, so the counts must
    // agree first.
    if (count < 0 || static_cast<std::uint64_t>(count) != rawNames.size()) {
        why = "the central directory does not match its entry count";
        return false;
    }
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        const std::string& raw = rawNames[index];
        std::string seen = raw;
        // Puts the raw name into libzip's form for the comparison: "a", NUL, "b" becomes "a b".
        std::replace(seen.begin(), seen.end(), '\0', ' ');
        const char* libName = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
        if (!libName || seen != libName) {
            why = "the central directory does not match its entries";
            return false;
        }
        const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
        if (!name) {
            why = ZipErrorOf(archive_);
            return false;
        }
        // Passed over before the name check, so a folder appears neither in the map nor among the
        // refused names.
        if (!raw.empty() && (raw.back() == '/' || raw.back() == '\\')) continue; // a folder
        if (raw.find('\0') != std::string::npos || !IsSafeName(name)) {
            // A refused name costs only its own entry, while the failures around it refuse the
            // whole archive.
            refused_.push_back(seen);
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            why = ZipErrorOf(archive_);
            return false;
        }
        Entry entry;
        entry.index = index;
        entry.size = stat.size;
        entry.hasCrc = (stat.valid & ZIP_STAT_CRC) != 0;
        entry.crc = stat.crc;
        // Names clash by key, not by spelling: "a\b" and "a/b" are duplicates under both rules,
        // "A.png" and "a.png" only under kIgnoreCase. Refusing them leaves no doubt about which
        // entry a name means.
        if (!entries_.emplace(KeyOf(name), entry).second) {
            why = std::string("two entries named '") + name + "'";
            return false;
        }
    }
    return true;
}

// The resolved path is dropped; only whether the name resolves counts. With '#' barred, no mapped
// name can bring a second "#zip:" into a logged location.
bool vylZipReader::IsSafeName(std::string_view name) {
    std::string normalised;
    return name.find('#') == std::string_view::npos && ResolveContentPath(std::string(name), normalised);
}

// Build and Find both go through here, so stored and requested names meet in one form, and a
// change affects both. kIgnoreCase turns " Img\Cat.PNG " into "img/cat.png", kExact into "
// Img/Cat.PNG ". Only ASCII letters are lowered, and under kIgnoreCase a name of blanks alone
// becomes empty.
std::string vylZipReader::KeyOf(std::string_view name) const {
    std::string key(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    if (rule_ == NameRule::kExact) return key;
    const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!key.empty() && blank(key.back()))
        key.pop_back();
    const auto first = std::find_if_not(key.begin(), key.end(), blank);
    key.erase(key.begin(), first);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

const vylZipReader::Entry* vylZipReader::Find(const std::string& name) const {
    const auto found = entries_.find(KeyOf(name));
    return found == entries_.end() ? nullptr : &found->second;
}

bool vylZipReader::HasEntry(const std::string& name) const {
    return Find(name) != nullptr;
}

// Callers size their buffers from this result, so the limit takes effect before anything is
// allocated.
bool vylZipReader::GetEntrySize(const std::string& name, std::uint64_t& size, std::string& why) const {
    const Entry* entry = Find(name);
    if (!entry) {
        why = "no such entry";
        return false;
    }
    if (entry->size > kMaxEntrySize) {
        why = "entry larger than " + std::to_string(kMaxEntrySize) + " bytes";
        return false;
    }
    size = entry->size;
    return true;
}

// The count may be below the stated size here, so the CRC, which covers the whole entry, is not
// compared. A null buffer is accepted only for zero bytes.
bool vylZipReader::ReadEntryHead(const std::string& name, void* buffer, std::uint64_t count,
                                 std::string& why) const {
    const Entry* entry = Find(name);
    if (!entry || count > entry->size || (count > 0 && !buffer)) {
        why = entry ? "wrong entry size" : "no such entry";
        return false;
    }
    return OpenAndRead(archive_, entry->index, buffer, count, why) != nullptr;
}

bool vylZipReader::ReadEntry(const std::string& name, void* buffer, std::uint64_t size,
                             std::string& why) const {
    const Entry* entry = Find(name);
    // The size must equal the stated one, because the end test and the CRC below apply to the
    // whole entry.
    if (!entry || entry->size != size || size > kMaxEntrySize || (size > 0 && !buffer)) {
        why = entry ? "wrong entry size" : "no such entry";
        return false;
    }
    ZipFile file = OpenAndRead(archive_, entry->index, buffer, size, why);
    if (!file) return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // Reading past the stated end must find nothing, or the stated size is a lie.
    unsigned char extra = 0;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (more != 0) {
        why = more < 0 ? ZipError(zip_file_get_error(file.get())) : "entry longer than its stated size";
        return false;
    }
    // release() gives up the handle, so the ZipFile deleter does not close it a second time;
    // closing by hand makes the result code available.
    if (const int code = zip_fclose(file.release()); code != 0) {
        why = ZipErrorCode(code);
        return false;
    }
    // The inner call with a null buffer returns zlib's starting value. An entry for which libzip
    // reported no CRC passes on its size alone.
    if (entry->hasCrc &&
        crc32_z(crc32_z(0, nullptr, 0), bytes, static_cast<std::size_t>(size)) != entry->crc) {
        why = "entry does not match its CRC";
        return false;
    }
    return true;
}
