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
// A model file of the tool read into the new, empty model; a record of every diagram element's
// place (in the tool's units) is appended to the item views. After a tool error the model is empty.
int MirrowImport(HWND owner, CString toolFile, CMModel* model, CItemViewList* itemViews);
// The same into a model that the import makes and saves as `modelFile`, without the component
// model; refused while the process holds a model.
int MirrowFileImport(HWND owner, CString toolFile, CString modelFile, CItemViewList* itemViews);
}  // extern "C"
