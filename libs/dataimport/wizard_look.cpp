// The look of the wizard's dialogs: each paints its own frame and caption (the dialog brush of the
// settings block in the ring, the system caption colours, active as the activation messages say),
// answers the hit test by the parts it painted, and inside its client area draws a sunken frame
// 3 pixels from the edge and a sunken border around each shown control of its list.
#include "libs/dataimport/import_wizard.h"

#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/drawing/dialog_caption.h"
#include "shared/drawing/frame_drawing.h"

namespace {

void PaintWizardFrame(HWND dialog, HDC dc, bool active) {
    DrawCustomDialogFrame(dc, dialog, FullWindowTitle(dialog), active, CurrentImportSettings().dialogBrush);
}

void PaintWizardFrameNow(HWND dialog, bool active) {
    PaintCustomDialogFrameNow(dialog, active, CurrentImportSettings().dialogBrush);
}

void PaintWizardClient(HWND dialog, const int32_t* framed) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    RECT client;
    GetClientRect(dialog, &client);
    DrawSunkenFrame(dc, client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
    for (const int32_t* id = framed; id && *id; ++id) DrawControlBevel(dc, dialog, *id);
    EndPaint(dialog, &ps);
}

BOOL Answer(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace

BOOL WizardDialogLook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const int32_t* framed) {
    switch (message) {
    case WM_NCPAINT:
        PaintWizardFrameNow(dialog, GetActiveWindow() == dialog);
        return Answer(dialog, 0);
    case WM_ACTIVATE:
        PaintWizardFrameNow(dialog, LOWORD(wParam) != WA_INACTIVE);
        return FALSE;  // the dialog still keeps its focus as usual
    case WM_NCACTIVATE:
        PaintWizardFrameNow(dialog, wParam != 0);
        return FALSE;
    case WM_SETTEXT:
        // Drawn once the new title is stored.
        PostMessageA(dialog, WM_NCPAINT, 0, 0);
        return FALSE;
    case WM_NCHITTEST: return Answer(dialog, CustomDialogFrameHitTest(dialog, lParam));
    case WM_PRINT:
        if (!(lParam & PRF_NONCLIENT)) return FALSE;
        PaintWizardFrame(dialog, static_cast<HDC>(wParam), GetActiveWindow() == dialog);
        return Answer(dialog, 0);
    case WM_PAINT: PaintWizardClient(dialog, framed); return Answer(dialog, 0);
    case WM_SIZE:
        // The inner frame runs along the client area's edges: all of it is drawn again.
        InvalidateRect(dialog, nullptr, TRUE);
        return FALSE;
    default: return FALSE;
    }
}
