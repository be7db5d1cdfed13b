// The print preview "Print Preview": one printed page at a time as a white sheet, stepped through
// with Previous and Next, at one of the twenty zoom steps (the print scale), with Print and Close.
// It keeps one scaled copy of the diagram for all its pages.
#pragma once

#include "controls/flowdiagram/main_view.h"
#include "platform/mfc/ui/dialogs.h"

#include <memory>
#include <vector>

class CPrintData;

inline constexpr int kPreviewTemplate = 110;

namespace preview_button {
inline constexpr int kPrevious = 1024;
inline constexpr int kNext = 1025;
inline constexpr int kZoomIn = 1026;
inline constexpr int kZoomOut = 1027;
inline constexpr int kClose = 1028;
inline constexpr int kPrint = 1029;
}  // namespace preview_button

// The button pictures in the order the preview loads them: Next, Next greyed, Previous, Previous
// greyed, ZoomIn, ZoomIn greyed, ZoomOut, ZoomOut greyed, Print, Close.
inline constexpr int kPreviewPictures[10] = {268, 272, 269, 273, 277, 274, 267, 275, 270, 271};

// The zoom step nearest to a zoom (the lower one of two as near).
int NearestZoomStep(int zoom);

class CPreview : public CDialog {
public:
    explicit CPreview(CMainView* view);
    ~CPreview() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Prepares the pages again at the current zoom step; FALSE (and the dialog closes) without a printer.
    BOOL PreparePreview();
    int ZoomValue() const;
    int PageCount() const;

    CMainView* m_view = nullptr;
    std::vector<HBITMAP> m_bitmaps;  // the ten button pictures, loaded on opening, released on closing
    RECT m_pageRect{0, 0, 0, 0};
    CPrintInfo m_info;
    std::unique_ptr<CPrintData> m_copy;
    int m_zoomIndex = 7;

private:
    HDC makePrinterDc() const;
    void paint(HDC dc);
    void updateButtons();
    void finish();
    bool finished_ = false;
};
