// The exported entries of Mirrowgate. Each stores its owner window (the parent of the progress
// window), runs one export object and returns 0; nothing the tool raises crosses the export.
#include "libs/mirrowgate/mirrowgate.h"

#include "libs/mirrowgate/mirrow_export.h"
#include "libs/mirrowgate/mirrow_import.h"
#include "shared/bridgekit/bridge_progress.h"

#include <exception>

namespace {

HWND g_hOwnerWnd = 0;

HWND ProgressOwner() { return g_hOwnerWnd; }

const bool kProgressSet = [] {
    BridgeProgressSettings() = ProgressSettings{12002, 12001, false, &ProgressOwner};
    return true;
}();

template <class Run>
int RunExchange(HWND owner, Run run) {
    g_hOwnerWnd = owner;
    try {
        run();
    } catch (const std::exception& error) {
        ShowExportMessage(error.what());
    }
    return 0;
}

}  // namespace

extern "C" int MirrowExport(HWND owner, CMModel* model, CString toolFile, CItemViewList* itemViews) {
    return RunExchange(owner, [&] { CMirrowExport exchange(model, toolFile, itemViews); });
}

extern "C" int MirrowFileExport(HWND owner, CString modelFile, CString toolFile, CItemViewList* itemViews) {
    return RunExchange(owner, [&] { CMirrowExport exchange(modelFile, toolFile, itemViews); });
}

extern "C" int MirrowImport(HWND owner, CString toolFile, CMModel* model, CItemViewList* itemViews) {
    return RunExchange(owner, [&] { CMirrowImport exchange(toolFile, model, itemViews); });
}

extern "C" int MirrowFileImport(HWND owner, CString toolFile, CString modelFile, CItemViewList* itemViews) {
    return RunExchange(owner, [&] { CMirrowImport exchange(toolFile, modelFile, itemViews); });
}
