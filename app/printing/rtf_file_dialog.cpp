// The Save As dialog of the program's RTF documents, and the file dialog in the organisation
// folder that it is one case of.
#include "app/printing/rtf_writer.h"

#include "app/documents/organisation_files.h"
#include "shared/rtfwriter/document_file_dialog.h"

#include <string>

int32_t AskOrgFolderFileName(HWND owner, const char* filter, const char* extension, bool save, std::string* path) {
    return AskDocumentFileName(owner, Organisation().folder, filter, extension, save, path);
}

int32_t AskRtfFileName(HWND owner, std::string* path) { return AskRtfDocumentName(owner, Organisation().folder, path); }
