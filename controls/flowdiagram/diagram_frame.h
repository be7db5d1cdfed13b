// The frame inside the control: four dockable tool bars around the diagram view, the band-title
// column at its left with a divider the user drags, and the rulers. Every command of the bars goes
// to the view first; the frame builds and arranges the bars and keeps their lists in step.
#pragma once

#include "controls/flowdiagram/frame_companions.h"
#include "controls/flowdiagram/shape_sets.h"
#include "controls/flowdiagram/style_combos.h"
#include "platform/mfc/ui/frames.h"

class CMainView;
class CQz_FlowCtrl;

// Bar numbers of ShowBar, IsBarShown and the ToolBarStatus property.
inline constexpr int kConstructionBar = 1;
inline constexpr int kShapeStyleBar = 2;
inline constexpr int kFormattingBar = 3;
inline constexpr int kDiagramViewBar = 4;

inline constexpr UINT kViewId = 400;
// Commands and lists of the bars.
namespace frame_command {
inline constexpr UINT kFontList = 32792;
inline constexpr UINT kSizeList = 32793;
inline constexpr UINT kNextTextColour = 32778;
inline constexpr UINT kAlignLeft = 32779;
inline constexpr UINT kAlignCentre = 32782;
inline constexpr UINT kAlignRight = 32784;
inline constexpr UINT kBold = 32785;
inline constexpr UINT kItalic = 32786;
inline constexpr UINT kUnderline = 32790;
inline constexpr UINT kPatternBackColourList = 32798;
inline constexpr UINT kPatternList = 32800;
inline constexpr UINT kShapeColourList = 32797;
inline constexpr UINT kLineStyleList = 32795;
inline constexpr UINT kLineColour = 32794;
inline constexpr UINT kShadow = 32791;
inline constexpr UINT kProperties = 32774;
inline constexpr UINT kBirdsEye = 32805;
inline constexpr UINT kGrid = 32802;
inline constexpr UINT kEnlarge = 32806;
inline constexpr UINT kReduce = 32807;
inline constexpr UINT kZoomList = 32801;
inline constexpr UINT kPointer = 600;
}  // namespace frame_command

inline constexpr int kFontSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
inline constexpr int kZoomValues[20] = {30, 40, 50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 225, 250, 275, 300,
                                        350, 400, 425, 450};

// Font table record: the font type (16-bit), the text metrics (53 bytes) and the logical font
// (60 bytes), packed.
namespace font_record {
inline constexpr uint32_t size = 115;
inline constexpr uint32_t fontType = 0;
inline constexpr uint32_t metrics = 2;
inline constexpr uint32_t logFont = 55;
}  // namespace font_record

class CTextBar : public CToolBar {
public:
    CComboBox m_fontList;
    CComboBox m_sizeList;
    CFont m_listFont;
};

class CShapeBar : public CToolBar {
public:
    CColorCombo m_shapeColour;
    CColorCombo m_patternBackColour;
    CPatternCombo m_pattern;
    CLineCombo m_lineStyle;
};

class CBtoolBar : public CToolBar {};

class CZoomBar : public CToolBar {
public:
    CFont m_listFont;
    CComboBox m_zoomList;
};

class CFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CFrame)
public:
    CFrame();
    ~CFrame() override;

    CMainView* m_view = nullptr;
    DiagramTemplate* m_template = nullptr;
    CCreateContext* m_creationContext = nullptr;
    CRulers* m_rulers = nullptr;
    int m_dividerState = 0;  // 0 idle, 1 pressed on the divider, 2 dragging
    int m_dragX = 0;
    int m_dragY = 0;
    CTextBar m_formattingBar;
    CShapeBar m_shapeStyleBar;
    CBtoolBar m_constructionBar;
    CZoomBar m_diagramViewBar;
    CZoomWnd* m_birdsEye = nullptr;
    HGLOBAL m_fontTable = 0;
    ConstructionButtons m_buttons;
    BOOL m_constructionShown = FALSE;
    BOOL m_formattingShown = FALSE;
    BOOL m_shapeStyleShown = FALSE;
    BOOL m_diagramViewShown = FALSE;

    // The control whose window holds this frame.
    CQz_FlowCtrl* Control() const;

    void CreateConstructionBar();
    int GetButtonImage(UINT command) const;
    BOOL CreateFormattingBar();
    BOOL CreateShapeStyleBar();
    BOOL CreateDiagramViewBar();
    void ArrangeBars();
    void DockBarRightOf(CControlBar* bar, CControlBar* reference);
    void ShowBar(int bar, BOOL show);
    BOOL IsBarShown(int bar) const;
    void CheckCurrentTool();
    void ShowZoom(int zoom);
    // FALSE when no entry is selected.
    BOOL GetChosenZoom(int* zoom) const;
    void ShowShapeStyle(COLORREF shapeColour, COLORREF patternBackColour, int pattern, int lineStyle);
    void ShowTextStyle(const LOGFONTA* font);
    BOOL GetChosenFont(LOGFONTA* font) const;
    BOOL GetChosenSize(int* size) const;
    void ViewScrolled(int bar, int position);
    // Command 32805: opens the bird's-eye window ("Bird's Eye View" at (100, 100), 200 x 200) when
    // there is none, else closes it.
    void ToggleBirdsEye();
    void CloseBirdsEye();
    void FillFontList();
    // The band-title column's width, 0 when the bands are off.
    int BandColumnWidth() const;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;
    void RecalcLayout(BOOL notify = TRUE) override;
    int OnCreate(CREATESTRUCT* cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    HWND PaneWindow() const override;

private:
    void OnPaint();
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    void InvertDividerLine(int x);
    BOOL OnToolTipText(NMHDR* header);
    void FreeFontTable();
};

// The status text and tip of a bar command ("status\ntip"), null for a command without one.
const char* CommandTextOf(UINT command);

// A one-unit black line and the same line in the highlight colour beside it.
void DrawEtchedLine(HDC dc, POINT from, POINT to);
