// The text templates of a shape: the page "Text" of the options sheet lists them by position and
// adds, edits and deletes them; the dialog "Text Edit" edits one (position, alignment, font, whether
// the user may edit it). Both work on the sheet's working copy.
#pragma once

#include "controls/flowdiagram/options_sheet.h"

#include <vector>

inline constexpr int kTextPage = 258;
inline constexpr int kTextEditDialog = 259;

namespace text_page {
inline constexpr int kPositions = 1027;
inline constexpr int kAdd = 1006;
inline constexpr int kEdit = 1007;
inline constexpr int kDelete = 1008;
// "Text Edit"
inline constexpr int kPosition = 1001;
inline constexpr int kLeft = 1033;
inline constexpr int kCentre = 1034;
inline constexpr int kRight = 1035;
inline constexpr int kFontName = 1010;
inline constexpr int kFontButton = 1006;
inline constexpr int kEditable = 1014;
}  // namespace text_page

// The name of a placement code 1 to 13 (null for 12 and anything else).
const char* PlacementName(int code);
// The codes a shape may use, in the list's order: links only "Left", "Right" and "Inside".
std::vector<int> AllowedPlacements(const ShapeDefinition& shape);
// The template at `index` leaves; those after it move down one place, whole.
void RemoveTextTemplate(ShapeDefinition& shape, int index);
// "Add" is off for a link or a class holding 3 templates; "Delete" is off for a class.
bool CanAddTextTemplate(const ShapeDefinition& shape);
bool CanDeleteTextTemplate(const ShapeDefinition& shape);

class CTextPage : public COptionsPage {
public:
    CTextPage();
    ShapePreview PreviewStyle() const override { return ShapePreview{50, false, kAllPreviewTexts}; }
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void OnAdd();
    void OnEdit(bool fromDoubleClick = false);
    void OnDelete();

private:
    void refresh();
    int selected() const;
};

class CEditTextDlg : public CDialog {
public:
    CEditTextDlg(COptionsSheet* sheet, int shape, int index, bool adding, CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override;

    int m_shape;
    int m_index;
    bool m_adding;
    COptionsSheet* m_sheet;

private:
    NodeText& text() const;
    ShapeDefinition& shape() const;
    void fillPositions(bool editing);
    void positionChosen();
    void refresh();
};
