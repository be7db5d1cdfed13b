// The common colour dialog as the views, the diagram editor and the host services use it: sixteen
// greys as custom colours, full open, the chosen colour written to the caller's place only on OK.
#include "app/tables/view_services.h"

#include "app/base/common_dialog_hooks.h"

#include "platform/win32/common_dialogs.h"

int32_t ChooseColorDialog(HWND owner, COLORREF* colour) {
    if (!colour) return 0;
    // Set afresh on every call, so that every chooser offers the same greys: 255, 239, ..., 15.
    COLORREF custom[16] = {};
    for (int i = 0; i < 16; ++i) {
        const int grey = 255 - 16 * i;
        custom[i] = RGB(grey, grey, grey);
    }
    CHOOSECOLORA choose;
    choose.hwndOwner = owner;
    choose.rgbResult = *colour;
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_ENABLETEMPLATE;
    choose.lpfnHook = ColorDialogHook;
    choose.lpTemplateName = "CHOOSECOLOR";
    if (!ChooseColorA(&choose)) return 0;
    *colour = choose.rgbResult;
    return 1;
}
