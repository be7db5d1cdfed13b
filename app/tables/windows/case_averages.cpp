// The case loop of Calculate Averages: the report file's stamp, condition and resource records,
// one case record per generated case process, the summary and the completed resource records.
#include "app/tables/windows/case_averages.h"

#include "app/base/currency_reads.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/case_figures.h"
#include "app/tables/windows/sim_report_file.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kCasesMessage = 1357;
constexpr UINT kCaseMessage = 1358;
constexpr uint8_t kSimulationKind = 13;
// The first disk check comes before the process record is even read. A second check, sized from
// the case and resource counts, follows once those are known.
constexpr int32_t kFreeBytesNeeded = 102400;
constexpr size_t kDecisionEntryBytes = 44;  // int32 branch count, name[36], branch block
constexpr size_t kBranchEntryBytes = 40;    // float percentage, name[36]
constexpr size_t kCaseEntryBytes = 72;      // decision name[36], branch name[36]

// Filled by SetSimulationCreator and read when a library run starts. The struct sits behind a
// function-local static, so it exists on first use whichever of the two calls comes first.
struct SimulationHooks {
    SimulationCreator create = nullptr;
    ProcessHeaderMaker newHeader = nullptr;
    HINSTANCE instance = 0;
    HWND host = 0;
};
SimulationHooks& Hooks() {
    static SimulationHooks hooks;
    return hooks;
}

// The library's own source: a hidden "Condition Cases" window of kind 13 registered as the
// process's dialog, the simulation built in it, and the view's answers to 1357 and 1358. The window
// is a plain child of the MDI client, so that it never shows among the documents nor takes the
// activation.
class LibraryCaseSource final : public CaseAveragingSource {
public:
    // A false return can leave child_ created and registered as the process's dialog, so the
    // caller must still call Finish, as CalculateCaseAverages does through its finish lambda. The
    // window has to be registered and titled before h.create runs, because the simulation is built
    // inside it, and view_ can be looked up only afterwards.
    bool Start(int32_t processId) override {
        process_ = processId;
        child_ = CreateGeneralPurposeWindow(ViewMdiClient(), kSimulationKind);
        if (child_ == 0) return false;
        SetProcessDialogRef(processId, child_);
        SetWindowTextA(child_, "Condition Cases");
        const SimulationHooks& h = Hooks();
        if (h.create == nullptr) return false;
        // Instance 0 falls back to the program's own, and a missing header maker passes header 0.
        // IsSimulationCreatorInstalled is stricter than this line: it asks for both functions.
        h.create(h.instance ? h.instance : ProgramInstance(), h.host, child_, h.newHeader ? h.newHeader() : 0);
        view_ = ContentOf(child_);
        return view_ != 0;
    }
    // SendMessageA returns after the view has handled the message, so the address of the local
    // handle may travel in LPARAM. A view that does not answer leaves the handle 0, which the
    // caller reports as no listed case.
    HGLOBAL CaseList(int32_t loops) override {
        HGLOBAL block = 0;
        if (view_) SendMessageA(view_, kCasesMessage, static_cast<WPARAM>(loops), reinterpret_cast<LPARAM>(&block));
        return block;
    }
    HGLOBAL CaseOf(int32_t index) override {
        HGLOBAL block = 0;
        if (view_) SendMessageA(view_, kCaseMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&block));
        return block;
    }
    // The process's dialog reference is cleared before the window is destroyed, so the process is
    // not left pointing at a dead handle. Both members then return to 0, which makes a second call
    // harmless and also covers a Start that created no window.
    void Finish() override {
        if (child_ != 0 && IsWindow(child_)) {
            SetProcessDialogRef(process_, 0);
            DestroyWindow(child_);
        }
        child_ = view_ = 0;
    }

private:
    // The handle stored at extra window offset 0 is a movable block that describes the child
    // window. The content handle is copied out while the block is locked, then tested with
    // IsWindow, so an empty or stale entry comes back as 0.
    static HWND ContentOf(HWND child) {
        HWND content = 0;
        if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
            if (const auto* r = static_cast<const uint8_t*>(GlobalLock(record))) {
                content = static_cast<HWND>(bytes::load_u32(r, view_window_record::kFirstChild));
                GlobalUnlock(record);
            }
        }
        return content != 0 && IsWindow(content) ? content : 0;
    }
    int32_t process_ = 0;
    HWND child_ = 0;
    HWND view_ = 0;
};

// Returned by reference so that the test setter can write it. The pointer is not owned: a source
// set here must outlive the runs that use it, and null selects the library source.
CaseAveragingSource*& TestSource() {
    static CaseAveragingSource* source = nullptr;
    return source;
}

// A locked view of a movable block; frees the block when asked.
struct BlockView {
    explicit BlockView(HGLOBAL b) : block(b), bytes(b ? static_cast<const uint8_t*>(GlobalLock(b)) : nullptr) {}
    ~BlockView() {
        if (bytes) GlobalUnlock(block);
    }
    size_t size() const { return block ? GlobalSize(block) : 0; }
    HGLOBAL block;
    const uint8_t* bytes;
};

// Cuts to 35 characters, which leaves room for the terminator in a 36-byte field, and strips
// trailing spaces. Decision names from the case list and from the cases both pass through here, so
// they compare equal however the library padded them.
std::string Padded35(const std::string& text) {
    std::string t = text.substr(0, 35);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// The sign text of a currency (four characters at most, trimmed).
std::string CurrencySignText(int32_t currency) {
    uint8_t record[69] = {};
    // The record's first four bytes hold the key the read looks for, so they are set before the
    // call. The sign then comes from the five bytes at offset 40.
    bytes::store_i32(record, 0, currency);
    ReadCurrencyOrDefault(record);
    return Padded35(bytes::load_text(record, 40, 5).substr(0, 4));
}

struct Condition {
    std::string decision, branch;
    float percent = 0;
};

// The decisions' branches of the case list, in the library's order; frees the nested blocks.
std::vector<Condition> ReadConditions(HGLOBAL caseList, int32_t* cases, int32_t* decisions) {
    std::vector<Condition> out;
    *cases = *decisions = 0;
    HGLOBAL decisionBlock = 0;
    {
        BlockView list(caseList);
        if (list.bytes == nullptr || list.size() < 12) return out;
        *cases = bytes::load_i32(list.bytes, 0);
        *decisions = bytes::load_i32(list.bytes, 4);
        decisionBlock = static_cast<HGLOBAL>((bytes::load_u32(list.bytes, 8)));
    }
    if (decisionBlock == 0) return out;
    {
        BlockView d(decisionBlock);
        // The stated count is also bounded by the block's real size. With three decisions stated
        // and a block of 100 bytes, entries ending at 44 and 88 are read, and the third, ending at
        // 132, is not.
        for (int32_t k = 0; d.bytes && k < *decisions && (k + 1) * kDecisionEntryBytes <= d.size(); ++k) {
            const uint8_t* entry = d.bytes + k * kDecisionEntryBytes;
            const int32_t branches = bytes::load_i32(entry, 0);
            const std::string name = Padded35(bytes::load_text(entry, 4, 36));
            HGLOBAL branchBlock = static_cast<HGLOBAL>((bytes::load_u32(entry, 40)));
            // A decision without a branch block adds no condition, but it still counts in
            // *decisions, which goes to the summary unchanged.
            if (branchBlock == 0) continue;
            {
                BlockView b(branchBlock);
                for (int32_t n = 0; b.bytes && n < branches && (n + 1) * kBranchEntryBytes <= b.size(); ++n) {
                    const uint8_t* branch = b.bytes + n * kBranchEntryBytes;
                    out.push_back({name, Padded35(bytes::load_text(branch, 4, 36)), bytes::load_f32(branch, 0)});
                }
            }
            // The branch block is freed while the decision block is still locked, since the next
            // entry is read from it. The decision block goes last.
            GlobalFree(branchBlock);
        }
    }
    GlobalFree(decisionBlock);
    return out;
}

// present tells a missing or short reply from a case that arrived. A present case may still carry
// processId 0: its percentage counts toward the total, but no case record is written for it.
struct CaseReply {
    bool present = false;
    int32_t processId = 0;
    float percent = 0;
    std::vector<std::pair<std::string, std::string>> path;  // decision, branch
};

// Copies the 16-byte header (process id, percentage, entry count, entries handle), frees that
// block, then reads and frees the entries. The entries handle has to be copied out first, because
// it lives in the block being freed.
CaseReply ReadCase(HGLOBAL block) {
    CaseReply reply;
    if (block == 0) return reply;
    HGLOBAL entries = 0;
    int32_t count = 0;
    {
        BlockView c(block);
        if (c.bytes == nullptr || c.size() < 16) return reply;
        reply.present = true;
        reply.processId = bytes::load_i32(c.bytes, 0);
        reply.percent = bytes::load_f32(c.bytes, 4);
        count = bytes::load_i32(c.bytes, 8);
        entries = static_cast<HGLOBAL>((bytes::load_u32(c.bytes, 12)));
    }
    GlobalFree(block);
    if (entries == 0) return reply;
    {
        BlockView e(entries);
        for (int32_t i = 0; e.bytes && i < count && (i + 1) * kCaseEntryBytes <= e.size(); ++i)
            reply.path.emplace_back(Padded35(bytes::load_text(e.bytes + i * kCaseEntryBytes, 0, 36)),
                                    Padded35(bytes::load_text(e.bytes + i * kCaseEntryBytes, 36, 36)));
    }
    GlobalFree(entries);
    return reply;
}

// The case loop runs on the thread that owns the windows, so without this call a click on the
// status dialog's Cancel would stay in the queue until the run was over.
void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// ---- The "STATUS" dialog ----

constexpr char kStatusTemplate[] = "STATUS";
// WPARAM is the zero-based index of the finished case and LPARAM the case count. Sending -1 shows
// the starting state, because the handler adds one and gets step 0.
constexpr UINT kStatusStep = 1124;
bool g_statusCancelled = false;
HWND g_statusOwner = 0;

const DialogItem kStatusItems[] = {
    {.id = 101, .kind = "Static", .caption = "Case"},
    {.id = 102, .kind = "Static", .caption = "0"},
    {.id = 106, .kind = "Static", .caption = "of"},
    {.id = 104, .kind = "Static", .caption = "0"},
    {.id = 105, .kind = "Static", .caption = "0"},
    {.id = 107, .kind = "Static", .caption = "%"},
    {.id = 103, .kind = "Static", .caption = "", .style = SS_BLACKFRAME, .cx = 160, .cy = 10},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// Fills the part of the frame that matches the progress: at step 3 of 12 the rectangle ends at a
// quarter of the client width. A total of 0 or less returns early and avoids the division.
void PaintStatusBar(HWND dialog, int32_t step, int32_t total) {
    HWND bar = GetDlgItem(dialog, 103);
    if (bar == 0 || total <= 0) return;
    RECT r{};
    GetClientRect(bar, &r);
    HDC dc = GetDC(bar);
    r.right = static_cast<LONG>(r.right * static_cast<double>(step) / total);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(bar, dc);
}

INT_PTR CALLBACK StatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case kStatusStep: {
        const int32_t step = static_cast<int32_t>(wParam) + 1;
        const int32_t total = static_cast<int32_t>(lParam);
        SetDlgItemInt(dialog, 102, static_cast<UINT>(step), FALSE);
        SetDlgItemInt(dialog, 104, static_cast<UINT>(total), FALSE);
        // Integer division rounds down: step 2 of 3 shows 66, and the last step shows 100.
        SetDlgItemInt(dialog, 105, total > 0 ? static_cast<UINT>(step * 100 / total) : 0, FALSE);
        PaintStatusBar(dialog, step, total);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            // Cancel just raises a flag. The loop tests it after pumping messages, so the case in
            // hand is finished and recorded first, and the window itself is destroyed later by
            // closeStatus.
            g_statusCancelled = true;
            if (g_statusOwner) EnableWindow(g_statusOwner, TRUE);
        }
        return TRUE;
    default: return FALSE;
    }
}

HWND OpenStatusDialog(HWND owner, const std::string& title) {
    // The template is registered once per program run; later runs reuse it by name.
    static bool registered = false;
    if (!registered) {
        DialogTemplate t;
        t.caption = "Calc. Average";
        t.items = kStatusItems;
        t.count = std::size(kStatusItems);
        RegisterDialogTemplate(GetModuleHandle(nullptr), kStatusTemplate, t);
        registered = true;
    }
    // The flag is global and keeps its value from the last run, so it is cleared before the new
    // window can take a click. Otherwise a cancelled run would stop the next one after its first
    // case.
    g_statusCancelled = false;
    g_statusOwner = owner;
    HWND status = CreateDialogParamA(GetModuleHandle(nullptr), kStatusTemplate, owner, StatusDlgProc, 0);
    if (status) SetWindowTextA(status, title.c_str());
    return status;
}

// ---- The report file ----

struct ResourceEntry {
    int32_t id = 0;
    std::string name;
    uint8_t type = 0;
    float time = 0, cost = 0;
    int32_t currency = 0;
    int32_t calendar = 0;
};

// Writes the report around the case records. The record order is fixed: 0 is the stamp, 1 the
// summary, then the conditions, the resources and the cases. WriteConditions must therefore run
// before WriteResources, and both before the first case, or the numbers used by CompleteResources
// would point at other records.
class ReportRun {
public:
    ReportRun(HFILE file, std::string name) : file_(file), name_(std::move(name)) {}

    void WriteConditions(const std::vector<Condition>& conditions) {
        std::vector<uint8_t> r(sim_report::kRecordBytes);
        for (const Condition& c : conditions) {
            std::fill(r.begin(), r.end(), 0);
            bytes::store_text(r.data(), sim_report::kConditionName, 36, c.decision);
            bytes::store_text(r.data(), sim_report::kBranchName, 36, c.branch);
            bytes::store_f32(r.data(), sim_report::kPercent, c.percent);
            AppendSimReportRecord(file_, r.data());
        }
        conditionCount = static_cast<int32_t>(conditions.size());
    }

    void WriteResources() {
        std::vector<std::vector<uint8_t>> all;
        CopyRecordsInIndexOrder(3, 0, all);
        std::vector<uint8_t> r(sim_report::kRecordBytes);
        for (const auto& res : all) {
            // The last field read is the four-byte calendar at 59, hence the minimum of 63 bytes.
            // Records whose byte 40 is not 2 get no entry in the report.
            if (res.size() < 63 || res[40] != 2) continue;
            ResourceEntry e;
            e.id = bytes::load_i32(res.data(), 0);
            e.name = Padded35(bytes::load_text(res.data(), 4, 36));
            e.type = res[40];
            e.currency = bytes::load_i32(res.data(), 55);
            e.calendar = bytes::load_i32(res.data(), 59);
            float quantity = 0;
            std::vector<std::vector<uint8_t>> units;
            // The quantity is the sum of the floats at offset 17 in the records found for this
            // resource, so a resource without such records is written with 0.
            FindRecordsLocked(4, 2, e.id, units);
            for (const auto& u : units)
                if (u.size() >= 21) quantity += bytes::load_f32(u.data(), 17);
            std::fill(r.begin(), r.end(), 0);
            bytes::store_text(r.data(), 0, 36, e.name);
            bytes::store_f32(r.data(), sim_report::kResourceQuantity, quantity);
            bytes::store_u8(r.data(), sim_report::kResourceTime + 4, kReportDurationUnit);
            bytes::store_i32(r.data(), sim_report::kResourceTime + 5, e.calendar);
            AppendSimReportRecord(file_, r.data());
            // The position in this vector must match the order in the file, since
            // CompleteResources derives the record number from it and the loop pairs shares with
            // resources by index.
            resources.push_back(e);
        }
    }

    // Replaces the placeholder in record 1. columns is null when the run ended before the case
    // loop, and the column names then stay zero.
    void WriteSummary(float percent, int32_t decisions, int32_t casesWritten, int32_t casesOffered,
                      const char (*columns)[sim_report::kColumnWidth]) {
        std::vector<uint8_t> r(sim_report::kRecordBytes, 0);
        bytes::store_padded(r.data(), sim_report::kName, sim_report::kNameWidth, name_);
        bytes::store_f32(r.data(), sim_report::kPercent, percent);
        bytes::store_i32(r.data(), sim_report::kDecisions, decisions);
        bytes::store_i32(r.data(), sim_report::kConditionCount, conditionCount);
        bytes::store_i32(r.data(), sim_report::kCasesWritten, casesWritten);
        bytes::store_i32(r.data(), sim_report::kResourceCount, static_cast<int32_t>(resources.size()));
        bytes::store_i32(r.data(), sim_report::kCasesOffered, casesOffered);
        if (columns)
            std::memcpy(r.data() + sim_report::kColumns, columns, sim_report::kColumnCount * sim_report::kColumnWidth);
        WriteSimReportRecord(file_, 1, r.data());
    }

    void CompleteResources() {
        std::vector<uint8_t> r(sim_report::kRecordBytes);
        for (size_t k = 0; k < resources.size(); ++k) {
            const ResourceEntry& e = resources[k];
            // Records 0 and 1 come first, then the conditions. With 6 conditions, the third
            // resource (k = 2) is record 2 + 6 + 2 = 10.
            const int32_t number = 2 + conditionCount + static_cast<int32_t>(k);
            // The record is read back rather than rebuilt so that the quantity and calendar stored
            // by WriteResources survive. A record that cannot be read is left as it is.
            if (ReadSimReportRecord(file_, number, r.data()) != 0) continue;
            bytes::store_text(r.data(), 0, 36, e.name);
            bytes::store_f32(r.data(), sim_report::kResourceTime, e.time);
            bytes::store_u8(r.data(), sim_report::kResourceTime + 4, kReportDurationUnit);
            bytes::store_f32(r.data(), sim_report::kResourceCost, e.cost);
            bytes::store_i32(r.data(), sim_report::kResourceCurrency, e.currency);
            bytes::store_text(r.data(), sim_report::kResourceSign, 5, CurrencySignText(e.currency));
            WriteSimReportRecord(file_, number, r.data());
        }
    }

    int32_t conditionCount = 0;
    std::vector<ResourceEntry> resources;

private:
    HFILE file_;
    std::string name_;
};

// Carries the start text from RunCaseAveragesForProcess to the case loop, which has no parameter
// for it. A direct call of CalculateCaseAverages uses the text of the last run, or an empty one if
// there was none.
std::string& RunStartText() {
    static std::string text;
    return text;
}

// The last line of the completion note: the file the reports, the analysis and the cost page read.
// The path is kept in Windows form when the organisation was opened through one; the user reads it
// as this machine writes paths, as in every other note.
std::string WhereTheAveragesAre(const std::string& name, const std::string& path) {
    return "\nThe averages of " + name + " are in " + NativePathText(path) + ".";
}

}  // namespace

void SetCaseAveragingSourceForTests(CaseAveragingSource* source) { TestSource() = source; }

void SetSimulationCreator(SimulationCreator create, ProcessHeaderMaker newHeader, HINSTANCE instance, HWND host) {
    Hooks() = {create, newHeader, instance, host};
}
bool IsSimulationCreatorInstalled() { return Hooks().create && Hooks().newHeader; }

// After the report file is created, each early exit goes through finish, so the summary is
// written, the file closed and the source released. The exits before that point have neither a
// file nor a source to release.
int32_t CalculateCaseAverages(HWND dialog, int32_t processId, float percent, int32_t loops) {
    namespace pr = records::process_record;
    if (IsDiskSpaceShort(0, kFreeBytesNeeded) != 0) {
        ShowErrorBox(dialog, "Not Enough Disk Space", 0, MB_OK | MB_ICONSTOP);
        return -1;
    }
    // This copy stays alive through the loop because each case's input points at it for the start
    // and the cost per case.
    uint8_t process[kProcessRecordSize] = {};
    if (ReadOpenProcessRecord(processId, process) != 0) {
        ShowCatalogError(dialog, 580, 0);
        return -1;
    }
    const int32_t kind = process[pr::process_kind.offset];
    if (kind != 3 && kind != 4) return -1;
    const std::string name = bytes::load_trimmed(process, pr::name.offset, pr::name.width - 1);

    const std::string path = SimReportFilePath(processId);
    if (path.empty()) return -1;
    // Refused before the report file is touched: a run that never started neither leaves a new
    // file whose stamp passes for a report nor deletes the one an earlier run made.
    SelectCurrentProcess(processId);
    if (AnyProcessDialogOpen() != 0) {
        ShowErrorBox(dialog, "Please close all expanded views and try again.", 0, MB_OK | MB_ICONSTOP);
        return -1;
    }
    DeleteFileA(path.c_str());
    HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR) {
        ShowCatalogError(dialog, 581, 0);
        return -1;
    }
    std::vector<uint8_t> stamp(sim_report::kRecordBytes);
    BuildSimReportStampRecordNow(stamp.data());
    WriteSimReportRecord(file, 0, stamp.data());
    // The stamp is written a second time to occupy record 1. The appended records thus begin at 2,
    // and WriteSummary overwrites the placeholder at the end.
    WriteSimReportRecord(file, 1, stamp.data());


    LibraryCaseSource library;
    CaseAveragingSource& source = TestSource() ? *TestSource() : library;
    ReportRun run(file, name);
    // The order matters: both report calls need the open file, and the source is released last,
    // once the report is complete.
    auto finish = [&](float sum, int32_t decisions, int32_t written, int32_t offered,
                      const char (*columns)[sim_report::kColumnWidth]) {
        run.WriteSummary(sum, decisions, written, offered, columns);
        run.CompleteResources();
        _lclose(file);
        source.Finish();
    };

    // A run that ends before its first case says why: the report file it leaves holds no figures.
    const auto noCases = [&](const std::string& why) {
        ShowErrorBox(dialog, ("No averages of " + name + " were calculated: " + why).c_str(), 0, MB_OK | MB_ICONSTOP);
    };
    if (!source.Start(processId)) {
        finish(0, 0, 0, 0, nullptr);
        noCases("its simulation could not be started.");
        return -1;
    }
    HGLOBAL list = source.CaseList(loops);
    if (list == 0) {
        finish(0, 0, 0, 0, nullptr);
        noCases("the simulation listed no condition case of it.");
        return -1;
    }
    int32_t caseCount = 0, decisions = 0;
    const std::vector<Condition> conditions = ReadConditions(list, &caseCount, &decisions);
    GlobalFree(list);
    run.WriteConditions(conditions);
    run.WriteResources();

    const int32_t resourceCount = static_cast<int32_t>(run.resources.size());
    // Worked example: 5 resources and 10 cases give h = 35 and s = 80 + 160 + 320 = 560, so needed
    // = 420 + 8 x (44800 + 2800) = 381220 bytes. The sum is kept in 64 bits and capped at
    // INT32_MAX, because the disk check takes a 32-bit count.
    const int64_t h = resourceCount + caseCount + 20;
    const int64_t s = 16LL * resourceCount + 16LL * caseCount + 320;
    const int64_t needed = 12 * h + 8 * (80 * s + 80 * h);
    if (IsDiskSpaceShort(0, static_cast<int32_t>(std::min<int64_t>(needed, INT32_MAX))) != 0) {
        finish(0, decisions, 0, caseCount, nullptr);
        ShowErrorBox(dialog, "Not Enough Disk Space", 0, MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (caseCount <= 0) {
        finish(0, decisions, 0, caseCount, nullptr);
        noCases("the simulation listed no condition case of it.");
        return -1;
    }

    HWND frame = GetParent(ViewMdiClient());
    HWND status = OpenStatusDialog(dialog ? dialog : frame, "Calc. Average of " + name);
    if (status) SendMessageA(status, kStatusStep, static_cast<WPARAM>(-1), caseCount);
    // The frame is disabled while messages are pumped, so the user cannot change or close
    // documents in the middle of a case.
    if (frame) EnableWindow(frame, FALSE);
    // The frame is enabled before the status window is destroyed. The frame owns that window when
    // there is no dialog, and Windows cannot hand the activation to a disabled owner.
    auto closeStatus = [&] {
        if (frame) EnableWindow(frame, TRUE);
        if (status && IsWindow(status)) DestroyWindow(status);
    };

    // Column names build up over the whole run in order of first appearance, and the summary
    // stores them. The branch values are reset for each case, so a decision a case does not pass
    // stays blank in its record.
    char columns[sim_report::kColumnCount][sim_report::kColumnWidth] = {};
    float sum = 0;
    int32_t written = 0;
    bool zeroCase = false;
    for (int32_t i = 0; i < caseCount; ++i) {
        const CaseReply reply = ReadCase(source.CaseOf(i));
        if (!reply.present) {
            ShowErrorBox(dialog, ("Sim cannot generate case no " + std::to_string(i + 1)).c_str(), 0, MB_OK | MB_ICONSTOP);
            // The case is skipped without adding to the sum or moving the progress.
            continue;
        }
        char values[sim_report::kColumnCount][sim_report::kColumnWidth] = {};
        const float p = reply.percent;
        // A percentage this small counts as zero and ends the loop rather than skipping one case.
        // The run then goes on to the normal completion below and returns 0.
        if (p < 5e-10f || p > 2e9f) {
            zeroCase = true;
            break;
        }
        for (size_t e = 0; e < reply.path.size() && e < sim_report::kColumnCount; ++e) {
            const auto& [decision, branch] = reply.path[e];
            for (int32_t col = 0; col < sim_report::kColumnCount; ++col) {
                // A decision met twice in one path takes two columns. For (D, a), (D, b) the first
                // entry names column 0; the second finds that column already filled and names
                // column 1. A later case with the same path fills both in the same order. Entries
                // that find no column are dropped.
                if (columns[col][0] != '\0' && decision == columns[col] && values[col][0] == '\0') {
                    bytes::store_text(values[col], 0, 36, branch);
                    break;
                }
                if (columns[col][0] == '\0') {
                    bytes::store_text(columns[col], 0, 36, decision);
                    bytes::store_text(values[col], 0, 36, branch);
                    break;
                }
            }
        }
        if (reply.processId != 0) {
            CaseFigureInput input;
            input.caseProcessId = reply.processId;
            input.percent = p;
            input.caseIndex = i;
            input.startText = RunStartText();
            input.averagedProcess = process;
            std::memcpy(input.branches, values, sizeof values);
            std::vector<CaseResourceShare> shares;
            // The shares start at 0 for each case and keep the order of run.resources, so the
            // results are added back by index.
            for (const ResourceEntry& e : run.resources) shares.push_back({e.id, 0, 0});
            ComputeCaseFigures(file, input, shares);
            for (size_t k = 0; k < shares.size(); ++k) {
                run.resources[k].time += shares[k].time;
                run.resources[k].cost += shares[k].cost;
            }
            ++written;
            CloseProcess(reply.processId);
            // ComputeCaseFigures leaves the case process selected. The averaged process must be
            // current again before the source is asked for the next case.
            SelectCurrentProcess(processId);
        }
        sum += p;
        PumpPending();
        // Only the whole parts are compared. With 80 asked for, a sum of 80.9 goes on and a sum of
        // 81 stops. The float total is thus allowed to pass the target by a fraction.
        const bool exceeded = static_cast<int64_t>(sum) > static_cast<int64_t>(percent);
        // Both ways out keep the cases written so far and return -1. Reaching the percentage shows
        // the completion note, while a cancelled run ends without one.
        if (g_statusCancelled || exceeded) {
            finish(sum, decisions, written, caseCount, columns);
            // The progress goes before the note, which is the run's last word.
            closeStatus();
            if (exceeded) {
                const std::string text = "Calculation of Averages Complete:\n" + std::to_string(i + 1) +
                                         " Cases Calculated to represent " + std::to_string(static_cast<int64_t>(sum)) +
                                         " Percent" + WhereTheAveragesAre(name, path);
                ShowInfoBox(dialog, text.c_str(), 0, MB_OK | MB_ICONINFORMATION);
            }
            return -1;
        }
        if (status) SendMessageA(status, kStatusStep, static_cast<WPARAM>(i), caseCount);
    }
    finish(sum, decisions, written, caseCount, columns);
    std::string text = "Calculation of Averages Complete";
    if (zeroCase)
        text += ":\n" + std::to_string(caseCount - written) + " Cases Skipped with Zero Percentage";
    text += WhereTheAveragesAre(name, path);
    closeStatus();
    ShowInfoBox(dialog, text.c_str(), 0, MB_OK | MB_ICONINFORMATION);
    return 0;
}

int32_t RunCaseAveragesForProcess(HWND dialog, int32_t processId, bool isOpen, int32_t kind, float percent,
                                  int32_t loops, const char* startText) {
    RunStartText() = startText ? startText : "";
    // Taken before OpenProcess, which may change the current process, so the selection can be put
    // back at the end. An unsupported kind returns 0 and leaves everything as it was.
    const int32_t before = CurrentProcessId();
    if (kind != 3 && kind != 4) return 0;
    bool opened = false;
    if (!isOpen) {
        if (OpenProcess(processId, nullptr, false, true) != 0) return -1;
        opened = true;
    }
    if (dialog) EnableWindow(dialog, FALSE);
    const int32_t result = CalculateCaseAverages(dialog, processId, percent, loops);
    if (dialog) EnableWindow(dialog, TRUE);
    // Closes the process only if this call opened it; one that was already open stays open for its
    // user. The earlier selection is restored after the close.
    if (opened) CloseProcess(processId);
    if (before != 0) SelectCurrentProcess(before);
    return result;
}
