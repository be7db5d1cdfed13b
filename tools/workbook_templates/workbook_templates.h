// The template workbooks of the summary and comparison runs, built at build time beside the
// programs: "Analysis.xlsx" (15 sheets) and "Compare.xlsx" (13 sheets), with the labels, the first
// rows' formulas, the totals and the computed sheets that the runs fill and read.
#pragma once

class Workbook;

namespace templates {

void BuildAnalysisTemplate(Workbook& book);
void BuildCompareTemplate(Workbook& book);

}  // namespace templates
