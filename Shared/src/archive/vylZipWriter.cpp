// Zip archives written into memory through libzip's buffer source.
#include "archive/vylZipWriter.h"

#include <zip.h>

#include <memory>

namespace {

// Build opens an archive on an empty buffer source, AddEntries queues the entries, zip_close
// writes the whole archive into that source, and ReadSource copies the bytes out. The source
// therefore has to outlive the archive, which two references see to: one is the archive's, the
// other is held by the smart pointer until Build returns. Each failing step puts libzip's reason
// in `why`, and an archive that was not closed is discarded.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// The text belongs to the error object, so it is copied before zip_error_fini frees it.
std::string ErrorText(zip_error_t* error) {
    const std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

bool AddEntries(zip_t* archive, const std::vector<vylZipWriter::Entry>& entries, std::time_t when,
                std::string& why) {
    for (const vylZipWriter::Entry& entry : entries) {
        // libzip reads the bytes at zip_close; the entries outlive it.
        zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        if (!data) {
            why = zip_strerror(archive);
            return false;
        }
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes a source only when zip_file_add succeeds; after a failure it is
            // still ours to free.
            zip_source_free(data);
            why = zip_strerror(archive);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // The last 0 leaves the compression level at libzip's default.
        if (zip_set_file_compression(archive, at, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(archive, at, when, 0) != 0) {
            why = zip_strerror(archive);
            return false;
        }
    }
    return true;
}

// Everything the source holds after the archive was closed into it.
bool ReadSource(zip_source_t* source, std::string& out, std::string& why) {
    if (zip_source_open(source) != 0) {
        why = zip_error_strerror(zip_source_error(source));
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size counts only when its valid bit is set, and a read shorter than that size fails as
    // well.
    bool ok = zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    if (ok) {
        out.resize(static_cast<std::size_t>(stat.size));
        ok = zip_source_read(source, out.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    }
    if (!ok) why = zip_error_strerror(zip_source_error(source));
    zip_source_close(source);
    return ok;
}

} // namespace

bool vylZipWriter::Build(const std::vector<Entry>& entries, std::time_t when, std::string& zip,
                         std::string& why) {
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr source(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!source) {
        why = ErrorText(&error);
        return false;
    }
    // The archive would free its source when it closes; the bytes are read from it afterwards.
    zip_source_keep(source.get());
    zip_t* archive = zip_open_from_source(source.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(source.get()); // the reference the archive did not take
        why = ErrorText(&error);
        return false;
    }
    zip_error_fini(&error);
    if (!AddEntries(archive, entries, when, why)) {
        zip_discard(archive);
        return false;
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        why = zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return ReadSource(source.get(), zip, why);
}
