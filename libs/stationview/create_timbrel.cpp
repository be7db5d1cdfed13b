// The station view entry: builds the view in the MDI child that the main program made for it and
// runs its start.
#include "libs/stationview/stationview.h"

#include "libs/stationview/station_view.h"

#include "platform/win32/memory.h"
#include "platform/win32/window.h"

extern "C" int32_t _Create_Timbrel(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader) {
    // A child of another instance is not this call's to fill: nothing is made, and the block,
    // which nobody else would free, goes.
    const auto childInstance = static_cast<HINSTANCE>(GetWindowLongA(child, GWL_HINSTANCE));
    if (childInstance != 0 && childInstance != instance) {
        if (processHeader != 0) GlobalFree(processHeader);
        return static_cast<int32_t>(childInstance);
    }
    auto* view = new CStationView(host, child, processHeader);
    view->CreateKitWindow();
    if (view->window == 0) {
        delete view;
        return 0;
    }
    view->Start();
    return 0;
}
