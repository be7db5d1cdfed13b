// The organisation sections: organisation information and currencies, organisation units and
// external entities, employees, and resources with roles and applications.
#include "libs/processxml/xml_sections.h"

#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Moves the organisation's records between the host's tables, the document's elements and the new
// organisation's files. On export, Collect copies host records into objects filed in the root's
// lists, and ExportContent later turns the ids in them into names by looking them up in those
// lists. On import, FillRecord and ImportContent set the bytes in record_, and StoreRecord hands
// them to the new tables. The document refers to objects by name, so a unit or role that is
// referred to before it is read can be filed by CreateByName as a placeholder with a new id.
IMPLEMENT_DYNAMIC(XMLRecordObj, XMLObj)
IMPLEMENT_DYNAMIC(XMLOrgInfo, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLCurrency, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLOrgUnit, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLEmp, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLEmpRole, XMLObj)
IMPLEMENT_DYNAMIC(XMLResource, XMLRecordObj)

namespace {

constexpr size_t kSettingsBytes = 415;
constexpr size_t kSettingsCurrencyAt = 11;
constexpr size_t kSettingsNameAt = 15;
constexpr size_t kSettingsNameWidth = 36;
constexpr size_t kSettingsCodePageAt = 184;
constexpr uint32_t kSettingsTable = 1;

constexpr size_t kCurrencyBytes = 69;
constexpr int kCurrencyTable = 5;
constexpr size_t kCurrencySignAt = 40;
constexpr size_t kCurrencyExchangeAt = 45;

constexpr size_t kUnitBytes = 85;
constexpr int kUnitTable = 2;
constexpr size_t kUnitHeadAt = 40;
constexpr size_t kUnitTypeAt = 56;
constexpr size_t kUnitColourAt = 57;
constexpr size_t kUnitManagerAt = 62;
constexpr size_t kUnitNotesAt = 66;

constexpr size_t kEmpBytes = 483;
constexpr int kEmpTable = 26;
constexpr size_t kEmpUnitAt = 40;
constexpr size_t kEmpMainRoleAt = 44;
constexpr size_t kEmpLevelAt = 48;
constexpr size_t kEmpUserIdAt = 52;
constexpr size_t kEmpSubstituteAt = 441;
constexpr size_t kEmpNotesAt = 449;

constexpr size_t kResourceBytes = 218;
constexpr int kResourceTable = 3;
constexpr size_t kResourceTypeAt = 40;
constexpr size_t kResourceNotesAt = 85;
constexpr size_t kResourceCoordinatorAt = 80;
constexpr size_t kResourceCurrencyAt = 55;
constexpr size_t kResourceColourAt = 141;
// Each rate is a four-byte float with its unit byte behind it: the standard rate at 41 to 44 with
// the unit at 45, overtime at 46 to 49 with the unit at 50. The per-unit cost at 51 to 54 has no
// such byte; the currency id follows at 55.
constexpr size_t kResourceStandardUnitAt = 45;
constexpr size_t kResourceOvertimeUnitAt = 50;
constexpr uint8_t kNoRateUnit = ' ';

constexpr size_t kNameAt = 4;
constexpr size_t kNameWidth = 36;  // 35 characters and a terminator
constexpr int32_t kWhite = 0x00FFFFFF;

// The name field of a collected record: its text, the bytes after it zeroed.
void ClearNameTail(std::vector<uint8_t>& record, size_t at, size_t width) {
    // Collected records are copied byte for byte, so old bytes may follow the name. A name of 10
    // characters in a field of 36 has its last 26 bytes zeroed. The field must lie inside the
    // record.
    const std::string text = bytes::load_text(record.data(), at, width);
    std::memset(record.data() + at + text.size(), 0, width - text.size());
}

std::string CostUnitName(uint8_t unit) {
    // 4 is "Month" and falls to the default, as do codes outside the table, among them the blank
    // unit of a record without a rate.
    switch (unit) {
    case 0: return "Week";
    case 1: return "Day";
    case 2: return "Hour";
    case 3: return "Minute";
    case 5: return "Year";
    default: return "Month";
    }
}

uint8_t CostUnitValue(const std::string& name) {
    static const char* const kUnits[] = {"Week", "Day", "Hour", "Minute", "Month", "Year"};
    // The position in the table is the stored code, so the order has to match CostUnitName: "Hour"
    // is 2. The comparison minds case, and an unknown or empty name gives 4, "Month".
    for (uint8_t u = 0; u < std::size(kUnits); ++u)
        if (name == kUnits[u]) return u;
    return 4;
}

// A reference to another object: its name element under the node.
void WriteReference(XMLObj* object, const IXMLDOMNode& node) {
    if (object) object->CreateNameElement(node);
}

// Reads the "Name" attribute of the first element of that name below the node.
bool ReadReference(const IXMLDOMNode& node, const std::string& element, std::string& name) {
    const IXMLDOMElement found = XMLObj::FindElement(node, element);
    return found && XMLObj::GetAttribute(found, name, "Name");
}

template <class T>
void ImportInto(XMLOrg& root, T* object, const IXMLDOMNode& node) {
    // The parent is set before the import, because ImportContent asks FindOrg for the root. The
    // result decides who owns the object: after 0 it is left to the tree, after any other value it
    // is deleted here, so ImportElement must not have filed it in that case.
    object->SetParent(&root);
    if (object->ImportElement(node, 1) != 0) delete object;
}

}  // namespace

int32_t WalkSectionTable(int32_t table, int32_t field, size_t recordBytes, const std::function<void(const uint8_t*)>& visit) {
    // The lock object lives until the function returns, so the walk and each call of visit run
    // with the table locked.
    const HostTableLock lock(LibraryHost(), table, field);
    return WalkHostTable(table, field, static_cast<int32_t>(recordBytes), visit);
}

FoundHostRecords FindSectionRecords(int32_t table, int32_t field, int32_t key) {
    const HostTableLock lock(LibraryHost(), table, field);
    return FindHostRecordsByKey(table, field, key);
}

// ---- Records -----------------------------------------------------------------------------------

void XMLRecordObj::CopyRecord(const uint8_t* source, size_t bytes) {
    std::memcpy(record_.data(), source, std::min(bytes, record_.size()));
}

int XMLRecordObj::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table || record_.empty()) return 0;
    // The appended record has the size the table declares. An 85-byte unit record in a table of
    // 100-byte records ends in 15 zeros; in a table of 80-byte records its last five bytes are
    // cut.
    std::vector<uint8_t> record(static_cast<size_t>(std::max(table->recordSize(), 0)), 0);
    std::memcpy(record.data(), record_.data(), std::min(record.size(), record_.size()));
    return table->AppendRecord(record.data()) == 0 ? 0 : 1;
}

// ---- Organisation information ------------------------------------------------------------------

XMLOrgInfo::XMLOrgInfo() : XMLRecordObj(kSettingsBytes) {
    SetTag("OrganizationInfo");
    SetTable(static_cast<int>(kSettingsTable));
}

int XMLOrgInfo::Collect(XMLOrg& root) {
    // There is one settings record, not a table to walk, so this collector makes a single object
    // and gives it the id 1. The zeroed buffer is one byte longer than the record, and zeros stand
    // for what the request does not fill in.
    uint8_t settings[416] = {};
    LibraryHost().RequestReadOrgSettings(settings);
    auto* info = new XMLOrgInfo;
    info->CopyRecord(settings, kSettingsBytes);
    info->SetParent(&root);
    info->SetName(bytes::load_text(settings, kSettingsNameAt, kSettingsNameWidth));
    info->SetId(1);
    info->SetNotesNumberOnly(0);
    // Pushing the pointer hands the object to the list's owner; without a list 12 nothing would
    // hold it, so it is deleted.
    if (root.FindList(12)) {
        info->RaiseLastId(12);
        root.FindList(12)->Elements().push_back(info);
    } else {
        delete info;
    }
    return 0;
}

void XMLOrgInfo::ExportContent() {
    XMLOrg* root = FindOrg(this);
    const int currency = bytes::load_i32(record_.data(), kSettingsCurrencyAt);
    // The record holds the currency's id, while the document wants its name, so the object is
    // looked up in list 11. An id without an object there writes no element.
    if (XMLObj* found = root ? root->FindChildById(11, currency) : nullptr)
        WriteReference(found, CreateChildElement(GetOwnElement(), "OrganizationCurrency"));
    const int codePage = bytes::load_i32(record_.data(), kSettingsCodePageAt);
    if (root) root->SetCodePage(codePage);
    SetAttribute(CreateChildElement(GetOwnElement(), "OrganizationCodePage"), "CodePage", std::to_string(codePage));
}

void XMLOrgInfo::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    int codePage = -1;
    std::string text;
    if (const IXMLDOMElement element = FindElement(node, "OrganizationCodePage"); element && GetAttribute(element, text, "CodePage"))
        codePage = std::atoi(text.c_str());
    if (root) root->SetCodePage(codePage);
    std::string name;
    if (ReadReference(node, "OrganizationName", name)) SetName(name);
    // Only the name is kept for now. The currency's id is settled in the new tables, so
    // StoreRecord turns the name into an id.
    if (const IXMLDOMElement currency = FindElement(node, "OrganizationCurrency")) ReadReference(currency, "CurrencyName", currencyName_);
}

// The settings record the new organisation file got from the record-file layer takes the
// organisation's name and currency; the code page is the one it was made for.
int XMLOrgInfo::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table || table->recordCount() == 0 || !table->records()) return 0;
    // From here each path has to reach the GlobalUnlock below, so nothing may return in between.
    auto* settings = static_cast<uint8_t*>(GlobalLock(table->records()));
    if (!settings) return 0;
    // The name ends before byte 51 (15 + 36), beyond the currency id at 11 to 14, so this one test
    // covers both writes.
    if (static_cast<size_t>(table->recordSize()) >= kSettingsNameAt + kSettingsNameWidth) {
        bytes::store_text(settings, kSettingsNameAt, kSettingsNameWidth - 1, GetName());
        XMLOrg* root = FindOrg(this);
        auto* currency = root && !currencyName_.empty() ? static_cast<XMLCurrency*>(root->FindChildByName(11, currencyName_)) : nullptr;
        const CTableFile* tables = root ? root->GetTableFile() : nullptr;
        // ResolveId settles the id even when the currency itself is stored later, so the settings
        // and the currency record agree.
        if (currency && tables) bytes::store_i32(settings, kSettingsCurrencyAt, currency->ResolveId(tables->FindTable(kCurrencyTable)));
    }
    GlobalUnlock(table->records());
    return 0;
}

void ImportOrgInfoElement(XMLOrg& root, const IXMLDOMNode& node) { ImportInto(root, new XMLOrgInfo, node); }

// ---- Currencies --------------------------------------------------------------------------------

XMLCurrency::XMLCurrency() : XMLRecordObj(kCurrencyBytes) {
    SetTag("Currency");
    SetTable(kCurrencyTable);
}

int XMLCurrency::Collect(XMLOrg& root) {
    return WalkSectionTable(kCurrencyTable, 0, kCurrencyBytes, [&](const uint8_t* r) {
        auto* currency = new XMLCurrency;
        currency->CopyRecord(r, kCurrencyBytes);
        currency->SetParent(&root);
        currency->SetId(bytes::load_i32(r, 0));
        currency->SetName(bytes::load_text(r, kNameAt, kNameWidth));
        if (XMLObjList* list = root.FindList(11)) {
            currency->RaiseLastId(11);
            list->Elements().push_back(currency);
        } else {
            delete currency;
        }
    });
}

void XMLCurrency::ExportContent() {
    SetAttribute(CreateChildElement(GetOwnElement(), "CurrencySymbol"), "Symbol", bytes::load_text(record_.data(), kCurrencySignAt, 5));
    SetAttribute(CreateChildElement(GetOwnElement(), "CurrencyExchange"), "Value",
                 XMLObj::DecimalText(bytes::load_f32(record_.data(), kCurrencyExchangeAt)));
}

void XMLCurrency::FillRecord(int) {
    // The whole record is cleared first, so symbol and exchange rate have to be stored after this
    // call; before it they would be lost.
    std::fill(record_.begin(), record_.end(), 0);
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kNameAt, kNameWidth, GetName());
    SetTagName();
}

void XMLCurrency::ImportContent(const IXMLDOMNode& node) {
    // Each value is written only when its element and attribute are found; otherwise its bytes
    // stay as they were. Text that is not a number gives 0 as the exchange rate, as strtof does.
    std::string text;
    if (const IXMLDOMElement sign = FindElement(node, "CurrencySymbol"); sign && GetAttribute(sign, text, "Symbol"))
        bytes::store_text(record_.data(), kCurrencySignAt, 5, text);
    if (const IXMLDOMElement value = FindElement(node, "CurrencyExchange"); value && GetAttribute(value, text, "Value"))
        bytes::store_f32(record_.data(), kCurrencyExchangeAt, std::strtof(text.c_str(), nullptr));
}

int XMLCurrency::ResolveId(TableFileDesc* table) {
    // The id is settled once and then repeated. A null table does not count as settled, so a later
    // call with a table still does the search.
    if (resolved_ || !table) return GetId();
    resolved_ = true;
    XMLOrg* root = FindOrg(this);
    int existing = 0;
    // The search for the highest id starts from the root's counter, which covers ids given to
    // currencies that are not in the table yet.
    int highest = root ? root->GetMaxId(kCurrencyTable) : 0;
    const auto* records = table->records() ? static_cast<const uint8_t*>(GlobalLock(table->records())) : nullptr;
    for (uint32_t i = 0; records && i < table->recordCount(); ++i) {
        const uint8_t* r = records + static_cast<size_t>(i) * static_cast<size_t>(table->recordSize());
        // The first record of that name wins, but the walk goes on to the end because highest
        // needs every id. The match minds case and compares the trimmed field.
        if (existing == 0 && bytes::load_trimmed(r, kNameAt, kNameWidth) == GetName()) existing = bytes::load_i32(r, 0);
        highest = std::max(highest, bytes::load_i32(r, 0));
    }
    if (records) GlobalUnlock(table->records());
    existing_ = existing != 0;
    // With ids 1 to 8 in the table and a root counter of 9, a new name gets 10 and the counter
    // moves to 10; the next new one gets 11. A name found in the table takes over that record's
    // id, and the counter stays as it was.
    SetId(existing != 0 ? existing : highest + 1);
    if (existing == 0 && root) root->SetMaxId(kCurrencyTable, GetId());
    return GetId();
}

// The system's currencies come with every new organisation: one of the same name keeps its record.
int XMLCurrency::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table) return 0;
    ResolveId(table);
    // The symbol and exchange rate read from the document are dropped in this case; the file's own
    // values stay.
    if (existing_) return 0;
    // ResolveId may have changed the id since FillRecord wrote it, so it is stored again before
    // the record is appended.
    bytes::store_i32(record_.data(), 0, GetId());
    return XMLRecordObj::StoreRecord();
}

void ImportCurrencyElement(XMLOrg& root, const IXMLDOMNode& node) { ImportInto(root, new XMLCurrency, node); }

// ---- Organisation units and external entities --------------------------------------------------

XMLOrgUnit::XMLOrgUnit() : XMLRecordObj(kUnitBytes) { SetTable(kUnitTable); }

void XMLOrgUnit::SetTagName() {
    if (record_[kUnitTypeAt] == 0) SetTag("OrganizationUnit");
    if (record_[kUnitTypeAt] == 1) SetTag("ExternalEntity");
}

int XMLOrgUnit::ListKindOf(const std::string& name) {
    // List numbers and record types differ: an external entity is in list 2 with type 1, a
    // function in list 3 with type 2, an organisation unit in list 1 with type 0. RecordKindOf and
    // the choice in Collect have to agree with this.
    if (name == "ExternalEntity") return 2;
    if (name == "Function") return 3;
    return 1;
}

int XMLOrgUnit::RecordKindOf(const std::string& name) {
    if (name == "ExternalEntity") return 1;
    if (name == "Function") return 2;
    return 0;
}

int XMLOrgUnit::Collect(XMLOrg& root) {
    return WalkSectionTable(kUnitTable, 0, kUnitBytes, [&](const uint8_t* r) {
        auto* unit = new XMLOrgUnit;
        unit->CopyRecord(r, kUnitBytes);
        ClearNameTail(unit->record_, kNameAt, kNameWidth);
        unit->SetTagName();
        unit->SetParent(&root);
        unit->SetId(bytes::load_i32(r, 0));
        unit->SetName(bytes::load_text(r, kNameAt, kNameWidth));
        unit->SetNotesNumber(bytes::load_i32(r, kUnitNotesAt));
        const uint8_t type = r[kUnitTypeAt];
        const int kind = type == 1 ? 2 : type == 2 ? 3 : 1;
        // CreateLists makes no list 3, so records of type 2 end in the delete.
        if (XMLObjList* list = root.FindList(kind))
            list->Elements().push_back(unit);
        else
            delete unit;
    });
}

void XMLOrgUnit::ExportContent() {
    if (record_[kUnitTypeAt] != 0) return;
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const int head = bytes::load_i32(record_.data(), kUnitHeadAt);
    // An id of 0 means no reference and is not searched. The head is another unit from list 1, the
    // manager an employee from list 7, so both lists have to be filled before the export writes a
    // unit.
    if (XMLObj* found = head != 0 ? root->FindChildById(1, head) : nullptr)
        WriteReference(found, CreateChildElement(GetOwnElement(), "HeadOrganization"));
    const int manager = bytes::load_i32(record_.data(), kUnitManagerAt);
    if (XMLObj* found = manager != 0 ? root->FindChildById(7, manager) : nullptr)
        WriteReference(found, CreateChildElement(GetOwnElement(), "OrganizationUnitManager"));
}

void XMLOrgUnit::ImportContent(const IXMLDOMNode& node) {
    if (record_[kUnitTypeAt] != 0) return;
    XMLOrg* root = FindOrg(this);
    int head = 0;
    std::string name;
    const IXMLDOMElement headElement = FindElement(node, "HeadOrganization");
    if (root && headElement && ReadReference(headElement, "OrganizationUnitName", name)) {
        const XMLObj* found = root->FindChildByName(1, name);
        // The head may be an element further down the document. It then gets a placeholder and an
        // id at once, so this record can refer to it.
        head = found ? found->GetId() : CreateByName(*root, name, 1);
    }
    bytes::store_i32(record_.data(), kUnitHeadAt, head);
}

void XMLOrgUnit::FillRecord(int type) {
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kNameAt, kNameWidth, GetName());
    record_[kUnitTypeAt] = static_cast<uint8_t>(type);
    bytes::store_i32(record_.data(), kUnitNotesAt, GetNotesNumber());
    bytes::store_i32(record_.data(), kUnitColourAt, kWhite);
    SetTagName();
}

int XMLOrgUnit::CreateByName(XMLOrg& root, const std::string& name, int listKind) {
    const int type = listKind == 2 ? 1 : 0;
    XMLObjList* list = root.FindList(listKind);
    if (!list) return 0;
    auto* unit = new XMLOrgUnit;
    unit->SetParent(&root);
    // Units and external entities share table 2 and so one counter: after id 6 the next is 7,
    // whichever list it goes to. The counter is raised at once so that the next object cannot get
    // the same id.
    const int id = root.GetMaxId(kUnitTable) + 1;
    root.SetMaxId(kUnitTable, id);
    unit->SetId(id);
    unit->SetPlaceholder(1);
    unit->SetName(name);
    unit->SetNotesNumberOnly(0);
    unit->FillRecord(type);
    list->Elements().push_back(unit);
    return id;
}

void ImportOrgUnitElement(XMLOrg& root, const IXMLDOMNode& node) { ImportInto(root, new XMLOrgUnit, node); }

// ---- Employees ---------------------------------------------------------------------------------

XMLEmp::XMLEmp() : XMLRecordObj(kEmpBytes) {
    SetTag("Employee");
    SetTable(kEmpTable);
}

int XMLEmp::Collect(XMLOrg& root) {
    return WalkSectionTable(kEmpTable, 0, kEmpBytes, [&](const uint8_t* r) {
        auto* emp = new XMLEmp;
        emp->CopyRecord(r, kEmpBytes);
        emp->SetParent(&root);
        emp->SetId(bytes::load_i32(r, 0));
        emp->SetName(bytes::load_text(r, kEmpUserIdAt, kNameWidth));
        emp->SetNotesNumber(bytes::load_i32(r, kEmpNotesAt));
        // Kind 1 in the employee's own lists means the role assignments; in the root's lists the
        // same number means the organisation units.
        XMLObjList* roles = emp->AddList(1, "EmployeeRoles");
        // Table 27 is searched through its field 1 for the employee's id. The role's id is read
        // from bytes 8 to 11, hence the test for at least 12 bytes per record.
        FoundHostRecords found = FindSectionRecords(27, 1, emp->GetId());
        for (size_t i = 0; found.status == 0 && found.recordSize >= 12 && i < found.count(); ++i) {
            // The roles have to be collected before the employees: an assignment whose role is not
            // yet in list 4 is skipped without notice.
            if (XMLObj* role = root.FindChildById(4, bytes::load_i32(found.record(i), 8))) {
                auto* assignment = new XMLEmpRole(role);
                assignment->SetParent(emp);
                roles->Elements().push_back(assignment);
            }
        }
        if (XMLObjList* list = root.FindList(7)) {
            emp->RaiseLastId(7);
            list->Elements().push_back(emp);
        } else {
            delete emp;
        }
    });
}

void XMLEmp::ExportContent() {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const IXMLDOMElement own = GetOwnElement();
    const int unit = bytes::load_i32(record_.data(), kEmpUnitAt);
    if (XMLObj* found = unit != 0 ? root->FindChildById(1, unit) : nullptr)
        WriteReference(found, CreateChildElement(own, "EmployeeOrganizationUnit"));

    const int mainId = bytes::load_i32(record_.data(), kEmpMainRoleAt);
    XMLObj* mainRole = mainId != 0 ? root->FindChildById(4, mainId) : nullptr;
    const XMLObjList* roles = FindList(1);
    const size_t n = roles ? roles->Elements().size() : 0;
    if (mainRole || n > 0) {
        const IXMLDOMElement rolesElement = CreateChildElement(own, "EmployeeRoles");
        if (mainRole) WriteReference(mainRole, CreateChildElement(rolesElement, "MainRole"));
        // The assignments are taken to include the main role. With a main role and one assignment
        // there is nothing secondary; with a main role and three assignments two are written.
        // Without a main role one assignment is enough.
        if ((mainRole && n > 1) || (!mainRole && n > 0)) {
            const IXMLDOMElement secondary = CreateChildElement(rolesElement, "SecondaryRoles");
            for (XMLObj* entry : roles->Elements()) {
                XMLObj* role = static_cast<XMLEmpRole*>(entry)->role;
                if (role && role != mainRole) WriteReference(role, CreateChildElement(secondary, "SecondaryRole"));
            }
        }
    }

    const IXMLDOMElement data = CreateChildElement(own, "EmployeeData");
    struct Personal {
        const char* element;
        const char* attribute;
        size_t at;
    };
    static constexpr Personal kPersonal[] = {{"FirstName", "Name", 124}, {"MiddleName", "Name", 160}, {"LastName", "Name", 196},
                                             {"EMail", "Text", 268},     {"Phone1", "Text", 232},     {"Phone2", "Text", 368}};
    for (const Personal& p : kPersonal) {
        std::string text = bytes::load_text(record_.data(), p.at, kEmpBytes - p.at);
        const size_t first = text.find_first_not_of(' ');
        // Blanks are cut at both ends: " Ann " gives first 1 and last 3, so three characters from
        // position 1. A field of blanks becomes empty and writes no element.
        text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
        if (!text.empty()) SetAttribute(CreateChildElement(data, p.element), p.attribute, text);
    }

    const int substitute = bytes::load_i32(record_.data(), kEmpSubstituteAt);
    if (XMLObj* found = substitute != 0 ? root->FindChildById(7, substitute) : nullptr)
        WriteReference(found, CreateChildElement(own, "EmployeeSubstitute"));
    const int level = bytes::load_i32(record_.data(), kEmpLevelAt);
    if (level != 0)
        SetAttribute(CreateChildElement(CreateChildElement(own, "EmployeeLevel"), "Level"), "LevelNumber", std::to_string(level));
}

void XMLEmp::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    std::string name;
    if (!root || !ReadReference(node, "OrganizationUnitName", name)) return;
    const XMLObj* unit = root->FindChildByName(1, name);
    bytes::store_i32(record_.data(), kEmpUnitAt, unit ? unit->GetId() : XMLOrgUnit::CreateByName(*root, name, 1));
}

void XMLEmp::FillRecord(int) {
    bytes::store_i32(record_.data(), 0, GetId());
    // An employee is named by the user id field at 52, not by the field at 4 that units, resources
    // and currencies use; Collect reads the name from the same place.
    bytes::store_padded(record_.data(), kEmpUserIdAt, kNameWidth, GetName());
    bytes::store_i32(record_.data(), kEmpNotesAt, GetNotesNumber());
    SetTagName();
}

void ImportEmpElement(XMLOrg& root, const IXMLDOMNode& node) { ImportInto(root, new XMLEmp, node); }

// ---- Resources, roles and applications ---------------------------------------------------------

XMLResource::XMLResource() : XMLRecordObj(kResourceBytes) { SetTable(kResourceTable); }

void XMLResource::SetTagName() {
    const uint8_t type = record_[kResourceTypeAt];
    SetTag(type == 2 ? "Role" : type == 3 || type == 9 ? "Application" : "Resource");
}

int XMLResource::ListKindOf(const std::string& name) { return name == "Role" ? 4 : name == "Application" ? 5 : 6; }

// 0 is a first value for a plain resource; FinishImport puts the code of its ResourceType in its
// place.
int XMLResource::RecordKindOf(const std::string& name) { return name == "Role" ? 2 : name == "Application" ? 3 : 0; }

int XMLResource::Collect(XMLOrg& root) {
    return WalkSectionTable(kResourceTable, 0, kResourceBytes, [&](const uint8_t* r) {
        const uint8_t type = r[kResourceTypeAt];
        if (type == 9) return;  // operations are no part of the document
        auto* resource = new XMLResource;
        resource->CopyRecord(r, kResourceBytes);
        ClearNameTail(resource->record_, kNameAt, kNameWidth);
        resource->SetTagName();
        resource->SetParent(&root);
        resource->SetId(bytes::load_i32(r, 0));
        resource->SetName(bytes::load_text(r, kNameAt, kNameWidth));
        resource->SetNotesNumber(bytes::load_i32(r, kResourceNotesAt));
        const int kind = type == 2 ? 4 : type == 3 ? 5 : 6;
        if (XMLObjList* list = root.FindList(kind))
            list->Elements().push_back(resource);
        else
            delete resource;
    });
}

void XMLResource::ExportContent() {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const IXMLDOMElement own = GetOwnElement();
    const uint8_t type = record_[kResourceTypeAt];
    if (type != 2 && type != 3 && type != 9)
        SetAttribute(CreateChildElement(own, "ResourceType"), "Type", root->GetEnumName(6, type));

    const float standard = bytes::load_f32(record_.data(), 41);
    const float overtime = bytes::load_f32(record_.data(), 46);
    const float perUnit = bytes::load_f32(record_.data(), 51);
    if (standard != 0 || overtime != 0 || perUnit != 0) {
        // The tag makes the outer name: a role gets "RoleCost", a resource "ResourceCost". The
        // import looks for "OverAllCost" directly and needs no such distinction.
        const IXMLDOMElement overall = CreateChildElement(CreateChildElement(own, GetTag() + "Cost"), "OverAllCost");
        std::string currency;
        // The name comes from the host's currency table, not from list 11. If the record is
        // missing or too short to hold a name of 36 bytes at 4, the Currency attribute is written
        // empty.
        const FoundHostRecords found = FindSectionRecords(kCurrencyTable, 0, bytes::load_i32(record_.data(), kResourceCurrencyAt));
        if (found.status == 0 && found.count() > 0 && found.recordSize >= kNameAt + kNameWidth)
            currency = bytes::load_trimmed(found.record(0), kNameAt, kNameWidth);
        auto cost = [&](const char* element, float value, const uint8_t* unit) {
            if (value == 0) return;
            const IXMLDOMElement c = CreateChildElement(CreateChildElement(overall, element), "Cost");
            SetAttribute(c, "Value", XMLObj::DecimalText(value));
            if (unit) SetAttribute(c, "Unit", CostUnitName(*unit));
            SetAttribute(c, "Currency", currency);
        };
        cost("StandardCost", standard, &record_[kResourceStandardUnitAt]);
        cost("OverTimeCost", overtime, &record_[kResourceOvertimeUnitAt]);
        cost("PerUnitCost", perUnit, nullptr);
    }
    const int coordinator = bytes::load_i32(record_.data(), kResourceCoordinatorAt);
    if (XMLObj* found = type == 2 && coordinator != 0 ? root->FindChildById(7, coordinator) : nullptr)
        WriteReference(found, CreateChildElement(own, "RoleCoordinator"));
}

void XMLResource::ImportContent(const IXMLDOMNode& node) {
    resourceType_.clear();
    if (const IXMLDOMElement element = FindElement(node, "ResourceType")) GetAttribute(element, resourceType_, "Type");
    // The costs as the export writes them: a process calculated in the new organisation costs what
    // it cost in the first.
    currencyName_.clear();
    const IXMLDOMElement costs = FindElement(node, "OverAllCost");
    if (!costs) return;
    auto cost = [&](const char* element, size_t valueAt, size_t unitAt) {
        const IXMLDOMElement found = FindElement(costs, element);
        // Each rate element has its own "Cost" child, so the search starts from the rate; started
        // from OverAllCost it would give the same first one for all three.
        const IXMLDOMElement c = found ? FindElement(found, "Cost") : IXMLDOMElement();
        std::string text;
        if (!c || !GetAttribute(c, text, "Value")) return;
        const float value = std::strtof(text.c_str(), nullptr);
        bytes::store_f32(record_.data(), valueAt, value);
        // A rate without its unit is taken per month, as an unknown unit is.
        std::string unit;
        // unitAt 0 marks the cost without a unit byte. With a value of 25 and the unit "Hour" the
        // byte becomes 2. A value of 0 without a unit leaves the byte as it was.
        if (unitAt != 0 && (GetAttribute(c, unit, "Unit") || value != 0)) record_[unitAt] = CostUnitValue(unit);
        if (currencyName_.empty()) GetAttribute(c, currencyName_, "Currency");
    };
    cost("StandardCost", 41, kResourceStandardUnitAt);
    cost("OverTimeCost", 46, kResourceOvertimeUnitAt);
    cost("PerUnitCost", 51, 0);
}

// The currency of the costs is the imported currency of that name, under its id in the new file.
int XMLResource::StoreRecord() {
    XMLOrg* root = FindOrg(this);
    auto* currency = root && !currencyName_.empty() ? static_cast<XMLCurrency*>(root->FindChildByName(11, currencyName_)) : nullptr;
    const CTableFile* tables = root ? root->GetTableFile() : nullptr;
    // The id goes into record_ before the base method copies and appends it. Without a currency of
    // that name the field stays as it is.
    if (currency && tables) bytes::store_i32(record_.data(), kResourceCurrencyAt, currency->ResolveId(tables->FindTable(kCurrencyTable)));
    return XMLRecordObj::StoreRecord();
}

void XMLResource::FillRecord(int type) {
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kNameAt, kNameWidth, GetName());
    record_[kResourceTypeAt] = static_cast<uint8_t>(type);
    bytes::store_i32(record_.data(), kResourceNotesAt, GetNotesNumber());
    // No rate yet: the blank unit the dialogs store with a cost of 0, which the export leaves out.
    record_[kResourceStandardUnitAt] = kNoRateUnit;
    record_[kResourceOvertimeUnitAt] = kNoRateUnit;
    bytes::store_i32(record_.data(), 59, 1);
    bytes::store_i32(record_.data(), kResourceColourAt, kWhite);
    SetTagName();
}

void XMLResource::FinishImport() {
    // A role or application gets its type from the list it is filed in; in list 6 the name from
    // the document decides. "Tool" gives 6, and a missing or unknown name gives 0. This replaces
    // the type FillRecord stored, so it has to run after it.
    if (importKind_ == 4) record_[kResourceTypeAt] = 2;
    if (importKind_ == 5) record_[kResourceTypeAt] = 3;
    if (importKind_ == 6) {
        XMLOrg* root = FindOrg(this);
        const int value = root ? root->GetEnumValue(6, resourceType_) : -1;
        record_[kResourceTypeAt] = static_cast<uint8_t>(value < 0 ? 0 : value);
    }
}

int XMLResource::CreateByName(XMLOrg& root, const std::string& name, int type) {
    // Type 3 makes an application in list 5; any other type makes a role in list 4.
    const int kind = type == 3 ? 5 : 4;
    XMLObjList* list = root.FindList(kind);
    if (!list) return 0;
    auto* resource = new XMLResource;
    resource->SetParent(&root);
    resource->importKind_ = kind;
    const int id = root.GetMaxId(kResourceTable) + 1;
    root.SetMaxId(kResourceTable, id);
    resource->SetId(id);
    resource->SetPlaceholder(1);
    resource->SetName(name);
    resource->FillRecord(type == 3 ? 3 : 2);
    resource->FinishImport();
    list->Elements().push_back(resource);
    return id;
}

void ImportResourceElement(XMLOrg& root, const IXMLDOMNode& node, int listKind) {
    auto* resource = new XMLResource;
    // The list number is set before the import, as FinishImport chooses the record type by it.
    resource->SetImportKind(listKind);
    ImportInto(root, resource, node);
}
