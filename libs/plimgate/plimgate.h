// The export of Plimgate, the bridge that writes the UML modeller's model into a new model of the
// external UML development environment "Sorbeck Plim" through the environment's model server, into
// a folder of its own with an export log. The export runs on the caller's thread, tells the user
// its outcome in message boxes and its problems in the log, and returns 0 whatever happened.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"
#include "shared/bridgekit/item_view.h"

class CMModel;

extern "C" {
// The model into `fileName`'s folder of the same base name (D/order.ext -> D/order/order.ext and
// D/order/order.log). The item views are the boxes of the modeller's open diagrams.
int Plim_Export(HWND owner, CMModel* model, CString fileName, CItemViewList* itemViews);
}  // extern "C"
