// Inside Document: the inputs of one documentation (the checked report data file, the open notes
// file and the two callbacks of the main program) and the routines that lay it out.
#pragma once

#include "libs/documents/documents.h"
#include "libs/documents/report_file.h"

#include <cstdint>
#include <string>

struct DocumentationInputs {
    ReportDataFile report;
    HFILE notes = HFILE_ERROR;  // HFILE_ERROR: no notes file, every note empty
    DocumentFormatCallback format = nullptr;
    DocumentNoteCallback note = nullptr;
    int32_t user = 0;

    // The next note's text ("" for an empty note or none left).
    std::string nextNote();
    // A value through the format callback (36-byte buffer).
    std::string formatted(int32_t kind, const void* value) const;
};

// Loads and checks both files: 0; otherwise the code of ReportDataFile::load (2: not a report data
// file) or 3 for a damaged notes file, with `problem` set. The notes file is opened on success.
int32_t OpenDocumentationInputs(const char* reportPath, const char* notesPath, DocumentFormatCallback format,
                                DocumentNoteCallback note, int32_t user, DocumentationInputs* inputs,
                                std::string* problem);
void CloseDocumentationInputs(DocumentationInputs* inputs);

// Lays the documentation out on the grid control; returns the last row used.
int32_t BuildDocumentationSheet(HWND grid, DocumentationInputs& inputs);
// Writes the notes report into the open RTF document.
void WriteNotesReport(DocumentationInputs& inputs);

// The caption of the library's message boxes (by the host's build number and the product flag).
std::string DocumentBoxCaption();
void SetDocumentProductFlag(int32_t flag);
int ShowDocumentBox(HWND owner, const std::string& text, UINT style);
