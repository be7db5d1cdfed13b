// Import Monitor Data: the durations that the workflow monitor measured for the chosen processes
// go into copies of them ("<name>-Act <n>"), whose sub-process references then point at each other.
// The processes themselves keep their planned durations.
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/open_process_notice.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/wfvalidation/check_support.h"
#include "outside/monteve/monteve.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kImportCaption = "Create Actual Process";
// The two results of OpenProcess after which a process can be used. Only the first obliges the
// import to close it again.
constexpr int32_t kMonitorOpenedNow = 0, kMonitorAlreadyOpen = 10;
// The suffix adds 6 characters, so a copy's name has at most 33.
constexpr size_t kCopyNameHead = 27;
// Byte positions in an element record. Each duration is a 4-byte float with its unit in the byte
// after it, as 263 + 4 = 267 shows.
constexpr size_t kElapsedAt = 263, kElapsedUnitAt = 267, kWorkingAt = 360, kWorkingUnitAt = 364, kActivityAt = 515,
                 kActivityBytes = 36, kSubProcessAt = 273;
constexpr uint8_t kHours = 2, kMinutes = 3, kSeconds = 4;

// Holds the function that asks which processes to import; while it is null, nothing is chosen and
// no copy is made.
MonitorProcessChooser& Chooser() {
    static MonitorProcessChooser chooser = nullptr;
    return chooser;
}

void Tell(HWND owner, const char* text) { MessageBoxA(owner, text, kImportCaption, MB_OK); }

// Drops the blanks that pad the stored name; an unreadable record gives an empty string.
std::string TrimmedProcessName(int32_t id) {
    uint8_t record[kProcessRecordSize] = {};
    if (ReadOpenProcessRecord(id, record) != 0) return {};
    std::string name = records::RecordView(record, records::process_record::size).get(records::process_record::name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Looks at the open processes before the stored ones, as a name may be in use by either. The name
// must come padded to the record's width to match the index.
bool ProcessNameTaken(const std::string& padded) {
    if (FindOpenProcessByName(padded.c_str(), 0) != 0) return true;
    RepoTableLock byName(45, records::process_record::name_index);
    std::vector<std::vector<uint8_t>> found;
    return FindRecords(45, records::process_record::name_index, padded.data(), found) == 0 && !found.empty();
}

// Picks the unit by size: 45 stays 45 seconds, 90 becomes 1.5 minutes, 3600 becomes 60 minutes and
// 5400 becomes 1.5 hours.
void StoreDuration(std::vector<uint8_t>& r, size_t valueAt, size_t unitAt, int32_t seconds) {
    float value = static_cast<float>(seconds);
    uint8_t unit = kSeconds;
    if (seconds > 3600) {
        value = static_cast<float>(seconds) / 3600.0f;
        unit = kHours;
    } else if (seconds >= 60) {
        value = static_cast<float>(seconds) / 60.0f;
        unit = kMinutes;
    }
    // Copied byte by byte because the position in the record need not be aligned for a float.
    std::memcpy(r.data() + valueAt, &value, 4);
    r[unitAt] = unit;
}

// Writes the measured durations into the current process's tasks and process elements.
void WriteMeasuredDurations() {
    RecordCopies elements;
    if (!RecordsInOrder(15, 1, elements)) return;
    for (auto& r : elements) {
        // The activity name ends furthest back of the parts used here, so this one test covers the
        // duration fields as well.
        if (r.size() < kActivityAt + kActivityBytes) continue;
        const uint8_t kind = r[element_at::kKind];
        if (kind != element_kind::kTask && kind != element_kind::kProcess) continue;
        const std::string activity = FixedText(r, kActivityAt, kActivityBytes);
        // The lookup takes nothing but the activity name, so LoadProcess must have been called for
        // the right process beforehand.
        StoreDuration(r, kElapsedAt, kElapsedUnitAt, GetTaskElapsedDuration(activity.c_str()));
        StoreDuration(r, kWorkingAt, kWorkingUnitAt, GetTaskWorkingDuration(activity.c_str()));
        RunRepoRequest(repo_op::Update, 15, 1, 1, r.data());
    }
}

// Points the current process's process elements at the copies of their sub-processes.
void RedirectSubProcesses(const std::vector<int32_t>& sources, const std::vector<int32_t>& copies) {
    RecordCopies elements;
    if (!RecordsInOrder(15, 1, elements)) return;
    for (auto& r : elements) {
        if (r.size() <= kSubProcessAt + 4 || r[element_at::kKind] != element_kind::kProcess) continue;
        const auto found = std::find(sources.begin(), sources.end(), RecordInt(r, kSubProcessAt));
        // A sub-process that was not imported has no copy, so the reference stays on the planned
        // process.
        if (found == sources.end()) continue;
        bytes::store_i32(r.data(), kSubProcessAt, copies[static_cast<size_t>(found - sources.begin())]);
        RunRepoRequest(repo_op::Update, 15, 1, 1, r.data());
    }
}

bool AskMonitorFile(HWND owner, std::string* path) {
    char file[MAX_PATH + 1] = "*.wfd";
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrTitle = "Select Workflow Monitor Data File";
    ofn.lpstrFilter = "WFMonitor Data Files(*.wfd)\0*.wfd\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = "wfd";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) {
        // The dialog also returns false when the user cancels; the extended error is 0 then and no
        // message is due.
        if (CommDlgExtendedError() != 0) MessageBoxA(owner, "Error", "WARNING", MB_OK | MB_ICONERROR);
        return false;
    }
    *path = file;
    return true;
}

}  // namespace

MonitorProcessChooser SetMonitorProcessChooser(MonitorProcessChooser chooser) {
    const MonitorProcessChooser previous = Chooser();
    Chooser() = chooser;
    return previous;
}

// Tries the digits 0 to 9 in turn: Invoice gives Invoice-Act 0, or Invoice-Act 1 if that is taken.
// An empty result means that ten copies exist already.
std::string MakeActualProcessName(const std::string& processName) {
    std::string head = processName;
    while (!head.empty() && head.back() == ' ') head.pop_back();
    if (head.size() > kCopyNameHead) head.resize(kCopyNameHead);
    for (char n = '0'; n <= '9'; ++n) {
        const std::string candidate = head + "-Act " + n;
        // Names are kept blank-padded to 235 characters and terminated.
        records::RecordBuffer record(records::process_record::size);
        // Goes through a record buffer so that the name gets the same padding as stored names,
        // which the index search compares against.
        record.set(records::process_record::name, candidate);
        const std::string padded(reinterpret_cast<const char*>(record.data()) + records::process_record::name.offset,
                                 records::process_record::name.width);
        if (!ProcessNameTaken(padded)) return candidate;
    }
    return {};
}

void ImportMonitorData(HINSTANCE, HWND owner) {
    std::string path;
    if (!AskMonitorFile(owner, &path)) return;
    const int32_t loaded = Initialize(path.c_str());
    if (loaded == 1 || loaded == 2) {
        Tell(owner, loaded == 1 ? "File Not Found - Press Enter to Cancel" : "Incorrect File - Press Enter to Cancel");
        return;
    }
    std::vector<int32_t> chosen;
    // With a process open the choice is skipped and the list stays empty, so the code runs on to
    // Finalize without importing.
    if (CurrentProcessId() != 0) {
        ShowCloseOpenProcessesFirst(owner);
    } else if (Chooser()) {
        Chooser()(owner, chosen);
    }
    const int32_t remembered = CurrentProcessId();
    std::vector<int32_t> sources, copies;
    for (int32_t id : chosen) {
        const int32_t opened = OpenProcess(id, nullptr, false, false);
        if (opened != kMonitorOpenedNow && opened != kMonitorAlreadyOpen) continue;
        // The functions below work on the current process, so one that cannot be selected is given
        // up, and closed if it was opened here.
        if (SelectCurrentProcess(id) != 0) {
            if (opened == kMonitorOpenedNow) CloseProcess(id);
            continue;
        }
        const std::string name = TrimmedProcessName(id);
        if (opened == kMonitorAlreadyOpen) {
            // Its window holds the planned durations (and may hold unsaved changes): no copy is
            // made from it, so nothing it shows or saves changes.
            Tell(owner, (name + " is open - close it to import its monitor data").c_str());
            continue;
        }
        // Selects the measured data by process name and so has to come before
        // WriteMeasuredDurations.
        if (LoadProcess(name.c_str()) == 2) {
            Tell(owner, "Process Not Found - Press Enter to Cancel");
            CloseProcess(id);
            continue;
        }
        const std::string copyName = MakeActualProcessName(name);
        if (copyName.empty()) {
            Tell(owner, "Too Many Actual Process  created - Press Enter to Cancel");
            CloseProcess(id);
            continue;
        }
        // Changes the tables of the opened source process. SaveProcessAs then writes them under
        // the copy's name, and the source's own file is not saved.
        WriteMeasuredDurations();
        std::string fileName;
        uint8_t record[kProcessRecordSize] = {};
        ReadOpenProcessRecord(id, record);
        const int32_t kind = records::RecordView(record, records::process_record::size).get(records::process_record::process_kind);
        if (MakeTempProcessFileName(fileName, kind) != 0) {
            // The measured values stay out of the process: it is closed unsaved.
            CloseProcess(id);
            // Ends the import here, while the other failures go on to the next process. Copies
            // made earlier remain.
            break;
        }
        if (SaveProcessAs(fileName, copyName) != 0) {
            CloseProcess(CurrentProcessId());
            continue;
        }
        // After SaveProcessAs the current process is the copy, so its id is read here and not
        // taken from the source.
        const int32_t copy = CurrentProcessId();
        sources.push_back(id);
        copies.push_back(copy);
        // Closed before the pass below, which opens each copy afresh and closes those it opened.
        CloseProcess(copy);
        // Goes over the earlier copies again, since one may refer to a process imported after it.
        // If A uses B and A comes first, the copy of A points at B until B's copy exists and this
        // pass redirects it.
        for (int32_t c : copies) {
            const int32_t r = OpenProcess(c, nullptr, false, false);
            if (r != kMonitorOpenedNow && r != kMonitorAlreadyOpen) continue;
            if (SelectCurrentProcess(c) == 0) {
                RedirectSubProcesses(sources, copies);
                SaveProcess(c, true);
            }
            if (r == kMonitorOpenedNow) CloseProcess(c);
        }
        if (remembered != 0) SelectCurrentProcess(remembered);
    }
    // Pairs with the successful Initialize; the early returns above lie before the data is in use.
    Finalize();
}
