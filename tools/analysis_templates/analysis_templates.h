// The data files of the redesign report, made at build time beside the programs: the RTF template
// "Prr2.rtf" with its placeholders and the placeholder table "PlacHold.xlsx" that says where each
// placeholder's value comes from.
#pragma once

#include "platform/formgrid/workbook.h"

#include <string>

namespace analysis_templates {
// The template's text.
std::string RedesignTemplate();
// The placeholder table: titles in rows 1 to 3, one placeholder a row from row 4, "<None>" last.
void BuildPlaceholderTable(Workbook& book);
}  // namespace analysis_templates
