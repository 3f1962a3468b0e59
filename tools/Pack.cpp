// vyl_pack: makes a content archive (.vyp) from the sources of a story.
//
//   vyl_pack <out.vyp> <folder> [<folder> ...]
//
// The archive holds the story's "index.xml" (from the first folder that has one) and every
// file its "Resources" list names ("src" over "source", and each "Meta" thumbnail), each looked
// for in the folders in order, so drawn or generated pictures may live apart from the story's
// text. Names are checked as the player checks them and written with "/" separators; the
// archive is written beside the output under another name and renamed over it when complete,
// with fixed dates, so the same sources always give the same bytes.
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "archive/vylZipReader.h"
#include "core/qrXML.h"

namespace fs = std::filesystem;

namespace {

// The date every entry carries (2000-01-01), so builds are reproducible.
constexpr time_t kEntryDate = 946684800;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vyl_pack: %s\n", message.c_str());
    return 1;
}

bool ReadWhole(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The entry names the index asks for, in list order, each once, with "/" separators.
std::vector<std::string> ListedSources(qrXML& index) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](std::string name) {
        for (char& c : name)
            if (c == '\\') c = '/';
        if (!name.empty() && seen.insert(name).second) names.push_back(name);
    };
    if (!index.EnterChild("Resources")) return names;
    if (index.EnterFirstChild()) {
        do {
            add(index.HasAttribute("src") ? index.ReadString("src", "") : index.ReadString("source", ""));
            if (index.EnterChild("Meta")) {
                add(index.ReadString("thumbnail", ""));
                index.LeaveChild();
            }
        } while (index.NextElement());
        index.LeaveChild();
    }
    index.LeaveChild();
    return names;
}

// Pictures and sounds are compressed already; deflating them again only costs time.
bool IsCompressedAlready(const std::string& name) {
    const std::string extension = fs::path(name).extension().string();
    for (const char* packed : {".png", ".jpg", ".jpeg", ".ogg", ".mp3", ".opus", ".flac", ".webm", ".mp4"})
        if (extension == packed) return true;
    return false;
}

class ArchiveWriter {
public:
    explicit ArchiveWriter(const fs::path& path) {
        int error = 0;
        archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive_) {
            zip_error_t detail;
            zip_error_init_with_code(&detail, error);
            error_ = zip_error_strerror(&detail);
            zip_error_fini(&detail);
        }
    }
    ~ArchiveWriter() {
        if (archive_) zip_discard(archive_);
    }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // The bytes are kept until Close, which is when libzip reads them.
    bool Add(const std::string& name, std::string bytes) {
        if (!archive_) return false;
        const std::string& kept = *held_.emplace(held_.end(), std::move(bytes));
        zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            error_ = zip_strerror(archive_);
            return false;
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        const bool stored = IsCompressedAlready(name);
        if (zip_set_file_compression(archive_, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(archive_, entry, kEntryDate, 0) != 0) {
            error_ = zip_strerror(archive_);
            return false;
        }
        return true;
    }

    bool Close() {
        if (!archive_) return false;
        if (zip_close(archive_) != 0) {
            error_ = zip_strerror(archive_);
            return false;
        }
        archive_ = nullptr;
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    zip_t* archive_ = nullptr;
    std::list<std::string> held_; // a list: the bytes must not move while libzip points at them
    std::string error_;
};

// The first folder holding `name` as a regular file; empty when none does.
fs::path FindSource(const std::vector<fs::path>& folders, const std::string& name) {
    for (const fs::path& folder : folders) {
        std::error_code error;
        if (fs::is_regular_file(folder / name, error)) return folder / name;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: vyl_pack <out.vyp> <folder> [<folder> ...]");
    const fs::path out = argv[1];
    const std::vector<fs::path> folders(argv + 2, argv + argc);

    const fs::path indexPath = FindSource(folders, "index.xml");
    std::string indexText;
    if (indexPath.empty() || !ReadWhole(indexPath, indexText))
        return Fail("no readable index.xml in the folders");
    qrXML index;
    if (!index.Parse(indexText)) return Fail(indexPath.string() + ": " + index.GetError());

    const fs::path partial = out.string() + ".part";
    std::error_code ignored;
    fs::remove(partial, ignored);
    ArchiveWriter writer(partial);
    if (!writer.Add("index.xml", indexText)) return Fail(partial.string() + ": " + writer.Error());
    for (const std::string& name : ListedSources(index)) {
        if (!vylZipReader::IsSafeName(name)) return Fail("unsafe source name '" + name + "'");
        const fs::path source = FindSource(folders, name);
        std::string bytes;
        if (source.empty() || !ReadWhole(source, bytes)) return Fail("no readable file for '" + name + "'");
        if (bytes.size() > vylZipReader::kMaxEntrySize)
            return Fail("'" + name + "' is larger than the player reads");
        if (!writer.Add(name, std::move(bytes))) return Fail(name + ": " + writer.Error());
    }
    if (!writer.Close()) {
        fs::remove(partial, ignored);
        return Fail(partial.string() + ": " + writer.Error());
    }
    std::error_code error;
    fs::rename(partial, out, error);
    if (error) return Fail(out.string() + ": " + error.message());
    return 0;
}
