// Writer of the documentation files of a process: the process and every object a user can draw in
// it (tasks, decisions, choices, sub-processes, external processes, external entities, go-tos, phi
// uses, resources, annotations) and the organisation's repository media, with their notes.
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
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

namespace df = documentation_file;

// The least free space, in bytes, a run needs before it touches any file; each section asks
// separately for its own room later.
constexpr int64_t kLeastFreeBytes = 102400;

// One section of the data file: where its count goes, how it is written, and the records it needs
// room for (each element's record with a link each way, or the section's own records).
struct Section {
    // Index into the eleven counts of the process record, which start at its byte 264: index 2
    // lands at byte 272.
    int countIndex;
    // One common signature lets the run loop treat the sections alike; the lambdas in the table
    // drop the arguments a section does not take.
    int32_t (*write)(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements);
    size_t (*room)(const std::vector<std::vector<uint8_t>>& elements);
};

// Counts every element of the process, whatever its kind, so the answer is an upper bound. Ten
// elements ask for 10 * (564 + 2 * 1212) = 29880 bytes in the decision section, even if only one
// of them is a decision.
template <size_t RecordBytes>
size_t ElementRoom(const std::vector<std::vector<uint8_t>>& elements) {
    return elements.size() * (RecordBytes + 2 * documentation_sections::kLinkBytes);
}

namespace ds = documentation_sections;
// The order here is the order of the records in the data file and of the texts in the notes file,
// so moving a row changes the layout a reader meets. Annotations ask for no room because they add
// nothing to the data file.
const Section kSections[] = {
    {0, [](FILE* d, FILE* n, const auto& e) { return WriteTaskSection(d, n, e); },
     [](const auto& e) { return e.size() * ds::kTaskBytes; }},
    {1, [](FILE* d, FILE*, const auto& e) { return WriteDecisionSection(d, e); }, ElementRoom<ds::kDecisionBytes>},
    {2, [](FILE* d, FILE*, const auto& e) { return WriteChoiceSection(d, e); }, ElementRoom<ds::kChoiceBytes>},
    {3, [](FILE* d, FILE* n, const auto& e) { return WriteProcessObjectSection(d, n, e); }, ElementRoom<ds::kProcessObjectBytes>},
    {4, [](FILE* d, FILE* n, const auto& e) { return WriteExternalProcessSection(d, n, e); }, ElementRoom<ds::kExternalProcessBytes>},
    {5, [](FILE* d, FILE*, const auto& e) { return WriteExternalEntitySection(d, e); }, ElementRoom<ds::kExternalEntityBytes>},
    {6, [](FILE* d, FILE*, const auto& e) { return WriteGoToSection(d, e); }, ElementRoom<ds::kGoToBytes>},
    {7, [](FILE* d, FILE* n, const auto&) { return WritePhiSection(d, n); },
     [](const auto&) { return DocumentationPhiUseCount() * ds::kPhiBytes; }},
    {8, [](FILE* d, FILE*, const auto& e) { return WriteResourceSection(d, e); }, ElementRoom<ds::kResourceBytes>},
    {9, [](FILE* d, FILE*, const auto&) { return WriteMediaSection(d); },
     [](const auto&) { return DocumentationMediaCount() * ds::kMediumBytes; }},
    {10, [](FILE*, FILE* n, const auto& e) { return WriteAnnotationTexts(n, e); }, [](const auto&) { return size_t{0}; }},
};

// The flag describes the latest run only, while the two callbacks stay installed from one run to
// the next.
struct WriterState {
    bool diskShort = false;
    NotesPrintFormatter formatter = nullptr;
    SubProcessTotals totals = nullptr;
};

// Being a local static, the state is built on first use, so it is ready even when another static
// initialiser calls in early.
WriterState& Writer() {
    static WriterState state;
    return state;
}

// A reset drops the installed callbacks along with the flag, so both must be installed again after
// it.
const win32::ResetRegistration kResetWriter([] { Writer() = WriterState{}; });

// Padded to the width, cut there, trailing blanks removed.
std::string CutAndTrim(const char* text, size_t available, size_t width) {
    // The source may fill its whole field without a zero, so the length is bounded by the bytes
    // available.
    std::string s(text, strnlen(text, available));
    // The cut comes before the trim, so blanks that the cut leaves at the end are removed too.
    if (s.size() > width) s.resize(width);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Copies at most field - 1 bytes and adds no terminator: the record must already be zeroed, so
// that the last byte of the field ends the text.
void PutText(uint8_t* record, size_t offset, const std::string& text, size_t field) {
    std::memcpy(record + offset, text.data(), std::min(text.size(), field - 1));
}

// An unlisted kind gives an empty text, which leaves the type field of the record all zero.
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

bool WriteAll(FILE* file, const uint8_t* data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

}  // namespace

// The record must hold 372 bytes. It is first filled with the mark byte, then the stamp is laid
// over bytes 352 onward, so the bytes not overwritten after the time stay 0xF5.
void FillDocumentationMark(uint8_t* record, int month, int day, int year, int hour, int minute) {
    std::memset(record, df::kMarkByte, df::kMarkRecordBytes);
    char date[24] = {};
    // The trailing blanks carry the date past offset 363, where the time starts, and the time then
    // overwrites the date's terminator. 3/7/2024 at 14:05 thus reads as one text: eight date
    // characters, three blanks, then 14:05.
    const int n = std::snprintf(date, sizeof date, "%d/%d/%d      ", month, day, year);
    std::memcpy(record + df::kStampOffset, date, static_cast<size_t>(n) + 1);
    char time[12] = {};
    const int t = std::snprintf(time, sizeof time, "%2d:%02d", hour, minute);
    std::memcpy(record + df::kStampTimeOffset, time, static_cast<size_t>(t) + 1);
    record[df::kMarkRecordBytes - 1] = 0;
}

// The stamp is cleared first, so every failure leaves it empty; a null stamp just tests for the
// mark.
int32_t ReadDocumentationStamp(const std::string& path, std::string* stamp) {
    if (stamp) stamp->clear();
    FILE* file = path.empty() ? nullptr : std::fopen(MapWindowsPath(path).c_str(), "rb");
    if (!file) return 0;
    uint8_t record[df::kMarkRecordBytes] = {};
    const size_t got = std::fread(record, 1, sizeof record, file);
    std::fclose(file);
    // Only the mark itself is required. A file that ends right after it still answers 1, with an
    // empty stamp.
    if (got < df::kMarkBytes) return 0;
    for (size_t i = 0; i < df::kMarkBytes; ++i)
        if (record[i] != df::kMarkByte) return 0;
    if (stamp) {
        for (size_t i = df::kStampOffset; i < got && record[i] != 0 && record[i] != df::kMarkByte; ++i)
            *stamp += static_cast<char>(record[i]);
    }
    return 1;
}

// Zeroing first supplies the text terminators and leaves the counts and the sub-process totals at
// 0 until the writer sets them.
void FillProcessDocumentationRecord(const uint8_t* p, uint8_t* record) {
    std::memset(record, 0, df::kProcessRecordBytes);
    bytes::store_i32(record, 0, 1);
    // At most 235 characters go into the 236 bytes from 4 to 239, which keeps a zero before the
    // type text at 240.
    PutText(record, 4, CutAndTrim(reinterpret_cast<const char*>(p + 141), 236, 235), 236);
    PutText(record, 240, ProcessTypeText(p[132]), 20);
    bytes::store_i32(record, 260, bytes::load_i32(p, 416));
    const float cost = bytes::load_f32(p, 484);
    const int32_t tasks = bytes::load_i32(p, 420);
    // Average cost per task: a cost of 120 over 4 tasks gives 30. A process without tasks gets 0
    // rather than a division by zero.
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
bool IsNotesPrintFormatterInstalled() { return Writer().formatter != nullptr; }

void SetSubProcessTotalsSource(SubProcessTotals totals) { Writer().totals = totals; }
bool IsSubProcessTotalsSourceInstalled() { return Writer().totals != nullptr; }

// A key of 0, or a text that cannot be read, still writes the end byte, so texts and objects stay
// in step for a reader that counts end bytes.
int32_t WriteFormReportText(FILE* notes, int32_t key, int32_t kind) {
    if (!notes || kind < df::kTaskNotes || kind > df::kReportProcessNotes) return -1;
    std::string text;
    if (key != 0) {
        const int32_t processFlag = kind == df::kAnnotationText ? 1 : 0;
        int32_t length = 0;
        HGLOBAL block = ReadLongText(key, &length, processFlag);
        if (block && kind == df::kAnnotationText) {
            // An annotation shows its general section only.
            std::string whole = BlockText(block);
            GlobalFree(block);
            whole.push_back('\0');
            // The section is taken from the start of the buffer for the length returned; a
            // negative result counts as an empty text.
            text.assign(whole.data(), static_cast<size_t>(std::max(ExtractNoteSection(whole.data(), kGeneralNoteSection), 0)));
        } else if (block) {
            // Other texts are sectioned notes, printed by the host's routine; without it a raw
            // notes document would show its markup, so the text is refused.
            if (!Writer().formatter) {
                GlobalFree(block);
                return -1;
            }
            // The formatter gets the handle's address and may replace the block, so only the
            // handle as it stands after the call may be locked and freed.
            const int32_t formatted = Writer().formatter(&block, length, kind);
            if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
                text.assign(p, strnlen(p, static_cast<size_t>(std::max(formatted, 0))));
                GlobalUnlock(block);
            }
            GlobalFree(block);
        }
    }
    // A short write returns before the end byte is put out, so the text is left unended and the
    // caller must treat the file as failed.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), notes) != text.size()) return -1;
    return std::fputc(df::kNoteEnd, notes) == EOF ? -1 : 0;
}

int32_t WriteProcessDocumentation(int32_t processId) {
    Writer().diskShort = false;
    const std::string folder = Organisation().folder;
    const int64_t free = FreeDiskBytes(folder);
    // A negative answer means the free space is unknown, and the run then goes ahead instead of
    // being refused.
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
    // The elements, phi uses and sections below all work on the current process, so it must be
    // selected before any of them is read.
    if (SelectCurrentProcess(processId) != 0) return -1;
    // The tables this run reads are kept for its look-ups only: a later run reads them afresh.
    struct KeptTables {
        // Clearing on entry drops tables left from before this run; the destructor clears them
        // again on every return path below.
        KeptTables() { ForgetDocumentationTables(); }
        ~KeptTables() { ForgetDocumentationTables(); }
    } kept;
    const std::vector<std::vector<uint8_t>> elements = CurrentProcessElements();

    // The organisation's folder may have been received from elsewhere: a link planted at either
    // name is refused, never written through.
    FILE* data = CreatePlainFileStream(dataName.c_str(), "w+b");
    if (!data) return -1;
    FILE* notes = CreatePlainFileStream(notesName.c_str(), "w+b");
    if (!notes) {
        // The notes file could not be made, so the data file is closed and then removed, leaving
        // no half of the pair behind.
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
    // Without an installed source the two totals keep the 0 they got when the record was filled.
    if (Writer().totals) {
        float first = 0.0f, second = 0.0f;
        Writer().totals(&first, &second);
        bytes::store_f32(record, 312, first);
        bytes::store_f32(record, 320, second);
    }
    // The process record goes out now with zero counts to hold its place at bytes 372 to 743; the
    // sections follow it, and it is rewritten once their counts are known.
    bool written = WriteAll(data, mark, sizeof mark) && WriteAll(data, record, sizeof record);
    written = WriteFormReportText(notes, bytes::load_i32(process.data(), 510), df::kReportProcessNotes) == 0 && written;
    int32_t counts[df::kSectionCount] = {};
    for (const Section& section : kSections) {
        if (Writer().diskShort || !written) break;
        // Room for the section's records is asked for before it is written.
        const int64_t needed = static_cast<int64_t>(section.room(elements));
        // Asked again for each section, since the earlier ones have used up space. When room is
        // short, this section and all later ones are left out with counts of 0, but the files are
        // kept and the run still returns 0; only DocumentationDiskShort tells the caller.
        const int64_t room = FreeDiskBytes(folder);
        if (room >= 0 && room < needed) {
            Writer().diskShort = true;
            break;
        }
        counts[section.countIndex] = section.write(data, notes, elements);
    }
    if (written) {
        for (int i = 0; i < df::kSectionCount; ++i) bytes::store_i32(record, df::kCountsOffset + 4 * static_cast<size_t>(i), counts[i]);
        // Goes back just past the mark record and overwrites the placeholder with the same record,
        // now holding the counts; its size is unchanged, so the sections behind it are untouched.
        written = std::fseek(data, static_cast<long>(df::kMarkRecordBytes), SEEK_SET) == 0 && WriteAll(data, record, sizeof record) &&
                  std::fseek(data, 0, SEEK_END) == 0;
    }
    // Closing flushes buffered data and can fail, so its result counts. The call stands before the
    // && so that both files are closed even after an earlier failure.
    written = std::fclose(data) == 0 && written;
    written = std::fclose(notes) == 0 && written;
    if (!written) {
        std::remove(dataPath.c_str());
        std::remove(notesPath.c_str());
        return -1;
    }
    return 0;
}

// Also worth asking after a result of 0, because sections may have been left out. The answer holds
// until the next run starts.
bool DocumentationDiskShort() { return Writer().diskShort; }
