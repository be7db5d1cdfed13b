// The data import entry and its wizard: table type, table or file, field mapping; the host is told
// once when an import finished.
#include "libs/dataimport/import_wizard.h"

#include "libs/dataimport/dataimport.h"
#include "libs/dataimport/dbf_source.h"
#include "libs/dataimport/field_map_dialog.h"
#include "libs/dataimport/paradox_source.h"
#include "libs/dataimport/text_source.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <memory>

namespace {

constexpr int kTableTypeTemplate = 300;
constexpr int kTableTypeList = 131;
constexpr UINT kImportFinished = 1874;
constexpr int32_t kBuildNumberSetting = 13;
constexpr int32_t kProductCaptionBuild = 4307;

ImportSettings& Settings() {
    static ImportSettings settings;
    return settings;
}

// The text options of the wizard, kept for the whole run.
struct TextOptions {
    bool headerRow = true;
    int32_t delimiterKind = kTabDelimited;
    char customDelimiter = ';';
    uint8_t qualifier = kNoQualifier;
};

void RegisterTableTypeTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {-1, "Static", "Database Table Types", SS_LEFT, 10, 8, 120, 10},
        {kTableTypeList, "ListBox", nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 10, 20, 160, 60},
        {IDOK, "Button", "Next ->", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 88, 60, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 110, 88, 60, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Import (Select Table Type)";
    dialog.cx = 180;
    dialog.cy = 110;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kTableTypeTemplate), dialog);
    registered = true;
}

constexpr int32_t kTableTypeFramed[] = {kTableTypeList, 0};

INT_PTR TableTypeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_CTLCOLORBTN && message <= WM_CTLCOLORSTATIC) return ImportDialogColour(message, wParam);
    if (WizardDialogLook(dialog, message, wParam, lParam, kTableTypeFramed)) return TRUE;
    HWND list = GetDlgItem(dialog, kTableTypeList);
    if (message == WM_INITDIALOG) {
        const bool database = DatabaseTablesOffered();
        auto add = [&](const char* text, int32_t type) {
            const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), type);
        };
        if (database) add("DBase Files", 0);
        add("Delimited Text Files", 2);
        if (database) add("Paradox Files", 1);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const bool next = LOWORD(wParam) == IDOK || (LOWORD(wParam) == kTableTypeList && HIWORD(wParam) == LBN_DBLCLK);
    if (next) {
        const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (at < 0) {
            ShowImportError(dialog, "You must select a table type");
            return TRUE;
        }
        EndDialog(dialog, 100 + SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// The table type chosen (0 dBase, 1 Paradox, 2 text), or -1 for Cancel.
int32_t ChooseTableType(HWND owner) {
    RegisterTableTypeTemplate();
    const INT_PTR answer = DialogBoxParamA(0, MAKEINTRESOURCE(kTableTypeTemplate), owner, TableTypeProc, 0);
    if (answer == -1) ShowImportError(owner, "The table type window could not be opened.");
    return answer >= 100 && answer <= 102 ? static_cast<int32_t>(answer - 100) : -1;
}

std::unique_ptr<CImportSource> MakeSource(int32_t type, const TextOptions& options) {
    if (type == 0) return std::make_unique<CDbfSource>();
    if (type == 1) return std::make_unique<CParadoxSource>();
    auto text = std::make_unique<CTextSource>();
    text->SetHeaderRow(options.headerRow);
    text->SetDelimiterKind(options.delimiterKind);
    text->SetCustomDelimiter(options.customDelimiter);
    text->SetQualifier(options.qualifier);
    return text;
}

void KeepTextOptions(CImportSource& source, TextOptions& options) {
    auto* text = dynamic_cast<CTextSource*>(&source);
    if (!text) return;
    options.headerRow = text->HeaderRow();
    options.delimiterKind = text->DelimiterKind();
    options.customDelimiter = text->CustomDelimiter();
    options.qualifier = text->Qualifier();
}

// The whole wizard; kWizardFinish when an import was written.
int32_t RunWizard(HWND owner) {
    TextOptions options;
    for (;;) {
        const int32_t type = ChooseTableType(owner);
        if (type < 0) return kWizardCancel;
        std::unique_ptr<CImportSource> source = MakeSource(type, options);
        source->SetOwner(owner);
        for (;;) {
            const int32_t opened = source->Open();
            KeepTextOptions(*source, options);
            if (!opened) {
                if (source->WizardResult() == kWizardCancel) return kWizardCancel;
                if (auto text = source->TakeErrorText()) ShowImportError(owner, *text);
                source->Close();
                break;  // a new table type
            }
            CFieldMapDialog mapping(*source, Settings().defaults);
            const int32_t result = mapping.Run(owner);
            if (result == kWizardPrevious) {
                source->Close();
                continue;  // the same table type, another table or file
            }
            source->Close();
            return result;
        }
    }
}

}  // namespace

ImportSettings ReadImportSettings(const uint8_t* block) {
    ImportSettings s;
    s.dialogBrush = bytes::load_u32(block, 0);
    s.controlBrush = bytes::load_u32(block, 4);
    s.controlBackground = bytes::load_u32(block, 8);
    s.controlText = bytes::load_u32(block, 12);
    s.defaults.hostValueA = bytes::load_i32(block, 16);
    s.defaults.hostValueB = bytes::load_i32(block, 20);
    s.defaults.hostUnitByte = bytes::load_u8(block, 24);
    s.captionFlag = bytes::load_u8(block, 25);
    return s;
}

const ImportSettings& CurrentImportSettings() { return Settings(); }

void ShowImportError(HWND owner, const std::string& text) {
    const char* caption = "";
    if (LibraryHost().RequestGetHostValue(kBuildNumberSetting) >= kProductCaptionBuild)
        caption = "Norvik Velmora Kestrelle Error";
    else if (Settings().captionFlag)
        caption = "Zelt Kestrelle Error";
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONERROR);
}

INT_PTR ImportDialogColour(UINT message, WPARAM wParam) {
    const ImportSettings& s = Settings();
    if (message == WM_CTLCOLORDLG) return static_cast<INT_PTR>(s.dialogBrush);
    if ((message == WM_CTLCOLORBTN || message == WM_CTLCOLORSTATIC) && s.controlBrush) {
        HDC dc = static_cast<HDC>(wParam);
        SetBkColor(dc, s.controlBackground);
        SetTextColor(dc, s.controlText);
        return static_cast<INT_PTR>(s.controlBrush);
    }
    return 0;
}

bool DatabaseTablesOffered() { return GetProfileIntA("Data Import", "DatabaseTables", 1) != 0; }

extern "C" void IVeskD(HWND frame, HWND host, HGLOBAL settings) {
    Settings() = ImportSettings{};
    if (settings) {
        if (const auto* block = static_cast<const uint8_t*>(GlobalLock(settings))) {
            if (GlobalSize(settings) >= static_cast<size_t>(kDataImportSettingsBytes)) Settings() = ReadImportSettings(block);
            GlobalUnlock(settings);
        }
        GlobalFree(settings);
    }
    if (host) LibraryHost().setHostWindow(host);
    if (RunWizard(frame) == kWizardFinish) SendMessageA(LibraryHost().hostWindow(), kImportFinished, 0, 0);
}
