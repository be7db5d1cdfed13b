// The simulation entry. The host makes a general-purpose MDI child and hands it over with a process
// header block, which the library owns from the call on; the view builds itself inside the child,
// puts its kit window into the child's view window record and shows the expanded process.
#include "libs/simulation/simulation.h"

#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_library_state.h"
#include "libs/simulation/sim_process_loading.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <new>

namespace {
constexpr char kExpandedProcessTitle[] = "Expanded Process";
}  // namespace

extern "C" int _Create_SIM(HINSTANCE hostInstance, HWND host, HWND child, HGLOBAL processHeader) {
    SimvexLibraryState& library = SimvexLibrary();
    SetWindowTextA(child, kExpandedProcessTitle);
    library.lastProcessHeader = processHeader;
    // A child made without a module instance (0) names no other module: it is the host's.
    const HINSTANCE childInstance = static_cast<HINSTANCE>(GetWindowLongA(child, GWL_HINSTANCE));
    library.classInstance = childInstance != 0 ? childInstance : hostInstance;
    if (childInstance != 0 && childInstance != hostInstance) {
        // Nothing will use the block the library now owns.
        if (processHeader != 0) GlobalFree(processHeader);
        library.lastProcessHeader = 0;
        return static_cast<int>(childInstance);
    }
    library.lastChild = child;
    library.requestHost = host;
    SetSimHostWindow(host);
    auto* view = new (std::nothrow) CSimulationView(host, child);
    if (view == nullptr) return 0;
    view->SetProcessHeader(processHeader);
    view->CreateKitWindow();
    // A view whose window could not be made goes again; the child stays empty.
    if (view->window == 0) {
        delete view;
    } else {
        LoadAndExpandProcess(view);
    }
    library.workFilesMade = false;
    return 0;
}
