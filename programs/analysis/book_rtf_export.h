// The RTF export of a workbook: each sheet a centred heading with its name and a bordered table of
// its used cells, landscape, a page break between sheets; the document is then opened for the user.
// Its open is also how the view reads a workbook into its control.
#pragma once

#include "programs/analysis/report_book.h"

#include "shared/recordfiles/table_file.h"
#include "shared/rtfwriter/rtf_writer.h"

#include <cstdint>
#include <string>

// The RTF document of a name: a name ending in ".rtf" is kept, a workbook's extension (".xlsx",
// ".xls", any case) becomes ".rtf", any other name gets ".rtf" appended; a name without a folder is
// put into `folder` (with its separator), so that nothing lands in the current folder unasked.
std::string RtfNameFor(const std::string& name, const std::string& folder);

class CBookRtfExporter {
public:
    // Reads the path into the control: 0; -1 without a control. Throws BookFailure when the file
    // cannot be read.
    int32_t Open(ReportBook* control, const std::string& path);
    // Writes the control's workbook as RTF under the name (see RtfNameFor).
    void Save(ReportBook* control, const std::string& name);
    const std::string& rtfName() const { return rtfName_; }
    const std::string& sourceName() const { return sourceName_; }

private:
    void reset();
    void exportBook();
    void writeSheet();
    RtfTableCell cellOf(int32_t row, int32_t column, int32_t totalWidth);

    ReportBook* control_ = nullptr;
    std::string sourceName_;
    std::string rtfName_;
    RtfWriter writer_;
};
