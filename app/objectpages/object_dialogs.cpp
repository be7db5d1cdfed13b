// The object dialog launcher: one entry from the diagram editor for every element kind.
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/partner_interaction_pages.h"
#include "app/objectpages/host/element_keys.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "app/diagram/model/design_rows.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace {

constexpr int32_t kAnnotationKind = 13;
constexpr int32_t kProcessElementTable = 15;

// Stores a new annotation's element record under the next key; the key, or 0 after showing a
// failed write.
int32_t StoreNewAnnotation(HWND owner, int32_t textKey) {
    namespace er = records::element_record;
    records::RecordBuffer r(er::size);
    const int32_t key = NextRepoKey(kProcessElementTable);
    r.set(er::key, key);
    r.set(er::name, "Annotation");
    r.set(er::kind, static_cast<uint8_t>(kAnnotationKind));
    r.set(er::long_text, textKey);
    const int32_t status = key != 0 ? WriteRepoRecord(repo_write::Add, kProcessElementTable, r.data()) : repo_status::NoMemory;
    if (status != repo_status::Ok) {
        ShowCatalogError(owner, 0, status);
        return 0;
    }
    return key;
}

// After the Role dialog's OK: the Role shape stands for the stored element (a new one's key becomes
// its object id), and when the row's type or owner changed, the elements in the row take the new
// assignment.
void UpdateRoleShape(int32_t elementIndex, int32_t key, bool rowChanged) {
    int32_t top = 0;
    {
        ElementArray array;
        if (!array.isElement(elementIndex)) return;
        SetElementInt(array.at(elementIndex), diagram_element::kObjectId, key);
        top = ElementInt(array.at(elementIndex), diagram_element::kTop);
    }
    if (rowChanged) RecheckDesignRow(top);
}

// Opens the tabbed host on the set; a host that cannot be created is reported (false).
bool RunHostOrReport(HWND owner, int32_t setCode) {
    ObjectDialogWorkingData().setCode = setCode;
    if (RunObjectDialogHost(owner) != -1) return true;
    MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    return false;
}

}  // namespace

int32_t OpenProcessObjectDialog(HWND parent) {
    // The set's builder takes its page count from the editing mode; the information page's save
    // is what the caller learns of.
    ClearProcessInfoPagesSaved();
    if (!RunHostOrReport(parent, page_set_code::Process)) return 0;
    return ProcessInfoPagesSaved() ? 1 : 0;
}

int32_t OpenObjectPropertyDialog(HWND owner, int32_t kind, int32_t* state, int32_t* objectKey, int32_t* highWord,
                                 int32_t elementIndex) {
    ObjectDialogData& d = ObjectDialogWorkingData();
    std::memset(d.element, 0, sizeof(d.element));
    d.elementKind = kind;
    d.newObject = false;
    d.taskListCounts[0] = d.taskListCounts[1] = 0;
    d.element[624] = 1;
    uint8_t header[records::process_header::size.bytes] = {};
    if (ReadProcessHeader(CurrentProcessId(), header) != 0) return 1;
    d.elementIndex = elementIndex;
    const int32_t key = objectKey ? *objectKey : 0;
    bytes::store_i32(d.element, 0, highWord ? *highWord : 0);
    bytes::store_i32(d.element, 4, key);
    d.element[350] = static_cast<uint8_t>(kind);
    {
        ElementArray array;
        if (array.valid(elementIndex)) d.element[650] = array.at(elementIndex)[47];
    }
    d.headerKind = header[240];
    uint8_t process[records::process_record::size.bytes] = {};
    d.exportType = ReadProcessRecord(CurrentProcessId(), process) == 0 ? process[628] : 0;
    const int32_t oldItemCode = ElementKindToItemCode(kind);
    const int32_t oldObjectKey = GetElementObjectKey(kind, CurrentProcessId(), key);
    // After a dialog, the element may stand for another object: the old one enters the change list.
    const auto noteChangedObject = [&]() {
        const int32_t now = GetElementObjectKey(kind, CurrentProcessId(), objectKey ? *objectKey : 0);
        if (oldItemCode != 0 && oldObjectKey != 0 && oldObjectKey != now) AppendProcessChange(oldItemCode, oldObjectKey);
    };

    switch (kind) {
    case kAnnotationKind: {
        if (key != 0) return 0;
        const int32_t created = StoreNewAnnotation(owner, state ? *state : 0);
        if (created != 0 && objectKey) *objectKey = created;
        return 0;
    }
    case 1:
    case 2:
        if (kind == 1) bytes::store_i32(d.element, 0, 0);
        RunHostOrReport(owner, page_set_code::Task);
        break;
    case 3:
    case 5: {
        int32_t entity = 0;
        if (OrgValues().editingMode == 4) OpenPartnerProcessDialog(owner, objectKey, &entity);
        else OpenExternalProcessDialog(owner, kind, &entity, objectKey, highWord ? *highWord : 0);
        // The diagram marks the shape of an external process (0) apart from an entity's (1) by it.
        if (state) *state = entity;
        noteChangedObject();
        return 0;
    }
    case 4:
        if (state && *state == 1) {
            // A process of kind 0 (made elsewhere) edits its sub-process elements as any other.
            OpenProcessElementDialog(owner, objectKey);
            noteChangedObject();
        }
        return 0;
    case 6:
    case 17:
        // The phi launcher routes a PIP to its dialog before it looks at the state value.
        OpenPhiObjectDialog(owner, state ? *state : 0, objectKey, kind);
        noteChangedObject();
        return 0;
    case 18:
        OpenPartnerInteractionDialog(owner, objectKey, static_cast<uint8_t>(kind));
        noteChangedObject();
        return 0;
    case 10: OpenNodeDialog(owner, kind, nullptr, objectKey, highWord ? *highWord : 0); return 0;
    case 11:
    case 14: {
        bool accepted = false, rowChanged = false;
        if (kind == 11) OpenStopDialog(owner, objectKey, state ? *state : 0, &accepted);
        else OpenRoleDialog(owner, objectKey, &accepted, &rowChanged);
        if (accepted && kind == 14) UpdateRoleShape(elementIndex, objectKey ? *objectKey : 0, rowChanged);
        if (accepted) {
            SetDialogChanged(CurrentDiagramWindow());
            BroadcastChangeNotice('P');
        }
        return 0;
    }
    case 15: OpenActivityGroupDialog(owner, objectKey); return 0;
    case 16: {
        const int32_t end = OpenMultiInstanceDialog(owner, objectKey);
        if (state) *state = end;
        return 0;
    }
    default: break;  // connectors, decisions, choices: their dialogs open elsewhere
    }
    if (d.newObject && objectKey) *objectKey = bytes::load_i32(d.element, 4);
    noteChangedObject();
    SetFocus(CurrentDiagramWindow());
    return 0;
}
