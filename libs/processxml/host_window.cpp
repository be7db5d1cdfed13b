// The host-services window of the process XML library: each entry keeps the window it was given
// for the length of its call (and until the next call), for its requests through the client.
#include "libs/processxml/processxml.h"
#include "shared/hostclient/library_host.h"

extern "C" HWND ProcessXmlHostWindow() { return LibraryHost().hostWindow(); }
