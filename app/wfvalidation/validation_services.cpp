// Workflow export validation as the frame and the host services use it: the validation runs, the
// design-flow checks' records and the small look-ups of the current process.
#include "app/wfvalidation/wfvalidation_services.h"
#include "app/wfvalidation/validation_driver.h"
#include "app/wfvalidation/design_flow.h"

#include "app/base/message_boxes.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/memory.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace de = diagram_element;

namespace {

// Connects callers that work with window handles and raw byte records to the validation runs and
// the current process's data. The design-flow check and the sub-process check write their outcome
// into fixed offsets of a caller's record, and the display routine reads a result code and object
// id back from such a record. The remaining functions look up the current process, its diagram or
// its stored elements, and answer 0 or leave the list empty when nothing is found. No state is
// kept here between calls.
constexpr int kProcessList = 102;
constexpr int32_t kStopKind = 11;
constexpr size_t kStopStartTaskAt = 501;
constexpr size_t kElementRecordBytes = 667;
constexpr int kObjectCombo = 104;
constexpr int32_t kDesignFlowMessages = 900;


}  // namespace

void RunWorkflowExportValidation(int32_t variant, int32_t mode) { ValidateWorkflowProcess(variant, mode); }

int32_t RunEngineValidation(int32_t level) { return CheckProcessForExport(level); }

// Runs the check on a local work object and copies its outcome into the caller's 13-byte record.
// Without collection only the object id is written, so the count and block fields keep whatever
// the caller had there.
int32_t ValidateDesignFlow(int32_t processId, uint8_t* check) {
    DesignFlowWork work;
    work.collect = check && check[design_check::kCollect] != 0;
    const int32_t result = RunDesignFlowCheck(processId, work);
    if (!check) return result;
    bytes::store_i32(check, design_check::kObjectId, work.objectId);
    if (!work.collect) return result;
    // The work block: each element followed by its mark flag, mark code, branch number and done flag.
    const size_t n = work.elements.size();
    // The block is passed on through the record and not freed here, so releasing it falls to
    // whoever receives the record. With no elements, or when the allocation fails, both count and
    // block are stored as 0.
    HGLOBAL block = n ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n * design_check::kEntryBytes) : 0;
    if (auto* at = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
        for (size_t i = 0; i < n; ++i) {
            uint8_t* e = at + i * design_check::kEntryBytes;
            std::memcpy(e, work.elements[i].data(), de::kBytes);
            // The entry is packed without padding: 53 element bytes, flag at 53, code at 54,
            // branch at 55 to 58 and done at 59 to 62, which makes 63. The integers are therefore
            // unaligned and go through the byte helpers.
            e[de::kBytes] = work.marks[i].flag;
            e[de::kBytes + 1] = work.marks[i].code;
            bytes::store_i32(e, de::kBytes + 2, work.marks[i].branch);
            bytes::store_i32(e, de::kBytes + 6, work.marks[i].done);
        }
        GlobalUnlock(block);
    }
    bytes::store_i32(check, design_check::kCount, block ? static_cast<int32_t>(n) : 0);
    bytes::store_u32(check, design_check::kBlock, static_cast<uint32_t>(block));
    return result;
}

void ShowDesignFlowResult(const uint8_t* result, int32_t) {
    if (!result) return;
    const int32_t code = bytes::load_i32(result, design_result::kCode);
    const int32_t objectId = bytes::load_i32(result, design_result::kObjectId);
    if (code < 0) {
        // Subtracting the negative code moves upwards from the base: code -7 gives message 907.
        ShowCatalogError(0, kDesignFlowMessages - code, objectId);
        return;
    }
    ShowInfoBox(0, FormatCatalogMessage(kDesignFlowMessages, objectId).c_str(), 0, MB_OK | MB_ICONINFORMATION);
}

int32_t CheckDesignFlowVariant(int32_t processId, int32_t variant, int32_t phiFilter, uint8_t* result) {
    SubprocessLists lists;
    const int32_t code = CheckSubprocessStructure(processId, variant, phiFilter, lists);
    // The record is filled even when the process could not be opened, so its code then reads -29.
    // The lists gathered by the check end with this call, hence both list fields are 0.
    if (result) {
        bytes::store_i32(result, design_result::kCode, code);
        bytes::store_i32(result, design_result::kObjectId, 0);
        bytes::store_u32(result, design_result::kTaskList, 0);
        bytes::store_u32(result, design_result::kPhiList, 0);
    }
    // A process that cannot be opened was not checked: nothing to show.
    return code == -29 ? kDesignFlowNotChecked : 0;
}

void FillCurrentProcessListBox(HWND dialog) {
    HWND list = GetDlgItem(dialog, kProcessList);
    if (!list) return;
    // Clearing comes before the look-up, so a missing or unreadable process leaves an empty list
    // instead of stale entries.
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const int32_t id = CurrentProcessId();
    uint8_t record[kProcessRecordSize] = {};
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0) return;
    const std::string name = records::RecordView(record, records::process_record::size).get(records::process_record::name);
    const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The id goes to the row the list box reported, which stays right even if the box sorts its
    // entries.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), id);
}

int32_t FindSelectedObjectElement(HWND dialog, int32_t objectKey) {
    if (!CurrentDiagramWindow()) return 0;
    HWND combo = GetDlgItem(dialog, kObjectCombo);
    const LRESULT chosen = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : -1;
    // This covers both no selection (-1) and the first entry (0).
    if (chosen <= 0) return 0;
    // The chosen entry's item data is the element kind looked for.
    const auto kind = static_cast<uint8_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    ElementArray array;
    if (!array.ok()) return 0;
    // The first shown element (state 0 or 1, not deleted or fixed) of that kind standing for the object.
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        // Only the low 16 bits are compared, so key 0x10005 matches object id 5.
        if ((ElementInt(e, de::kObjectId) & 0xFFFF) != (objectKey & 0xFFFF)) continue;
        if (e[de::kState] > 1 || e[de::kKind] != kind) continue;
        return i;
    }
    return 0;
}

uint8_t GetCurrentProcessKind() {
    const int32_t id = CurrentProcessId();
    uint8_t record[kProcessRecordSize] = {};
    // A failed read gives the same 0 as having no current process.
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0) return 0;
    return record[records::process_record::process_kind.offset];
}

int32_t GetStopStartTask(int32_t objectId) {
    if (objectId <= 0) return 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 15, 0, 1, &objectId);
    int32_t task = 0;
    if (found.status == 0 && found.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            // The division rounds down, so a trailing part shorter than a record is never read:
            // 1400 bytes give 2 records.
            const size_t count = GlobalSize(found.block) / kElementRecordBytes;
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* record = r + i * kElementRecordBytes;
                if (record[records::element_record::kind.offset] != kStopKind) continue;
                task = bytes::load_i32(record, kStopStartTaskAt);
                break;
            }
            GlobalUnlock(found.block);
        }
    }
    // Freed outside the status test, so a block that arrives with an error status is released too.
    if (found.block) GlobalFree(found.block);
    return task;
}

int32_t FormatMarkValue(int32_t value, char* text, int32_t limit) {
    const uint32_t bits = static_cast<uint32_t>(value);
    // For example, 0xFF41 becomes "A" and answers 1 whatever the limit.
    if (((bits >> 8) & 0xFF) == 0xFF) {
        text[0] = static_cast<char>(bits & 0xFF);
        text[1] = '\0';
        return 1;
    }
    // The longest decimal, "-2147483648", takes 11 characters and the terminator, exactly 12.
    std::snprintf(text, 12, "%d", value);
    return value > limit ? 1 : 0;
}

