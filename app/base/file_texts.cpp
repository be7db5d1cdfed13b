// String resources of the file routines, looked up in every registered string table.
#include "app/base/file_texts.h"

#include "platform/win32/strings.h"

std::string LoadFileString(UINT id) {
    return std::string(FindStringResource(0, id));
}
