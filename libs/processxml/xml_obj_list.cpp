// Section lists, their enumerations, and the section choices.
#include "libs/processxml/xml_obj_list.h"

#include "platform/win32/strings.h"

#include <iterator>

// Translates between the number codes of record fields and the names the document uses, and
// remembers which sections to export. An XMLObjList copies the static rows for its kind into its
// own enumeration when it is built, and both lookups walk that copy from the front. SectionChoices
// holds a flag per section kind: the flags start at 0, SetChoice changes them, and
// XMLOrg::PrepareExport turns them into the lists' export flags.
IMPLEMENT_DYNAMIC(XMLEnumEntry, CObject)
IMPLEMENT_DYNAMIC(XMLObjList, CObject)
IMPLEMENT_DYNAMIC(SectionChoices, CObject)

namespace {

struct EnumerationRow {
    int value;
    const char* name;
};

constexpr EnumerationRow kResourceKinds[] = {{0, "Equipment"}, {1, "Consumable"}, {2, "Role"},       {3, "Application"},
                                             {4, "Facility"},  {5, "Machine"},    {6, "Tool"},       {7, "GenService"},
                                             {8, "ComService"}, {9, "Operation"}};
constexpr EnumerationRow kDataTypes[] = {{0, "Char"},    {1, "Int"},      {2, "Float"},   {3, "Bool"},
                                         {4, "Structure"}, {5, "Time"},   {6, "DateTime"}, {7, "Long"},
                                         {8, "VarBool"}, {9, "Date"},     {10, "Cost"}};
constexpr EnumerationRow kPhiTypeCategories[] = {{0, "PaperDocument"}, {1, "ElectronicDocument"}, {2, "Other"}};
constexpr EnumerationRow kDecisionTypes[] = {{0, "Multiple"}, {1, "PhiState"}, {2, "Boolean"}};
constexpr EnumerationRow kProcessKinds[] = {{2, "GeneratedCase"}, {3, "StandardProcess"}, {4, "LineOfVisibility"}};

template <size_t N>
void Fill(std::vector<std::unique_ptr<XMLEnumEntry>>& out, const EnumerationRow (&rows)[N]) {
    for (const EnumerationRow& r : rows) out.push_back(std::make_unique<XMLEnumEntry>(r.value, r.name));
}

// The section kinds of the export options dialog, in the order their nodes are made (each at the
// front, so that a search meets them the other way round).
constexpr int kChoiceKinds[] = {5, 6, 7, 11, 12, 4, 1, 2, 13, 14, 15, 16, 18, 9, 8, 20};

// Character by character in the code page's case, nothing else folded.
bool SameTextIgnoringCase(std::string a, std::string b) {
    // Both texts are by-value copies, so they can be lowered in place; unequal lengths are ruled
    // out first.
    if (a.size() != b.size()) return false;
    CharLowerBuffA(a.data(), static_cast<DWORD>(a.size()));
    CharLowerBuffA(b.data(), static_cast<DWORD>(b.size()));
    return a == b;
}

}  // namespace

XMLObjList::XMLObjList(int kind, std::string name) : name_(std::move(name)), kind_(kind) {
    switch (kind) {
    case 6: Fill(enumeration_, kResourceKinds); break;
    // Kinds 8 and 10 share one table, so code 4 reads "Structure" in both.
    case 8:
    case 10: Fill(enumeration_, kDataTypes); break;
    case 16: Fill(enumeration_, kPhiTypeCategories); break;
    case 18: Fill(enumeration_, kDecisionTypes); break;
    case 20: Fill(enumeration_, kProcessKinds); break;
    // The other kinds keep an empty enumeration: GetEnumName then gives an empty text and
    // GetEnumValue -1.
    default: break;
    }
}

std::string XMLObjList::GetEnumName(int value) const {
    for (const auto& e : enumeration_)
        if (e->value == value) return e->name;
    return {};
}

int XMLObjList::GetEnumValue(const std::string& name) const {
    for (const auto& e : enumeration_)
        if (SameTextIgnoringCase(e->name, name)) return e->value;
    return -1;
}

SectionChoices::SectionChoices() {
    // Walking the table backwards gives the order that inserting each node at the front would
    // give: 20 is met first and 5 last.
    for (auto it = std::rbegin(kChoiceKinds); it != std::rend(kChoiceKinds); ++it) nodes_.push_back({*it, 0});
}

int SectionChoices::IsChosen(int kind) const {
    for (const Node& n : nodes_)
        if (n.kind == kind) return n.flag != 0 ? 1 : 0;
    return 1;
}

void SectionChoices::SetChoice(int kind, int value) {
    for (Node& n : nodes_) {
        if (n.kind != kind) continue;
        // The value is stored as given; IsChosen reduces it to 0 or 1, so 5 reads back as 1.
        n.flag = value;
        return;
    }
}
