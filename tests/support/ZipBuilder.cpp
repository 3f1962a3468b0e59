// In-memory zip writing over libzip, and header forging by walking the written records.
#include "ZipBuilder.h"

#include <zip.h>

#include <cstring>

namespace test {

namespace {

// Builds an archive in memory from the entries collected by Add, then offers edits on the finished
// bytes. The forging functions look up headers by signature and name and overwrite fields in
// place, so lengths and offsets stay valid and the data itself is untouched. A name that isn't
// found leaves the bytes as they were.
std::uint32_t Read16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// Writes the lowest byte first, as zip fields are stored; the four bytes must already exist.
void Write32(std::string& b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Both offsets count from the signature: where the name's length is kept, and where the name
// starts after the fixed fields.
struct HeaderKind {
    const char* signature;
    std::size_t nameLength, nameAt;
};
constexpr HeaderKind kLocal{"PK\x03\x04", 26, 30};
constexpr HeaderKind kCentral{"PK\x01\x02", 28, 46};

// Calls `edit` with the offset of every header of this kind whose name is `name`.
template <class Edit>
void ForEachHeader(std::string& bytes, const HeaderKind& kind, const std::string& name, Edit edit) {
    // The signature is searched for in all the bytes, compressed data included, so the name check
    // decides what is a header.
    for (std::size_t at = bytes.find(kind.signature); at != std::string::npos;
         at = bytes.find(kind.signature, at + 4)) {
        // Too close to the end for a whole header; the loop's step still moves on to the next
        // match.
        if (at + kind.nameAt > bytes.size()) continue;
        const std::size_t length = Read16(bytes, at + kind.nameLength);
        if (bytes.compare(at + kind.nameAt, length, name) == 0 && length == name.size()) edit(at);
    }
}

// Rewrites the 32-bit field at `localField` of local headers and `centralField` of central
// headers whose name is `name`.
std::string Forge(std::string bytes, const std::string& name, std::size_t localField,
                  std::size_t centralField, std::uint32_t value) {
    ForEachHeader(bytes, kLocal, name, [&](std::size_t at) { Write32(bytes, at + localField, value); });
    ForEachHeader(bytes, kCentral, name, [&](std::size_t at) { Write32(bytes, at + centralField, value); });
    return bytes;
}

} // namespace

ZipBuilder& ZipBuilder::Add(const std::string& name, const std::string& data, bool store) {
    entries_.push_back({name, data, store});
    return *this;
}

// Gives an empty string when any entry can't be added or the archive can't be written, never a
// partial archive.
std::string ZipBuilder::Bytes() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A failed open doesn't take over the source, so it is still ours to free.
        if (target) zip_source_free(target);
        return {};
    }
    // Closing the archive gives up its reference to the target; this second one keeps the written
    // buffer alive for reading.
    zip_source_keep(target);
    bool ok = true;
    for (const Entry& entry : entries_) {
        // The 0 leaves the data owned by the entry. libzip reads it only in zip_close, so entries_
        // must not change before then.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns a source only once it has been added.
            if (source) zip_source_free(source);
            ok = false;
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        // A fixed time keeps the current clock out of the bytes.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 1700000000, 0);
    }
    if (zip_close(archive) != 0) {
        // A failed close leaves the archive open, so it has to be discarded to be freed.
        zip_discard(archive);
        ok = false;
    }
    std::string bytes;
    zip_stat_t stat;
    if (ok && zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        bytes.resize(stat.size);
        if (zip_source_read(target, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            bytes.clear();
        zip_source_close(target);
    }
    // Drops the reference kept above, after the bytes have been copied out.
    zip_source_free(target);
    return bytes;
}

std::string Patched(std::string bytes, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a `to` that contains `from` isn't replaced
    // again. `from` must not be empty, and a `to` of another length shifts everything behind it.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    return bytes;
}

std::string WithStatedSize(std::string bytes, const std::string& name, std::uint32_t value) {
    // The uncompressed size is at 22 in a local header and 24 in a central one; both are changed
    // so that they agree.
    return Forge(std::move(bytes), name, 22, 24, value);
}

std::string WithStatedCrc(std::string bytes, const std::string& name, std::uint32_t value) {
    return Forge(std::move(bytes), name, 14, 16, value);
}

std::string WithHeaderByte(std::string bytes, const std::string& name, bool central, std::size_t offset,
                           char value) {
    // Changes one kind of header only, so the local and central records can be made to differ. The
    // offset counts from the signature.
    ForEachHeader(bytes, central ? kCentral : kLocal, name,
                  [&](std::size_t at) { bytes[at + offset] = value; });
    return bytes;
}

} // namespace test
