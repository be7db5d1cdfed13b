// The process data dialog: four grid pages under one tab control, each loading its rows from the
// element records of the current process and writing them back on OK or on its own Apply; what
// the pages share; and the two decision pages (Yes and No percentages of binary decisions, the
// percentages of the choices of multiple decisions).
#include "app/calc/process_calculation.h"
#include "app/calc/processdata/process_data_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/diagram/model/decision_links.h"
#include "app/diagram/model/diagram_model.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "shared/pagefocus/page_focus.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

namespace pec = process_edit_control;

// Private window messages, above WM_USER (1024), that drive a page from outside. The sender passes
// in lParam the address of an int, which CGridPage::WindowProc sets to 1 to refuse or 0 to agree.
constexpr UINT kPageValidate = 1174;
constexpr UINT kPageSave = 1175;
constexpr UINT kPageClosing = 1176;
constexpr UINT kPageShown = 1177;
// The captions, the template ids, pages_ and focus_ in the dialog are all indexed by the same tab
// position, so a new page needs an entry at the same place in each.
constexpr int kEditPageCount = 4;
// Element kinds as stored in byte 350 of an element record (table 15).
constexpr int kPdDecisionKind = 8;
constexpr int kPdChoiceKind = 12;

// ---- Templates ----

// Page places in dialog units: the pages lie over the tab control's display area.
constexpr int kPageX = 8, kPageY = 20, kPageWidth = 444, kPageHeight = 262;

#define PD_BUTTON(id_, text_, x_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = 242, .cx = 50, .cy = 14}
#define PD_GRID {.id = pec::Grid, .kind = kFormGridClass, .caption = "", .style = WS_TABSTOP, .x = 4, .y = 4, .cx = 436, .cy = 198}
#define PD_LABEL {.id = pec::Label, .kind = "Static", .caption = "", .x = 4, .y = 210, .cx = 70, .cy = 12, .hidden = true}
// The edit and the combo share one spot beside the label. That works because HideCellEditors hides
// both before a newly selected cell shows the one it needs.
#define PD_EDIT {.id = pec::Edit, .kind = "Edit", .caption = "", .style = ES_AUTOHSCROLL, .x = 78, .y = 208, .cx = 80, .cy = 14, .hidden = true}
#define PD_COMBO {.id = pec::Combo, .kind = "ComboBox", .caption = "", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 78, .y = 208, .cx = 160, .cy = 120, .hidden = true}
#define PD_PAGE_BUTTONS PD_BUTTON(IDOK, "OK", 278), PD_BUTTON(IDCANCEL, "Cancel", 332), PD_BUTTON(pec::Apply, "&Apply", 386)

// The decision pages have no combo, so code shared by the pages must cope with that control being
// absent.
const DialogItem kDecisionPageItems[] = {PD_GRID, PD_LABEL, PD_EDIT, PD_PAGE_BUTTONS};
const DialogItem kDurationPageItems[] = {PD_GRID, PD_LABEL, PD_EDIT, PD_COMBO, PD_PAGE_BUTTONS};
const DialogItem kClassificationPageItems[] = {
    PD_GRID, PD_LABEL, PD_EDIT, PD_COMBO,
    {.id = pec::Classification, .kind = "Button", .caption = "C&lassification", .style = BS_PUSHBUTTON, .x = 4, .y = 242, .cx = 70, .cy = 14},
    PD_PAGE_BUTTONS};
const DialogItem kProcessEditItems[] = {
    {.id = pec::Tab, .kind = "SysTabControl32", .x = 4, .y = 4, .cx = 452, .cy = 282},
    {.id = 82, .kind = "Button", .caption = "&O", .style = BS_PUSHBUTTON, .x = 0, .y = 0, .cx = 1, .cy = 1, .hidden = true},
    {.id = 81, .kind = "Button", .caption = "&C", .style = BS_PUSHBUTTON, .x = 0, .y = 0, .cx = 1, .cy = 1, .hidden = true},
};

// Registers the templates under the ids that the page constructors, the page creation loop and the
// dialog's constructor use. It has to run before the dialog is constructed and shown. Ids 138 and
// 132 share one item list, since the two decision pages differ only in their grid columns.
void RegisterProcessEditTemplates() {
    HINSTANCE self = GetModuleHandleA(nullptr);
    auto page = [&](int id, const DialogItem* items, size_t count) {
        // WS_CHILD with DS_CONTROL makes the page a child whose controls take part in the keyboard
        // navigation of the dialog around it.
        DialogTemplate t{nullptr, WS_CHILD | DS_CONTROL, kPageWidth, kPageHeight, items, count};
        t.x = kPageX;
        t.y = kPageY;
        RegisterDialogTemplate(self, MAKEINTRESOURCE(id), t);
    };
    page(134, kDurationPageItems, std::size(kDurationPageItems));
    page(140, kClassificationPageItems, std::size(kClassificationPageItems));
    page(138, kDecisionPageItems, std::size(kDecisionPageItems));
    page(132, kDecisionPageItems, std::size(kDecisionPageItems));
    RegisterDialogTemplate(self, MAKEINTRESOURCE(131),
                           {"Edit Process Data", 0, 460, 290, kProcessEditItems, std::size(kProcessEditItems)});
}

// ---- Element records ----

std::string PdStoredText(const uint8_t* record, size_t offset, size_t length) {
    // A stored field may fill its whole width without a terminator, so the text is built from the
    // fixed length and then cut at the first NUL, if there is one. Trailing blanks go too: "Pay",
    // two blanks and a NUL give "Pay".
    std::string text(reinterpret_cast<const char*>(record + offset), length);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The current process's element records of one kind, in the order of key field 3.
std::vector<std::vector<uint8_t>> PdElementsOfKind(uint8_t kind) {
    std::vector<std::vector<uint8_t>> out;
    // The records are copied out during the walk, so callers can read other tables and fill the
    // grid after it has ended.
    WalkTableInIndexOrder(15, 3, [&](const uint8_t* e) {
        if (e[350] == kind) out.emplace_back(e, e + 667);
    });
    return out;
}

// Reads an element key back from a grid cell. An empty cell gives 0, which Save takes as a row
// without an element, such as the blank row of an empty page.
int32_t PdKeyOfRow(const CGridPage& page, int32_t row, int32_t column) {
    return static_cast<int32_t>(std::strtol(page.CellText(row, column).c_str(), nullptr, 10));
}

// ---- The decision pages ----

class CDecisionPage : public CGridPage {
public:
    // `multiple` tells Save which columns hold percentages and which kind of decision link to add.
    CDecisionPage(UINT templateId, std::vector<GridPageColumn> columns, int32_t visible, bool multiple)
        : CGridPage(templateId, std::move(columns), visible), multiple_(multiple) {}

protected:
    const char* EditLabel(int32_t) const override { return "Percent :"; }
    // Writes each row's percentages into its element and rebuilds the element's decision links; a
    // failed write is reported (catalogue 0 with the status) and keeps the dialog open.
    int32_t Save() override {
        RepoTableLock lock(15, 1);
        for (int32_t row = 1; row <= RowCount(); ++row) {
            // Both decision pages keep the element key in column 5, one past their four visible
            // columns.
            const int32_t key = PdKeyOfRow(*this, row, 5);
            std::vector<uint8_t> e;
            // The record is read anew instead of being kept from LoadRows, so whatever was stored
            // in its other fields since the page was filled survives the update. Rows without a
            // key or whose element is gone are passed over.
            if (key == 0 || lock.failed() || FindFirstRecord(15, 1, &key, e) != 0) continue;
            double value = 0;
            if (multiple_) {
                // The result of CellNumber is not needed here: a cell that holds no amount yields
                // 0, and 0 is stored.
                CellNumber(row, 4, &value);
                bytes::store_f32(e.data(), 263, static_cast<float>(value));
            } else {
                CellNumber(row, 3, &value);
                // Offset 263 holds the Yes percentage of a binary decision but a choice's own
                // percentage on the other page. Offset 360 holds the No percentage and is written
                // for binary decisions alone.
                bytes::store_f32(e.data(), 263, static_cast<float>(value));
                CellNumber(row, 4, &value);
                bytes::store_f32(e.data(), 360, static_cast<float>(value));
            }
            const int32_t status = WriteRepoRecord(repo_write::Update, 15, e.data());
            if (status != 0) {
                ShowCatalogError(m_hWnd, 0, status);
                // Stops at the first failed row. Rows above it are already stored and stay so;
                // saving again writes them once more with the same values.
                return 1;
            }
            // The link is rebuilt from the record just written, and only once the old links are
            // gone, so a failed deletion does not leave old and new links side by side.
            if (DeleteDecisionLinks(key) == 0) AddDecisionLink(e.data(), multiple_ ? 1 : 0);
        }
        return 0;
    }

    bool multiple_;
};

class CBinaryDecisionPage : public CDecisionPage {
public:
    // Widths are in 1/256 of a character, so 5120 is 20 characters. The Key column lies beyond the
    // 4 visible ones and serves only to carry the key from LoadRows to Save.
    CBinaryDecisionPage()
        : CDecisionPage(138, {{"Name", 5120}, {"RN", 256 * 6}, {"Yes %", 256 * 7}, {"No %", 256 * 8}, {"Key", 0}}, 4,
                        false) {}

protected:
    void LoadRows() override {
        int32_t row = 0;
        for (const auto& e : PdElementsOfKind(kPdDecisionKind)) {
            // Decisions with another value than 2 here are skipped before the row is counted, so
            // the rows stay contiguous from 1.
            if (bytes::load_i32(e.data(), 259) != 2) continue;
            ++row;
            SetCellText(row, 1, PdStoredText(e.data(), 12, 235));
            SetCellText(row, 2, PdStoredText(e.data(), 248, 2));
            SetCellText(row, 3, FormatCellNumber(bytes::load_f32(e.data(), 263)));
            SetCellText(row, 4, FormatCellNumber(bytes::load_f32(e.data(), 360)));
            SetCellText(row, 5, std::to_string(bytes::load_i32(e.data(), 4)));
        }
        SetRowCount(row);
    }
    bool IsNumericColumn(int32_t column) const override { return column == 3 || column == 4; }
    // Keeps Yes and No adding up to 100 while the user types: 30 in column 3 puts 70 in column 4,
    // and the reverse. An amount above 100 is ignored, so both cells keep their last values. Text
    // that is not an amount goes into its cell but leaves the partner alone until the selection
    // moves away.
    void OnTyped(int32_t row, int32_t column, const std::string& text) override {
        char buffer[64] = {};
        // The buffer starts zeroed and at most 63 characters are copied, so the text is terminated
        // even when it is cut.
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        double value = 0;
        const bool valid = ParseCurrencyAmount(buffer, &value) == 0;
        if (valid && value > 100) return;
        SetCellText(row, column, text);
        if (valid) SetCellText(row, column == 3 ? 4 : 3, FormatCellNumber(100 - value));
    }
    // When the text was not an amount the cell has just been set to "0", so its partner becomes
    // "100" and the pair still totals 100.
    void OnLeftNumericCell(int32_t row, int32_t column, bool valid, double value) override {
        SetCellText(row, column == 3 ? 4 : 3, valid ? FormatCellNumber(100 - value) : "100");
    }
};

class CMultipleDecisionPage : public CDecisionPage {
public:
    CMultipleDecisionPage()
        : CDecisionPage(132,
                        {{"Decision Name", 5120}, {"RN", 256 * 6}, {"Choice Name", 5120}, {"Percent", 256 * 9}, {"Key", 0}},
                        4, true) {}

protected:
    void LoadRows() override {
        int32_t row = 0;
        // Used only to look up the decision names. If the table cannot be locked or a decision is
        // not found, the name cell stays blank, but the row keeps its percentage and key and can
        // still be saved.
        RepoTableLock decisions(39, 0);
        for (const auto& e : PdElementsOfKind(kPdChoiceKind)) {
            ++row;
            // In a choice record offset 259 holds the key of the decision it belongs to; the
            // binary page reads the same offset of a decision record as a plain number.
            const int32_t decisionKey = bytes::load_i32(e.data(), 259);
            std::vector<uint8_t> d;
            if (!decisions.failed() && FindFirstRecord(39, 0, &decisionKey, d) == 0 && d.size() > 4)
                SetCellText(row, 1, PdStoredText(d.data(), 4, 35));
            SetCellText(row, 2, PdStoredText(e.data(), 248, 2));
            SetCellText(row, 3, PdStoredText(e.data(), 12, 235));
            SetCellText(row, 4, FormatCellNumber(bytes::load_f32(e.data(), 263)));
            SetCellText(row, 5, std::to_string(bytes::load_i32(e.data(), 4)));
        }
        SetRowCount(row);
        const int32_t byDecision[] = {1};
        // Sorting on column 1 brings the choices of one decision together. The range runs to
        // column 5 so that the hidden key moves with its row; without it Save would write
        // percentages into the wrong elements.
        if (row > 1) GridSort(Grid(), 1, 1, row, 5, 1, byDecision, 1);
    }
    bool IsNumericColumn(int32_t column) const override { return column == 4; }
    // Refuses amounts above 100 but, unlike the binary page, changes no other row, since a
    // decision may have any number of choices.
    void OnTyped(int32_t row, int32_t column, const std::string& text) override {
        char buffer[64] = {};
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        double value = 0;
        if (ParseCurrencyAmount(buffer, &value) == 0 && value > 100) return;
        SetCellText(row, column, text);
    }
};

// The shapes show durations and percentages: the diagram is drawn again once they were stored.
void RepaintDiagram() {
    // The test for a window matters: InvalidateRect with a null handle would repaint all windows
    // on the screen.
    if (HWND diagram = CurrentDiagramWindow()) InvalidateRect(diagram, nullptr, TRUE);
}

// ---- The dialog ----

class CProcessEditDialog : public CDialog {
public:
    explicit CProcessEditDialog(CWnd* owner) : CDialog(131u, owner) {}
    // Covers a dialog that ends without OnOK or OnCancel. After either of them the call finds
    // nothing left to release.
    ~CProcessEditDialog() override { DeletePages(); }

protected:
    BOOL OnInitDialog() override {
        SetViewChangesPending(false);
        tab_ = ::GetDlgItem(m_hWnd, pec::Tab);
        static const char* const kCaptions[kEditPageCount] = {"Task Durations", "Classification", "Binary Decision",
                                                              "Multiple Decision"};
        for (int i = 0; i < kEditPageCount; ++i) {
            TCITEMA item;
            item.mask = TCIF_TEXT;
            std::string caption = kCaptions[i];
            // TCITEMA wants a writable pointer, hence the copy of the caption; the tab control
            // takes its own copy of the text on insertion.
            item.pszText = caption.data();
            SendMessageA(tab_, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        bool tablesOpened = true;
        pages_[0].reset(NewTaskDurationPage());
        // This page can fail before it has a window, so success is reported through the flag and
        // no page is created when it is false.
        pages_[1].reset(NewClassificationPage(m_hWnd, &tablesOpened));
        pages_[2].reset(NewBinaryDecisionPage());
        pages_[3].reset(NewMultipleDecisionPage());
        static const UINT kTemplates[kEditPageCount] = {134, 140, 138, 132};
        bool created = tablesOpened;
        // Stops at the first page that cannot be created; the ones already made are removed by
        // DeletePages below. Creating a page also fills its grid, through CGridPage::OnInitDialog.
        for (int i = 0; i < kEditPageCount && created; ++i) created = pages_[i]->Create(kTemplates[i], this) != FALSE;
        if (!created) {
            // The classification page told the user why its tables failed; otherwise the grid is missing.
            if (tablesOpened) MessageBoxA(GetFocus(), "Formula One Is Not Installed", "BRVL.Error", MB_OK);
            DeletePages();
            // Makes DoModal return 0, which ShowProcessEditDialog passes on as the sign that the
            // dialog could not open.
            EndDialog(0);
            return TRUE;
        }
        for (auto& page : pages_) page->ShowWindow(SW_SHOW);
        ShowEditPage(0);
        // The tab control is subclassed to move the focus into the visible page. Its user data
        // then belongs to this dialog; until that is set, the new procedure falls back to
        // DefWindowProcA.
        previousTabProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(tab_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditTabSubclassProc)));
        SetWindowLongPtrA(tab_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The lists are built from the pages' windows, so this has to follow their creation.
        for (int i = 0; i < kEditPageCount; ++i) focus_[static_cast<size_t>(i)] = BuildPageFocusList(pages_[i]->m_hWnd);
        return TRUE;
    }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom == tab_) {
            // Sent before the tab changes, so CurrentPage is still the page being left. TRUE in
            // *result keeps the user on it. The 1 tells Validate that this is a tab switch, where
            // OK and Apply pass 0.
            if (header->code == TCN_SELCHANGING) {
                *result = PageRefused(CurrentPage(), kPageValidate, 1) ? TRUE : FALSE;
                return TRUE;
            }
            if (header->code == TCN_SELCHANGE) {
                // By this notification the control has already switched, so the current selection
                // is the new page.
                ShowEditPage(static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0)));
                return TRUE;
            }
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        // The commands of the two hidden buttons are meant for the page in front, which has the
        // visible OK and Cancel buttons.
        if (id == 81 || id == 82) {
            ForwardShortcutToPage(CurrentPage(), id, 0);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    void OnOK() override {
        // Only the page in front is validated, because a page left earlier was validated when its
        // tab changed. With the pages already deleted, a late OK does nothing.
        if (!pages_[0] || PageRefused(CurrentPage(), kPageValidate, 0)) return;
        // All four pages are saved in tab order, whether visited or not. A refusal leaves the
        // dialog open with the earlier pages already stored: if the third refuses, the first two
        // have been written.
        for (auto& page : pages_)
            if (PageRefused(page->m_hWnd, kPageSave, 0)) return;
        BroadcastChangeNotice('P');
        RepaintDiagram();
        DeletePages();
        EndDialog(IDOK);
    }

    // Cancel does not undo what a page stored through its own Apply. The closing message is sent
    // on this path and not by OnOK, so clean-up needed after either must not rely on Close alone.
    void OnCancel() override {
        RepaintDiagram();
        for (auto& page : pages_) {
            if (!page) continue;
            if (PageRefused(page->m_hWnd, kPageClosing, 0)) break;
            page->DestroyWindow();
        }
        DeletePages();
        EndDialog(IDCANCEL);
    }

private:
    // Gives 0 when no tab is selected (the control answers -1) or the page no longer exists.
    HWND CurrentPage() const {
        const int at = static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0));
        return at >= 0 && at < kEditPageCount && pages_[static_cast<size_t>(at)] ? pages_[static_cast<size_t>(at)]->m_hWnd : 0;
    }
    void ShowEditPage(int index) {
        for (auto& page : pages_)
            if (page) page->ShowWindow(SW_HIDE);
        if (index < 0 || index >= kEditPageCount || !pages_[static_cast<size_t>(index)]) return;
        pages_[static_cast<size_t>(index)]->ShowWindow(SW_SHOW);
        // The other page messages treat lParam as the address of an int, so a valid one is passed
        // here as well, though its value is not looked at.
        int ignored = 0;
        SendMessageA(pages_[static_cast<size_t>(index)]->m_hWnd, kPageShown, 0, reinterpret_cast<LPARAM>(&ignored));
    }
    // The tab's own procedure is restored first, because the subclass procedure uses focus lists
    // that point into the pages about to be destroyed. Calling this again is harmless: the saved
    // procedure is null, the pages are empty and so are the lists.
    void DeletePages() {
        if (tab_ && previousTabProc_) {
            SetWindowLongPtrA(tab_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousTabProc_));
            previousTabProc_ = nullptr;
        }
        for (auto& page : pages_) page.reset();
        FreePageFocusLists(focusLists());
    }
    // Moves the lists from the fixed array into the vector that FreePageFocusLists takes. Clearing
    // the originals keeps a second DeletePages from freeing the same lists again.
    std::vector<PageFocusList>& focusLists() {
        lists_.assign(focus_.begin(), focus_.end());
        for (auto& f : focus_) f.clear();
        return lists_;
    }
    static LRESULT CALLBACK EditTabSubclassProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CProcessEditDialog*>(GetWindowLongPtrA(tab, GWLP_USERDATA));
        if (!self || !self->previousTabProc_) return DefWindowProcA(tab, message, wParam, lParam);
        // wParam is the window losing the focus, and the high bit of the Shift state tells whether
        // the user is tabbing backwards. The message still goes on to the tab's own procedure
        // afterwards.
        if (message == WM_SETFOCUS) {
            const int at = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
            if (at >= 0 && at < kEditPageCount)
                FocusIntoPage(self->focus_[static_cast<size_t>(at)], static_cast<HWND>(wParam),
                              (GetKeyState(VK_SHIFT) & 0x8000) != 0, false);
        }
        return CallWindowProcA(self->previousTabProc_, tab, message, wParam, lParam);
    }

    HWND tab_ = 0;
    // Non-null exactly while the tab control is subclassed; DeletePages relies on that.
    WNDPROC previousTabProc_ = nullptr;
    std::array<std::unique_ptr<CGridPage>, kEditPageCount> pages_;
    std::array<PageFocusList, kEditPageCount> focus_;
    std::vector<PageFocusList> lists_;
};

}  // namespace

// ---- What the grid pages share ----

std::string FormatCellNumber(double value) {
    char text[100] = {};
    FormatNumberText(value, OrgValues().digits, text);
    return text;
}

CGridPage::CGridPage(UINT templateId, std::vector<GridPageColumn> columns, int32_t visibleColumns)
    : columns_(std::move(columns)), visibleColumns_(visibleColumns) {
    m_lpszTemplateName = MAKEINTRESOURCE(static_cast<WORD>(templateId));
}

HWND CGridPage::Grid() const { return ::GetDlgItem(m_hWnd, pec::Grid); }

std::string CGridPage::CellText(int32_t row, int32_t column) const {
    // Cell text is read through 256 bytes, which leaves room for the longest text the decision
    // pages show, a 235-character name.
    char text[256] = {};
    GridGetCellText(Grid(), row, column, text, static_cast<int32_t>(sizeof text));
    return text;
}

void CGridPage::SetCellText(int32_t row, int32_t column, const std::string& text) {
    GridSetCellText(Grid(), row, column, text.c_str());
}

bool CGridPage::CellNumber(int32_t row, int32_t column, double* value) const {
    char text[256] = {};
    GridGetCellText(Grid(), row, column, text, static_cast<int32_t>(sizeof text));
    *value = 0;
    if (ParseCurrencyAmount(text, value) != 0) {
        *value = 0;
        return false;
    }
    return true;
}

int32_t CGridPage::RowCount() const {
    int32_t rows = 0;
    GridGetMaxRow(Grid(), &rows);
    return rows;
}

// An empty page still shows one blank row, so RowCount gives 1 and not 0 for it; code that loops
// over rows must recognise that row by its missing key.
void CGridPage::SetRowCount(int32_t rows) { GridSetMaxRow(Grid(), std::max(1, rows)); }

// The grid needs its columns before the rows go in. LoadRows is the derived page's own, which is
// possible here because the object is fully constructed by the time its window is created.
BOOL CGridPage::OnInitDialog() {
    SetUpGrid();
    LoadRows();
    return TRUE;
}

void CGridPage::SetGridSystemFont() {
    HWND grid = Grid();
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 0;
    FormGridGetFont(grid, name, &size, &style, &colour);
    int32_t rows = 1;
    GridGetMaxRow(grid, &rows);
    // The font call below names no range, so all rows and visible columns are selected first.
    // SetUpGrid puts the selection back on cell 1, 1 afterwards.
    GridSelectRange(grid, 1, 1, rows, visibleColumns_);
    // Primary language 9 is English: such systems keep the grid's own font, others get the face of
    // the system's GUI font.
    if (PRIMARYLANGID(GetSystemDefaultLangID()) == 9) return;
    LOGFONTA system{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), static_cast<int>(sizeof system), &system);
    // The size read from the grid is scaled down by integer division before it is set: 400 with
    // the default divisor of 40 gives 10.
    FormGridSetFont(grid, system.lfFaceName, size / FontSizeDivisor(), style, colour);
}

void CGridPage::SetUpGrid() {
    HWND grid = Grid();
    GridSetProperty72(grid, 1);
    GridSetAllowInCellEditing(grid, 0);
    GridSetHScrollBar(grid, 1);
    GridSetVScrollBar(grid, 1);
    GridSetShowSelections(grid, 1);
    GridSetMaxCol(grid, visibleColumns_);
    SetGridSystemFont();
    // Grid columns count from 1 and columns_ from 0. Headings are set for hidden columns too, but
    // widths only for visible ones that state a width.
    for (size_t i = 0; i < columns_.size(); ++i) GridSetColHeading(grid, static_cast<int32_t>(i + 1), columns_[i].heading);
    for (int32_t c = 1; c <= visibleColumns_ && c <= static_cast<int32_t>(columns_.size()); ++c) {
        if (columns_[static_cast<size_t>(c - 1)].width > 0)
            GridSetColWidth(grid, c, c, columns_[static_cast<size_t>(c - 1)].width, 0);
    }
    GridSelectRange(grid, 1, 1, 1, 1);
    GridSetProperty72(grid, 0);
    GridSetAllowDelete(grid, 0);
    GridSetAllowFillRange(grid, 0);
    GridSetAllowMoveRange(grid, 0);
    if (DoublesHeadingHeight()) {
        int16_t height = 0;
        // Doubles whatever the grid reports, for example 300 to 600, so SetUpGrid must run only
        // once per grid.
        GridGetProperty82(grid, &height);
        GridSetProperty82(grid, static_cast<int16_t>(height * 2));
    }
}

void CGridPage::HideCellEditors() {
    for (int id : {pec::Edit, pec::Label, pec::Combo}) {
        // The lookup is tested because the decision pages have no combo.
        if (HWND control = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(control, SW_HIDE);
    }
    SendDlgItemMessageA(m_hWnd, pec::Combo, CB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(m_hWnd, pec::Label, "");
    GridSetAllowInCellEditing(Grid(), 0);
}

void CGridPage::ShowCombo(const char* label) {
    SetDlgItemTextA(m_hWnd, pec::Label, label);
    ::ShowWindow(::GetDlgItem(m_hWnd, pec::Label), SW_SHOW);
    ::ShowWindow(::GetDlgItem(m_hWnd, pec::Combo), SW_SHOW);
}

void CGridPage::SelectComboText(const std::string& text) {
    const LRESULT at = SendDlgItemMessageA(m_hWnd, pec::Combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
    // Empty text clears the selection. So does text that is not in the list, since
    // CB_FINDSTRINGEXACT then answers -1 as well.
    SendDlgItemMessageA(m_hWnd, pec::Combo, CB_SETCURSEL, static_cast<WPARAM>(text.empty() ? -1 : at), 0);
}

void CGridPage::OnSelectionChanged() {
    int32_t row = 0, column = 0;
    GridGetActiveCell(Grid(), &row, &column);
    // The cell being left is settled first, while lastRow_ and lastColumn_ still name it. "abc" in
    // a Yes cell becomes "0" here, and OnLeftNumericCell then sets No to "100". lastRow_ is 0
    // before the first selection, when there is nothing to settle.
    if (lastRow_ > 0 && IsNumericColumn(lastColumn_)) {
        double value = 0;
        const bool valid = CellNumber(lastRow_, lastColumn_, &value);
        if (!valid) SetCellText(lastRow_, lastColumn_, "0");
        OnLeftNumericCell(lastRow_, lastColumn_, valid, value);
    }
    lastRow_ = row;
    lastColumn_ = column;
    HideCellEditors();
    if (IsNumericColumn(column)) {
        GridSetAllowInCellEditing(Grid(), 1);
        SetDlgItemTextA(m_hWnd, pec::Label, EditLabel(column));
        // Setting the edit's text raises EN_CHANGE at once. The flag keeps OnCommand from taking
        // that for typing, which would rewrite the cell and, on the binary page, its partner.
        fillingEdit_ = true;
        SetDlgItemTextA(m_hWnd, pec::Edit, CellText(row, column).c_str());
        fillingEdit_ = false;
        ::ShowWindow(::GetDlgItem(m_hWnd, pec::Label), SW_SHOW);
        ::ShowWindow(::GetDlgItem(m_hWnd, pec::Edit), SW_SHOW);
    } else {
        PrepareCombo(row, column);
    }
}

void CGridPage::OnTyped(int32_t row, int32_t column, const std::string& text) { SetCellText(row, column, text); }

// Validates and stores this page alone and leaves the dialog open. It goes through the same
// messages as OK, so the diagram is marked as changed in the same way.
void CGridPage::Apply() {
    if (PageRefused(m_hWnd, kPageValidate, 0)) return;
    if (PageRefused(m_hWnd, kPageSave, 0)) return;
    BroadcastChangeNotice('P');
    RepaintDiagram();
}

BOOL CGridPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
        ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, static_cast<WPARAM>(id), 0);
        // The parent handles the command before SendMessageA returns and may have deleted this
        // page by then, so no member may be used after that call.
        return TRUE;
    case pec::Apply:
        Apply();
        return TRUE;
    case pec::Grid:
        if (code == form_grid_event::SelectionChanged) OnSelectionChanged();
        else if (code == form_grid_event::ColumnWidthChanged) OnGridEvent9();
        return TRUE;
    case pec::Edit:
        // Only real typing into a selected numeric cell is passed on; the cell follows the edit
        // with each keystroke.
        if (code == EN_CHANGE && !fillingEdit_ && lastRow_ > 0 && IsNumericColumn(lastColumn_)) {
            char text[64] = {};
            GetDlgItemTextA(m_hWnd, pec::Edit, text, static_cast<int>(sizeof text));
            OnTyped(lastRow_, lastColumn_, text);
        }
        return TRUE;
    case pec::Combo:
        // CBN_SELCHANGE comes from the user's choice and not from CB_SETCURSEL, so SelectComboText
        // does not lead back here.
        if (code == CBN_SELCHANGE && lastRow_ > 0) {
            const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, pec::Combo, CB_GETCURSEL, 0, 0));
            if (at >= 0) OnComboPicked(lastRow_, lastColumn_, at);
        }
        return TRUE;
    default:
        // The derived page gets the first chance at its own controls, such as an extra button.
        if (OnPageCommand(wParam, lParam)) return TRUE;
        return CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CGridPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Meaningful only for the page messages; for others lParam is something else and the pointer
    // is not followed.
    int* refuse = reinterpret_cast<int*>(lParam);
    switch (message) {
    case kPageValidate:
        if (refuse) *refuse = Validate(wParam == 1) != 0 ? 1 : 0;
        return 0;
    case kPageSave: {
        const int32_t refused = Save();
        if (refuse) *refuse = refused != 0 ? 1 : 0;
        // Marks the diagram as changed only when Save refused nothing.
        if (refused == 0) SetDialogChanged(CurrentDiagramWindow());
        return 0;
    }
    case kPageClosing:
        if (refuse) *refuse = Close() != 0 ? 1 : 0;
        return 0;
    case kPageShown:
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

CGridPage* NewBinaryDecisionPage() { return new CBinaryDecisionPage; }
CGridPage* NewMultipleDecisionPage() { return new CMultipleDecisionPage; }

int32_t ShowProcessEditDialog(HWND owner) {
    // Must come first, because both the dialog and its pages are created from these templates.
    RegisterProcessEditTemplates();
    CProcessEditDialog dialog(CWnd::FromHandle(owner));
    return static_cast<int32_t>(dialog.DoModal());
}
