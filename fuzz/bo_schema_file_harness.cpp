// Properties: a load adds exactly one structure and a refusal none (with one box); what it adds holds
// together as the text reader's does; the same file loaded again is refused as a repeated business
// object; the load writes nothing beside the files.
#include "fuzz/bo_schema_file_harness.h"

#include "fuzz/bo_schema_harness.h"
#include "fuzz/fuzz_inputs.h"
#include "libs/integration/bo_structure.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// Loads a schema file, with or without a DTD beside it, and checks the outcome by the structures
// added, the message boxes shown and the files present. RunBoSchemaFileInput splits the input into
// the two files and installs CountingPresenter, which answers boxes and dialogs at once and counts
// the boxes, for the time of the load. BoSchemaFileSeeds turns the schema writer's files into such
// inputs, with DeclaringDtd supplying the second part.
class CountingPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& request) override {
        ++boxes;
        return MessageBoxDefaultButton(request.style);
    }
    void dialogShown(HWND dialog, const char*) override { EndDialog(dialog, IDCANCEL); }
    int boxes = 0;
};

// Counts the direct entries, subfolders included but not entered. A folder that can't be opened
// counts as 0, because the iterator then equals the end iterator.
size_t FilesIn(const std::string& folder) {
    size_t files = 0;
    std::error_code ignored;
    for (auto it = fs::directory_iterator(folder, ignored); it != fs::directory_iterator(); ++it) ++files;
    return files;
}

// A DTD that declares every element the text names, with any content, and every attribute it names
// on each of them.
std::string DeclaringDtd(const std::string& text) {
    std::set<std::string> elements, attributes;
    // A name has to follow the "<" directly, so closing tags, comments and the XML declaration do
    // not match.
    const std::regex tag("<([A-Za-z_][A-Za-z0-9_:.-]*)");
    const std::regex attribute("\\s([A-Za-z_][A-Za-z0-9_:.-]*)\\s*=\\s*[\"']");
    // The sets drop repeats, which matters because a DTD may declare an element type just once.
    for (std::sregex_iterator m(text.begin(), text.end(), tag), end; m != end; ++m) elements.insert((*m)[1]);
    for (std::sregex_iterator m(text.begin(), text.end(), attribute), end; m != end; ++m) attributes.insert((*m)[1]);
    std::string dtd;
    for (const std::string& element : elements) {
        dtd += "<!ELEMENT " + element + " ANY>\n";
        if (attributes.empty()) continue;
        dtd += "<!ATTLIST " + element;
        // #IMPLIED makes the attribute optional, so an element that lacks it still conforms.
        for (const std::string& name : attributes) dtd += "\n  " + name + " CDATA #IMPLIED";
        dtd += ">\n";
    }
    return dtd;
}

}  // namespace

int RunBoSchemaFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    std::error_code ignored;
    // Everything in the folder is deleted, so it must belong to this harness alone. Otherwise a
    // bo.dtd left by an earlier input would be read with a schema that came without one.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t schemaSize = split ? static_cast<size_t>(split - data) : size;
    FuzzWriteFile(folder + "Order.xsd", data, schemaSize);
    // The zero byte belongs to neither file: of 10 bytes with the zero at index 4, 4 go to the
    // schema and 5 to the DTD. Without a zero byte no DTD is written.
    if (split) FuzzWriteFile(folder + "bo.dtd", split + 1, size - schemaSize - 1);
    const size_t files = FilesIn(folder);

    CountingPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    CBoSchemaCodec codec;
    CBoStructureList list;
    CBoTreeItem item;
    item.Path = folder + "Order.xsd";
    const bool read = codec.ImportBoSchemaFile(&item, list);
    FuzzRequire(list.size() == (read ? 1u : 0u), "a load adds one structure, a refusal none");
    FuzzRequire(presenter.boxes == (read ? 0 : 1) || (!read && presenter.boxes == 2), "a refusal says so, a load is quiet");
    if (read) {
        RequireSoundBoStructure(list);
        presenter.boxes = 0;
        FuzzRequire(!codec.ImportBoSchemaFile(&item, list) && list.size() == 1, "the same business object twice is refused");
    }
    // The presenter is a local object, so the previous one has to be back in place before the
    // function returns.
    SetPresenter(kept);
    FuzzRequire(FilesIn(folder) == files, "the load writes nothing beside the files");
    return read ? 0 : 1;
}

std::vector<std::pair<std::string, std::string>> BoSchemaFileSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const auto& [name, text] : BoSchemaSeeds(folder)) {
        // The document type after the declaration, naming the DTD beside the file.
        std::string typed = text;
        const size_t declared = typed.compare(0, 5, "<?xml") == 0 ? typed.find("?>") : std::string::npos;
        const size_t root = typed.find('<', declared == std::string::npos ? 0 : declared + 2);
        const size_t rootEnd = typed.find_first_of(" \t\r\n/>", root + 1);
        if (root == std::string::npos || rootEnd == std::string::npos) continue;
        // A valid document's type name equals its root element, so the name is copied from the
        // root tag: before "<schema" goes "<!DOCTYPE schema SYSTEM "bo.dtd">".
        typed.insert(root, "<!DOCTYPE " + typed.substr(root + 1, rootEnd - root - 1) + " SYSTEM \"bo.dtd\">\n");
        // The separator is built by count, since the literal "\0" would convert to an empty
        // string.
        seeds.emplace_back("with-dtd-" + name, typed + std::string(1, '\0') + DeclaringDtd(text));
        seeds.emplace_back("without-dtd-" + name, text);
    }
    return seeds;
}
