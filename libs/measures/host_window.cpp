// The host-services window of the business measures library. The library has no window setter:
// each entry keeps the window it was given for its requests.
#include "libs/measures/measures.h"
#include "shared/hostclient/library_host.h"

extern "C" HWND MetriskHostWindow() { return LibraryHost().hostWindow(); }
