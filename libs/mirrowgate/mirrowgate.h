// Exports of Mirrowgate, the bridge through which the UML modeller exchanges its model with the
// external UML modelling tool "Sorbeck Mirrow" through the tool's automation server. Each export
// runs one whole exchange on the caller's thread, tells the user of every failure in a message box
// (also an error the tool raises midway, after which the tool is ended unsaved) and returns 0.
#pragma once

#include "shared/bridgekit/item_view.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

class CMModel;

extern "C" {
// The open model into a new model of the tool, saved by the tool as `toolFile`. The item views are
// the boxes of the modeller's open diagrams (they place component-diagram shapes).
int MirrowExport(HWND owner, CMModel* model, CString toolFile, CItemViewList* itemViews);
// The same for the model in a model file, opened here and closed again; no component model.
int MirrowFileExport(HWND owner, CString modelFile, CString toolFile, CItemViewList* itemViews);
// Reading a file of the tool into the empty model is not available yet: the user is told so, the
// model and the item views stay as they are.
int MirrowImport(HWND owner, CString toolFile, CMModel* model, CItemViewList* itemViews);
}  // extern "C"
