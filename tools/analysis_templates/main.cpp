// Build-time generator of the redesign report's data files:
// analysis_templates --template FILE --placeholders FILE.
#include "tools/analysis_templates/analysis_templates.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string templatePath, placeholders;
    // Options come in pairs; the bound i + 1 < argc guarantees that the value read after an option
    // exists.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--template") templatePath = argv[i + 1];
        else if (option == "--placeholders") placeholders = argv[i + 1];
    }
    if (templatePath.empty() || placeholders.empty()) {
        std::fprintf(stderr, "usage: analysis_templates --template FILE --placeholders FILE\n");
        return 1;
    }
    const std::string text = analysis_templates::RedesignTemplate();
    // Binary mode keeps the template's own \r\n line ends as they are; text mode on Windows would
    // turn each into \r\r\n.
    std::ofstream out(templatePath, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open or write leaves the stream in its error state, so this one test after the
    // flush covers all three steps.
    if (!out.flush()) {
        std::fprintf(stderr, "analysis_templates: cannot write %s\n", templatePath.c_str());
        return 1;
    }
    Workbook book;
    analysis_templates::BuildPlaceholderTable(book);
    if (book.write(placeholders) != 0) {
        std::fprintf(stderr, "analysis_templates: cannot write %s\n", placeholders.c_str());
        return 1;
    }
    return 0;
}
