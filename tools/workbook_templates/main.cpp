// Build-time generator of the report templates: workbook_templates --analysis FILE --compare FILE.
#include "platform/formgrid/workbook.h"
#include "tools/workbook_templates/workbook_templates.h"

#include <cstdio>
#include <string>

// Reads option and value pairs, then builds the analysis workbook and the comparison workbook in
// turn and writes each to its path. Both paths must be given before either is built. If the first
// write fails, the run ends with 1 and the second file is not attempted; if the second fails, the
// first stays written.
int main(int argc, char** argv) {
    std::string analysis, compare;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--analysis") analysis = argv[i + 1];
        else if (option == "--compare") compare = argv[i + 1];
    }
    if (analysis.empty() || compare.empty()) {
        std::fprintf(stderr, "usage: workbook_templates --analysis FILE --compare FILE\n");
        return 1;
    }
    Workbook book;
    templates::BuildAnalysisTemplate(book);
    if (book.write(analysis) != 0) {
        std::fprintf(stderr, "workbook_templates: cannot write %s\n", analysis.c_str());
        return 1;
    }
    Workbook other;
    templates::BuildCompareTemplate(other);
    if (other.write(compare) != 0) {
        std::fprintf(stderr, "workbook_templates: cannot write %s\n", compare.c_str());
        return 1;
    }
    return 0;
}
