// Report kind 4: the RTF template "Prr2.rtf" beside the program copied piece by piece into the
// report file, each placeholder replaced by a text or a table taken from the comparison, summary or
// extra-information workbook, as the placeholder table "PlacHold.xlsx" beside the program says
// (from row 4 of its current sheet: 1 the placeholder, 2 the source, 3 the form, 5 the source
// sheet, 6 and 7 the first cell, 8 and 9 the last cell, 10 an exact range or a single cell, 11 the
// block of a table). Host messages: 1204 with the number of steps, 1203 after each piece.
#pragma once

#include "programs/analysis/report_book.h"

#include "shared/rtfwriter/rtf_writer.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <fstream>
#include <string>

// Where the template and the placeholder table are read from (the program's folder, with its
// separator; tests put theirs).
void SetRedesignDataFolder(const std::string& folder);
std::string RedesignDataFolder();

// The bytes of a template piece kept whole: the position of a "<" that no ">" follows in the piece,
// -1 when the piece is whole. A "<" at the start of the piece is not a cut (the piece could never
// move on), nor is one with no ">" within the piece.
int32_t FindOpenPlaceholder(const std::string& piece);

// Replaces the template's own header by one of this machine and every "fcharset0" by this
// machine's character set.
std::string LocalizeTemplateHeader(std::string piece);

class CRedesignReport {
public:
    // Runs the whole report. Failures post 1205 (the template or the report file not opened);
    // a failing workbook call throws BookFailure to the report run, which posts 1205. A report
    // cut short leaves no report file.
    CRedesignReport(HWND host, HWND frame, const std::string& comparison, const std::string& summary, const std::string& extra,
                    const std::string& reportPath, ReportBook* source);

    // For the tests: the value of placeholder table row r ("" for none).
    std::string PlaceholderValue(int32_t r);
    ReportBook& placeholders() { return placeholders_; }

private:
    bool processTemplate(std::ifstream& in);
    void fillChunk(std::string piece);
    ReportBook* selectSource(int32_t n);
    std::string continuedText(ReportBook* book, int32_t start, int32_t column, bool single, int32_t* rows);
    std::string buildTable(ReportBook* book, int32_t r);
    int32_t number(int32_t r, int32_t column);

    HWND host_;
    HWND frame_;
    std::string comparison_, summary_, extra_, reportPath_;
    ReportBook* source_;
    ReportBook placeholders_;
    RtfWriter writer_;
    int32_t loaded_ = -1;
};
