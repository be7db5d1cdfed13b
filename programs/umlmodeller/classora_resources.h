// The modeller's resources: the main menu, accelerators and strings of resource 102, the document
// strings of the templates, and the dialog templates. Registering twice does no harm.
#pragma once

#include "platform/win32/types.h"

void RegisterClassoraResources();
// The templates of the property sheets' pages and the class chooser (sheet_resources.cpp).
void RegisterSheetTemplates();
// The icons of the model tree and the tab strip (classora_icons.cpp).
void RegisterClassoraIcons();
// The images of the main tool bar's nine buttons, 16 x 15 each on light grey in one strip, in the
// order of its buttons (classora_icons.cpp); the caller owns the bitmap.
HBITMAP MakeMainToolBarImages();
