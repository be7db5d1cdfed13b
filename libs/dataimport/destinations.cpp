// The destination and field description tables of the import.
#include "libs/dataimport/destinations.h"

#include <array>
#include <iterator>

namespace {

DestinationField Column(int32_t table, int32_t column, const char* name, int32_t kind, uint8_t flags = 0) {
    DestinationField f;
    f.table = table;
    f.column = column;
    f.name = name;
    f.kind = kind;
    f.flags = flags;
    return f;
}
DestinationField Key(int32_t table, int32_t column) { return Column(table, column, "*", kDestInteger); }
DestinationField Plain(int32_t table, int32_t column, int32_t kind, int32_t number = 0, const char* text = "") {
    DestinationField f = Column(table, column, "", kind);
    f.defaultNumber = number;
    f.defaultText = text;
    return f;
}
DestinationField Text(int32_t table, int32_t column, const char* name, uint8_t flags = 0, bool fill = true) {
    DestinationField f = Column(table, column, name, kDestText, flags);
    f.blankFill = fill;
    return f;
}
DestinationField Number(int32_t table, int32_t column, const char* name, int32_t kind, const char* text,
                        int32_t highest = -1) {
    DestinationField f = Column(table, column, name, kind);
    f.defaultText = text;
    f.parameter = highest;
    return f;
}
DestinationField List(int32_t table, int32_t column, const char* name, int32_t kind, int32_t first, uint8_t flags = 0,
                      int32_t number = 0) {
    DestinationField f = Column(table, column, name, kind, flags);
    f.parameter = first;
    f.defaultNumber = number;
    return f;
}
DestinationField Ref(int32_t table, int32_t column, const char* name, int32_t referenced, int32_t keyColumn,
                     int32_t nameColumn, int32_t kindColumn = -1, int32_t kindCode = 0, uint8_t flags = 0) {
    DestinationField f = Column(table, column, name, kDestReference, flags);
    f.parameter = referenced;
    f.refKeyColumn = keyColumn;
    f.refNameColumn = nameColumn;
    f.refKindColumn = kindColumn;
    f.refKindCode = kindCode;
    return f;
}
DestinationField Role(DestinationField f, int32_t role) {
    f.role = role;
    return f;
}
DestinationField KindOf(DestinationField f) {
    f.flags |= kKindColumn;
    return f;
}

constexpr uint8_t kName = kMustMap | kUnique | kNotBlank;

const std::array<DestinationTable, kDestinationCount> kDestinations = {{
    {"Organization Unit", 2, 12, 0, 12, 6, 0, -1, -1},
    {"Locations", 30, 10, 12, 10, -1, -1, -1, -1},
    {"Media", 6, 7, 22, 7, 0, 3, -1, -1},
    {"Delay Reasons", 6, 5, 29, 5, 0, 5, -1, -1},
    {"Chart of Accounts", 7, 8, 34, 8, -1, -1, -1, -1},
    {"Tasks", 10, 21, 42, 23, 1, 1, -1, -1},
    {"External Process", 10, 14, 63, 23, 1, 3, -1, -1},
    {"Resources", 3, 13, 77, 13, -1, -1, -1, -1},
    {"Phis", 12, 9, 90, 9, -1, -1, -1, -1},
    {"Decisions", 39, 6, 99, 6, -1, -1, -1, -1},
    {"Choices", 47, 7, 105, 7, -1, -1, -1, -1},
    {"Functions", 2, 9, 112, 9, 6, 2, -1, -1},
    {"External Entities", 2, 9, 121, 9, 6, 1, -1, -1},
    {"Variables", 6, 5, 130, 5, 0, 4, -1, -1},
    {"Classification 4", 6, 5, 135, 5, 0, 2, 3, 4},
    {"Classification 5", 6, 5, 140, 5, 0, 2, 3, 5},
    {"Phi Type", 11, 5, 145, 5, -1, -1, -1, -1},
    {"Data Field", 58, 10, 150, 10, -1, -1, -1, -1},
    {"Employees", 26, 28, 160, 28, -1, -1, -1, -1},
    {"Applications", 44, 17, 188, 17, -1, -1, -1, -1},
}};

std::vector<DestinationField> BuildFields() {
    constexpr int32_t I = kDestInteger, T = kDestText, D = kDestDecimal, L2 = kDestTwoValueList, L11 = kDestListOf11,
                      L8 = kDestListOf8, R = kDestReference, U = kDestHostUnitByte, A = kDestHostValueA,
                      B = kDestHostValueB, W = kDestDuration;
    std::vector<DestinationField> f;
    auto employeeFlag = [](int32_t column, const char* name) { return List(26, column, name, L2, 61); };
    auto applicationFlag = [](int32_t column, const char* name) { return List(44, column, name, L2, 61); };
    f = {
        // Organization Unit
        Key(2, 0), Text(2, 1, "Name", kName), Ref(2, 2, "Head Unit", 2, 0, 1), Plain(2, 3, I),
        Ref(2, 4, "Location", 30, 0, 1), Plain(2, 5, A), Plain(2, 6, T), Plain(2, 7, I), Plain(2, 8, T),
        Ref(2, 9, "Manager", 26, 0, 5), Plain(2, 10, I), Plain(2, 11, I),
        // Locations
        Key(30, 0), Text(30, 1, "Name", kName), Text(30, 2, "Address"), Text(30, 3, "City"), Text(30, 4, "Zip Code"),
        Text(30, 5, "State"), Text(30, 6, "Country"), Plain(30, 7, T), Plain(30, 8, I), Plain(30, 9, T),
        // Media
        KindOf(Plain(6, 0, R, 3)), Key(6, 1), Text(6, 2, "Name", kName), Plain(6, 3, I),
        Number(6, 4, "Transfer Duration", D, "1.0"), Plain(6, 5, U), Plain(6, 6, T),
        // Delay Reasons
        KindOf(Plain(6, 0, R, 5)), Key(6, 1), Text(6, 2, "Name", kName), Plain(6, 3, I), Plain(6, 4, T),
        // Chart of Accounts
        Key(7, 0), Text(7, 1, "Account Code"), Text(7, 2, "Name", kMustMap | kUnique), List(7, 3, "", L2, 8),
        List(7, 4, "", L2, 0), List(7, 5, "Cash", L2, 16), List(7, 6, "Type", L11, 25), Plain(7, 7, T),
        // Tasks. The task record's fields run on from the abbreviation straight to the working
        // duration and from the new-task flag straight to the five list and classification codes,
        // so those columns are numbered as the record access counts them; the value cleared in a
        // new task (field 12) stands where no field is. Field 15 is the new-task flag, set as the
        // task sheet sets it.
        Key(10, 0), Plain(10, 1, R, 1), Text(10, 2, "Name", kName), Ref(10, 3, "Organization Unit", 2, 0, 1),
        Ref(10, 4, "Resource", 3, 0, 1, 2, 2), Ref(10, 5, "Function", 2, 0, 1, 6, 2), Plain(10, 6, I),
        Number(10, 7, "Elapsed Duration", W, "1.0"), Plain(10, 8, U), Text(10, 9, "Abbrevation"),
        Number(10, 10, "Working Duration", W, "1.0"), Plain(10, 11, U), Plain(10, 13, I), Plain(10, 14, I),
        Plain(10, 15, I, 1), Plain(10, 12, I), List(10, 16, "Value-Added", L8, 30), List(10, 17, "Quality Control", L8, 30),
        List(10, 18, "Workflow", L8, 30), Ref(10, 19, "Classification 4", 6, 1, 2, 3, 4),
        Ref(10, 20, "Classification 5", 6, 1, 2, 3, 5),
        // External Process, over the same record fields as the tasks.
        Key(10, 0), Plain(10, 1, R, 3), Text(10, 2, "Name", kName), Ref(10, 3, "External Entity", 2, 0, 1, 6, 1),
        Plain(10, 4, I), Plain(10, 5, I), Plain(10, 6, I), Number(10, 7, "Elapsed Duration", W, "1.0"),
        Plain(10, 8, U), Text(10, 9, "Abbrevation"), Plain(10, 10, W, 0, "1.0"), Plain(10, 11, U), Plain(10, 13, I),
        Plain(10, 14, I),
        // Resources
        Key(3, 0), Text(3, 1, "Name", kName), Plain(3, 2, R, 2), Number(3, 3, "Standard Cost", D, "0.0"),
        Plain(3, 4, U), Number(3, 5, "Overtime Cost", D, "0.0"), Plain(3, 6, U), Number(3, 7, "Per Unit Cost", D, "0.0"),
        Plain(3, 8, B), Plain(3, 9, A), Plain(3, 10, T, 0, "         "), Plain(3, 11, I), Plain(3, 12, T),
        // Phis
        Key(12, 0), Text(12, 1, "Name", kName), Text(12, 2, "Abbrevation"),
        List(12, 3, "Single Access", L11, 12, kMustMap | kNotBlank), Number(12, 4, "Max Number of Copies", I, "", 9),
        Plain(12, 5, D), Ref(12, 6, "Phi Type", 11, 0, 1), Plain(12, 7, I), Plain(12, 8, T),
        // Decisions
        Key(39, 0), Text(39, 1, "Decision Name", kName), Plain(39, 2, I), Plain(39, 3, I),
        Column(39, 4, "Decision Type", kDestDecisionType), Plain(39, 5, T),
        // Choices
        Key(47, 0), Role(Text(47, 1, "Choice Name", kMustMap | kUnique), kRoleChoiceName),
        Role(Ref(47, 2, "Decision Name", 39, 0, 1, -1, 0, kMustMap), kRoleDecisionName), Plain(47, 3, T),
        Role(Number(47, 4, "Percent", D, "0.0"), kRolePercent), Role(Text(47, 5, "Type", kMustMap), kRoleType),
        Plain(47, 6, T),
        // Functions
        Key(2, 0), Text(2, 1, "Function Name", kName), Plain(2, 2, I), Plain(2, 3, I), Plain(2, 4, I), Plain(2, 5, A),
        List(2, 6, "", L2, 0, 0, 2), Plain(2, 7, I), Plain(2, 8, T),
        // External Entities
        Key(2, 0), Text(2, 1, "External Entity Name", kName), Plain(2, 2, I), Plain(2, 3, I), Plain(2, 4, I),
        Plain(2, 5, A), List(2, 6, "", L2, 0, 0, 1), Plain(2, 7, I), Plain(2, 8, T),
        // Variables
        Plain(6, 0, T, 4), Key(6, 1), Text(6, 2, "Variable", kName), List(6, 3, "Financial", L2, 4), Plain(6, 4, T),
        // Classification 4 and 5
        Plain(6, 0, T, 2), Key(6, 1), Text(6, 2, "Class 4 Name", kName), Plain(6, 3, I, 4), Plain(6, 4, T),
        Plain(6, 0, T, 2), Key(6, 1), Text(6, 2, "Class 5 Name", kName), Plain(6, 3, I, 5), Plain(6, 4, T),
        // Phi Type
        Key(11, 0), Text(11, 1, "Phi Type Name", kName), List(11, 2, "Category", L11, 20), Plain(11, 3, D),
        Plain(11, 4, T),
        // Data Field
        Key(58, 0), Text(58, 1, "Name", kName), List(58, 2, "Type", L11, 38, kMustMap), Text(58, 3, "Alias"),
        Plain(58, 4, T), Number(58, 5, "Array", I, ""), Plain(58, 6, I), List(58, 7, "", L11, 61), Plain(58, 8, I),
        Plain(58, 9, T),
        // Employees
        Key(26, 0), Text(26, 1, "Person ID", 0, false), Ref(26, 2, "Organization Unit", 2, 0, 1),
        Ref(26, 3, "Job Title", 3, 0, 1, 2, 2), Plain(26, 4, I), Text(26, 5, "User ID", kName, false),
        Text(26, 6, "Password", 0, false), Text(26, 7, "First Name", 0, false), Text(26, 8, "Middle Name", 0, false),
        Text(26, 9, "Last Name", 0, false), Text(26, 10, "Phone", 0, false), Text(26, 11, "E-Mail", 0, false),
        Text(26, 12, "Phone2", 0, false), Text(26, 13, "Verify Password", 0, false), employeeFlag(14, "Absent Flag"),
        Ref(26, 15, "Subtitute", 26, 0, 5), employeeFlag(16, "Staff Auth"), employeeFlag(17, "Process Auth"),
        employeeFlag(18, "All Functions Flag"), employeeFlag(19, "All Emp. Auth "), Plain(26, 20, I), Plain(26, 21, A),
        Plain(26, 22, I), employeeFlag(23, "Emp.Auth Definition"), employeeFlag(24, "Operation Auth."),
        employeeFlag(25, "Topology Auth."), employeeFlag(26, "Control All Funcs."), employeeFlag(27, "Auto Reset Absent"),
        // Applications
        Key(44, 0), Text(44, 1, "Path Description", kNotBlank, false), List(44, 2, "Platform", L11, 49),
        List(44, 3, "Type", L11, 55), Text(44, 4, "Entry point", 0, false), Plain(44, 5, I), Plain(44, 6, T),
        applicationFlag(7, "Inheritance"), List(44, 8, "Visibility", L11, 63), applicationFlag(9, "Foregroud"),
        applicationFlag(10, "No automatic close"), applicationFlag(11, "X Window App."), Plain(44, 12, I),
        Plain(44, 13, I), Plain(44, 14, I), Plain(44, 15, I),
        Ref(44, 16, "Application", 3, 0, 1, 2, 3, kMustMap | kNotBlank),
    };
    return f;
}

const std::vector<DestinationField>& Fields() {
    static const std::vector<DestinationField> fields = BuildFields();
    return fields;
}

constexpr const char* kChoiceTexts[kChoiceTextCount] = {
    "Balance Sheet", "Income Statement", "Balance_Sheet", "Income_Statement", "Yes", "No", "", "",
    "Debit", "Credit", "", "", "Single", "Multiple", "", "",
    "No", "Yes", "", "", "Paper Document", "Electronic Document", "Other", "Docket",
    "", "", "Asset", "Liability", "Revenue", "Expense", "Real Value Added", "Business Value Added",
    "No Value Added", "Quality Control", "Not Quality Control", "Potential Workflow", "Not Workflow",
    "Current Workflow", "Char", "Int", "Float", "Bool", "Structure", "Time", "Date & time", "Long",
    "Variable Bool", "Date", "Cost", "", "Windows", "Orvios", "Quenix", "HP_UX",
    "Windows NT", "EXE", "DLL", "COM", "CMD", "BAT", "PIF", "No",
    "Yes", "Visible", "Invisible", "Minimum", "Maximum", "",
};

}  // namespace

const DestinationTable& Destination(int32_t number) {
    return kDestinations[static_cast<size_t>(number < 0 || number >= kDestinationCount ? 0 : number)];
}

const DestinationField& DestinationFieldAt(int32_t entry) { return Fields()[static_cast<size_t>(entry)]; }

std::vector<const DestinationField*> DescribedFields(int32_t destination) {
    const DestinationTable& d = Destination(destination);
    std::vector<const DestinationField*> out;
    for (int32_t i = 0; i < d.described; ++i) out.push_back(&Fields()[static_cast<size_t>(d.firstEntry + i)]);
    return out;
}

std::vector<const DestinationField*> OfferedFields(int32_t destination) {
    std::vector<const DestinationField*> out;
    for (const DestinationField* f : DescribedFields(destination))
        if (f->offered()) out.push_back(f);
    return out;
}

const char* ChoiceText(int32_t i) { return i >= 0 && i < kChoiceTextCount ? kChoiceTexts[i] : ""; }

int32_t DestinationTypeNumber(int32_t kind) {
    switch (kind) {
        case kDestText: return 0;
        case kDestInteger: return 1;
        case kDestDecimal: return 2;
        case kDestTwoValueList: return 7;
        case kDestReference: return 8;
        case kDestDuration: return 10;
        case kDestDecisionType: return 11;
        case kDestListOf11: return 12;
        case kDestListOf8: return 13;
        default: return 99;
    }
}
