// The shared brushes and the bitmaps behind the two pattern brushes.
#include "app/frame/shared_brushes.h"

#include "app/base/common_dialog_hooks.h"
#include "app/base/help_bar.h"
#include "app/frame/frame_resources.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

namespace {


// Keeps one program-wide set of GDI handles, reached through Brushes(), in which 0 means not made.
// CreateSharedBrushes fills the set and lends the first pattern brush to the common dialogs;
// DeleteSharedBrushes takes that loan back before freeing anything. Creation overwrites the
// handles without freeing them, so a second creation must follow a deletion.
struct SharedBrushes {
    HBRUSH solid = 0;
    HBRUSH solid2 = 0;
    HBITMAP grey = 0;
    HBITMAP grey2 = 0;
    HBRUSH pattern = 0;
    HBRUSH pattern2 = 0;
};

SharedBrushes& Brushes() {
    static SharedBrushes brushes;
    return brushes;
}

const win32::ResetRegistration kResetSharedBrushes([] { Brushes() = SharedBrushes{}; });

// Zeroing the caller's handle lets a second deletion pass without effect and makes the getters
// return 0 afterwards.
void DeleteGdiObject(HGDIOBJ& object) {
    if (object) DeleteObject(object);
    object = 0;
}

}  // namespace

void CreateSharedBrushes() {
    SharedBrushes& b = Brushes();
    HINSTANCE instance = GetModuleHandle(nullptr);
    b.solid = CreateSolidBrush(kLightGreyColour);
    b.solid2 = CreateSolidBrush(kLightGreyColour);
    b.grey = LoadBitmap(instance, kGreyBitmapName);
    b.grey2 = LoadBitmap(instance, kGrey2BitmapName);
    // A bitmap that failed to load leaves its pattern brush at 0.
    b.pattern = b.grey ? CreatePatternBrush(b.grey) : 0;
    b.pattern2 = b.grey2 ? CreatePatternBrush(b.grey2) : 0;
    SetCommonDialogBrush(b.pattern);
}

void DeleteSharedBrushes() {
    SharedBrushes& b = Brushes();
    SetCommonDialogBrush(0);
    DeleteGdiObject(b.solid);
    DeleteGdiObject(b.solid2);
    DeleteGdiObject(b.pattern);
    DeleteGdiObject(b.pattern2);
    DeleteGdiObject(b.grey);
    DeleteGdiObject(b.grey2);
    if (HWND bar = HelpBarWindow()) DestroyWindow(bar);
}

HBRUSH GetGreyPatternBrush() { return Brushes().pattern; }
HBRUSH GetGreyPattern2Brush() { return Brushes().pattern2; }
HBRUSH GetGreySolidBrush() { return Brushes().solid; }
