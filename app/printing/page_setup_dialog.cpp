// The dialog "PAGESETUP": one stored page-settings set at a time, chosen in "Page For" (the views of
// table 33, then the fixed sets of the general-purpose windows), with its margins, orientation,
// switches and page order; OK, Update, Preview and Print write its layout chunk, the text buttons
// open the header, legend and footer dialogs. Margins are refused with messages 426 and 427 when
// they leave no room on the page, and stay marked for the next check until they are mended.
#include "app/printing/page_setup_state.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/view_tables.h"
#include "app/printing/page_sets.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr char kPageSetupTemplate[] = "PAGESETUP";
constexpr int kPageFor = 200, kStartingPage = 121;
constexpr int kTopMargin = 201, kBottomMargin = 202, kLeftMargin = 203, kRightMargin = 204;
constexpr int kPortrait = 205, kLandscape = 206;
constexpr int kBorder = 207, kHeaderOn = 211, kLegendOn = 212, kFooterOn = 213, kPrintGrid = 112;
constexpr int kDownThenOver = 119, kAcrossThenDown = 120;
constexpr int kCenterH = 105, kCenterV = 106, kHLines = 107, kVLines = 108, kTotalLines = 109;
constexpr int kUpdate = 104, kHeaderButton = 116, kLegendButton = 117, kFooterButton = 118;
constexpr int kPreviewButton = 110, kPrintButton = 111;
constexpr int kPreviewCommand = 106, kPrintCommand = 107;
constexpr int32_t kMarginsTooWide = 426, kMarginsTooHigh = 427;
constexpr int32_t kWriteBackFailed = 0;
constexpr int32_t kViewDefinitions = 33;
constexpr int32_t kOptionChunkTable = 53;
constexpr int32_t kFontRecordTable = 43;
constexpr int32_t kNoActiveSet = 997;
constexpr int kMarginEdits[] = {kTopMargin, kLeftMargin, kBottomMargin, kRightMargin};

const DialogItem kPageSetupItems[] = {
    {.id = 0, .kind = "Static", .caption = "Page For"},
    {.id = kPageFor, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 0, .kind = "Static", .caption = "Starting Page No."},
    {.id = kStartingPage, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = 0, .kind = "Static", .caption = "Margins"},
    {.id = 0, .kind = "Static", .caption = "Top"},
    {.id = kTopMargin, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = 0, .kind = "Static", .caption = "Left"},
    {.id = kLeftMargin, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = 0, .kind = "Static", .caption = "Bottom"},
    {.id = kBottomMargin, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = 0, .kind = "Static", .caption = "Right"},
    {.id = kRightMargin, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = kPortrait, .kind = "Button", .caption = "&Portrait", .style = BS_AUTORADIOBUTTON | WS_GROUP},
    {.id = kLandscape, .kind = "Button", .caption = "&Landscape", .style = BS_AUTORADIOBUTTON},
    {.id = kBorder, .kind = "Button", .caption = "Border", .style = BS_AUTOCHECKBOX | WS_GROUP},
    {.id = kHeaderOn, .kind = "Button", .caption = "Header", .style = BS_AUTOCHECKBOX},
    {.id = kLegendOn, .kind = "Button", .caption = "Legend", .style = BS_AUTOCHECKBOX},
    {.id = kFooterOn, .kind = "Button", .caption = "Footer", .style = BS_AUTOCHECKBOX},
    {.id = kPrintGrid, .kind = "Button", .caption = "Print Grid", .style = BS_AUTOCHECKBOX},
    {.id = kDownThenOver, .kind = "Button", .caption = "Down, Then Over", .style = BS_AUTORADIOBUTTON | WS_GROUP},
    {.id = kAcrossThenDown, .kind = "Button", .caption = "Across, Then Down", .style = BS_AUTORADIOBUTTON},
    {.id = kCenterH, .kind = "Button", .caption = "Center Horizontally", .style = BS_AUTOCHECKBOX | WS_GROUP},
    {.id = kCenterV, .kind = "Button", .caption = "Center Vertically", .style = BS_AUTOCHECKBOX},
    {.id = kHLines, .kind = "Button", .caption = "Horizontal Lines", .style = BS_AUTOCHECKBOX},
    {.id = kVLines, .kind = "Button", .caption = "Vertical Lines", .style = BS_AUTOCHECKBOX},
    {.id = kTotalLines, .kind = "Button", .caption = "Total Lines", .style = BS_AUTOCHECKBOX},
    {.id = kHeaderButton, .kind = "Button", .caption = "Header", .style = BS_PUSHBUTTON | WS_GROUP},
    {.id = kLegendButton, .kind = "Button", .caption = "Legend", .style = BS_PUSHBUTTON},
    {.id = kFooterButton, .kind = "Button", .caption = "Footer", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON | WS_GROUP},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
    {.id = kUpdate, .kind = "Button", .caption = "&Update", .style = BS_PUSHBUTTON},
    {.id = kPreviewButton, .kind = "Button", .caption = "Preview", .style = BS_PUSHBUTTON},
    {.id = kPrintButton, .kind = "Button", .caption = "Print", .style = BS_PUSHBUTTON},
};

// The fixed sets offered after the views (995 and 994 exist but are not offered).
const PageForEntry kFixedSets[] = {
    {998, "Chart Diagram"}, {999, "Activity Flow Diagram"}, {997, "Diagrams"}, {996, "Qoris Panorel"}, {993, "Expanded Process"},
};
const int32_t kEnsuredFixedSets[] = {999, 998, 997, 996, 995, 994, 993};

const win32::ResetRegistration kResetPageSetup([] { PageSetupState() = PageSetupSession{}; });

void RegisterPageSetupTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Page Setup";
    dialog.items = kPageSetupItems;
    dialog.count = std::size(kPageSetupItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kPageSetupTemplate, dialog);
    registered = true;
}

// The working block as the dialog opens it: nothing set.
PageSettings ZeroedBlock() {
    PageSettings s;
    s.orientation = 0;
    s.scale = 0;
    s.border = s.headerOn = s.legendOn = s.footerOn = 0;
    return s;
}

// The views of table 33 (number at byte 0, name at byte 4).
void AddViewEntries(std::vector<PageForEntry>* list) {
    RepoTableLock lock(kViewDefinitions, 0);
    if (lock.failed()) return;
    WalkLiveRecords(kViewDefinitions, [&](const uint8_t* record) {
        char digits[5] = {}, name[37] = {};
        std::memcpy(digits, record, 4);
        std::memcpy(name, record + 4, 36);
        list->push_back(PageForEntry{std::atoi(digits), name});
    });
}

void ShowMargin(HWND d, int id, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    SetDlgItemTextA(d, id, text);
    SendDlgItemMessageA(d, id, EM_SETMODIFY, FALSE, 0);
}

float ReadMargin(HWND d, int id) {
    char text[64] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    return static_cast<float>(std::strtod(text, nullptr));
}

void Check(HWND d, int id, uint8_t on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
uint8_t Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED ? 1 : 0; }

void ShowWorkingBlock(HWND d) {
    const PageSettings& w = PageSetupState().working;
    ShowMargin(d, kTopMargin, w.topMargin);
    ShowMargin(d, kLeftMargin, w.leftMargin);
    ShowMargin(d, kBottomMargin, w.bottomMargin);
    ShowMargin(d, kRightMargin, w.rightMargin);
    char page[32];
    std::snprintf(page, sizeof page, "%d", w.firstPage);
    SetDlgItemTextA(d, kStartingPage, page);
    CheckRadioButton(d, kPortrait, kLandscape, w.orientation == 1 ? kPortrait : kLandscape);
    CheckRadioButton(d, kDownThenOver, kAcrossThenDown, w.pageOrder == 0 ? kDownThenOver : kAcrossThenDown);
    Check(d, kBorder, w.border);
    Check(d, kHeaderOn, w.headerOn);
    Check(d, kLegendOn, w.legendOn);
    Check(d, kFooterOn, w.footerOn);
    Check(d, kPrintGrid, w.printGrid);
    Check(d, kCenterH, w.centerHorizontally);
    Check(d, kCenterV, w.centerVertically);
    Check(d, kHLines, w.horizontalLines);
    Check(d, kVLines, w.verticalLines);
    Check(d, kTotalLines, w.totalLines);
}

void ReadControls(HWND d) {
    PageSettings& w = PageSetupState().working;
    w.topMargin = ReadMargin(d, kTopMargin);
    w.leftMargin = ReadMargin(d, kLeftMargin);
    w.bottomMargin = ReadMargin(d, kBottomMargin);
    w.rightMargin = ReadMargin(d, kRightMargin);
    char page[32] = {};
    GetDlgItemTextA(d, kStartingPage, page, sizeof page);
    w.firstPage = static_cast<int32_t>(std::strtod(page, nullptr));
    w.orientation = Checked(d, kPortrait) ? 1 : 2;
    w.pageOrder = Checked(d, kDownThenOver) ? 0 : 1;
    w.border = Checked(d, kBorder);
    w.headerOn = Checked(d, kHeaderOn);
    w.legendOn = Checked(d, kLegendOn);
    w.footerOn = Checked(d, kFooterOn);
    w.printGrid = Checked(d, kPrintGrid);
    w.centerHorizontally = Checked(d, kCenterH);
    w.centerVertically = Checked(d, kCenterV);
    w.horizontalLines = Checked(d, kHLines);
    w.verticalLines = Checked(d, kVLines);
    w.totalLines = Checked(d, kTotalLines);
}

// 0 when the margins fit, 1 left and right, 2 top and bottom.
int32_t CheckMargins(HWND d) {
    bool changed = false;
    for (int id : kMarginEdits) changed = changed || SendDlgItemMessageA(d, id, EM_GETMODIFY, 0, 0) != 0;
    if (!changed) return 0;
    const float top = ReadMargin(d, kTopMargin), left = ReadMargin(d, kLeftMargin);
    const float bottom = ReadMargin(d, kBottomMargin), right = ReadMargin(d, kRightMargin);
    for (int id : kMarginEdits) SendDlgItemMessageA(d, id, EM_SETMODIFY, FALSE, 0);
    int32_t error = 0;
    if (left > 1.0f || right > 1.0f) error = 1;
    else if (top > 1.0f || bottom > 1.0f) error = 2;
    if (error == 0) {
        if (HDC dc = CreateDefaultPrinterDC()) {
            const double width = static_cast<double>(GetDeviceCaps(dc, HORZRES)) / GetDeviceCaps(dc, LOGPIXELSX);
            const double height = static_cast<double>(GetDeviceCaps(dc, VERTRES)) / GetDeviceCaps(dc, LOGPIXELSY);
            DeleteDC(dc);
            if (left + right >= width) error = 1;
            else if (top + bottom >= height) error = 2;
        }
    }
    // Refused margins stay marked, so that the next OK checks them again.
    if (error != 0)
        for (int id : kMarginEdits) SendDlgItemMessageA(d, id, EM_SETMODIFY, TRUE, 0);
    return error;
}

bool MarginsAccepted(HWND d) {
    const int32_t error = CheckMargins(d);
    if (error == 0) return true;
    ShowCatalogError(d, error == 1 ? kMarginsTooWide : kMarginsTooHigh, 0);
    return false;
}

void LoadSelected(HWND d, size_t index) {
    PageSetupSession& s = PageSetupState();
    if (index >= s.pageFor.size()) return;
    s.currentSet = s.pageFor[index].set;
    LoadPageSettings(s.currentSet, &s.working);
    SendDlgItemMessageA(d, kPageFor, CB_SETCURSEL, index, 0);
    ShowWorkingBlock(d);
}

void OnInitPageSetup(HWND d, LPARAM param) {
    PageSetupSession& s = PageSetupState();
    s = PageSetupSession{};
    s.working = ZeroedBlock();
    // Update keeps a set and goes on; where nothing can be kept it is not offered.
    if (!ViewFileWritable()) ShowWindow(GetDlgItem(d, kUpdate), SW_HIDE);
    AddViewEntries(&s.pageFor);
    const size_t views = s.pageFor.size();
    for (const PageForEntry& e : kFixedSets) s.pageFor.push_back(e);
    for (const PageForEntry& e : s.pageFor) SendDlgItemMessageA(d, kPageFor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    s.opening = TakePageSetsImage();
    for (size_t i = 0; i < views; ++i) EnsurePageSettingsSet(s.pageFor[i].set, &s.working);
    for (int32_t set : kEnsuredFixedSets) EnsurePageSettingsSet(set, &s.working);

    int32_t current = ActivePageSetNumber();
    bool printable = param != 1;
    if (current == -1) {
        current = kNoActiveSet;
        printable = false;
    }
    EnableWindow(GetDlgItem(d, kPreviewButton), printable);
    EnableWindow(GetDlgItem(d, kPrintButton), printable);
    size_t index = 0;
    for (size_t i = 0; i < s.pageFor.size(); ++i)
        if (s.pageFor[i].set == current) {
            index = i;
            break;
        }
    LoadSelected(d, index);
}

void EndWithWriteBack(HWND d, INT_PTR result) {
    WriteBackFontTable();
    const int32_t status = WriteBackOptionTable();
    if (status != 0) {
        ShowCatalogError(d, kWriteBackFailed, status);
        EndDialog(d, 0);
        return;
    }
    EndDialog(d, result);
}

// OK keeps the set shown, those kept with Update and those whose texts were changed; the sets the
// dialog made only to show them go again, as they would otherwise replace the defaults of every
// window of their kind with empty texts and wider margins.
bool SaveLayout(HWND d) {
    if (!MarginsAccepted(d)) return false;
    PageSetupSession& s = PageSetupState();
    ReadControls(d);
    SavePageLayoutChunk(s.currentSet, s.working);
    std::set<int32_t> keep = s.updated;
    keep.insert(s.textsChanged.begin(), s.textsChanged.end());
    keep.insert(s.currentSet);
    RestorePageSets(s.opening, keep);
    return true;
}

// Cancel puts back everything but what Update kept: the sets made for showing, the texts and fonts
// changed in the text dialogs, on whichever entry of "Page For".
void CancelPageSetup(HWND d) {
    PageSetupSession& s = PageSetupState();
    RestorePageSets(s.opening, s.updated);
    if (s.modified || s.writtenBack) EndWithWriteBack(d, s.modified ? IDOK : 0);
    else EndDialog(d, 0);
}

void OnPageSetupCommand(HWND d, int id, int code) {
    PageSetupSession& s = PageSetupState();
    switch (id) {
    case IDOK:
        if (SaveLayout(d)) EndWithWriteBack(d, IDOK);
        break;
    case kUpdate:
        if (!ViewFileWritable() || !MarginsAccepted(d)) break;
        s.modified = true;
        s.updated.insert(s.currentSet);
        ReadControls(d);
        SavePageLayoutChunk(s.currentSet, s.working);
        break;
    case IDCANCEL: CancelPageSetup(d); break;
    case kPreviewButton:
    case kPrintButton:
        if (!SaveLayout(d)) break;
        EndWithWriteBack(d, IDOK);
        if (HWND frame = MainFrameWindow()) PostMessageA(frame, WM_COMMAND, id == kPreviewButton ? kPreviewCommand : kPrintCommand, 0);
        break;
    case kHeaderButton:
    case kLegendButton:
    case kFooterButton:
        s.textKind = id;
        RunPageTextDialog(d, id);
        break;
    case kPageFor:
        if (code != CBN_SELCHANGE) break;
        ReadControls(d);
        LoadSelected(d, static_cast<size_t>(SendDlgItemMessageA(d, kPageFor, CB_GETCURSEL, 0, 0)));
        break;
    default: break;
    }
}

INT_PTR CALLBACK PageSetupDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OnInitPageSetup(d, lParam); return TRUE;
    case WM_COMMAND: OnPageSetupCommand(d, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

PageSetupSession& PageSetupState() {
    static PageSetupSession session;
    return session;
}

int32_t RunPageSetupDialog(HWND owner, int32_t param) {
    RegisterPageSetupTemplate();
    // The sets and fonts stay loaded while the dialog writes them, until they are written back.
    RunRepoRequest(repo_op::LoadTable, kOptionChunkTable, 0, 0, nullptr);
    RunRepoRequest(repo_op::LoadTable, kFontRecordTable, 0, 0, nullptr);
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kPageSetupTemplate, owner, PageSetupDlgProc, param);
    PageSetupState().pageFor.clear();
    return result == IDOK ? IDOK : 0;
}

int32_t ShowPageSetupDialog(HWND owner) { return RunPageSetupDialog(owner, 0); }
