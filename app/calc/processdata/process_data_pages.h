// The grid pages of the process data dialog: what the four pages share (grid set-up, the numeric
// cell edit, the page protocol, Apply) and the pages themselves, the two decision pages, the task
// durations and the classifications.
#pragma once

#include "app/base/page_answer.h"

#include "platform/mfc/ui/dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace process_edit_control {
constexpr int Tab = 101;
constexpr int Grid = 1000;
constexpr int Edit = 610;
constexpr int Combo = 611;
constexpr int Label = 612;
constexpr int Apply = 613;
constexpr int Classification = 1030;
}  // namespace process_edit_control

struct GridPageColumn {
    const char* heading;
    int32_t width;  // 1/256 characters; 0 the grid's default
};

class CGridPage : public CDialog {
public:
    CGridPage(UINT templateId, std::vector<GridPageColumn> columns, int32_t visibleColumns);
    HWND Grid() const;
    std::string CellText(int32_t row, int32_t column) const;
    void SetCellText(int32_t row, int32_t column, const std::string& text);
    // The cell read as a number; false (and 0) when its text is not an amount.
    bool CellNumber(int32_t row, int32_t column, double* value) const;
    int32_t RowCount() const;
    // The cell selected last (0, 0 before any).
    int32_t SelectedRow() const { return lastRow_; }
    int32_t SelectedColumn() const { return lastColumn_; }

protected:
    BOOL OnInitDialog() override;
    // The page's OK and Cancel are the dialog's.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void LoadRows() = 0;
    virtual bool IsNumericColumn(int32_t) const { return false; }
    virtual const char* EditLabel(int32_t) const { return ""; }
    // The text typed into the edit for the selected numeric cell.
    virtual void OnTyped(int32_t row, int32_t column, const std::string& text);
    // The selection left a numeric cell: `valid` false when its text was not an amount (the cell
    // now holds "0").
    virtual void OnLeftNumericCell(int32_t, int32_t, bool, double) {}
    // Fills combo 611 and label 612 for a cell that chooses from a list; false for other cells.
    virtual bool PrepareCombo(int32_t, int32_t) { return false; }
    virtual void OnComboPicked(int32_t, int32_t, int) {}
    virtual void OnGridEvent9() {}
    // The page protocol: non-zero refuses.
    virtual int32_t Validate(bool) { return 0; }
    virtual int32_t Save() = 0;
    virtual int32_t Close() { return 0; }
    virtual bool DoublesHeadingHeight() const { return true; }
    virtual int32_t FontSizeDivisor() const { return 40; }
    virtual BOOL OnPageCommand(WPARAM, LPARAM) { return FALSE; }

    // The rows loaded (at least one row shown).
    void SetRowCount(int32_t rows);
    void HideCellEditors();
    void ShowCombo(const char* label);
    void SelectComboText(const std::string& text);

private:
    void SetUpGrid();
    void SetGridSystemFont();
    void OnSelectionChanged();
    void Apply();

    std::vector<GridPageColumn> columns_;
    int32_t visibleColumns_;
    int32_t lastRow_ = 0, lastColumn_ = 0;
    bool fillingEdit_ = false;
};

// Number text as the cells show it (the program's fraction digits).
std::string FormatCellNumber(double value);

CGridPage* NewTaskDurationPage();
// The classification page opens its tables before its window is made: false (after telling the
// user) when they cannot be opened; the page is then not to be created.
CGridPage* NewClassificationPage(HWND dialog, bool* opened);
CGridPage* NewBinaryDecisionPage();
CGridPage* NewMultipleDecisionPage();
