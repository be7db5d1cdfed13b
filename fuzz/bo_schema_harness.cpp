// Properties: a read adds exactly one structure and a refusal none; fields are numbered from 1 in
// order; lengths are never negative; no name read can serve as a path; a child link points into
// the list; the same document read again is refused as a repeated business object.
#include "fuzz/bo_schema_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/integration/bo_structure.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Reads the input as a schema document and checks the structure that comes out of it.
// RunBoSchemaInput reads the same text twice into one list: the first read may add a structure,
// which RequireSoundBoStructure then checks, and the second must be refused and leave the list
// alone. BoSchemaSeeds works the other way, building structures in memory, having the codec write
// them to a folder and returning the bytes of the files.
bool NoPathIn(const std::string& name) { return name.find('/') == std::string::npos && name.find('\\') == std::string::npos; }

// Compares addresses, not names, so a link to an equal structure held elsewhere does not count as
// being in the list.
bool InList(const CBoStructureList& list, const CBoStructure* structure) {
    for (const auto& each : list)
        if (each.get() == structure) return true;
    return false;
}

}  // namespace

void RequireSoundBoStructure(const CBoStructureList& list) {
    // The list must not be empty, as back() has no meaning then. RunBoSchemaInput calls this after
    // a successful read, when the list is known to hold one structure.
    const CBoStructure& structure = *list.back();
    FuzzRequire(NoPathIn(structure.BoName) && !structure.BoName.empty(), "the business object's name is no path");
    for (size_t i = 0; i < structure.Fields.size(); ++i) {
        const CBoField& field = *structure.Fields[i];
        FuzzRequire(field.Order == static_cast<int32_t>(i + 1), "fields are numbered in order");
        FuzzRequire(field.Length >= 0, "a length is never negative");
        FuzzRequire(NoPathIn(field.Name) && NoPathIn(field.ChildName), "a field's names are no paths");
        // A field without a child structure passes; a link that is set must lead to a structure
        // the list owns, or it could outlive its target.
        FuzzRequire(!field.ChildStructure || InList(list, field.ChildStructure), "a child link points into the list");
        // Codes 0 to 9 are accepted except 6. The seeds do write a field with code 6, so reading
        // one back has to yield another code.
        FuzzRequire(field.SchemaTypeCode >= 0 && field.SchemaTypeCode <= 9 && field.SchemaTypeCode != 6,
                    "a field has a known type and no long text");
    }
}

int RunBoSchemaInput(const uint8_t* data, size_t size) {
    // The text ends at the first zero byte or at the input's end, whichever comes first; strnlen
    // keeps the search inside the input, which need not be terminated.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    CBoSchemaCodec codec;
    CBoStructureList list;
    const CBoTreeItem item;
    const bool read = codec.ReadBoSchemaXml(text, list, item);
    FuzzRequire(list.size() == (read ? 1u : 0u), "a read adds one structure, a refusal none");
    if (!read) return 1;
    RequireSoundBoStructure(list);
    FuzzRequire(!codec.ReadBoSchemaXml(text, list, item) && list.size() == 1, "the same business object twice is refused");
    return 0;
}

std::vector<std::pair<std::string, std::string>> BoSchemaSeeds(const std::string& folder) {
    // The order's field holds a plain pointer to this local, so it has to live until the writer is
    // done.
    CBoStructure child;
    child.BoName = child.SchemaName = "Line";
    auto qty = std::make_unique<CBoField>();
    qty->Order = 1;
    qty->Name = qty->MessageName = "Qty";
    qty->SchemaTypeCode = 1;
    child.Fields.push_back(std::move(qty));
    CBoStructure order;
    order.BoName = order.SchemaName = "Order";
    order.VerbList.AppSpecificInfo = "OrderMsg";
    const char* names[] = {"Flag", "Count", "Ratio", "Sum", "Text", "Day", "Memo", "Lines", "Stamp", "Clock"};
    // The code also picks the name and the position: code 7 becomes field 8, "Lines", the one with
    // a child, and code 4 becomes field 5, "Text", the one with a length.
    for (int32_t code = 0; code <= 9; ++code) {
        auto field = std::make_unique<CBoField>();
        field->Order = code + 1;
        field->Name = field->MessageName = names[code];
        field->SchemaTypeCode = code;
        field->Length = code == 4 ? 40 : 0;
        field->Description = "about " + field->Name;
        if (code == 7) {
            field->ChildName = "Line";
            field->ChildStructure = &child;
            field->ArrayFlag = 1;
        }
        order.Fields.push_back(std::move(field));
    }
    for (const char* name : {"Create", "Delete"}) {
        auto verb = std::make_unique<CBoVerb>();
        verb->Name = name;
        verb->AppSpecificInfo = "verb;type=pcdata;";
        order.VerbList.Verbs.push_back(std::move(verb));
    }
    std::vector<std::pair<std::string, std::string>> seeds;
    CBoSchemaCodec codec;
    // When the writer fails, the caller gets an empty list and no abort.
    if (!codec.WriteBoSchema(&order, folder, 0)) return seeds;
    for (const char* file : {"Order", "Line"}) {
        std::ifstream in(folder + "/" + file + ".xsd", std::ios::binary);
        // Binary mode keeps the line ends as written. A file that can't be opened gives an empty
        // seed under its name.
        seeds.emplace_back(std::string("written-") + file, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return seeds;
}
