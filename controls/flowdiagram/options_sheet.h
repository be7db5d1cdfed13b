// The options sheet "Template Setting": the pages on which one diagram template is edited (which
// shapes are in use, the name and background, each shape's colours, outline and default size). The
// pages edit a working copy; OK copies it back, Cancel drops it.
#pragma once

#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/shape_preview.h"
#include "controls/flowdiagram/style_combos.h"
#include "platform/mfc/ui/dialogs.h"

#include <memory>

class CMainView;

inline constexpr int kActivateShapesPage = 257;
inline constexpr int kShapeDefaultPage = 105;
inline constexpr int kRulesPage = 256;

namespace options_sheet {
inline constexpr int kShapeList = 1000;
inline constexpr int kName = 1010;
inline constexpr int kInactive = 1027;
inline constexpr int kActive = 1028;
inline constexpr int kMoveIn = 1006;
inline constexpr int kMoveAllIn = 1007;
inline constexpr int kMoveOut = 1008;
inline constexpr int kMoveAllOut = 1009;
inline constexpr int kWindowsBackground = 1014;
inline constexpr int kBackColour = 1003;
inline constexpr int kPreview = 1020;
// Page "Shape default".
inline constexpr int kLineStyle = 1004;
inline constexpr int kLineColour = 1005;
inline constexpr int kShapeColour = 1003;
inline constexpr int kPattern = 1002;
inline constexpr int kPatternColour = 1001;
inline constexpr int kWidthSlider = 1021;
inline constexpr int kHeightSlider = 1022;
inline constexpr int kWidthText = 1010;
inline constexpr int kHeightText = 1011;
}  // namespace options_sheet

namespace rules_page {
inline constexpr int kInShapes = 1033;
inline constexpr int kOutShapes = 1034;
inline constexpr int kInLeft = 1014;  // then Top, Right, Bottom: bits 1, 2, 4, 8 of the in-sides
inline constexpr int kInTop = 1015;
inline constexpr int kInRight = 1016;
inline constexpr int kInBottom = 1017;
inline constexpr int kOutLeft = 1029;
inline constexpr int kOutTop = 1030;
inline constexpr int kOutRight = 1031;
inline constexpr int kOutBottom = 1032;
}  // namespace rules_page

// A kind is in a mask when they share a set bit.
bool KindInMask(uint64_t kind, uint64_t mask);

// ---- Rules of the pages, on their own ------------------------------------------------------------
// The pages list a shape when it is active and is none of the group, the text field and the self
// transition.
bool ListedOnPages(const ShapeDefinition& shape);
// The activity shape: kind 2 with exactly four parts (two strokes and two end arcs).
bool IsActivityShape(const ShapeDefinition& shape);
struct SizeRange {
    int minimum;
    int maximum;
    int tick;
};
SizeRange WidthRange(const ShapeDefinition& shape);
SizeRange HeightRange(const ShapeDefinition& shape);
// The size sliders are off for notes, classes, swimlanes, sequence objects and every link.
bool SizeSlidersEnabled(const ShapeDefinition& shape);
// The height slider runs downwards: its position for a height, and the height of a position.
inline int HeightSliderPosition(const SizeRange& r, int height) { return r.minimum + r.maximum - height; }
inline int HeightOfSliderPosition(const SizeRange& r, int position) { return r.minimum + r.maximum - position; }
// Line combo entries 0 to 6 as (style, width), and the entry of a shape's outline (-1: none).
void LineEntryStyle(int entry, uint16_t* style, uint16_t* width);
int LineEntryOfStyle(uint16_t style, uint16_t width);
// Resizing measures against the built-in reference of the same slot, never the previous result.
void ResizeShapeWidth(ShapeDefinition& shape, const ShapeDefinition& reference, int width);
void ResizeShapeHeight(ShapeDefinition& shape, const ShapeDefinition& reference, int height);

// ---- The sheet ------------------------------------------------------------------------------------
class COptionsSheet;

class COptionsPage : public CPropertyPage {
public:
    explicit COptionsPage(UINT templateId) : CPropertyPage(templateId) {}
    COptionsSheet* Sheet() const;
    DiagramTemplate& Work() const;
    // Paints the preview item (1020) when it asks through WM_DRAWITEM.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The shape the preview shows (the sheet's current shape unless a page says otherwise) and how.
    virtual int PreviewSlot() const;
    virtual ShapePreview PreviewStyle() const { return ShapePreview{50, false, kNoPreviewTexts}; }
    void RepaintPreview();
    // Fills the shape combo with the listed shapes and selects the sheet's current one.
    void FillShapeList();
    // A change of the shape combo: the sheet's current shape follows it.
    void ShapeChosen();
};

class CActivateShapePage : public COptionsPage {
public:
    CActivateShapePage() : COptionsPage(kActivateShapesPage) {}
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A click or double click on a shape of either list makes it the preview's.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    CColorCombo m_backColour;
    int m_previewSlot = -1;  // the first active shape until the user clicks another

protected:
    int PreviewSlot() const override { return m_previewSlot; }

private:
    void fillLists();
    void moveShapes(int fromList, bool all, uint16_t active);
    void showBackground();
};

class COptionPage : public COptionsPage {
public:
    COptionPage() : COptionsPage(kShapeDefaultPage) {}
    ShapePreview PreviewStyle() const override { return ShapePreview{100, false, kNoPreviewTexts}; }
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    CLineCombo m_lineStyle;
    CColorCombo m_lineColour;
    CColorCombo m_shapeColour;
    CPatternCombo m_pattern;
    CColorCombo m_patternColour;

private:
    void refresh();
    void sliderMoved(int id);
};

class CRulesPage : public COptionsPage {
public:
    CRulesPage();
    ShapePreview PreviewStyle() const override { return ShapePreview{50, true, kNoPreviewTexts}; }
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The mask the two lists edit: the current shape's in-kinds or out-kinds; null without a shape.
    uint64_t* mask() const;
    void refresh();
    void moveKinds(int fromList, bool all, bool add);
    bool m_outMask = false;
};

class COptionsSheet : public CPropertySheet {
public:
    explicit COptionsSheet(CWnd* parent);
    // The pages are members: they leave the sheet before they go.
    ~COptionsSheet() override;
    BOOL OnInitDialog() override;

    CMainView* m_view = nullptr;
    std::unique_ptr<DiagramTemplate> m_work;
    DiagramTemplate* m_dest = nullptr;
    const DiagramTemplate* m_reference = nullptr;
    uint16_t m_kind = 0;
    CActivateShapePage m_activatePage;
    COptionPage m_optionPage;
    CRulesPage m_rulesPage;
    std::unique_ptr<COptionsPage> m_textPage;
    int m_shape = -1;
    int m_comboIndex = 0;
};

// Selects the colour's first entry in a colour combo; no selection when the table lacks it.
void ShowColourInCombo(CComboBox& combo, COLORREF colour);
