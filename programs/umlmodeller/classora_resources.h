// The modeller's resources: the main menu, accelerators and strings of resource 102, the document
// strings of the templates, and the dialog templates. Registering twice does no harm.
#pragma once

void RegisterClassoraResources();
// The templates of the property sheets' pages and the class chooser (sheet_resources.cpp).
void RegisterSheetTemplates();
// The icons of the model tree and the tab strip (classora_icons.cpp).
void RegisterClassoraIcons();
