// The organisation's sections of the KVL file, written from export objects built in the test:
// structures, programs with their platform blocks, persons and their staff sections, and the
// messaging sections with the node name cut.
#include "export_test_support.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/kvl_organisation_sections.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "shared/hostclient/host_client.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Lines = std::vector<std::string>;

const std::string kBannerTop = "/*" + std::string(46, '=');
const std::string kBannerBottom = std::string(48, '=') + "*/";

// Sets the title flush right in 30 columns: "Programs" has 8 characters and gets 22 blanks before
// it. A name may have at most 30 characters; with a longer one the unsigned subtraction wraps to a
// huge count and the string constructor throws.
std::string BannerTitle(const std::string& name) { return std::string(30 - name.size(), ' ') + name; }

// Compares whole lines, so leading tabs, doubled blanks and trailing blanks in the expected text
// all count.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Searching backwards from position 0 can match only at the start of the line, which makes this a
// prefix test. It serves the checks where a keyword must be missing whatever value would follow
// it.
bool HasStarting(const Lines& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// A test fills objects_ through the helpers, then hands it to one section writer at a time through
// write() and checks the lines read back. The objects stay between writes, so one set can be
// written for several releases, and whatever a test adds later joins what is already there. The
// helpers return plain pointers owned by objects_; they outlast growth of the vectors, which hold
// unique_ptrs, but not a clear().
class KvlOrganisationSectionsTest : public KvlExportFixture {
protected:
    // The window comes from the base fixture, so the base's SetUp runs before the client is given
    // it.
    void SetUp() override {
        KvlExportFixture::SetUp();
        client_.setHostWindow(host_);
    }
    // The code page is put back here and not only in the test that switches to 932, because
    // TearDown also runs after an assertion has ended a test early.
    void TearDown() override {
        SetActiveCodePage(1252);
        KvlExportFixture::TearDown();
    }
    // Runs one section writer on a file of its own and returns that file's lines. The writer is a
    // plain function pointer, so a lambda with captures cannot be passed.
    Lines write(int32_t release, void (*writer)(const KvlSectionContext&), bool serverFlag = false) {
        const std::string path = tools_.file("sections.kvl");
        // _lcreat empties a file that is already there, so a second write() in a test returns the
        // new section alone and not the earlier lines before it.
        HFILE file = _lcreat(path.c_str(), 0);
        writer(KvlSectionContext{file, client_, objects_, release, serverFlag});
        _lclose(file);
        return KvlFileLines(path);
    }

    // A data field record of table 58: id at 0, type at 40.
    KvlDataField* field(int32_t id, uint8_t type, const std::string& name) {
        // The record is zero-filled, so the name copied to 126 without its terminator still ends
        // in a zero as long as it has at most 221 bytes.
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, id);
        r[40] = type;
        std::memcpy(r.data() + 126, name.data(), name.size());
        objects_.dataFields.push_back(std::make_unique<KvlDataField>(r.data()));
        objects_.dataFields.back()->kvlName = "'" + name + "'";
        return objects_.dataFields.back().get();
    }
    // Also adds a data field of type 4 with the same id and name. That lets a structure be a
    // member of another one: the member points to this field, and the section writes the
    // structure's name where a basic type such as LONG would stand.
    KvlStructure* structure(int32_t id, const std::string& name) {
        field(id, 4, name);
        auto s = std::make_unique<KvlStructure>();
        s->id = id;
        s->name = "'" + name + "'";
        objects_.structures.push_back(std::move(s));
        return objects_.structures.back().get();
    }
    // A person record of table 26.
    KvlPerson* person(int32_t id, const std::string& name, const std::function<void(uint8_t*)>& more = {}) {
        // The caller's changes go into the raw record before the KvlPerson is built from it, so
        // the constructor sees them. The name has room for 36 bytes, as the password begins at 88.
        std::vector<uint8_t> r(483, 0);
        bytes::store_i32(r.data(), 0, id);
        std::memcpy(r.data() + 52, name.data(), name.size());
        if (more) more(r.data());
        objects_.persons.push_back(std::make_unique<KvlPerson>(r.data()));
        objects_.persons.back()->name = "'" + name + "'";
        return objects_.persons.back().get();
    }
    // A platform record of table 44 of program `owner`.
    KvlPlatform* platform(int32_t id, uint8_t kind, uint8_t implementation, int32_t owner, const std::string& path,
                          const std::function<void(uint8_t*)>& more = {}) {
        // As with persons, the extra bytes are set before the object is built from the record. The
        // path has 256 bytes, from 4 up to the kind at 260.
        std::vector<uint8_t> r(369, 0);
        bytes::store_i32(r.data(), 0, id);
        std::memcpy(r.data() + 4, path.data(), path.size());
        r[260] = kind;
        r[261] = implementation;
        bytes::store_i32(r.data(), 356, owner);
        if (more) more(r.data());
        objects_.platforms.push_back(std::make_unique<KvlPlatform>(r.data()));
        objects_.platforms.back()->path = path;
        return objects_.platforms.back().get();
    }
    // Takes up the platforms that already name this program as their owner, so a test has to call
    // platform() before program(); one added afterwards is not attached.
    KvlProgram* program(int32_t id, const std::string& name) {
        auto p = std::make_unique<KvlProgram>();
        p->id = id;
        p->name = "'" + name + "'";
        p->structureSource = 1;
        // The programs section leaves out a program that is not marked as exported.
        p->exported = true;
        for (KvlPlatform* pl : objects_.PlatformsOfProgram(id)) p->platforms[static_cast<size_t>(p->platformCount++)] = pl;
        objects_.programs.push_back(std::move(p));
        return objects_.programs.back().get();
    }

    HostServiceClient client_;
    CKvlExportObjects objects_;
};

// The expected lines are compared as a whole, which also proves what must be missing: neither the
// alias "Order copy" nor the predefined structure gets a block.
TEST_F(KvlOrganisationSectionsTest, Structures_MembersTypesDefaultAndAlias) {
    KvlStructure* order = structure(10, "Order");
    KvlStructure* customer = structure(11, "Customer");
    order->members.push_back({field(20, 1, "Id"), "Id", 0, 0});
    // The last value, 3, comes out in brackets after the type, as "FLOAT   (3)"; the members with
    // 0 there get no brackets.
    order->members.push_back({field(21, 2, "Price"), "Price", 0, 3});
    // This is the type 4 field that structure(11) added, so both structures have to exist before
    // the members are filled in.
    order->members.push_back({objects_.FindDataField(11), "Customer", 0, 0});
    KvlStructure* copy = structure(12, "Order copy");
    copy->alias = order;
    structure(13, "Predefined")->predefined = true;
    auto fallback = std::make_unique<KvlStructure>();
    fallback->name = "'Default Data Structure'";
    objects_.structures.push_back(std::move(fallback));
    // A member without a name of its own carries its field's quoted name.
    customer->members.push_back({field(22, 9, "Street"), "'Street'", 0, 0});

    const Lines lines = write(30300, WriteStructuresSection);
    const Lines expected = {kBannerTop,
                            BannerTitle("Structures"),
                            kBannerBottom,
                            "STRUCTURE 'Order'",
                            "\t 'Id' :\tLONG    ;",
                            "\t 'Price' :\tFLOAT   (3);",
                            "\t 'Customer' :\t'Customer';",
                            "END 'Order'",
                            "STRUCTURE 'Customer'",
                            "\t ''Street'' :\tSTRING  ;",
                            "END 'Customer'",
                            "STRUCTURE 'Default Data Structure'",
                            "END 'Default Data Structure'"};
    EXPECT_EQ(lines, expected);

    // A program naming the alias is written with the other structure's name.
    KvlProgram* p = program(1, "Calc");
    p->input = objects_.FindStructure(12);
    // A program without an output structure is written with 'Default Data Structure' in that
    // place.
    p->output = nullptr;
    const Lines programs = write(30300, WriteProgramsSection);
    EXPECT_TRUE(Has(programs, "PROGRAM 'Calc'('Order','Default Data Structure')"));
}

// A member is looked up in the structure, then along its whole chain of aliases: Order copy stands
// for Order, which stands for Base; a member only Base holds is found from each of them, and an
// initial value's path through Order copy names it. A chain that comes back ends.
TEST_F(KvlOrganisationSectionsTest, MemberLookups_FollowTheWholeAliasChain) {
    // Only Base holds field 40 and only Order holds field 41. From Order copy the first is two
    // aliases away and the second one.
    KvlStructure* base = structure(30, "Base");
    KvlStructure* order = structure(31, "Order");
    KvlStructure* copy = structure(32, "Order copy");
    base->members.push_back({field(40, 1, "Id"), "Id", 0, 0});
    order->members.push_back({field(41, 9, "Note"), "Note", 0, 0});
    order->alias = base;
    copy->alias = order;
    for (const KvlStructure* s : {copy, order, base}) {
        SCOPED_TRACE(s->name);
        const KvlStructureMember* id = FindMemberByDataFieldId(s, 40);
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->name, "Id");
    }
    EXPECT_EQ(FindMemberByDataFieldId(copy, 41)->name, "Note");
    EXPECT_EQ(FindMemberByDataFieldId(base, 41), nullptr) << "an alias does not look back";
    EXPECT_EQ(FindMemberByDataFieldId(copy, 99), nullptr);
    // Base now leads to Order copy, on to Order and back to Base. Looking for 99, which none of
    // them holds, has to end with null instead of going round for ever.
    base->alias = copy;  // a ring
    EXPECT_EQ(FindMemberByDataFieldId(copy, 99), nullptr);
    base->alias = nullptr;

    KvlInitialValue value;
    value.side = 0;
    // The path names field 40, which is a member of Base alone, so the line for Order copy depends
    // on following both aliases.
    value.steps = {{40, -1}};
    value.value = "7";
    EXPECT_EQ(InitialValueLine(objects_, value, copy, 0), "\t'Id' INITIAL_VALUE  '7'");
}

// The semicolon closes the whole member. Without a description it stands after the type; with one
// it moves to the end of the DESCRIPTION line, and the type line keeps only its padding.
TEST_F(KvlOrganisationSectionsTest, Structures_AMemberWithADescriptionEndsOnItsDescriptionLine) {
    KvlStructure* order = structure(10, "Order");
    order->members.push_back({field(20, 1, "Id"), "Id", Text("The key"), 0});
    const Lines lines = write(30300, WriteStructuresSection);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "\t 'Id' :\tLONG    ");
    EXPECT_EQ(lines[5], "\tDESCRIPTION 'The key';");
}

TEST_F(KvlOrganisationSectionsTest, Persons_PasswordsNamesAndTheEarlierForm) {
    struct Case {
        // Each case writes one person. With form 1 the password goes out as "%" and two
        // hexadecimal digits a byte, so "abc" (61, 62, 63) gives %616263 and an empty one still
        // gives one byte, %00. With form 0 it goes out quoted as stored.
        const char* title;
        int32_t release;
        std::string password;
        uint8_t form;
        std::string firstName;
        Lines present;
        Lines absent;
    } cases[] = {
        {"encoded", 30300, "abc", 1, "Ann", {"\tPASSWORD %616263", "\tFIRST_NAME 'Ann'", "\tIS_NOT_ABSENT"}, {}},
        {"empty encoded", 30300, "", 1, "", {"\tPASSWORD %00"}, {}},
        {"as stored", 30300, "abc", 0, "", {"\tPASSWORD 'abc'"}, {}},
        {"apostrophe", 30300, "", 0, "O'Brien", {"\tFIRST_NAME \"O'Brien\""}, {}},
        {"earlier", 20300, "abc", 1, "", {"\tLEVEL 0", "\tEND   0", "\tLEVEL 9", "\tEND   9"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Without this the persons of the earlier cases would be written again, and their lines
        // could satisfy or break the checks of this one.
        objects_.persons.clear();
        person(1, "Smith", [&](uint8_t* r) {
            std::memcpy(r + 88, c.password.data(), c.password.size());
            r[466] = c.form;
            std::memcpy(r + 124, c.firstName.data(), c.firstName.size());
            // The first name's field is 35 bytes padded with blanks, and the expected 'Ann' shows
            // that the padding is not written. A name with an apostrophe is put in double quotes
            // instead.
            std::memset(r + 124 + c.firstName.size(), ' ', 35 - c.firstName.size());
            r[446] = 1;
            r[448] = 1;
        });
        objects_.persons.back()->groupName = "G";
        objects_.persons.back()->systemName = "S";
        const Lines lines = write(c.release, WriteLevelsAndPersons, true);
        for (const std::string& l : c.present) EXPECT_TRUE(Has(lines, l)) << l;
        EXPECT_TRUE(Has(lines, "PERSON 'Smith'"));
        EXPECT_EQ(lines.back(), "END 'Smith'");
        // The earlier form has LEVEL blocks 0 to 9 and other authorisation keywords, and no
        // password, group or IS_ lines. Prefixes are checked here because no value of these
        // keywords may appear.
        if (c.release == 20300) {
            EXPECT_FALSE(HasStarting(lines, "\tPASSWORD"));
            EXPECT_FALSE(HasStarting(lines, "\tIS_"));
            EXPECT_FALSE(HasStarting(lines, "\tGROUP"));
            EXPECT_TRUE(Has(lines, "\tAUTHORIZED_FOR  PROCESS"));
            EXPECT_TRUE(Has(lines, "\tAUTHORIZED_FOR  WORKLIST_OF ALL"));
        } else {
            EXPECT_TRUE(Has(lines, "\tAUTHORIZED_FOR  PROCESS_MODELING"));
            EXPECT_TRUE(Has(lines, "\tAUTHORIZED_FOR  WORKITEMS_OF ALL"));
            EXPECT_TRUE(Has(lines, "\tGROUP 'G'"));
            EXPECT_TRUE(Has(lines, "\tSYSTEM 'S'"));
            EXPECT_FALSE(HasStarting(lines, "\tLEVEL"));
        }
    }
}

// The persons that go out with the default password of new employees: the setting's, "tembrick"
// while none is set; stored as typed or in the encoded form.
TEST_F(KvlOrganisationSectionsTest, PersonsWithDefaultPassword_TheSettingsPasswordAsStoredOrEncoded) {
    // With no setting, the two persons with "tembrick" are named, one stored as typed and one in
    // form 1. With "Depot-2024" only mmartin is, as the fallback no longer counts. The empty
    // password of akim is named in neither case.
    struct Case {
        const char* setting;
        std::vector<std::string> named;
    } cases[] = {{nullptr, {"jdupont", "pleroy"}}, {"Depot-2024", {"mmartin"}}};
    objects_.persons.clear();
    const auto withPassword = [&](int32_t id, const std::string& name, const std::string& password, uint8_t form) {
        person(id, name, [&](uint8_t* r) {
            std::memcpy(r + 88, password.data(), password.size());
            r[466] = form;
        });
    };
    withPassword(1, "jdupont", "tembrick", 0);
    withPassword(2, "mmartin", "Depot-2024", 0);
    withPassword(3, "pleroy", "tembrick", 1);
    withPassword(4, "akim", "", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no setting");
        // A null value removes the key, so the first case really runs without a setting, even if
        // one was there before.
        WritePrivateProfileStringA("Employees", "DefaultPassword", c.setting, "fields.ini");
        EXPECT_EQ(PersonsWithDefaultPassword(objects_), c.named);
    }
    WritePrivateProfileStringA("Employees", "DefaultPassword", nullptr, "fields.ini");
}

TEST_F(KvlOrganisationSectionsTest, PasswordEncoding_OnlyThe35BytesOfTheField) {
    // The buffer is one byte longer than the field. Reading the 36th byte too would give 73
    // characters instead of the 71 that "%" and 35 pairs of digits make.
    uint8_t field[36];
    std::memset(field, 0xAB, sizeof field);
    EXPECT_EQ(EncodedPassword(field).size(), 1u + 2 * 35);
    std::memset(field, 0, sizeof field);
    field[0] = 'a';
    // The zero at index 1 lies before the last byte in use and is written as 00, while the zeros
    // after index 2 are dropped. The encoding therefore ends at the last non-zero byte, not at the
    // first zero.
    field[2] = 0x0F;
    EXPECT_EQ(EncodedPassword(field), "%61000F");
}

TEST_F(KvlOrganisationSectionsTest, StaffSections_UpdatesRolesOrganisationsAndCategories) {
    // The number at 441 is the id of the substitute. Person 2 does not exist yet at this point;
    // the name is looked up when the section is written.
    KvlPerson* smith = person(1, "Smith", [](uint8_t* r) { bytes::store_i32(r, 441, 2); });
    KvlPerson* jones = person(2, "Jones");
    KvlPerson* brown = person(3, "Brown");
    // The first entry names person 2 and becomes WORKITEMS_OF 'Jones'. The second names unit 40,
    // the category Orders, and its last value adds AS_ADMINISTRATOR. The third finds no unit 99
    // and leaves no line.
    smith->authorisations.push_back(KvlAuthorisation{1, 0, 2, 1, 0});
    smith->authorisations.push_back(KvlAuthorisation{1, 40, 0, 0, 1});
    smith->authorisations.push_back(KvlAuthorisation{1, 99, 0, 0, 0});  // no such category
    // Units of kind 0 are written as organisations and units of kind 2 as process categories.
    auto unit = [&](int32_t id, const std::string& name, uint8_t kind, int32_t parent) {
        auto u = std::make_unique<KvlOrganisationUnit>();
        u->id = id;
        u->name = "'" + name + "'";
        u->kind = kind;
        u->parentId = parent;
        objects_.units.push_back(std::move(u));
        return objects_.units.back().get();
    };
    KvlOrganisationUnit* sales = unit(30, "Sales", 0, 0);
    sales->managerId = 2;
    sales->members = {smith, jones, brown};
    unit(31, "North", 0, 30);
    unit(32, "Orphan", 0, 77);  // its parent is gone
    unit(40, "Orders", 2, 0);

    const Lines updates = write(30300, WritePersonUpdates);
    const Lines expectedSmith = {"UPDATE PERSON 'Smith'", "\tSUBSTITUTE 'Jones'",
                                 "\t\tAUTHORIZED_FOR  WORKITEMS_OF 'Jones'",
                                 "\tAUTHORIZED_FOR  PROCESS_CATEGORY 'Orders' AS_ADMINISTRATOR", "END 'Smith'"};
    ASSERT_GE(updates.size(), 5u);
    EXPECT_EQ(Lines(updates.begin(), updates.begin() + 5), expectedSmith);
    // Smith's block has five lines; Jones and Brown have only the UPDATE and END lines, two each,
    // which makes nine. A line written for the missing category would show here as a tenth.
    EXPECT_EQ(updates.size(), 5u + 2 + 2);  // the others without substitutes or authorisations

    const Lines organisations = write(30300, WriteOrganizationsSection);
    // The first three lines are the banner. RELATED_PERSON stands before the first member only,
    // the others follow as bare names, and the manager is listed again as a member.
    EXPECT_EQ(Lines(organisations.begin() + 3, organisations.begin() + 9),
              (Lines{"ORGANIZATION 'Sales'", "\tMANAGER 'Jones'", "\tRELATED_PERSON 'Smith'", "\t\t 'Jones'",
                     "\t\t 'Brown'", "END 'Sales'"}));
    // This section has no banner. Sales has no parent and Orphan's cannot be found, so North alone
    // gets a block.
    EXPECT_EQ(write(30300, WriteOrganizationUpdates),
              (Lines{"UPDATE ORGANIZATION 'North'", "\tPARENT_ORGANIZATION 'Sales'", "END 'North'"}));
    const Lines categories = write(30300, WriteProcessCategories);
    EXPECT_EQ(Lines(categories.begin() + 3, categories.end()), (Lines{"PROCESS_CATEGORY 'Orders'", "END 'Orders'"}));
    // For this release the section is left out altogether, without even a banner.
    EXPECT_TRUE(write(20300, WriteProcessCategories).empty());
}

TEST_F(KvlOrganisationSectionsTest, Programs_PlatformBlocksOfTheMessagingAndEarlierForms) {
    const int32_t parameter = Text("-q");
    // Kind 1 is written as WIN95 in the later form and as WINDOWS in the earlier one, and
    // implementation 0 as EXE. The text stored at 344 comes out as PARAMETER '-q'.
    platform(1, 1, 0, 7, "C:\\calc.exe", [&](uint8_t* r) {
        bytes::store_i32(r, 344, parameter);
        r[336] = 2;
    });
    KvlProgram* calc = program(7, "Calc");
    calc->inputContainerAccess = 2;  // no line for 2
    // 1 is written as STARTER; a program that leaves the field alone gets AGENT, as the no-op
    // program in the next test does.
    calc->executionUser = 1;
    const Lines messaging = write(30200, WriteProgramsSection);
    const Lines expected = {kBannerTop,
                            BannerTitle("Programs"),
                            kBannerBottom,
                            "PROGRAM 'Calc'('Default Data Structure','Default Data Structure')",
                            "\tNO OUTPUT_CONTAINER_ACCESS",
                            "\tEXECUTION_USER STARTER",
                            "\tEXECUTION_MODE NORMAL",
                            "\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'",
                            "\t PARAMETER '-q'",
                            "\t DO NOT INHERIT ENVIRONMENT",
                            "\t STYLE MINIMIZED",
                            "END 'Calc'"};
    EXPECT_EQ(messaging, expected);

    // The same objects in the earlier form: the access and execution lines and the EXE keyword are
    // gone, and each platform line repeats the platform's keyword.
    const Lines earlier = write(20300, WriteProgramsSection);
    const Lines expectedEarlier = {kBannerTop,
                                   BannerTitle("Programs"),
                                   kBannerBottom,
                                   "PROGRAM 'Calc'('Default Data Structure','Default Data Structure')",
                                   "\tWINDOWS PATH_AND_FILENAME 'C:\\calc.exe'",
                                   "\tWINDOWS PARAMETER '-q'",
                                   "\tWINDOWS DO NOT INHERIT ENVIRONMENT",
                                   "\tWINDOWS STYLE MINIMIZED",
                                   "END 'Calc'"};
    EXPECT_EQ(earlier, expectedEarlier);
}

TEST_F(KvlOrganisationSectionsTest, Programs_OneBlockPerKindAtMostFiveAndTheNoopProgram) {
    // The size of the list keeps the ids apart (50, 51 and 32) although two platforms share kind
    // 5. The program must get one WINNT block for that pair and one QUENIX block for kind 3.
    for (uint8_t kind : {5, 5, 3}) platform(static_cast<int32_t>(kind) * 10 + objects_.platforms.size(), kind, 1, 1, "a");
    program(1, "Twice");
    // Six different kinds for one program: the first five get their blocks and the sixth none. The
    // paths start with "p" so that the counts below do not mix them with the "a" of the first
    // program.
    for (uint8_t kind = 1; kind <= 6; ++kind) platform(100 + kind, kind, 1, 2, "p" + std::to_string(kind));
    program(2, "Six");
    // Built by hand because program() sets structureSource to 1. The programs made that way in the
    // test above get no STRUCTURES_FROM_ACTIVITY line, which this one is expected to have.
    auto noop = std::make_unique<KvlProgram>();
    noop->id = 3;
    noop->name = "'TWCINTERNALNOOP'";
    noop->unattended = 1;
    noop->exported = true;
    objects_.programs.push_back(std::move(noop));
    auto unused = std::make_unique<KvlProgram>();
    unused->id = 4;
    unused->name = "'Unused'";
    objects_.programs.push_back(std::move(unused));

    const Lines lines = write(30300, WriteProgramsSection);
    const auto count = [&](const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(count("\tWINNT DLL  PATH_AND_FILENAME 'a'"), 1);
    EXPECT_EQ(count("\tQUENIX DLL  PATH_AND_FILENAME 'a'"), 1);
    for (const char* prefix : {"WIN95", "ORVIOS", "QUENIX", "HPUX", "WINNT"})
        EXPECT_EQ(count(std::string("\t") + prefix + " DLL  PATH_AND_FILENAME 'p"), 1) << prefix;
    EXPECT_EQ(count("\tSOLARIS"), 0);
    EXPECT_FALSE(HasStarting(lines, "PROGRAM 'Unused'"));
    const auto at = std::find(lines.begin(), lines.end(),
                              "PROGRAM 'TWCINTERNALNOOP'('Default Data Structure','Default Data Structure')");
    ASSERT_NE(at, lines.end());
    // END comes straight after EXECUTION_MODE: a program without platforms has no platform block.
    EXPECT_EQ(Lines(at + 1, at + 8), (Lines{"\tSTRUCTURES_FROM_ACTIVITY", "\tUNATTENDED", "\tNO INPUT_CONTAINER_ACCESS",
                                            "\tNO OUTPUT_CONTAINER_ACCESS", "\tEXECUTION_USER AGENT",
                                            "\tEXECUTION_MODE NORMAL", "END 'TWCINTERNALNOOP'"}));

    // No program exported: the banner alone.
    for (auto& p : objects_.programs) p->exported = false;
    EXPECT_EQ(write(30300, WriteProgramsSection).size(), 3u);
}

TEST_F(KvlOrganisationSectionsTest, Messaging_NodeNamesCutQueueManagersAndAgents) {
    auto add = [&](const std::string& name, uint8_t kind, uint8_t os) {
        auto q = std::make_unique<KvlQueueManagerOrNode>();
        q->name = name;
        q->kind = kind;
        q->operatingSystem = os;
        objects_.queueManagersAndNodes.push_back(std::move(q));
        return objects_.queueManagersAndNodes.back().get();
    };
    add(std::string(40, 'n'), 0, 5);
    Lines lines = write(30300, WriteQueueManagersAndNodes);
    // Only nodes: the queue managers' banner still stands, with nothing under it.
    EXPECT_EQ(lines[1], BannerTitle("QUEUE_MANAGERs"));
    EXPECT_EQ(lines[4], BannerTitle("NODEs"));
    EXPECT_EQ(Lines(lines.begin() + 6, lines.end()),
              (Lines{"NODE '" + std::string(32, 'n') + "'", "\tOPERATING_SYSTEM WINNT", "END '" + std::string(32, 'n') + "'"}));

    // Code page 932: a lead byte as the 32nd byte goes with its trail byte.
    SetActiveCodePage(932);
    // The two-byte character takes bytes 32 and 33, so a cut after 32 bytes would leave half of
    // it; the name ends at 31 instead. After 30 letters the same character fills bytes 31 and 32
    // and stays whole.
    std::string wide = std::string(31, 'n') + "\x82\xA0" + std::string(7, 'n');
    EXPECT_EQ(NodeName(wide), std::string(31, 'n'));
    EXPECT_EQ(NodeName(std::string(30, 'n') + "\x82\xA0" + "nn"), std::string(30, 'n') + "\x82\xA0");
    SetActiveCodePage(1252);
    // In code page 1252 the byte 0x82 is a character of its own, so the same name is cut at the
    // full 32 bytes.
    EXPECT_EQ(NodeName(wide).size(), 32u);

    KvlQueueManagerOrNode* qm = add("QM1", 1, 0);
    qm->queueManagerName = "QM.ONE";
    qm->relatedSystems = {"Sys1", "Sys2"};
    lines = write(30300, WriteQueueManagersAndNodes);
    EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 9),
              (Lines{"QUEUE_MANAGER 'QM1'", "\tSYSTEM DRENNOR", "\tQUEUE_MANAGER_NAME 'QM.ONE'", "\tRELATED_SYSTEM 'Sys1'",
                     "\tRELATED_SYSTEM 'Sys2'", "END 'QM1'"}));

    // Each agent whose person is found, under its own name (apostrophes taken out); one without a
    // name as the keyword alone.
    person(5, "Agent");
    // Two agents may share a person: each gets its own block with 'Agent' as the related person.
    objects_.programExecutionAgents = {{"PEA", 5}, {"Gone", 6}, {"O'Hara", 5}, {"", 5}};  // 6 is nobody
    // The agents' blocks go out with "//" before every line, while the banner has none. For the
    // agent without a name the keyword and END lines keep their trailing blank.
    EXPECT_EQ(write(30300, WriteProgramExecutionAgents),
              (Lines{kBannerTop, BannerTitle("PROGRAM EXECUTION AGENTs"), kBannerBottom, "//PROGRAM_EXECUTION_AGENT 'PEA'",
                     "//\tRELATED_PERSON 'Agent'", "//END 'PEA'", "//PROGRAM_EXECUTION_AGENT 'OHara'",
                     "//\tRELATED_PERSON 'Agent'", "//END 'OHara'", "//PROGRAM_EXECUTION_AGENT ", "//\tRELATED_PERSON 'Agent'",
                     "//END "}));
}

}  // namespace
