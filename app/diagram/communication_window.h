// The Communication Diagram window ("EntityDClass"): the units around the Response Entity and the
// phis they exchange with it, drawn from the model that the window builds once when it opens.
#pragma once

#include "app/diagram/model/communication_model.h"
#include "platform/win32/types.h"

#include <cstdint>

// Private messages of the window.
namespace communication_message {
constexpr UINT ZoomIn = 1124;
constexpr UINT ZoomOut = 1224;
constexpr UINT SetResponse = 1324;  // wParam: unit index
constexpr UINT PrintMode0 = 1142;
constexpr UINT PrintMode1 = 1143;
}  // namespace communication_message

constexpr const char* kCommunicationClassName = "EntityDClass";
constexpr int32_t kCommunicationToolBarHeight = 30;

LRESULT CommunicationDiagramWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The Response Entity dialog ("COMBODLG", lParam the diagram window): ends with the chosen unit
// index + 1, or 0 on Cancel.
INT_PTR ResponseEntityDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The model of an open diagram window (nullptr for any other window).
const CommunicationModel* CommunicationModelOf(HWND window);
// Printed pages are as wide as the screen is high and as high as it is wide.
struct CommunicationPages {
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t across = 1, down = 1;
};
CommunicationPages CommunicationPrintPages(const CommunicationModel& model, int32_t screenWidth, int32_t screenHeight);
// Paints page n (from 1), counting pages along rows first when acrossFirst, else down columns first,
// in the font given (0: the context's).
void PaintCommunicationPage(HDC dc, const CommunicationModel& model, const CommunicationPages& pages, int32_t page,
                            bool acrossFirst, HFONT font = 0);
// Paints the diagram with the device origin at the scroll position, as the window shows it.
void PaintCommunicationDiagram(HDC dc, const CommunicationModel& model);
