// The common colour dialog as the views and the host services use it: eleven grey custom colours,
// the chosen colour written to the caller's place.
#include "app/tables/view_services.h"

#include "app/base/common_dialog_hooks.h"

#include "platform/win32/common_dialogs.h"

int32_t ChooseColorDialog(HWND owner, COLORREF* colour) {
    if (!colour) return 0;
    COLORREF custom[16] = {};
    for (int i = 0; i < 11; ++i) custom[i] = RGB(192, 192, 192);
    CHOOSECOLORA choose;
    choose.hwndOwner = owner;
    choose.rgbResult = *colour;
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    choose.lpfnHook = ColorDialogHook;
    if (!ChooseColorA(&choose)) return 0;
    *colour = choose.rgbResult;
    return 1;
}
