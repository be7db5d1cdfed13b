// Workflow export validation as the frame and the host services use it: the validation runs and
// the small look-ups of the current process. The design-flow commands and the monitor data
// exchange tell the user that they are not available in this version.
#include "app/wfvalidation/wfvalidation_services.h"
#include "app/wfvalidation/validation_driver.h"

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

constexpr int kProcessList = 102;
constexpr int32_t kStopKind = 11;
constexpr size_t kStopStartTaskAt = 501;
constexpr size_t kElementRecordBytes = 667;
constexpr int kObjectCombo = 104;


}  // namespace

void ImportMonitorData(HINSTANCE, HWND owner) { ShowNotAvailable(owner, "The workflow monitor data import"); }

void ExportToMonitor(HINSTANCE, HWND owner) { ShowNotAvailable(owner, "The workflow monitor export"); }

void RunWorkflowExportValidation(int32_t variant, int32_t mode) { ValidateWorkflowProcess(variant, mode); }

int32_t RunEngineValidation(int32_t level) { return CheckProcessForExport(level); }

int32_t ValidateDesignFlow(int32_t, uint8_t*) {
    ShowNotAvailable(0, "The design flow validation");
    return 0;
}

void ShowDesignFlowResult(const uint8_t*, int32_t) {}

int32_t CheckDesignFlowVariant(int32_t, int32_t, int32_t, uint8_t*) {
    ShowNotAvailable(0, "The design flow check");
    return kDesignFlowNotChecked;
}

int32_t ExportDesignFlow(int32_t) {
    ShowNotAvailable(0, "The design flow export");
    return 0;
}

void DumpDesignFlowFile() { ShowNotAvailable(0, "The design flow dump"); }

void FillCurrentProcessListBox(HWND dialog) {
    HWND list = GetDlgItem(dialog, kProcessList);
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const int32_t id = CurrentProcessId();
    uint8_t record[kProcessRecordSize] = {};
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0) return;
    const std::string name = records::RecordView(record, records::process_record::size).get(records::process_record::name);
    const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), id);
}

int32_t FindSelectedObjectElement(HWND dialog, int32_t objectKey) {
    if (!CurrentDiagramWindow()) return 0;
    HWND combo = GetDlgItem(dialog, kObjectCombo);
    const LRESULT chosen = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : -1;
    if (chosen <= 0) return 0;
    // The chosen entry's item data is the element kind looked for.
    const auto kind = static_cast<uint8_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    ElementArray array;
    if (!array.ok()) return 0;
    // The first shown element (state 0 or 1, not deleted or fixed) of that kind standing for the object.
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if ((ElementInt(e, de::kObjectId) & 0xFFFF) != (objectKey & 0xFFFF)) continue;
        if (e[de::kState] > 1 || e[de::kKind] != kind) continue;
        return i;
    }
    return 0;
}

uint8_t GetCurrentProcessKind() {
    const int32_t id = CurrentProcessId();
    uint8_t record[kProcessRecordSize] = {};
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0) return 0;
    return record[records::process_record::process_kind.offset];
}

int32_t GetStopStartTask(int32_t objectId) {
    if (objectId <= 0) return 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 15, 0, 1, &objectId);
    int32_t task = 0;
    if (found.status == 0 && found.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block))) {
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
    if (found.block) GlobalFree(found.block);
    return task;
}

int32_t FormatMarkValue(int32_t value, char* text, int32_t limit) {
    const uint32_t bits = static_cast<uint32_t>(value);
    if (((bits >> 8) & 0xFF) == 0xFF) {
        text[0] = static_cast<char>(bits & 0xFF);
        text[1] = '\0';
        return 1;
    }
    std::snprintf(text, 12, "%d", value);
    return value > limit ? 1 : 0;
}

