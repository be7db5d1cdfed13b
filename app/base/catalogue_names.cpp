// Name look-ups for the completion of catalogue messages, read from the repository tables by the
// record layouts (an open process's name from its own copy of its record). Tables that belong to an
// open organisation or process (15, 45) are read without opening them, since they are loaded with
// their key index while in use; table 78 is opened for the read and released again.
#include "app/base/catalogue_names.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <vector>

namespace {

// Constant-initialised, so a reader installed while the program loads is never lost.
OpenProcessRecordReader g_openProcessRecords = nullptr;
DesignShapeLabeler g_designShapeLabeler = nullptr;

}  // namespace

void SetOpenProcessRecordReader(OpenProcessRecordReader reader) { g_openProcessRecords = reader; }
bool IsOpenProcessRecordReaderInstalled() { return g_openProcessRecords != nullptr; }
void SetDesignShapeLabeler(DesignShapeLabeler labeler) { g_designShapeLabeler = labeler; }
bool IsDesignShapeLabelerInstalled() { return g_designShapeLabeler != nullptr; }

namespace catalogue_names {
namespace {

constexpr uint8_t kGoToElementKind = 10;
constexpr char kNoProcessName[] = "NONE";

// The first record whose `field` equals `key`, copied out of the search's block (which is freed).
// Empty when the search fails or the record is shorter than `recordSize`.
std::vector<uint8_t> FirstRecord(int32_t table, int32_t field, int32_t key, size_t recordSize) {
    RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    std::vector<uint8_t> record;
    if (reply.status != repo_status::Ok) return record;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
        if (GlobalSize(reply.block) >= recordSize) record.assign(p, p + recordSize);
        GlobalUnlock(reply.block);
    }
    GlobalFree(reply.block);
    return record;
}

template <class Field>
std::string FieldTextOf(const std::vector<uint8_t>& record, Field field) {
    return bytes::load_text(record.data(), field.offset, field.width);
}

}  // namespace

std::string ProcessName(int32_t id) {
    if (id == -1) return kNoProcessName;
    if (id == 0) return {};
    // An open process's own copy of its record holds its current name.
    std::vector<uint8_t> record(records::process_record::size.bytes, 0);
    if (g_openProcessRecords != nullptr && g_openProcessRecords(id, record.data()) == 0) return FieldTextOf(record, records::process_record::name);
    record = FirstRecord(records::process_record::table.number, 0, id, records::process_record::size.bytes);
    return record.empty() ? std::string() : FieldTextOf(record, records::process_record::name);
}

std::string ElementName(int32_t key) {
    namespace element = records::element_record;
    auto record = FirstRecord(element::table.number, element::key_index, key, element::size.bytes);
    if (record.empty()) return {};
    if (bytes::load_u8(record.data(), element::kind.offset) == kGoToElementKind)
        return FieldTextOf(record, element::target_text);
    return FieldTextOf(record, element::name);
}

std::string ElementOwnName(int32_t key) {
    namespace element = records::element_record;
    auto record = FirstRecord(element::table.number, element::key_index, key, element::size.bytes);
    return record.empty() ? std::string() : FieldTextOf(record, element::name);
}

std::string ElementSecondText(int32_t key) {
    namespace element = records::element_record;
    auto record = FirstRecord(element::table.number, element::key_index, key, element::size.bytes);
    return record.empty() ? std::string() : FieldTextOf(record, element::number_text);
}

std::string ProcedureName(int32_t key) {
    namespace procedure = records::procedure_table;
    if (key == 0) return {};
    int32_t lock = LockRepoTable(procedure::table.number, 0);
    if (lock == repo_lock::Failed) return {};
    auto record = FirstRecord(procedure::table.number, 0, key, procedure::size.bytes);
    ReleaseRepoTable(lock, procedure::table.number, 0);
    return record.empty() ? std::string() : FieldTextOf(record, procedure::name);
}

std::string OrgPickerLabel(int32_t pickerId) {
    UINT id = 0;
    int limit = 15;
    switch (pickerId) {
    case 300: id = 863; break;
    case 400: id = 865; limit = 20; break;
    case 419: id = 867; break;
    case 500: id = 869; break;
    case 820: id = 868; break;
    default: return {};
    }
    char label[21] = {};
    LoadString(GetModuleHandle(nullptr), id, label, limit + 1);
    return label;
}

void SetOrgPickerLabels(HWND dialog, int32_t pickerId, int32_t buttonId) {
    UINT buttonText = 0;
    switch (pickerId) {
    case 300:
    case 820: buttonText = 864; break;
    case 400:
    case 419: buttonText = 866; break;
    case 500: buttonText = 870; break;
    default: return;
    }
    SetDlgItemText(dialog, pickerId, OrgPickerLabel(pickerId).c_str());
    char button[32] = {};
    LoadString(GetModuleHandle(nullptr), buttonText, button, sizeof button);
    SetDlgItemText(dialog, buttonId, button);
}

std::string DesignShapeLabel(int32_t shapeIndex, int variant) {
    if (!g_designShapeLabeler) return {};
    char label[300] = {};
    g_designShapeLabeler(shapeIndex, variant, label);
    label[sizeof label - 1] = '\0';
    return label;
}

}  // namespace catalogue_names
