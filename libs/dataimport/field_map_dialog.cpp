// The field-mapping dialog of the import wizard and the skip-record question.
#include "libs/dataimport/field_map_dialog.h"

#include "libs/dataimport/import_wizard.h"
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

constexpr const char* kMapTemplate = "IDD_IMPORTDATADLG";
constexpr int kSkipTemplate = 120;
constexpr int kSkipText = 106;
constexpr int32_t kPhiTypeTable = 11;

constexpr std::pair<const char*, int32_t> kResourceTypes[] = {
    {"Equipment", 0}, {"Consumable", 1}, {"Role", 2}, {"Software", 3}, {"Facility", 4},
    {"Machine", 5},   {"Tool", 6},       {"General service", 7}, {"Com. service", 8},
};

void RegisterMapTemplate() {
    static bool registered = false;
    if (registered) return;
    using namespace map_id;
    static const DialogItem items[] = {
        {-1, "Static", "&Source Table", SS_LEFT, 10, 10, 60, 10},
        {SourceName, "Static", "", SS_LEFT, 75, 10, 200, 10},
        {-1, "Static", "&Destination ", SS_LEFT, 10, 26, 60, 10},
        {Destinations, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 75, 24, 120, 120},
        {SourcePlace, "Static", "", SS_LEFT, 10, 60, 128, 110},
        {DestinationPlace, "Static", "", SS_LEFT, 148, 60, 128, 110},
        {TypeLabel, "Static", "Resource Type :", SS_LEFT, 10, 44, 60, 10, 0, true},
        {TypeCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 75, 42, 120, 120, 0, true},
        {Previous, "Button", "< &Previous", BS_PUSHBUTTON | WS_TABSTOP, 76, 190, 60, 14},
        {IDOK, "Button", "&Finish", BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 190, 60, 14},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 216, 190, 60, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Import (Field Mapping)";
    dialog.cx = 286;
    dialog.cy = 214;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kMapTemplate, dialog);
    registered = true;
}

void RegisterSkipTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kSkipText, "Edit", "", ES_LEFT | ES_MULTILINE | ES_READONLY | WS_BORDER, 7, 7, 220, 30},
        {kSkipYes, "Button", "&Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 44, 65, 14},
        {kSkipYesToAll, "Button", "Yes to &All", BS_PUSHBUTTON | WS_TABSTOP, 84, 44, 65, 14},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 162, 44, 65, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Brevalto Error";
    dialog.cx = 234;
    dialog.cy = 65;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kSkipTemplate), dialog);
    registered = true;
}

INT_PTR SkipDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_CTLCOLORBTN && message <= WM_CTLCOLORSTATIC) return ImportDialogColour(message, wParam);
    if (WizardDialogLook(dialog, message, wParam, lParam, nullptr)) return TRUE;
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, kSkipText, reinterpret_cast<const char*>(lParam));
        return TRUE;
    }
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        if (id == kSkipYes || id == kSkipYesToAll || id == IDCANCEL) {
            EndDialog(dialog, id == IDCANCEL ? kSkipCancel : id);
            return TRUE;
        }
    }
    return FALSE;
}

constexpr int32_t kMapFramed[] = {map_id::Destinations, map_id::SourcePlace, map_id::DestinationPlace, 0};

INT_PTR MapDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_CTLCOLORBTN && message <= WM_CTLCOLORSTATIC) return ImportDialogColour(message, wParam);
    if (WizardDialogLook(dialog, message, wParam, lParam, kMapFramed)) return TRUE;
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* map = reinterpret_cast<CFieldMapDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return map ? map->Handle(dialog, message, wParam, lParam) : FALSE;
}

RECT PlaceOf(HWND dialog, int id) {
    RECT r{0, 0, 0, 0};
    HWND frame = GetDlgItem(dialog, id);
    GetWindowRect(frame, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

int32_t AskSkipRecord(HWND owner, const std::string& message) {
    RegisterSkipTemplate();
    const INT_PTR answer = DialogBoxParamA(0, MAKEINTRESOURCE(kSkipTemplate), owner, SkipDialogProc,
                                           reinterpret_cast<LPARAM>(message.c_str()));
    return answer == kSkipYes || answer == kSkipYesToAll ? static_cast<int32_t>(answer) : kSkipCancel;
}

int32_t CFieldMapDialog::Run(HWND owner) {
    RegisterMapTemplate();
    owner_ = owner;
    const INT_PTR result = DialogBoxParamA(0, kMapTemplate, owner, MapDialogProc, reinterpret_cast<LPARAM>(this));
    if (result == kWizardFinish || result == kWizardPrevious) return static_cast<int32_t>(result);
    if (result == -1) ShowImportError(owner, "The field mapping window could not be opened.");
    return kWizardCancel;
}

void CFieldMapDialog::End(int32_t result) {
    if (owner_) {
        EnableWindow(owner_, TRUE);
        SetActiveWindow(owner_);
    }
    writer_.reset();
    sourceList_.reset();
    destinationList_.reset();
    EndDialog(dialog_, result);
}

bool CFieldMapDialog::Init(HWND dialog) {
    dialog_ = dialog;
    if (owner_) EnableWindow(owner_, FALSE);
    destinationList_ = std::make_unique<DecList>(dialog, PlaceOf(dialog, map_id::DestinationPlace), std::vector<DecListItem>{});
    std::vector<DecListItem> fields;
    for (const SourceField& f : source_.Fields()) fields.push_back({f.name, static_cast<int32_t>(fields.size())});
    sourceList_ = std::make_unique<DecList>(dialog, PlaceOf(dialog, map_id::SourcePlace), fields);
    if (!sourceList_->Created() || !destinationList_->Created()) {
        ShowImportError(dialog, "The pick lists could not be made.");
        End(kWizardCancel);
        return false;
    }
    SetDlgItemTextA(dialog, map_id::SourceName, source_.FileName().c_str());
    HWND destinations = GetDlgItem(dialog, map_id::Destinations);
    for (int32_t d = 0; d < kDestinationCount; ++d) {
        if (d == kVariablesDestination) continue;
        const LRESULT at = SendMessageA(destinations, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Destination(d).name));
        SendMessageA(destinations, CB_SETITEMDATA, static_cast<WPARAM>(at), d);
    }
    File phiTypes(kPhiTypeTable, 6);
    if (!phiTypes.Open()) {
        ShowImportError(dialog, "Could not open internal files");
        End(kWizardCancel);
        return false;
    }
    phiTypes.SetCurrIndex(0);
    for (int32_t ok = phiTypes.FirstRecord(); ok; ok = phiTypes.NextRecord()) {
        char* code = phiTypes.GetFieldAsString(0);
        char* name = phiTypes.GetFieldAsString(1);
        if (code && name) {
            std::string text(name);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            phiTypes_.push_back({text, static_cast<uint8_t>(code[0])});
        }
        ReleaseTypedOutput(code);
        ReleaseTypedOutput(name);
    }
    phiTypes.Close();
    return true;
}

void CFieldMapDialog::ChooseDestination() {
    HWND destinations = GetDlgItem(dialog_, map_id::Destinations);
    const LRESULT at = SendMessageA(destinations, CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    const auto chosen = static_cast<int32_t>(SendMessageA(destinations, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    if (chosen == destination_ && writer_) return;  // the same destination keeps its mapping
    destinationList_->Clear();
    writer_.reset();
    destination_ = chosen;
    auto writer = std::make_unique<CDestinationWriter>(chosen, defaults_);
    if (!writer->OpenDestination()) {
        ShowImportError(dialog_, "Couldn't Open Table");
        destination_ = -1;
        return;
    }
    writer_ = std::move(writer);
    std::vector<DecListItem> items;
    for (const DestinationField* f : writer_->Offered()) items.push_back({f->name, static_cast<int32_t>(items.size())});
    destinationList_->SetItems(items);
    HWND types = GetDlgItem(dialog_, map_id::TypeCombo);
    HWND label = GetDlgItem(dialog_, map_id::TypeLabel);
    SendMessageA(types, CB_RESETCONTENT, 0, 0);
    if (chosen == kResourcesDestination || chosen == kPhisDestination) {
        const bool resources = chosen == kResourcesDestination;
        std::vector<std::pair<std::string, int32_t>> entries;
        if (resources)
            for (const auto& [name, code] : kResourceTypes) entries.push_back({name, code});
        else
            entries = phiTypes_;
        for (const auto& [name, code] : entries) {
            const LRESULT i = SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageA(types, CB_SETITEMDATA, static_cast<WPARAM>(i), code);
        }
        const std::string selected = resources ? "Software" : entries.empty() ? "" : entries.front().first;
        SendMessageA(types, CB_SETCURSEL,
                     static_cast<WPARAM>(SendMessageA(types, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(selected.c_str()))),
                     0);
        writer_->SetTypeDefault(resources ? 3 : entries.empty() ? 0 : entries.front().second);
        SetWindowTextA(label, resources ? "Resource Type :" : "Phi Type :");
        ShowWindow(types, SW_SHOW);
        ShowWindow(label, SW_SHOW);
        EnableWindow(types, !entries.empty());
        EnableWindow(label, !entries.empty());
    } else {
        ShowWindow(types, SW_HIDE);
        ShowWindow(label, SW_HIDE);
    }
}

void CFieldMapDialog::ChooseType() {
    HWND types = GetDlgItem(dialog_, map_id::TypeCombo);
    const LRESULT at = SendMessageA(types, CB_GETCURSEL, 0, 0);
    if (at < 0 || !writer_) return;
    writer_->SetTypeDefault(static_cast<int32_t>(SendMessageA(types, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

void CFieldMapDialog::Finish() {
    if (!writer_) {
        ShowImportError(dialog_, "No Destination Selected");
        return;
    }
    const std::vector<int32_t> sourceRows = sourceList_->GetRowValues();
    const std::vector<int32_t> destinationRows = destinationList_->GetRowValues();
    const auto& offered = writer_->Offered();
    for (size_t i = 0; i < offered.size(); ++i) {
        if (!(offered[i]->flags & kMustMap)) continue;
        if (std::find(destinationRows.begin(), destinationRows.end(), static_cast<int32_t>(i)) == destinationRows.end()) {
            ShowImportError(dialog_, "There Are Fields that Must be Exported");
            return;
        }
    }
    std::vector<MappingPair> pairs;
    const size_t rows = std::max(sourceRows.size(), destinationRows.size());
    for (size_t i = 0; i < rows; ++i) {
        const int32_t s = i < sourceRows.size() ? sourceRows[i] : -1;
        const int32_t d = i < destinationRows.size() ? destinationRows[i] : -1;
        if (s < 0 && d < 0) continue;
        if (s < 0 || d < 0) {
            ShowImportError(dialog_, "Not all fields are mapped");
            return;
        }
        pairs.push_back({s, d});
    }
    const MappedReads readAs = MappedReadTypes(source_, offered, pairs);
    if (readAs.misfit) {
        ShowImportError(dialog_, std::string(readAs.misfit->name) + " type missmatch");
        return;
    }
    if (destination_ == kPhisDestination && phiTypes_.empty() &&
        std::none_of(pairs.begin(), pairs.end(), [&](const MappingPair& p) { return offered[static_cast<size_t>(p.offeredField)]->column == 6; }))
        return;
    for (const auto& [field, type] : readAs.reads) source_.ReadFieldAs(field, type);
    if (destination_ == kChoicesDestination) {
        writer_->CloseDestination();
        WriteChoices(source_, pairs);
    } else {
        writer_->WriteRecords(
            source_, pairs, [this](const std::string& message) { return AskSkipRecord(dialog_, message); },
            [this](const std::string& message) { ShowImportError(dialog_, message); });
    }
    End(kWizardFinish);
}

INT_PTR CFieldMapDialog::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: Init(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case map_id::Destinations:
                    if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_SELENDOK) ChooseDestination();
                    return TRUE;
                case map_id::TypeCombo:
                    if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_SELENDOK) ChooseType();
                    return TRUE;
                case IDOK: Finish(); return TRUE;
                case map_id::Previous: End(kWizardPrevious); return TRUE;
                case IDCANCEL: End(kWizardCancel); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}
