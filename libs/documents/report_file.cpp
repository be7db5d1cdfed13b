// Reading and checking the report data file and the notes file.
#include "libs/documents/report_file.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Larger files are no documentation of one process.
constexpr std::streamoff kMaxReportFile = std::streamoff{512} << 20;

// Returns 1 when the file cannot be opened, measured or fully read, or is over the size limit. An
// empty file is a success with empty bytes.
int32_t ReadWhole(const std::string& path, std::string* bytes) {
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) return 1;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxReportFile) return 1;
    in.seekg(0, std::ios::beg);
    bytes->assign(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(bytes->data(), size)) return 1;
    return 0;
}

// A trial walk over the bytes that moves place forward section by section. place never passes the
// end of bytes, so the subtraction in take cannot wrap around. The bytes are held by reference and
// must stay put until the walk is done.
struct SectionWalk {
    const std::string& bytes;
    size_t place;
    std::string* problem;

    // Does no bounds check, so the record holding the offset must have been taken first.
    int32_t i32(size_t offset) const { return bytes::load_i32(bytes.data(), offset); }
    // Steps over `count` records of `size` bytes; false (with the problem) when they are not all there.
    bool take(const char* section, int64_t count, size_t size) {
        if (count < 0) {
            if (problem) *problem = std::string("a negative count of ") + section;
            return false;
        }
        // Dividing avoids an overflow in count * size. With 100 bytes left and records of 30, at
        // most 3 fit, so a count of 4 is refused.
        if (static_cast<uint64_t>(count) > (bytes.size() - place) / size) {
            if (problem) *problem = std::string("the file ends inside the ") + section;
            return false;
        }
        place += static_cast<size_t>(count) * size;
        return true;
    }
    // Records each followed by sub-records counted at the given offsets of the record.
    bool takeWithLinks(const char* section, int64_t count, size_t size, size_t inputs, size_t outputs, size_t resources) {
        // Taking 0 records moves nothing, so this call only refuses a negative count. The records
        // are then taken singly, because their links lie between them.
        if (!take(section, count < 0 ? count : 0, size)) return false;
        for (int64_t i = 0; i < count; ++i) {
            // The start is remembered because take moves place on, while the link counts are read
            // from inside the record.
            const size_t record = place;
            if (!take(section, 1, size)) return false;
            if (!take(section, i32(record + inputs), report_layout::PhiLink)) return false;
            if (!take(section, i32(record + outputs), report_layout::PhiLink)) return false;
            if (resources != 0 && !take(section, i32(record + resources), report_layout::Resource)) return false;
        }
        return true;
    }
};

}  // namespace

// Reads a fixed-width field up to its first zero byte, or the full width if there is none. The
// width is cut at the record's end: in a record of 100 bytes, offset 4 with width 250 reads at
// most 96.
std::string ReportRecord::text(size_t offset, size_t width) const {
    if (offset >= size_) return {};
    width = std::min(width, size_ - offset);
    const char* start = reinterpret_cast<const char*>(bytes_ + offset);
    const void* zero = std::memchr(start, 0, width);
    return std::string(start, zero ? static_cast<const char*>(zero) - start : width);
}

int32_t ReportRecord::i32(size_t offset) const {
    // A number that does not lie wholly inside the record reads as 0. In a record of 258 bytes,
    // offset 254 still fits and 255 does not.
    return offset + 4 <= size_ ? bytes::load_i32(bytes_, offset) : 0;
}

int32_t ReportDataFile::load(const std::string& path, std::string* problem) {
    std::string bytes;
    if (ReadWhole(path, &bytes) != 0) {
        if (problem) *problem = "the file cannot be read";
        return 1;
    }
    return loadBytes(std::move(bytes), problem);
}

// Returns 0, 2 for a wrong signature or 3 for damaged sections. The old contents are dropped first
// and the new bytes are kept only after the full check, so a failed load leaves the object empty.
int32_t ReportDataFile::loadBytes(std::string bytes, std::string* problem) {
    using namespace report_layout;
    bytes_.clear();
    place_ = 0;
    if (bytes.size() < Signature) {
        if (problem) *problem = "it is no document file";
        return 2;
    }
    for (size_t i = 0; i < SignatureChecked; ++i)
        if (static_cast<unsigned char>(bytes[i]) != Mark) {
            if (problem) *problem = "it is no document file";
            return 2;
        }
    SectionWalk walk{bytes, Signature, problem};
    if (!walk.take("process record", 1, Process)) return 3;
    // The section counts are stored in the process record, which starts right after the signature.
    // It has to be taken before they are read.
    auto count = [&](size_t offset) { return walk.i32(Signature + offset); };
    // The calls follow the order of the sections in the file, and the chain stops at the first
    // failure, so the problem text names that section. Annotations and organisation units have no
    // records here, so only a negative count is refused.
    const bool whole =
        walk.takeWithLinks("tasks", count(report_count::Tasks), Task, 1409, 1413, 1417) &&
        walk.takeWithLinks("decisions", count(report_count::Decisions), Decision, 556, 560, 0) &&
        walk.takeWithLinks("choices", count(report_count::Choices), Choice, 508, 512, 0) &&
        walk.takeWithLinks("process objects", count(report_count::ProcessObjects), ProcessObject, 980, 984, 0) &&
        walk.takeWithLinks("external processes", count(report_count::ExternalProcesses), ExternalProcess, 508, 512, 0) &&
        walk.takeWithLinks("external entities", count(report_count::ExternalEntities), ExternalEntity, 254, 258, 0) &&
        walk.take("go tos", count(report_count::GoTos), GoTo) && walk.take("phis", count(report_count::Phis), Phi) &&
        walk.take("resources", count(report_count::Resources), Resource) &&
        walk.take("repository media", count(report_count::Media), Medium) &&
        walk.take("annotations", count(report_count::Annotations) < 0 ? -1 : 0, 1) &&
        walk.take("organisation units", count(report_count::OrgUnits) < 0 ? -1 : 0, 1);
    if (!whole) return 3;
    end_ = walk.place;
    // Moved last, because the walk reads through a reference to this local string.
    bytes_ = std::move(bytes);
    rewind();
    return 0;
}

ReportRecord ReportDataFile::next(size_t size) {
    const size_t at = place_;
    // When the record does not fit, an empty one is returned and the place stays where it is.
    if (at + size > bytes_.size()) return ReportRecord();
    place_ += size;
    return ReportRecord(data(at), size);
}

void ReportDataFile::skip(size_t size, int64_t count) {
    for (int64_t i = 0; i < count; ++i) next(size);
}

// Looks only at the signature, so a file that passes can still be refused by load. A file shorter
// than the signature gives false.
bool IsReportDataFile(const std::string& path) {
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    char head[report_layout::Signature];
    if (!in || !in.read(head, sizeof head)) return false;
    for (size_t i = 0; i < report_layout::SignatureChecked; ++i)
        if (static_cast<unsigned char>(head[i]) != report_layout::Mark) return false;
    return true;
}

// The mark ends a note, and SplitNotes drops text that no mark closes. An empty file is valid and
// has no notes.
int32_t CheckNotesBytes(const std::string& bytes, std::string* problem) {
    if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) != report_layout::Mark) {
        if (problem) *problem = "the notes file's last note has no end mark";
        return 3;
    }
    return 0;
}

int32_t CheckNotesFile(const std::string& path, std::string* problem, int64_t* entries) {
    if (entries) *entries = 0;
    std::string bytes;
    if (ReadWhole(path, &bytes) != 0) return 0;  // no notes file: every note is empty
    // Counted before the check, so the caller gets the number even for a damaged file.
    if (entries) *entries = std::count(bytes.begin(), bytes.end(), static_cast<char>(report_layout::Mark));
    return CheckNotesBytes(bytes, problem);
}

std::vector<std::string> SplitNotes(const std::string& bytes) {
    std::vector<std::string> notes;
    std::string current;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) == report_layout::Mark) {
            // Each mark closes a note, even an empty one, so positions are kept: with M as the
            // mark, "AMMBM" gives "A", "" and "B".
            notes.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next note
            // is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    return notes;
}
