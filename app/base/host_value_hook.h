// The program's settings by index as the frame answers them to the libraries (the editing mode, the
// open mode, the no-repository setting, ...). Pages below the frame read them here; the frame installs
// its reader. Without one every index reads -1, as an index the host does not serve.
#pragma once

#include <cstdint>

using HostValueReader = int32_t (*)(int32_t index);

// Installs the reader (null removes it) and returns the previous one.
HostValueReader SetHostValueReader(HostValueReader reader);
// The setting of that index; -1 when no reader is installed or the index is not served.
int32_t ReadHostValue(int32_t index);
// Host setting 7: on when the program runs without a repository of its own, so that the pages hide
// the buttons that open the repository's sheets.
bool NoRepositorySetting();
