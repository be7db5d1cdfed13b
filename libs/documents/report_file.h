// The documentation's two input files: the report data file (a 372-byte block of 0xF5, the
// 372-byte process record, then fixed-size records per section) and the notes file (note texts
// each ended by one byte 0xF5). Both are read whole and checked before anything uses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report_layout {
constexpr size_t Signature = 372;
constexpr size_t SignatureChecked = 352;
constexpr size_t Process = 372;
constexpr size_t Task = 1421;
constexpr size_t PhiLink = 1212;
constexpr size_t Resource = 517;
constexpr size_t Decision = 564;
constexpr size_t Choice = 516;
constexpr size_t ProcessObject = 988;
constexpr size_t ExternalProcess = 516;
constexpr size_t ExternalEntity = 262;
constexpr size_t GoTo = 271;
constexpr size_t Phi = 549;
constexpr size_t Medium = 249;
constexpr unsigned char Mark = 0xF5;
}  // namespace report_layout

// Process record offsets of the section counts.
namespace report_count {
constexpr size_t OrgUnits = 260, Tasks = 264, Decisions = 268, Choices = 272, ProcessObjects = 276,
                 ExternalProcesses = 280, ExternalEntities = 284, GoTos = 288, Phis = 292, Resources = 296,
                 Media = 300, Annotations = 304;
}  // namespace report_count

// A record's bytes inside the file: texts cut at their first zero or their field's end.
class ReportRecord {
public:
    ReportRecord() = default;
    ReportRecord(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}
    std::string text(size_t offset, size_t width) const;
    int32_t i32(size_t offset) const;
    const unsigned char* at(size_t offset) const { return bytes_ + offset; }
    size_t size() const { return size_; }

private:
    const unsigned char* bytes_ = nullptr;
    size_t size_ = 0;
};

// The report data file read whole. `load` checks the signature and that every counted record and
// sub-record is there; afterwards records are handed out in file order.
class ReportDataFile {
public:
    // 0; 1 no such file or not readable; 2 not a report data file (signature); 3 cut short or a
    // negative count (`problem` then names the section).
    int32_t load(const std::string& path, std::string* problem);
    int32_t loadBytes(std::string bytes, std::string* problem);

    ReportRecord process() const { return ReportRecord(data(report_layout::Signature), report_layout::Process); }
    int32_t count(size_t offset) const { return process().i32(offset); }
    // The next record of `size` bytes (the reader's place moves past it).
    ReportRecord next(size_t size);
    void skip(size_t size, int64_t count);
    void rewind() { place_ = report_layout::Signature + report_layout::Process; }
    // Whether every counted record has been handed out.
    bool allRead() const { return place_ == end_; }

private:
    const unsigned char* data(size_t offset) const { return reinterpret_cast<const unsigned char*>(bytes_.data()) + offset; }
    std::string bytes_;
    size_t place_ = 0;
    size_t end_ = 0;  // the end of the last counted record
};

// True when the file opens, 372 bytes can be read and the first 352 are all 0xF5.
bool IsReportDataFile(const std::string& path);

// The notes file: a missing file holds no notes; a file whose last note has no end mark is damaged.
// 0, or 3 with `problem` set.
// `entries` (when given) receives the number of notes the file holds (0 without a file).
int32_t CheckNotesFile(const std::string& path, std::string* problem, int64_t* entries = nullptr);
int32_t CheckNotesBytes(const std::string& bytes, std::string* problem);

// The notes file's entries in order; an empty entry is an empty text.
std::vector<std::string> SplitNotes(const std::string& bytes);
