// Host services that show or fill windows: the catalogue message boxes, the combo and list
// fillers and selection keys, the object-list dialog modes, the dialogs of the organisation and
// of the object-fields library, trees, notes, documents and programs started for a library.
#include "app/base/form_control.h"
#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/record_getters.h"
#include "app/frame/case_range_dialog.h"
#include "app/frame/close_organisation.h"
#include "app/frame/field_launchers.h"
#include "app/frame/frame_host_routines.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/host_settings.h"
#include "app/frame/list_dialog_modes.h"
#include "app/frame/used_in_processes_dialog.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/list_fillers.h"
#include "app/tables/view_services.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "libs/integration/integration.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_block_layouts.h"

#include <cstring>

namespace {

using namespace host_block;

// ---- Values in wParam and lParam ----

LRESULT HoverTip(HostCall& c) {
    // Just the low word of lParam counts. Zero removes the tip of the window in wParam, and
    // another number adds one.
    auto number = LOWORD(static_cast<uintptr_t>(c.lParam));
    HWND window = static_cast<HWND>(c.wParam);
    if (number != 0) {
        // The frame receives the number less 500: 512 is sent as 12. The subtraction is done in
        // int, so 499 would arrive as -1.
        SendMessage(HostFrameWindow(), frame_msg::AddHoverTip, window, static_cast<LPARAM>(number - 500));
    } else {
        SendMessage(HostFrameWindow(), frame_msg::RemoveHoverTip, window, 0);
    }
    return 0;
}

LRESULT InstructionSheetTree(HostCall& c) {
    namespace b = instruction_sheet_tree;
    // The links arrive as a global memory handle, not an address. The block has to be locked
    // before it is read and stay locked until the tree is built.
    HGLOBAL links = c.block.get(b::links);
    int32_t count = c.block.get(b::link_count);
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(links));
    // The owner is read as a raw 32-bit value at the offset of the layout's first field and then
    // turned into a window handle.
    const HWND owner = static_cast<HWND>(bytes::load_u32(c.block.data(), b::first.offset));
    // The order matters: the count is tested for being negative before the cast to SIZE_T, which
    // would turn -1 into a huge number. The links must then fit into the size that the memory
    // block reports.
    bool fits = p != nullptr && count >= 0 &&
                static_cast<SIZE_T>(count) * hierarchy_link::kBytes <= GlobalSize(links);
    // A failed lock or a count that does not fit stores 0 and builds nothing, so the caller finds
    // the outcome in the block and not in the message result.
    c.block.set(b::result, fits ? static_cast<int32_t>(BuildInstructionSheetTree(owner, p, count)) : 0);
    // Unlocks just what was locked, and after the build, because the address holds good only while
    // the lock is in place.
    if (p != nullptr) GlobalUnlock(links);
    return 0;
}

LRESULT ExportOptions(HostCall& c) {
    // The dialog gets the caller's block as raw bytes, not single fields, so its layout is a
    // contract with the dialog itself. Two service numbers, 1343 and 4175, lead here.
    RunExportOptionsDialog(c.block.data());
    return 0;
}

LRESULT ProcessNotes(HostCall& c) {
    EditProcessNotes(HostFrameWindow(), static_cast<int32_t>(c.wParam));
    return 0;
}

LRESULT ListCurrentProcess(HostCall& c) {
    // wParam carries the handle of the list box to fill. The sender learns nothing about the
    // outcome, as the result is 0 in each case.
    FillCurrentProcessListBox(static_cast<HWND>(c.wParam));
    return 0;
}

LRESULT SelectedObjectElement(HostCall& c) {
    // This is a service of values, so what the search returns goes straight back as the result of
    // the message.
    return FindSelectedObjectElement(static_cast<HWND>(c.wParam), static_cast<int32_t>(c.lParam));
}

LRESULT CurrentKind(HostCall&) { return GetCurrentProcessKind(); }

LRESULT TreeHostClass(HostCall& c) {
    // The class name is fixed here and lParam supplies just the instance. FieldTreeClass is the
    // variant in which the caller chooses the name.
    RegisterTreeHostClass(static_cast<HINSTANCE>(c.lParam), "ExpressionTree", 0, -1);
    return 0;
}

// The validation's own return value becomes the message result, so it must keep its meaning for
// the senders of 4215.
LRESULT EngineValidation(HostCall& c) { return RunEngineValidation(static_cast<int32_t>(c.wParam)); }

// ---- Argument blocks ----

LRESULT CatalogErrorBox(HostCall& c) {
    namespace b = catalogue_box;
    // The owner, message and argument fields are the same for the three catalogue boxes. This one
    // and the warning box report nothing back in the block.
    ShowCatalogError(c.block.get(b::owner), c.block.get(b::message), c.block.get(b::argument));
    return 0;
}

LRESULT CatalogWarningBox(HostCall& c) {
    namespace b = catalogue_box;
    ShowCatalogWarning(c.block.get(b::owner), c.block.get(b::message), c.block.get(b::argument));
    return 0;
}

LRESULT CatalogOkCancelBox(HostCall& c) {
    namespace b = catalogue_box;
    // The pressed button goes into the block, because a service of the Block kind cannot hand it
    // back as the message result.
    c.block.set(b::button, AskCatalogOkCancel(c.block.get(b::owner), c.block.get(b::message), c.block.get(b::argument)));
    return 0;
}

LRESULT ChooseColour(HostCall& c) {
    namespace b = choose_colour;
    // The field holds the address of the caller's colour, which is both the starting choice and
    // the place of the answer. A null address opens no dialog.
    if (auto* colour = static_cast<int32_t*>(c.block.get(b::colour))) {
        // The dialog works on a copy. The caller's colour changes only when the dialog reports a
        // choice, so a cancelled dialog leaves it as it was.
        COLORREF chosen = static_cast<COLORREF>(*colour);
        if (ChooseColorDialog(c.block.get(b::owner), &chosen)) *colour = static_cast<int32_t>(chosen);
    }
    return 0;
}

LRESULT DurationUnits(HostCall& c) {
    // The layout of dialog and control id is shared with CalendarCombo and Table95Combo, so a
    // change to it affects all three services.
    FillDurationUnitCombo(c.block.get(dialog_control::dialog), c.block.get(dialog_control::control_id));
    return 0;
}

LRESULT DurationControls(HostCall& c) {
    namespace b = duration_controls;
    auto* record = static_cast<uint8_t*>(c.block.get(b::record));
    // The error field gets the reader's code, or kHostBadArguments (99) when there is no record to
    // fill. In that case the controls are not read at all.
    c.block.set(b::error, record != nullptr ? ReadDurationControls(c.block.get(b::dialog), c.block.get(b::edit_id),
                                                                   c.block.get(b::unit_id), record)
                                            : kHostBadArguments);
    return 0;
}

// The libraries keep whole keys as item data, so that keys above 65535 select their own record.
LRESULT ComboKey(HostCall& c) {
    namespace b = selection_key;
    // The key goes back through a block field of its own and not through the message result, which
    // is fixed for this kind of service.
    c.block.set(b::key, GetComboSelData(c.block.get(b::dialog), c.block.get(b::control_id)));
    return 0;
}

LRESULT ListKey(HostCall& c) {
    namespace b = selection_key;
    // The list box counterpart of ComboKey: same layout and same answer field, but the item data
    // comes from a list selection.
    c.block.set(b::key, GetListSelData(c.block.get(b::dialog), c.block.get(b::control_id)));
    return 0;
}

LRESULT CalendarCombo(HostCall& c) {
    LoadCalendarComboAt(c.block.get(dialog_control::dialog), c.block.get(dialog_control::control_id));
    return 0;
}

LRESULT ResourceCombo(HostCall& c) {
    namespace b = resource_combo;
    // The loader takes its arguments in an order of its own: the control id comes after the kind
    // letter and the extras. Match them by name, not by their place in other loaders.
    LoadResourceComboOrList(c.block.get(b::dialog), c.block.get(b::kind_letter), c.block.get(b::extras),
                            c.block.get(b::control_id), c.block.get(b::integration_mode));
    return 0;
}

LRESULT ToggleAddMode(HostCall& c) {
    namespace b = list_add_mode;
    // The mode lives in the caller's memory and the block carries its address. The toggle gets
    // that address, so the dialog's own variable can change.
    auto* mode = static_cast<int32_t*>(c.block.get(b::mode));
    if (mode == nullptr) return 0;
    // The local string gives the toggle a terminated name that lives until the call has returned.
    std::string name = c.block.get(b::object_name);
    ToggleListAddMode(c.block.get(b::dialog), mode, name.c_str(), c.block.get(b::kind));
    return 0;
}

LRESULT ListButtons(HostCall& c) {
    namespace b = list_add_mode;
    auto* mode = static_cast<int32_t*>(c.block.get(b::mode));
    if (mode == nullptr) return 0;
    // The buttons need just the current mode, so it is passed by value. The null test above must
    // come first because the address is read here.
    UpdateListDialogButtons(c.block.get(b::dialog), c.block.get(b::enable), *mode, c.block.get(b::kind));
    return 0;
}

LRESULT SwitchAddMode(HostCall& c) {
    namespace b = list_add_mode;
    auto* mode = static_cast<int32_t*>(c.block.get(b::mode));
    // Passes the address of the mode, as ToggleAddMode does, but needs no object name. A null
    // address does nothing.
    if (mode != nullptr) SwitchListAddMode(c.block.get(b::dialog), mode, c.block.get(b::kind));
    return 0;
}

LRESULT AttachmentName(HostCall& c) {
    namespace b = attachment_name;
    ShowAttachmentName(c.block.get(b::dialog), c.block.get(b::key), c.block.get(b::control_id));
    return 0;
}

LRESULT DataFieldCombo(HostCall& c) {
    namespace b = data_field_combo;
    // The extras come before the control id here, while LocationCombo and Table88Combo pass them
    // after it.
    LoadDataFieldCombo(c.block.get(b::dialog), c.block.get(b::extras), c.block.get(b::control_id),
                       c.block.get(b::kind_code));
    return 0;
}

LRESULT OrgUnitCombo(HostCall& c) {
    namespace b = keyed_combo;
    // Uses the same block as the two Table6 services, but passes the extras before the control id,
    // where they pass them after it. Keep the order of each call when editing one of the three.
    LoadOrgUnitCombo(c.block.get(b::dialog), c.block.get(b::key), c.block.get(b::extras), c.block.get(b::control_id));
    return 0;
}

LRESULT Table6ByKind(HostCall& c) {
    namespace b = keyed_combo;
    // The key field of the shared layout selects by kind here. Table6ByGroup hands the same field
    // to a different loader, so the service number decides what the key means.
    LoadTable6ComboByKey(c.block.get(b::dialog), c.block.get(b::key), c.block.get(b::control_id),
                         c.block.get(b::extras));
    return 0;
}

LRESULT Table6ByGroup(HostCall& c) {
    namespace b = keyed_combo;
    LoadTable6ComboKey2(c.block.get(b::dialog), c.block.get(b::key), c.block.get(b::control_id),
                        c.block.get(b::extras));
    return 0;
}

LRESULT EmployeeCombo(HostCall& c) {
    namespace b = employee_combo;
    // The left_out value goes between the extras and the control id, an order that no other combo
    // service here has.
    LoadEmployeeCombo(c.block.get(b::dialog), c.block.get(b::extras), c.block.get(b::left_out),
                      c.block.get(b::control_id));
    return 0;
}

LRESULT CurrencyCombo(HostCall& c) {
    LoadCurrencyComboPlain(c.block.get(dialog_only::dialog));
    return 0;
}

LRESULT PhiCombo(HostCall& c) {
    LoadPhiCombo(c.block.get(dialog_only::dialog));
    return 0;
}

LRESULT CostAmount(HostCall& c) {
    namespace b = amount_control;
    auto* value = static_cast<float*>(c.block.get(b::value));
    // Without an address for the amount the control is not read, and the caller finds 99 in the
    // error field. The message result is the same either way, so the error field has to be
    // checked.
    if (value == nullptr) {
        c.block.set(b::error, kHostBadArguments);
        return 0;
    }
    // The amount goes to the caller's float through the address and the reader's code to the
    // block, so one call gives two answers.
    c.block.set(b::error, ReadCostAmountControl(c.block.get(b::dialog), c.block.get(b::control_id), value));
    return 0;
}

LRESULT PercentControl(HostCall& c) {
    namespace b = amount_control;
    auto* value = static_cast<float*>(c.block.get(b::value));
    // The same rule as in CostAmount, whose layout this shares: a null address yields 99 and
    // leaves the control unread.
    if (value == nullptr) {
        c.block.set(b::error, kHostBadArguments);
        return 0;
    }
    c.block.set(b::error, ReadPercentControl(c.block.get(b::dialog), c.block.get(b::control_id), value));
    return 0;
}

LRESULT Table6List(HostCall& c) {
    // The second field of this layout is called value because PhiTypeCombo shares it. Each service
    // passes it on unchanged to its own loader.
    LoadTable6List(c.block.get(dialog_list_kind::dialog), c.block.get(dialog_list_kind::value));
    return 0;
}

LRESULT PhiTypeCombo(HostCall& c) {
    LoadPhiTypeCombo(c.block.get(dialog_list_kind::dialog), c.block.get(dialog_list_kind::value));
    return 0;
}

LRESULT ProcessCombo(HostCall& c) {
    namespace b = process_combo;
    // The control id stands in the middle of this list, after the kind and keep values and before
    // include_active and the extras.
    LoadProcessCombo(c.block.get(b::dialog), c.block.get(b::kind), c.block.get(b::keep), c.block.get(b::control_id),
                     c.block.get(b::include_active), c.block.get(b::extras));
    return 0;
}

LRESULT ProcedureCombo(HostCall& c) {
    namespace b = procedure_combo;
    LoadProcedureCombo(c.block.get(b::dialog), c.block.get(b::control_id), c.block.get(b::kind));
    return 0;
}

LRESULT LocationCombo(HostCall& c) {
    namespace b = control_extras;
    LoadLocationCombo(c.block.get(b::dialog), c.block.get(b::control_id), c.block.get(b::extras));
    return 0;
}

LRESULT Table88Combo(HostCall& c) {
    namespace b = control_extras;
    LoadTable88Combo(c.block.get(b::dialog), c.block.get(b::control_id), c.block.get(b::extras));
    return 0;
}

LRESULT GoToTargetCombo(HostCall& c) {
    namespace b = mode_extras;
    // The two fields have neutral names because DecisionCombo uses the same layout. Each loader
    // gives them their meaning.
    LoadGoToTargetCombo(c.block.get(b::dialog), c.block.get(b::first), c.block.get(b::second));
    return 0;
}

LRESULT DecisionCombo(HostCall& c) {
    namespace b = mode_extras;
    LoadDecisionCombo(c.block.get(b::dialog), c.block.get(b::first), c.block.get(b::second));
    return 0;
}

LRESULT Table95Combo(HostCall& c) {
    LoadTable95Combo(c.block.get(dialog_control::dialog), c.block.get(dialog_control::control_id));
    return 0;
}

// Launchers of the object-fields library and the organisation dialogs.
LRESULT RolesSheet(HostCall& c) {
    // The function takes the kind before the owner, the reverse of most launchers below.
    // ResourcePool follows the same order with the same block.
    ShowRolesSheet(c.block.get(owner_kind::kind), c.block.get(owner_kind::owner));
    return 0;
}

LRESULT ResourcePool(HostCall& c) {
    ShowResourcePoolDialog(c.block.get(owner_kind::kind), c.block.get(owner_kind::owner));
    return 0;
}

template <int32_t (*Launcher)(HWND, int32_t)>
LRESULT OwnerValueLauncher(HostCall& c) {
    // One body serves the launchers that take an owner and one value: 2140, 2191, 2193 and 2210
    // differ just in the template argument. The launcher's return value is dropped.
    Launcher(c.block.get(owner_flag::owner), c.block.get(owner_flag::value));
    return 0;
}

LRESULT DataFieldsDialog(HostCall& c) {
    namespace b = owner_two_values;
    // Reached by two numbers, 2175 and 2215, with the same block, so a change here shows in both.
    ShowDataFieldsDialog(c.block.get(b::owner), c.block.get(b::first), c.block.get(b::second));
    return 0;
}

LRESULT CodeList(HostCall& c) {
    namespace b = code_list;
    // The list kind goes first, ahead of the owner window, and the two remaining values follow in
    // block order.
    ShowCodeListDialogFor(c.block.get(b::list_kind), c.block.get(b::owner), c.block.get(b::first),
                          c.block.get(b::second));
    return 0;
}

LRESULT ExternalEntity(HostCall& c) {
    // The caller has no say in the first argument, which is fixed at 0. The block supplies just
    // the owner window.
    OpenExternalEntityDialog(0, c.block.get(owner_only::owner));
    return 0;
}

LRESULT CalendarDialog(HostCall& c) {
    RunCalendarDialog(c.block.get(owner_only::owner));
    return 0;
}

LRESULT CurrencyAdd(HostCall& c) {
    ShowCurrencyAddDialog(c.block.get(owner_only::owner));
    return 0;
}

LRESULT BrowseAttachment(HostCall& c) {
    namespace b = browse_attachment;
    auto* path = static_cast<char*>(c.block.get(b::path));
    // The path field is an address in the caller's memory that the browser receives as writable
    // text. Without it no dialog opens and the result field is set to 0, so the field is written
    // in both cases.
    c.block.set(b::result, path != nullptr ? BrowseAttachmentFile(c.block.get(b::owner), path, c.block.get(b::type)) : 0);
    return 0;
}

LRESULT NotesPlain(HostCall& c) {
    // The record is edited through its address, so a null one skips the dialog. NotesWithOwner
    // uses the same block and the same test but opens the other notes dialog.
    if (auto* record = static_cast<uint8_t*>(c.block.get(owner_record::record))) {
        ShowNotesDialogPlain(c.block.get(owner_record::owner), record);
    }
    return 0;
}

LRESULT NotesWithOwner(HostCall& c) {
    if (auto* record = static_cast<uint8_t*>(c.block.get(owner_record::record))) {
        ShowNotesDialog(c.block.get(owner_record::owner), record);
    }
    return 0;
}

LRESULT DocumentFile(HostCall& c) {
    // No path means nothing to open: the service returns quietly and the caller gets no sign of
    // it. UmlModeller and FormDesigner treat a missing text in the same way.
    if (auto* path = static_cast<const char*>(c.block.get(path_owner::path))) {
        OpenDocumentFile(c.block.get(path_owner::owner), path);
    }
    return 0;
}

LRESULT UmlModeller(HostCall& c) {
    if (auto* path = static_cast<const char*>(c.block.get(path_owner::path))) {
        StartUmlModeller(c.block.get(path_owner::owner), path);
    }
    return 0;
}

LRESULT BitmapLibrary(HostCall& c) {
    OpenBitmapLibrary(c.block.get(owner_flag::owner), c.block.get(owner_flag::value));
    return 0;
}

LRESULT AttachDocument(HostCall& c) {
    namespace b = attach_document;
    // The type selects how the document is attached, and the option is passed on as it came. No
    // outcome is reported.
    AttachDocumentByType(c.block.get(b::owner), c.block.get(b::type), c.block.get(b::option));
    return 0;
}

LRESULT StructureList(HostCall& c) {
    namespace b = owner_two_values;
    OpenStructureListDialog(c.block.get(b::owner), c.block.get(b::first), c.block.get(b::second));
    return 0;
}

LRESULT UsedInProcesses(HostCall& c) {
    namespace b = owner_two_values;
    // Shares its layout with StructureList and DataFieldsDialog, so first and second mean
    // something different for each of the three.
    ShowUsedInProcessesDialog(c.block.get(b::owner), c.block.get(b::first), c.block.get(b::second));
    return 0;
}

LRESULT FormDesigner(HostCall& c) {
    if (auto* name = static_cast<const char*>(c.block.get(form_designer::form_name))) {
        StartFormDesigner(c.block.get(form_designer::owner), name);
    }
    return 0;
}

LRESULT ProcedureReport(HostCall& c) {
    WriteProcedureReportFor(c.block.get(procedure_report::owner), c.block.get(procedure_report::process_id));
    return 0;
}

LRESULT FieldTreeClass(HostCall& c) {
    // Here the caller supplies both the instance and the class name. A null name registers
    // nothing.
    if (auto* name = static_cast<const char*>(c.block.get(register_class::class_name))) {
        RegisterFieldTreeHostClass(c.block.get(register_class::instance), name);
    }
    return 0;
}

LRESULT FieldTree(HostCall& c) {
    namespace b = field_tree;
    // The value is widened to WPARAM for the call, and the block's reply and mode fields go around
    // it in this order.
    ShowFieldTreeInHost(c.block.get(b::reply), static_cast<WPARAM>(c.block.get(b::value)), c.block.get(b::mode));
    return 0;
}

LRESULT DestroyTree(HostCall&) {
    // Takes no arguments, so it acts on a tree that is remembered outside this function.
    // FieldTreeFill relies on such state as well.
    DestroyLinkCheckTree();
    return 0;
}

LRESULT AddLink(HostCall& c) {
    // The answer of the insertion is stored in the block. RemoveLink uses the same layout but
    // leaves the result field alone.
    c.block.set(tree_link::result, AddTreeLink(c.block.get(tree_link::parent), c.block.get(tree_link::item)));
    return 0;
}

// The block carries no position: the first link of the pair goes.
LRESULT RemoveLink(HostCall& c) {
    RemoveTreeLink(c.block.get(tree_link::parent), c.block.get(tree_link::item), -1);
    return 0;
}

LRESULT FieldTreeFill(HostCall&) {
    FillFieldTree();
    return 0;
}

LRESULT FormLayout(HostCall& c) {
    namespace b = form_layout;
    // Turns an address field into a byte pointer, so that the three tables of the layout can be
    // passed without repeating the cast. A null address stays null.
    auto address = [&](auto field) { return static_cast<uint8_t*>(c.block.get(field)); };
    InitFormControlLayout(c.block.get(b::dialog), address(b::layout), address(b::cells), address(b::columns),
                          c.block.get(b::row_count));
    return 0;
}

LRESULT GeneralChild(HostCall& c) {
    namespace b = general_child;
    // The kind is cut down to one character, and the handle of the new child goes back in the
    // block's window field.
    c.block.set(b::window, CreateGeneralPurposeChild(c.block.get(b::parent), static_cast<char>(c.block.get(b::kind))));
    return 0;
}

LRESULT CloseOrg(HostCall& c) {
    // The block consists of the answer: the caller provides room for one value and finds the
    // outcome of closing there.
    c.block.set(out_value::value, CloseOrganisation());
    return 0;
}

LRESULT OpenOrgByPath(HostCall& c) {
    OpenOrganizationByPath(static_cast<const char*>(c.block.get(org_path::path)));
    return 0;
}

// The integration-server applications dialog of the integration library, over the block's owner and
// with the block's host communication window.
LRESULT ApplicationsDialog(HostCall& c) {
    namespace b = host_block::applications_dialog;
    // The first argument is fixed at 0. Both windows come from the block and are converted to
    // handles here, owner first and host second.
    CallJyApplicationsDlg(0, static_cast<HWND>(c.block.get(b::owner)), static_cast<HWND>(c.block.get(b::host)));
    return 0;
}

// Several layouts recur in this table, so an entry must pair its function with the layout that the
// function's own field names come from. Export options (1343 and 4175) and data fields (2175 and
// 2215) are each listed under two numbers, and both entries of a pair need the same change.
constexpr HostServiceEntry kDialogServiceEntries[] = {
    {1125, HostArgs::Values, kNoBlockSize, HoverTip},
    {1338, HostArgs::ValuesBlock, instruction_sheet_tree::size, InstructionSheetTree},
    {1343, HostArgs::ValuesBlock, host_block::export_options::size, ExportOptions},
    {1425, HostArgs::Values, kNoBlockSize, ProcessNotes},
    {1926, HostArgs::Values, kNoBlockSize, ListCurrentProcess},
    {1927, HostArgs::Values, kNoBlockSize, SelectedObjectElement},
    {1928, HostArgs::Values, kNoBlockSize, CurrentKind},
    {1936, HostArgs::Values, kNoBlockSize, TreeHostClass},
    {2032, HostArgs::Block, choose_colour::size, ChooseColour},
    {2036, HostArgs::Block, catalogue_box::size, CatalogErrorBox},
    {2037, HostArgs::Block, dialog_control::size, DurationUnits},
    {2038, HostArgs::Block, duration_controls::size, DurationControls},
    {2039, HostArgs::Block, selection_key::size, ComboKey},
    {2043, HostArgs::Block, dialog_control::size, CalendarCombo},
    {2047, HostArgs::Block, form_layout::size, FormLayout},
    {2052, HostArgs::Block, resource_combo::size, ResourceCombo},
    {2053, HostArgs::Block, selection_key::size, ListKey},
    {2054, HostArgs::Block, list_add_mode::size, ToggleAddMode},
    {2056, HostArgs::Block, list_add_mode::size, ListButtons},
    {2057, HostArgs::Block, attachment_name::size, AttachmentName},
    {2059, HostArgs::Block, catalogue_box::size, CatalogOkCancelBox},
    {2073, HostArgs::Block, owner_kind::size, RolesSheet},
    {2074, HostArgs::Block, data_field_combo::size, DataFieldCombo},
    {2079, HostArgs::Block, keyed_combo::size, OrgUnitCombo},
    {2080, HostArgs::Block, owner_only::size, ExternalEntity},
    {2084, HostArgs::Block, employee_combo::size, EmployeeCombo},
    {2085, HostArgs::Block, list_add_mode::size, SwitchAddMode},
    {2086, HostArgs::Block, owner_only::size, CalendarDialog},
    {2091, HostArgs::Block, keyed_combo::size, Table6ByKind},
    {2094, HostArgs::Block, browse_attachment::size, BrowseAttachment},
    {2098, HostArgs::Block, catalogue_box::size, CatalogWarningBox},
    {2099, HostArgs::NoBlock, kNoBlockSize, DestroyTree},
    {2100, HostArgs::Block, tree_link::size, AddLink},
    {2101, HostArgs::Block, tree_link::size, RemoveLink},
    {2102, HostArgs::NoBlock, kNoBlockSize, FieldTreeFill},
    {2104, HostArgs::Block, dialog_only::size, CurrencyCombo},
    {2105, HostArgs::Block, amount_control::size, CostAmount},
    {2107, HostArgs::Block, owner_only::size, CurrencyAdd},
    {2109, HostArgs::Block, owner_record::size, NotesPlain},
    {2110, HostArgs::Block, dialog_list_kind::size, Table6List},
    {2117, HostArgs::Block, keyed_combo::size, Table6ByGroup},
    {2119, HostArgs::Block, path_owner::size, DocumentFile},
    {2121, HostArgs::Block, dialog_list_kind::size, PhiTypeCombo},
    {2126, HostArgs::Block, owner_flag::size, BitmapLibrary},
    {2128, HostArgs::Block, attach_document::size, AttachDocument},
    {2130, HostArgs::Block, owner_two_values::size, StructureList},
    {2131, HostArgs::Block, owner_record::size, NotesWithOwner},
    {2133, HostArgs::Block, owner_two_values::size, UsedInProcesses},
    {2134, HostArgs::Block, process_combo::size, ProcessCombo},
    {2136, HostArgs::Block, procedure_combo::size, ProcedureCombo},
    {2137, HostArgs::Block, register_class::size, FieldTreeClass},
    {2138, HostArgs::Block, field_tree::size, FieldTree},
    {2139, HostArgs::Block, control_extras::size, LocationCombo},
    {2140, HostArgs::Block, owner_flag::size, OwnerValueLauncher<ShowLocationDialog>},
    {2148, HostArgs::Block, mode_extras::size, GoToTargetCombo},
    {2149, HostArgs::Block, dialog_only::size, PhiCombo},
    {2150, HostArgs::Block, mode_extras::size, DecisionCombo},
    {2152, HostArgs::Block, amount_control::size, PercentControl},
    {2156, HostArgs::Block, control_extras::size, Table88Combo},
    {2165, HostArgs::Block, path_owner::size, UmlModeller},
    {2169, HostArgs::Block, form_designer::size, FormDesigner},
    {2170, HostArgs::Block, procedure_report::size, ProcedureReport},
    {2171, HostArgs::Block, dialog_control::size, Table95Combo},
    {2175, HostArgs::Block, owner_two_values::size, DataFieldsDialog},
    {2176, HostArgs::Block, general_child::size, GeneralChild},
    {2191, HostArgs::Block, owner_flag::size, OwnerValueLauncher<ShowOrgUnitSheet>},
    {2193, HostArgs::Block, owner_flag::size, OwnerValueLauncher<ShowEmployeeSheet>},
    {2194, HostArgs::Block, code_list::size, CodeList},
    {2202, HostArgs::Block, out_value::size, CloseOrg},
    {2203, HostArgs::Block, org_path::size, OpenOrgByPath},
    {2209, HostArgs::Block, owner_kind::size, ResourcePool},
    {2210, HostArgs::Block, owner_flag::size, OwnerValueLauncher<ShowApplicationsSheet>},
    {2215, HostArgs::Block, owner_two_values::size, DataFieldsDialog},
    {2216, HostArgs::Block, applications_dialog::size, ApplicationsDialog},
    {4175, HostArgs::ValuesBlock, host_block::export_options::size, ExportOptions},
    {4215, HostArgs::Values, kNoBlockSize, EngineValidation},
};

}  // namespace

// Hands out a view of the static table without copying it, so the caller has nothing to release.
std::span<const HostServiceEntry> DialogHostServices() { return kDialogServiceEntries; }
