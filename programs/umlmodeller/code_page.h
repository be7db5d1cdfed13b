// The code page checks: the names of the locales, the warning when a model's code page is not the
// system's, and the code page a model XML file declares.
#pragma once

// The locale table's name of the code page (0: the system's), "Unknown " for any other.
const char* GetLocaleName(int codePage);
// The warning about a document of another code page: the import form says the import is aborted,
// the document form that the model opens read-only.
void WarnLocaleMismatch(int documentCodePage, bool import);
// The number after the first `CodePage="` in the file, 0 when there is none, it is not a number,
// or the file cannot be read. The file is closed again in every case.
int ReadXmlCodePage(const char* path);
