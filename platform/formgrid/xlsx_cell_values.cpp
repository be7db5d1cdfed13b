#include "xlsx_cell_values.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

std::string CellTextLineBreaks(const std::string& text) {
    if (text.find('\r') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

namespace {

// The cell of a formula with a text result, as libxlsxwriter writes it, and the same with an error.
constexpr const char kTextResult[] = " t=\"str\"><f>";
constexpr const char kErrorResult[] = " t=\"e\"><f>";

bool IsWorksheetPart(const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(name, "xl/worksheets/", 14) == 0 && length > 18 && std::strcmp(name + length - 4, ".xml") == 0;
}

bool ReadEntry(zip_t* archive, zip_uint64_t index, std::string* bytes) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) return false;
    bytes->assign(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = stat.size == 0 ? 0 : zip_fread(file, bytes->data(), stat.size);
    zip_fclose(file);
    return read == static_cast<zip_int64_t>(stat.size);
}

// Replaces every text result of a formula by an error result; false when there was none.
bool MarkErrors(std::string* part) {
    bool changed = false;
    for (size_t at = part->find(kTextResult); at != std::string::npos; at = part->find(kTextResult, at)) {
        part->replace(at, sizeof kTextResult - 1, kErrorResult);
        at += sizeof kErrorResult - 1;
        changed = true;
    }
    return changed;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The archive's entries, in order, with the worksheets' error results marked; `any` tells whether
// one was.
bool MarkedEntries(const std::string& path, std::vector<std::pair<std::string, std::string>>* entries, bool* any) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string bytes;
        if (name == nullptr || !ReadEntry(archive.get(), static_cast<zip_uint64_t>(i), &bytes)) return false;
        if (IsWorksheetPart(name) && MarkErrors(&bytes)) *any = true;
        entries->emplace_back(name, std::move(bytes));
    }
    return true;
}

// The archive of `entries`, made in memory.
bool ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries, std::string* bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (buffer == nullptr) return false;
    bool ok = false;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive != nullptr) {
        // The archive takes the buffer and lets it go when closed: it is kept to be read then.
        zip_source_keep(buffer);
        ok = true;
        for (const auto& [name, content] : entries) {
            void* copy = std::malloc(content.empty() ? 1 : content.size());
            if (copy == nullptr) {
                ok = false;
                break;
            }
            std::memcpy(copy, content.data(), content.size());
            zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
            if (source == nullptr) {
                std::free(copy);
                ok = false;
                break;
            }
            const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                ok = false;
                break;
            }
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        }
        if (ok) {
            ok = zip_close(archive) == 0;
        } else {
            zip_discard(archive);
        }
    }
    if (ok && zip_source_open(buffer) == 0) {
        bytes->clear();
        char chunk[65536];
        for (;;) {
            const zip_int64_t read = zip_source_read(buffer, chunk, sizeof chunk);
            if (read < 0) ok = false;
            if (read <= 0) break;
            bytes->append(chunk, static_cast<size_t>(read));
        }
        zip_source_close(buffer);
    } else {
        ok = false;
    }
    zip_source_free(buffer);
    return ok;
}

}  // namespace

bool MarkFormulaErrorResults(int descriptor, const std::string& path) {
    std::vector<std::pair<std::string, std::string>> entries;
    bool any = false;
    if (!MarkedEntries(path, &entries, &any)) return false;
    if (!any) return true;
    std::string bytes;
    if (!ArchiveBytes(entries, &bytes)) return false;
    // Written into the file the descriptor holds, so that it stays the file made for the target.
    if (::ftruncate(descriptor, 0) != 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(descriptor, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}
