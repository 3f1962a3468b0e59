// Saved-game files: the index's text form, the archive written whole, and reading it back.
#include "saves/vylSaveFile.h"

#include <ctime>
#include <utility>
#include <vector>

#include "archive/vylZipReader.h"
#include "archive/vylZipWriter.h"
#include "core/WholeFile.h"
#include "core/qrXML.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/win32/CRuntime.h"

namespace {

// Write prints the index, checks it against the bounds, packs it with up to two pictures into a
// zip in memory and only then writes the file. Reading starts with Open; ReadPicture and ReadIndex
// both fetch their bytes through ReadEntry and add their own checks. The bounds are shared by all
// calls and are applied when writing, so that a game too large to be read back is refused while
// the player can still be told why.
constexpr const char kCDataOpen[] = "<![CDATA[";
constexpr const char kCDataClose[] = "]]>";

// `length` must be the marker's full length. Near the end of the text the compared piece is
// shorter than the marker and so does not match.
bool At(const std::string& text, std::size_t at, const char* marker, std::size_t length) {
    return text.compare(at, length, marker) == 0;
}

// Starts at the limits of the readers themselves: 256 << 20 = 268435456 bytes for an entry, and
// the node limit of qrXML.
vylSaveFile::IndexBounds g_bounds{vylZipReader::kMaxEntrySize, qrXML::kMaxNodes};

// Rewrites line ends so that they survive an XML reader: "a\nb" becomes "a\r\nb", which is read
// back as "a\nb", while the CR of "a\rb" becomes "&#13;". Inside CDATA "a\rb" becomes
// "a]]>&#13;<![CDATA[b", so one section turns into two.
std::string PrintIndex(const qrXML& index) {
    const std::string printed = index.ToString();
    std::string text;
    // Room for one added CR per 16 characters; the string still grows when that is too little.
    text.reserve(printed.size() + printed.size() / 16);
    bool inCData = false;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // The printer escapes "<" outside CDATA and splits "]]>" inside it, so the markers found
        // here are the sections' own.
        if (!inCData && At(printed, i, kCDataOpen, sizeof kCDataOpen - 1)) {
            inCData = true;
            text += kCDataOpen;
            // sizeof counts the closing NUL: the marker has 9 characters, sizeof gives 10, so i
            // moves by 8 and the loop's ++i steps over the ninth.
            i += sizeof kCDataOpen - 2;
            continue;
        }
        if (inCData && At(printed, i, kCDataClose, sizeof kCDataClose - 1)) {
            inCData = false;
            text += kCDataClose;
            i += sizeof kCDataClose - 2;
            continue;
        }
        const char c = printed[i];
        if (c == '\n') {
            text += "\r\n";
        } else if (c == '\r') {
            // A reader turns a raw CR into a line feed; a reference keeps it. CDATA holds no
            // references, so the section pauses around it.
            text += inCData ? "]]>&#13;<![CDATA[" : "&#13;";
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

vylSaveFile::IndexBounds vylSaveFile::GetIndexBounds() {
    return g_bounds;
}

// Changes what later calls of Write accept; the read methods here do not look at these bounds.
void vylSaveFile::SetIndexBounds(const IndexBounds& bounds) {
    g_bounds = bounds;
}

std::string vylSaveFile::IndexText(const qrXML& index) {
    return PrintIndex(index);
}

bool vylSaveFile::Write(const std::string& path, const qrXML& index, const std::string& texturePng,
                        const std::string& listPng, std::string& why) {
    std::string text = PrintIndex(index);
    // Counted on the printed text, not on the tree, because the text is what a later read parses
    // and PrintIndex may have split CDATA sections.
    const std::size_t nodes = qrXML::CountNodes(text);
    if (nodes > g_bounds.nodes) {
        why = win32::Format("the saved game would hold %zu nodes, more than a saved game is read with (%zu)",
                            nodes, g_bounds.nodes);
        return false;
    }
    if (text.size() > g_bounds.bytes) {
        why = win32::Format("the saved game would take %zu bytes, more than a saved game is read with (%llu)",
                            text.size(), static_cast<unsigned long long>(g_bounds.bytes));
        return false;
    }
    std::vector<vylZipWriter::Entry> entries;
    // `text` is moved away here, so both bounds have to be checked before this.
    entries.push_back({kIndexEntry, std::move(text), true});
    // The pictures are compressed already.
    if (!texturePng.empty()) entries.push_back({kTextureEntry, texturePng, false});
    // An empty picture gets no entry at all, so asking for it later fails as a missing entry.
    if (!listPng.empty()) entries.push_back({kListEntry, listPng, false});
    std::string zip;
    // The archive is complete in memory before `path` is touched; a failed build leaves an
    // existing file as it was.
    if (!vylZipWriter::Build(entries, std::time(nullptr), zip, why)) return false;
    return WriteWholeFile(path, zip.data(), zip.size(), why);
}

std::shared_ptr<const vylZipReader> vylSaveFile::Open(const std::string& path, std::string& why) {
    return vylZipReader::OpenFile(path, vylZipReader::NameRule::kExact, why);
}

// `data` is replaced only on success; a failed read leaves the caller's old contents.
bool vylSaveFile::ReadEntry(const vylZipReader& zip, const std::string& name, std::string& data,
                            std::string& why) {
    std::uint64_t size = 0;
    if (!zip.GetEntrySize(name, size, why)) return false;
    // ReadEntry wants a buffer of exactly the stated size, which GetEntrySize has already held to
    // kMaxEntrySize.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!zip.ReadEntry(name, bytes.data(), size, why)) return false;
    data.swap(bytes);
    return true;
}

// The checks run from cheap to costly: the stated size before anything is allocated, then the
// dimensions from the image header. `data` receives the picture still encoded.
bool vylSaveFile::ReadPicture(const vylZipReader& zip, const std::string& name, unsigned width,
                              unsigned height, std::string& data, std::string& why) {
    std::uint64_t size = 0;
    if (!zip.GetEntrySize(name, size, why)) return false;
    if (size > kMaxPictureEntry) {
        why = win32::Format("%llu bytes, more than the %llu a saved game's picture may have",
                            static_cast<unsigned long long>(size),
                            static_cast<unsigned long long>(kMaxPictureEntry));
        return false;
    }
    std::string bytes;
    if (!ReadEntry(zip, name, bytes, why)) return false;
    D3DXIMAGE_INFO info;
    if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info))) {
        why = "not a picture";
        return false;
    }
    // The limits are inclusive: with 200 x 100 allowed, a 200 x 100 picture passes and a 201 x 100
    // one is refused.
    if (info.Width > width || info.Height > height) {
        why = win32::Format("%u x %u pixels, larger than the %u x %u of a saved game's picture", info.Width,
                            info.Height, width, height);
        return false;
    }
    data.swap(bytes);
    return true;
}

bool vylSaveFile::ReadIndex(const vylZipReader& zip, qrXML& index, std::string& why) {
    std::string text;
    if (!ReadEntry(zip, kIndexEntry, text, why)) return false;
    if (!index.Parse(text)) {
        why = index.GetError();
        return false;
    }
    // Parsing has already filled `index`, so after this refusal it holds the foreign document;
    // callers must go by the return value.
    if (index.GetName() != "VyloriaState") {
        why = "not a saved game (root " + index.GetName() + ")";
        return false;
    }
    return true;
}
