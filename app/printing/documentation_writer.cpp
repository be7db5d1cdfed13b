// Writer of the documentation files of a process. So far it describes the process, its notes, its
// tasks, decisions, choices, external entities, go-tos and resources; a process that holds
// sub-processes, external processes, annotations or phi uses, or an organisation with repository
// media, is refused, so that no file claims a count it did not write.
#include "app/printing/documentation_writer.h"

#include "app/base/disk_space.h"
#include "app/base/utc_clock.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/printing/documentation_sections.h"
#include "app/printing/printing_services.h"
#include "app/printing/process_side_files.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

namespace df = documentation_file;

constexpr int64_t kLeastFreeBytes = 102400;
constexpr int32_t kElementTable = 15;
constexpr int32_t kPhiUseTable = 16;
constexpr int32_t kCodeTable = 6;
constexpr uint8_t kRepositoryMediaKind = 3;
// External processes, sub-processes and annotations.
constexpr uint8_t kKindsNotDescribed[] = {3, 4, 13};
// Indexes of the counts at 264 that the sections below fill.
constexpr int kTaskCount = 0;
constexpr int kDecisionCount = 1;
constexpr int kChoiceCount = 2;
constexpr int kExternalEntityCount = 5;
constexpr int kGoToCount = 6;
constexpr int kResourceCount = 8;

using SectionWriter = int32_t (*)(FILE*, const std::vector<std::vector<uint8_t>>&);
struct Section {
    int countIndex;
    SectionWriter write;
    size_t recordBytes;
};
const Section kSections[] = {
    {kDecisionCount, WriteDecisionSection, documentation_sections::kDecisionBytes},
    {kChoiceCount, WriteChoiceSection, documentation_sections::kChoiceBytes},
    {kExternalEntityCount, WriteExternalEntitySection, documentation_sections::kExternalEntityBytes},
    {kGoToCount, WriteGoToSection, documentation_sections::kGoToBytes},
    {kResourceCount, WriteResourceSection, documentation_sections::kResourceBytes},
};

struct WriterState {
    bool diskShort = false;
    NotesPrintFormatter formatter = nullptr;
};

WriterState& Writer() {
    static WriterState state;
    return state;
}

const win32::ResetRegistration kResetWriter([] { Writer() = WriterState{}; });

// Padded to the width, cut there, trailing blanks removed.
std::string CutAndTrim(const char* text, size_t available, size_t width) {
    std::string s(text, strnlen(text, available));
    if (s.size() > width) s.resize(width);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void PutText(uint8_t* record, size_t offset, const std::string& text, size_t field) {
    std::memcpy(record + offset, text.data(), std::min(text.size(), field - 1));
}

const char* ProcessTypeText(uint8_t kind) {
    switch (kind) {
    case 0: return "Business Process";
    case 1: return "SPC Process";
    case 2: return "Generated Process";
    case 3: return "Standard Process";
    case 4: return "Design Flow Process";
    case 5: return "Scenario Process";
    default: return "";
    }
}

// The records of a table of the current process; -1 when it cannot be read.
int32_t TableRecordCount(int32_t table) {
    const int32_t code = EnterRepoTable(table, 0);
    const RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, 0, nullptr);
    LeaveRepoTable(table, 0, code);
    return reply.status == repo_status::Ok ? reply.count : -1;
}

int32_t RepositoryMediaCount() {
    const int32_t code = EnterRepoTable(kCodeTable, 0);
    int32_t count = 0;
    WalkLiveRecords(kCodeTable, [&](const uint8_t* record) {
        if (record[0] == kRepositoryMediaKind) ++count;
    });
    LeaveRepoTable(kCodeTable, 0, code);
    return count;
}

bool HoldsObjectsNotDescribed(const std::vector<std::vector<uint8_t>>& elements) {
    for (const std::vector<uint8_t>& e : elements)
        if (std::find(std::begin(kKindsNotDescribed), std::end(kKindsNotDescribed), e[350]) != std::end(kKindsNotDescribed)) return true;
    return TableRecordCount(kElementTable) < 0 || TableRecordCount(kPhiUseTable) != 0 || RepositoryMediaCount() > 0;
}

bool WriteAll(FILE* file, const uint8_t* data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

}  // namespace

void FillDocumentationMark(uint8_t* record, int month, int day, int year, int hour, int minute) {
    std::memset(record, df::kMarkByte, df::kMarkRecordBytes);
    char date[24] = {};
    const int n = std::snprintf(date, sizeof date, "%d/%d/%d      ", month, day, year);
    std::memcpy(record + df::kStampOffset, date, static_cast<size_t>(n) + 1);
    char time[12] = {};
    const int t = std::snprintf(time, sizeof time, "%2d:%02d", hour, minute);
    std::memcpy(record + df::kStampTimeOffset, time, static_cast<size_t>(t) + 1);
    record[df::kMarkRecordBytes - 1] = 0;
}

int32_t ReadDocumentationStamp(const std::string& path, std::string* stamp) {
    if (stamp) stamp->clear();
    FILE* file = path.empty() ? nullptr : std::fopen(MapWindowsPath(path).c_str(), "rb");
    if (!file) return 0;
    uint8_t record[df::kMarkRecordBytes] = {};
    const size_t got = std::fread(record, 1, sizeof record, file);
    std::fclose(file);
    if (got < df::kMarkBytes) return 0;
    for (size_t i = 0; i < df::kMarkBytes; ++i)
        if (record[i] != df::kMarkByte) return 0;
    if (stamp) {
        for (size_t i = df::kStampOffset; i < got && record[i] != 0 && record[i] != df::kMarkByte; ++i)
            *stamp += static_cast<char>(record[i]);
    }
    return 1;
}

void FillProcessDocumentationRecord(const uint8_t* p, uint8_t* record) {
    std::memset(record, 0, df::kProcessRecordBytes);
    bytes::store_i32(record, 0, 1);
    PutText(record, 4, CutAndTrim(reinterpret_cast<const char*>(p + 141), 236, 235), 236);
    PutText(record, 240, ProcessTypeText(p[132]), 20);
    bytes::store_i32(record, 260, bytes::load_i32(p, 416));
    const float cost = bytes::load_f32(p, 484);
    const int32_t tasks = bytes::load_i32(p, 420);
    bytes::store_f32(record, 308, tasks != 0 ? cost / static_cast<float>(tasks) : 0.0f);
    bytes::store_f32(record, 316, cost);
    bytes::store_i32(record, 324, bytes::load_i32(p, 391));
    record[328] = p[395];
    bytes::store_i32(record, 333, bytes::load_i32(p, 396));
    record[337] = p[400];
    PutText(record, 342, std::string(reinterpret_cast<const char*>(p + 496), strnlen(reinterpret_cast<const char*>(p + 496), 15)), 15);
    PutText(record, 357, std::string(reinterpret_cast<const char*>(p + 511), strnlen(reinterpret_cast<const char*>(p + 511), 15)), 15);
}

void SetNotesPrintFormatter(NotesPrintFormatter formatter) { Writer().formatter = formatter; }

int32_t WriteFormReportText(FILE* notes, int32_t key, int32_t kind) {
    if (!notes || kind < df::kTaskNotes || kind > df::kReportProcessNotes) return -1;
    std::string text;
    if (key != 0) {
        const int32_t processFlag = kind == df::kAnnotationText ? 1 : 0;
        int32_t length = 0;
        HGLOBAL block = ReadLongText(key, &length, processFlag);
        if (block) {
            // Annotations keep their general section; other texts are sectioned notes. Neither
            // conversion is reachable here yet without its host routine, and raw notes documents
            // would show their markup, so the text is refused.
            if (kind == df::kAnnotationText || !Writer().formatter) {
                GlobalFree(block);
                return -1;
            }
            const int32_t formatted = Writer().formatter(&block, length, kind);
            if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
                text.assign(p, strnlen(p, static_cast<size_t>(std::max(formatted, 0))));
                GlobalUnlock(block);
            }
            GlobalFree(block);
        }
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), notes) != text.size()) return -1;
    return std::fputc(df::kNoteEnd, notes) == EOF ? -1 : 0;
}

int32_t WriteProcessDocumentation(int32_t processId) {
    Writer().diskShort = false;
    const std::string folder = Organisation().folder;
    const int64_t free = FreeDiskBytes(folder);
    if (free >= 0 && free < kLeastFreeBytes) {
        Writer().diskShort = true;
        return -2;
    }
    std::vector<uint8_t> process(kProcessRecordSize);
    if (ReadOpenProcessRecord(processId, process.data()) != 0) return -1;
    const char* fileName = reinterpret_cast<const char*>(process.data() + 4);
    const std::string fileText(fileName, strnlen(fileName, 128));
    // The folder is kept in the program's Windows form; the C library needs the file system's path.
    const std::string dataName = ProcessSideFilePath(folder, fileText.c_str(), "DOC");
    const std::string notesName = ProcessSideFilePath(folder, fileText.c_str(), "NOT");
    if (dataName.empty() || notesName.empty()) return -1;
    const std::string dataPath = MapWindowsPath(dataName);
    const std::string notesPath = MapWindowsPath(notesName);
    if (SelectCurrentProcess(processId) != 0) return -1;
    // The tables this run reads are kept for its look-ups only: a later run reads them afresh.
    struct KeptTables {
        KeptTables() { ForgetDocumentationTables(); }
        ~KeptTables() { ForgetDocumentationTables(); }
    } kept;
    const std::vector<std::vector<uint8_t>> elements = CurrentProcessElements();
    if (HoldsObjectsNotDescribed(elements)) return -1;

    // The organisation's folder may have been received from elsewhere: a link planted at either
    // name is refused, never written through.
    FILE* data = CreatePlainFileStream(dataName.c_str(), "w+b");
    if (!data) return -1;
    FILE* notes = CreatePlainFileStream(notesName.c_str(), "w+b");
    if (!notes) {
        std::fclose(data);
        std::remove(dataPath.c_str());
        return -1;
    }
    uint8_t date[kUtcDateRecordSize] = {};
    uint8_t time[kUtcTimeRecordSize] = {};
    GetUtcDate(date);
    GetUtcTime(time);
    uint8_t mark[df::kMarkRecordBytes];
    FillDocumentationMark(mark, date[5], date[4], bytes::load_i32(date, 0), time[1], time[0]);
    uint8_t record[df::kProcessRecordBytes];
    FillProcessDocumentationRecord(process.data(), record);
    bool written = WriteAll(data, mark, sizeof mark) && WriteAll(data, record, sizeof record);
    written = WriteFormReportText(notes, bytes::load_i32(process.data(), 510), df::kReportProcessNotes) == 0 && written;
    int32_t counts[df::kSectionCount] = {};
    if (written) {
        const int64_t needed = static_cast<int64_t>(elements.size()) * static_cast<int64_t>(documentation_sections::kTaskBytes);
        const int64_t room = FreeDiskBytes(folder);
        if (room >= 0 && room < needed) Writer().diskShort = true;
        else counts[kTaskCount] = WriteTaskSection(data, notes, elements);
    }
    for (const Section& section : kSections) {
        if (Writer().diskShort) break;
        if (!written) break;
        // Room for every element's record with a link each way is asked for before a section.
        const int64_t needed = static_cast<int64_t>(elements.size()) *
                               static_cast<int64_t>(section.recordBytes + 2 * documentation_sections::kLinkBytes);
        const int64_t room = FreeDiskBytes(folder);
        if (room >= 0 && room < needed) {
            Writer().diskShort = true;
            break;
        }
        counts[section.countIndex] = section.write(data, elements);
    }
    if (written) {
        for (int i = 0; i < df::kSectionCount; ++i) bytes::store_i32(record, df::kCountsOffset + 4 * static_cast<size_t>(i), counts[i]);
        written = std::fseek(data, static_cast<long>(df::kMarkRecordBytes), SEEK_SET) == 0 && WriteAll(data, record, sizeof record) &&
                  std::fseek(data, 0, SEEK_END) == 0;
    }
    written = std::fclose(data) == 0 && written;
    written = std::fclose(notes) == 0 && written;
    if (!written) {
        std::remove(dataPath.c_str());
        std::remove(notesPath.c_str());
        return -1;
    }
    return 0;
}

bool DocumentationDiskShort() { return Writer().diskShort; }
