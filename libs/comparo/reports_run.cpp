// The progress dialog "Processing Reports . . . ." and the run it does in its first paint: the
// template copied to its target, read, filled and written; the summary and comparison exports.
#include "libs/comparo/comparo.h"
#include "libs/comparo/reports_run.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kRunCaption = "Norvik Velmora Kestrelle";

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string ReadFailureText(const std::string& path, int32_t code) {
    switch (code) {
    case workbook_error::NotAWorkbook: return path + " is not a workbook";
    case workbook_error::Damaged: return path + " is damaged";
    case workbook_error::TooLarge: return path + " is too large to read";
    default: return path + " cannot be read";
    }
}

void ShowRunMessage(ProcessingReports& r, const std::string& text) {
    MessageBoxA(r.dialog, text.c_str(), kRunCaption, MB_OK | MB_ICONSTOP);
}

// Reads a template from the program folder into the output workbook. The target is written only
// once the workbook is complete, so a run that fails leaves it as it was.
void OpenTemplate(ProcessingReports& r, const char* name) {
    const std::string path = ComparoProgramFolder() + name;
    r.loadedFile.clear();  // the output workbook was filled since any earlier read
    r.loadedInto = nullptr;
    try {
        OpenWorkbookFile(r, r.output, path);
    } catch (const ReportRunFailure& failure) {
        throw ReportRunFailure(comparo_status::NoTemplate, failure.what());
    }
    r.loadedFile.clear();
    r.loadedInto = nullptr;
}

int32_t MakeSummary(ProcessingReports& r, const std::string& folder, const std::string& target) {
    OpenTemplate(r, "Analysis.xlsx");
    int32_t result = FillSummaryWorkbook(r, folder);
    r.fileLoaded = true;
    SaveWorkbook(r, r.output, target);
    return result;
}

int32_t MakeComparison(ProcessingReports& r, const std::string& w1, const std::string& w2) {
    OpenTemplate(r, "Compare.xlsx");
    if (!CheckSameTimeUnit(r, w1, w2)) {
        // Different time units: the output is the unfilled template.
        r.fileLoaded = true;
        SaveWorkbook(r, r.output, r.outputFile);
        return comparo_status::UnitsDiffer;
    }
    FillComparisonWorkbook(r, w1, w2);
    r.fileLoaded = true;
    SaveWorkbook(r, r.output, r.outputFile);
    return comparo_status::Done;
}

INT_PTR CALLBACK ReportsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* r = reinterpret_cast<ProcessingReports*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        r = reinterpret_cast<ProcessingReports*>(lParam);
        r->dialog = dialog;
        SendDlgItemMessageA(dialog, reports_dialog::kProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        r->firstPaintPending = true;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        if (r && r->firstPaintPending) {
            r->firstPaintPending = false;
            ShowWindow(GetDlgItem(dialog, reports_dialog::kClose), SW_HIDE);
            RunReports(*r);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void RegisterReportsTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {reports_dialog::kStepText, "Static", "", SS_CENTER | SS_CENTERIMAGE, 7, 7, 249, 36},
        {IDC_STATIC, "Static", "0 %", SS_LEFT, 9, 55, 20, 8},
        {IDC_STATIC, "Static", "50 %", SS_LEFT, 117, 57, 20, 8},
        {IDC_STATIC, "Static", "100 %", SS_LEFT, 229, 55, 24, 8},
        {reports_dialog::kProgress, PROGRESS_CLASSA, nullptr, PBS_SMOOTH | WS_BORDER, 7, 69, 249, 17},
        {reports_dialog::kClose, "Button", "Close", BS_PUSHBUTTON | WS_TABSTOP, 100, 92, 52, 15},
    };
    DialogTemplate dialog;
    dialog.caption = "Processing Reports . . . .";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dialog.cx = 263;
    dialog.cy = 113;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(reports_dialog::kTemplate), dialog);
    registered = true;
}

std::string BoundedText(const char* text) {
    if (!text) return {};
    return std::string(text, strnlen(text, 259));
}

int32_t RunDialog(ProcessingReports& r) {
    RegisterReportsTemplate();
    r.workFolder = SettingsFolder();
    if (!r.workFolder.empty() && r.workFolder.back() != '/') r.workFolder += '/';
    DialogBoxParamA(0, MAKEINTRESOURCE(reports_dialog::kTemplate), 0, ReportsDialogProc, reinterpret_cast<LPARAM>(&r));
    return r.status;
}

}  // namespace

std::string ComparoProgramFolder() { return ProgramFolder(); }

void ShowStep(ProcessingReports& r, const char* text) {
    if (r.dialog) SetDlgItemTextA(r.dialog, reports_dialog::kStepText, text);
}

void ShowProgress(ProcessingReports& r, int32_t percent) {
    if (r.dialog) SendDlgItemMessageA(r.dialog, reports_dialog::kProgress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void EmptyWorkbook(Workbook& book) {
    book.setSheetCount(1);
    book.setSheetName(1, "");
    book.setCurrentSheet(1);
    book.deleteCells(-1, -1, -3, -1, 3);
    book.clear();
}

void OpenWorkbookFile(ProcessingReports& r, Workbook& book, const std::string& path) {
    if (path.empty()) {
        r.loadedFile.clear();
        r.loadedInto = nullptr;
        EmptyWorkbook(book);
        r.fileLoaded = false;
        return;
    }
    r.fileType = 11;
    if (path == r.loadedFile && r.loadedInto == &book) return;
    EmptyWorkbook(book);
    r.fileLoaded = false;
    r.loadedFile = path;
    r.loadedInto = &book;
    int32_t code = book.read(path);
    if (code != workbook_error::None) {
        r.loadedFile.clear();
        r.loadedInto = nullptr;
        throw ReportRunFailure(comparo_status::CannotRead, ReadFailureText(path, code));
    }
    r.fileLoaded = true;
}

int32_t ReadRowCountNote(const std::string& text) {
    std::string lower = LowerCase(text);
    if (lower.empty() || lower.find("not enough memory") == std::string::npos) return -1;
    size_t first = lower.find_first_of("0123456789");
    if (first == std::string::npos) return -1;
    int64_t value = 0;
    for (size_t i = first; i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])); ++i) {
        value = value * 10 + (lower[i] - '0');
        if (value > kWorkbookMaxRow) return kWorkbookMaxRow;
    }
    return static_cast<int32_t>(value);
}

void LoadWorkbook(ProcessingReports& r, Workbook& book, const std::string& path) {
    OpenWorkbookFile(r, book, path);
    const std::string note = book.text(1, 1);
    if (!note.empty() && LowerCase(note).find("not enough memory") != std::string::npos) {
        int32_t rows = ReadRowCountNote(note);
        if (rows >= 0) r.caseRows = rows;
    } else {
        r.caseRows = r.caseRowsCap;
    }
}

void SaveWorkbook(ProcessingReports& r, Workbook& book, const std::string& path) {
    if (!r.fileLoaded || r.outputFile.empty()) return;
    r.fileType = 11;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    if (book.write(path) != workbook_error::None) {
        throw ReportRunFailure(comparo_status::CannotWrite, "Cannot write " + path);
    }
}

int32_t RunReports(ProcessingReports& r) {
    const std::string work = r.workFolder.empty() ? ComparoProgramFolder() : r.workFolder;
    const std::string working1 = work + "temp1~~~.xlsx";
    const std::string working2 = work + "temp2~~~.xlsx";
    size_t separator = LastSeparator(r.outputFile);
    if (separator == std::string::npos) {
        ShowRunMessage(r, "Error Invalid path");
        r.status = comparo_status::InvalidPath;
        return r.status;
    }
    CreateDirectoryA(r.outputFile.substr(0, separator).c_str(), nullptr);
    try {
        if (r.runMode == report_mode::Summary) {
            r.status = MakeSummary(r, r.reportsFolder1, r.outputFile);
        } else if (r.runMode == report_mode::Comparison) {
            r.status = MakeSummary(r, r.reportsFolder1, working1);
            if (r.status == comparo_status::Done) r.status = MakeSummary(r, r.reportsFolder2, working2);
            if (r.status == comparo_status::Done) r.status = MakeComparison(r, working1, working2);
        }
    } catch (const ReportRunFailure& failure) {
        r.status = failure.status;
        ShowRunMessage(r, failure.what());
        return r.status;  // the step text stays; the dialog is closed with Esc
    } catch (const std::exception&) {
        r.status = comparo_status::CannotWrite;
        ShowRunMessage(r, "The reports could not be processed");
        return r.status;
    }
    ShowStep(r, "Processing is Done.. ");
    if (r.dialog) {
        HWND close = GetDlgItem(r.dialog, reports_dialog::kClose);
        ShowWindow(close, SW_SHOW);
        SetFocus(close);
    }
    return r.status;
}

extern "C" int32_t RunSummary(const char* reportsFolder, const char* outputFile) {
    ProcessingReports r;
    r.runMode = report_mode::Summary;
    r.reportsFolder1 = BoundedText(reportsFolder);
    r.outputFile = BoundedText(outputFile);
    return RunDialog(r);
}

extern "C" int32_t RunComparison(const char* reportsFolder1, const char* reportsFolder2, const char* outputFile) {
    ProcessingReports r;
    r.runMode = report_mode::Comparison;
    r.reportsFolder1 = BoundedText(reportsFolder1);
    r.reportsFolder2 = BoundedText(reportsFolder2);
    r.outputFile = BoundedText(outputFile);
    return RunDialog(r);
}

int32_t SystemCharacterSet() {
    const LCID locale = GetSystemDefaultLCID();
    switch (PRIMARYLANGID(LANGIDFROMLCID(locale))) {
    case LANG_ARABIC: return 178;
    case LANG_CHINESE: return locale == 2052 ? 134 : 136;  // other Chinese locales: traditional
    case LANG_HEBREW: return 177;
    case LANG_JAPANESE: return 128;
    case LANG_KOREAN: return 129;
    default: return 0;
    }
}
