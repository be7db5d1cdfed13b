// The frame's routines behind the host services whose rules are easy to get subtly wrong:
// identifiers, dates by layout code, locale time and date input, and durations in working time.
#include "app/base/number_input.h"
#include "app/base/program_folder.h"
#include "app/frame/frame_host_routines.h"
#include "app/base/typed_value_text.h"
#include "app/base/typed_value_operations.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"
#include "platform/win32/process.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cstring>
#include <string>

namespace {

// The result adds up flags. The same text gives 3 with room for 60 characters and 7 when cut to
// four, so the cut contributes 4. A single blank survives, while the second of two blanks and the
// slash each become an underscore, which keeps the length: "ab  cd/1" turns into "ab _cd_1".
TEST(IdentifierTest, SanitizeIdentifier_DoubleBlankAndSigns) {
    char name[64] = "ab  cd/1";
    EXPECT_EQ(SanitizeIdentifier(name, 60), 3);
    EXPECT_STREQ(name, "ab _cd_1");
    char cut[64] = "ab  cd/1";
    EXPECT_EQ(SanitizeIdentifier(cut, 4), 7);
    EXPECT_STREQ(cut, "ab _");
    char plain[64] = "Order";
    EXPECT_EQ(SanitizeIdentifier(plain, 60), 0);
}

TEST(IdentifierTest, SanitizeExpressionName_DigitReservedWordAndSigns) {
    struct Case {
        const char* in;
        const char* out;
        int32_t code;
    };
    // A reserved word loses just its first letter to an underscore, so AND becomes _ND and the
    // text keeps its length. The match depends on case: "a and b" passes unchanged with code 0.
    // Unlike SanitizeIdentifier, the code here also reports leading digits and operator words, so
    // the two sets of codes must not be mixed.
    const Case cases[] = {
        {"1 x AND y", "_ x _ND y", 9},
        {"a-b", "a_b", 18},
        {"a and b", "a and b", 0},
        {"x OR y MOD z", "x _R y _OD z", 14},
    };
    for (const Case& c : cases) {
        char name[64] = {};
        std::strcpy(name, c.in);
        EXPECT_EQ(SanitizeExpressionName(name), c.code) << c.in;
        EXPECT_STREQ(name, c.out) << c.in;
    }
}

// The suffix "00" stands for no suffix and leaves "Task" as it is, while "07" is joined with an
// underscore. The quotes go around name and suffix together.
TEST(IdentifierTest, MakeQualifiedIdentifier_SuffixAndQuotes) {
    char name[64] = "Task";
    EXPECT_EQ(MakeQualifiedIdentifier(name, "00", 20, false), 0);
    EXPECT_STREQ(name, "Task");
    char quoted[64] = "Task";
    MakeQualifiedIdentifier(quoted, "07", 20, true);
    EXPECT_STREQ(quoted, "\"Task_07\"");
}

// The name's room is the suffix, the maximum and three more bytes (25 here): the byte after it is
// the caller's and stays as it was.
TEST(IdentifierTest, MakeQualifiedIdentifier_WritesNothingPastItsRoom) {
    char buffer[32];
    // The fill makes each byte the routine touches visible. The room is 2 + 20 + 3 = 25 bytes,
    // indexes 0 to 24. "Task_07" ends at index 7, so the zero expected at index 24 shows that the
    // routine writes up to the end of its room, not merely past the text.
    std::memset(buffer, '#', sizeof buffer);
    std::memcpy(buffer, "Task", 5);
    MakeQualifiedIdentifier(buffer, "07", 20, false);
    EXPECT_STREQ(buffer, "Task_07");
    EXPECT_EQ(buffer[24], 0);
    EXPECT_EQ(buffer[25], '#');
}

// A suffix longer than two characters keeps its rest behind the closing quote even when the name
// fills its maximum: 32 letters, "_01", the quotes and ":" make 38 characters.
TEST(IdentifierTest, MakeQualifiedIdentifier_LongSuffixRestKeptAtFullLength) {
    char name[64] = {};
    std::memset(name, 'A', 32);
    EXPECT_EQ(MakeQualifiedIdentifier(name, "01:", 32, true), 0);
    EXPECT_STREQ(name, ("\"" + std::string(32, 'A') + "_01\":").c_str());
}

class LocaleTextTest : public ::testing::Test {
protected:
    // The separator and the date order live in values shared by the whole test program. They are
    // reset on both sides, so a test neither inherits a setting nor leaves one behind.
    void SetUp() override { ResetOrgServicesForTests(); }
    void TearDown() override { ResetOrgServicesForTests(); }
};

// The first argument packs two numbers. Its low three bits give the order: 0 month first, 2 year
// first, 4 day first. The bits above pick a single part, so 1 | (2 << 3) = 17 prints the month
// alone. The second argument is the month style: 0 full name, 1 digits, 2 short name; a month
// printed alone is "02" even with style 0.
TEST_F(LocaleTextTest, DateByLayoutCode_OrdersAndMonthStyles) {
    char text[100] = {};
    OrgValues().dateSeparator = '/';
    FormatDateByLayoutCode(0, 1, "19990214", text);
    EXPECT_STREQ(text, "02/14/1999");
    FormatDateByLayoutCode(2, 0, "19990214", text);
    EXPECT_STREQ(text, "1999 February 14,");
    FormatDateByLayoutCode(4, 2, "19990214", text);
    EXPECT_STREQ(text, "14 Feb.,1999");
    FormatDateByLayoutCode(1 | (2 << 3), 0, "19990214", text);
    EXPECT_STREQ(text, "02");
}

TEST_F(LocaleTextTest, TimeOfDay_MarkersAndLimits) {
    struct Case {
        const char* in;
        int32_t result;
        const char* stored;
    };
    // An accepted time is rewritten in place as four digits without the colon. 24:00 is allowed as
    // the end of the day though 25:00 is not, 12:15 am becomes 0015, and the marker must be in
    // lower case. Blank text counts as valid and stays as it is.
    const Case cases[] = {
        {"24:00", 0, "2400"}, {"12:15 am", 0, "0015"}, {"1:15 pm", 0, "1315"},
        {"1:15 PM", 1, nullptr}, {"25:00", 1, nullptr}, {"10:60", 1, nullptr}, {"  ", 0, "  "},
    };
    for (const Case& c : cases) {
        char text[32] = {};
        std::strcpy(text, c.in);
        EXPECT_EQ(ParseTimeOfDayText(text, static_cast<int32_t>(std::strlen(c.in))), c.result) << c.in;
        // A null expectation marks a rejected input, for which the buffer's contents are left
        // unchecked.
        if (c.stored) {
            EXPECT_STREQ(text, c.stored) << c.in;
        }
    }
}

TEST_F(LocaleTextTest, LocaleDate_MonthDayYearOrder) {
    // Order 1 reads the month first, so 3/7/2001 is the seventh of March.
    OrgValues().dateOrder = 1;
    struct Case {
        const char* in;
        int32_t result;
        const char* stored;
    };
    // Accepted dates run from 1970 to 9999, and leap years follow the Gregorian rule: 2000 and
    // 2400 have a 29 February, 2100 does not. The result replaces the input as 14 digits, date
    // then time, so the buffer needs at least 15 bytes even for a text as short as "1/1/1970".
    const Case cases[] = {
        {"2/29/2000", 0, "20000229000000"}, {"2/29/1999", 1, nullptr}, {"1/1/1970", 0, "19700101000000"},
        {"1/1/2037", 0, "20370101000000"},  {"4/31/2001", 1, nullptr}, {"3/7/2001 9:05", 0, "20010307090500"},
        {"12/31/9999", 0, "99991231000000"}, {"1/1/10000", 1, nullptr}, {"12/31/1969", 1, nullptr},
        {"2/29/2100", 1, nullptr},          {"2/29/2400", 0, "24000229000000"}, {"1/1/1899", 1, nullptr},
    };
    for (const Case& c : cases) {
        char text[40] = {};
        std::strcpy(text, c.in);
        EXPECT_EQ(ParseLocaleDateText(text, static_cast<int32_t>(std::strlen(c.in))), c.result) << c.in;
        if (c.stored) {
            EXPECT_STREQ(text, c.stored) << c.in;
        }
    }
    // A year of two digits is placed in the current century. The expectation is built from the
    // clock for that reason: when the year is 2030, 2030 / 100 = 20 gives "20050102".
    char twoDigits[40] = "1/2/05";
    ASSERT_EQ(ParseLocaleDateText(twoDigits, 6), 0);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d050102", now.wYear / 100);
    EXPECT_EQ(std::string(twoDigits, 8), expected);
}

class DurationTest : public OrganisationFixture {};

TEST_F(DurationTest, DaysPlusHoursOnOneCalendar_IsCarriedInTheDefaultUnit) {
    createOrganisation();
    ResetOrgServicesForTests();
    namespace cal = records::calendar_table;
    records::RecordBuffer calendar(cal::size);
    calendar.set(cal::key, 7);
    // Working times hold the hours in the upper 16 bits, so this calendar has a day of 8 hours and
    // a week of 40.
    calendar.set(cal::day_working_time, 8 << 16);
    calendar.set(cal::week_working_time, 40 << 16);
    ASSERT_EQ(addOrgRecord(cal::table.number, calendar.bytes()), 0);
    // The Access request runs only when indexing has failed, and one success of the two is enough
    // to go on.
    ASSERT_EQ(RunRepoRequest(repo_op::IndexField, cal::table.number, 0, 0, nullptr).status == 0 ||
                  RunRepoRequest(repo_op::Access, cal::table.number, 0, 0, nullptr).status == 0,
              true);
    // Unit 2 is hours and unit 1 is days. The operands below have different units, so the sum is
    // converted to this default: 2 days x 8 hours + 4 hours = 20 hours.
    OrgValues().durationUnit = 2;
    // A duration is nine bytes: a float amount at 0, the unit at 4 and the calendar key at 5. The
    // key is unaligned, hence the byte helpers instead of a struct.
    uint8_t days[9] = {}, hours[9] = {}, result[9] = {};
    bytes::store_f32(days, 0, 2.0f);
    bytes::store_u8(days, 4, 1);
    bytes::store_i32(days, 5, 7);
    bytes::store_f32(hours, 0, 4.0f);
    bytes::store_u8(hours, 4, 2);
    bytes::store_i32(hours, 5, 7);
    OperateDurationDuration(typed_operator::Add, days, hours, result);
    EXPECT_FLOAT_EQ(bytes::load_f32(result, 0), 20.0f);
    EXPECT_EQ(bytes::load_u8(result, 4), 2);
    EXPECT_EQ(bytes::load_i32(result, 5), 7);

    // The same unit and calendar keep their unit, whatever the default is.
    OperateDurationDuration(typed_operator::Add, days, days, result);
    EXPECT_FLOAT_EQ(bytes::load_f32(result, 0), 4.0f);
    EXPECT_EQ(bytes::load_u8(result, 4), 1);
    ResetOrgServicesForTests();
}

// A form name with quotes, blanks and shell signs reaches the designer as one argument, named as the
// file system names it.
TEST(FormDesignerTest, FormNameIsOneArgument) {
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    std::string native = folder;
    std::replace(native.begin(), native.end(), '\\', '/');
    const std::filesystem::path program = std::filesystem::path(native) / "Panelcraft Designer.exe";
    const std::filesystem::path record = std::filesystem::path(native) / "designer_arguments.txt";
    // A record left by an earlier run would end the wait below at once and be compared in place of
    // the new one.
    std::filesystem::remove(record);
    {
        // The script stands in for the designer and writes its argument count and each argument,
        // followed by a bar. It writes to a temporary name and then renames, so the polling loop
        // cannot read a half-written record. The inner scope closes the stream before the start,
        // since a system may refuse to run a file still open for writing.
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/designer_arguments.tmp\"\n"
                  "mv \"$(dirname \"$0\")/designer_arguments.tmp\" \"$(dirname \"$0\")/designer_arguments.txt\"\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    EXPECT_EQ(StartFormDesigner(0, ""), 0);
    // The name goes as the file system names it: UTF-8, not the program's code page.
    struct Case {
        const char* name;
        const char* argument;
    } cases[] = {
        {"Order \"form\"; touch x $(id)", "Order \"form\"; touch x $(id)"},
        {"D\xE9p\xF4t Nord\\Order.pnq", "D\xC3\xA9p\xC3\xB4t Nord/Order.pnq"},
    };
    for (const Case& c : cases) {
        // As with the Windows start functions, a value above 32 means the program was started; the
        // empty name above gives 0.
        EXPECT_GT(StartFormDesigner(0, c.name), 32);
        // The designer runs as a process of its own, so its record appears some time after the
        // call returns. 500 waits of 10 ms bound the delay.
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(std::filesystem::exists(record)) << "waited 5 s for the form designer stand-in's arguments";
        std::ifstream in(record);
        std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The leading 1 is the argument count: a name split at its blanks would raise it, and a
        // shell reading the name would change the text after it.
        EXPECT_EQ(arguments, std::string("1|") + c.argument + "|");
        in.close();
        // Each case must wait for its own record, so the last one has to be gone before the next
        // start.
        std::filesystem::remove(record);
    }
    std::filesystem::remove(program);
}

class ProcessRoutinesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        processId_ = newProcess("Order Handling");
        ASSERT_NE(processId_, 0);
    }
    // The state is read back from the open process's 734-byte record, at byte 651, so the tests
    // see what was stored and not just a return value.
    uint8_t diagramState() const {
        std::vector<uint8_t> record(734);
        EXPECT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
        return record[651];
    }
    int32_t processId_ = 0;
};

TEST_F(ProcessRoutinesTest, DiagramStateFollowsTheElementsBeyondTheReservedRecords) {
    DiagramState& diagram = ProcessSlots().currentDiagram;
    struct Case {
        int32_t count, lastConnector;
        uint8_t state;
    };
    // Either value alone can raise the state to 2: 36 elements, one more than the 35 reserved, or
    // a last connector of 36. With both inside the reserved range the state is 1, even for a count
    // of 0.
    const Case cases[] = {{35, 34, 1}, {36, 34, 2}, {35, 36, 2}, {0, 34, 1}};
    for (const Case& c : cases) {
        diagram.elementCount = c.count;
        diagram.lastConnector = c.lastConnector;
        EXPECT_EQ(MarkProcessDiagramState(), 0);
        EXPECT_EQ(diagramState(), c.state) << c.count << "/" << c.lastConnector;
    }
    // Without a current process the routine answers 1. The id is put back afterwards so that the
    // fixture ends with the process it opened.
    ProcessSlots().currentId = 0;
    EXPECT_EQ(MarkProcessDiagramState(), 1);
    ProcessSlots().currentId = processId_;
}

// Several of the outcomes are 0 for different reasons, so the steps build on each other: no
// selection, an element of another kind, a task not being edited, then a task being edited without
// a form. Changing their order would change which condition is tested.
TEST_F(ProcessRoutinesTest, ElementForm_OnlyForATaskWithAForm) {
    ASSERT_EQ(addElement(5, "Check order", 1), 0);
    ASSERT_EQ(addElement(6, "Billing", 4), 0);
    SetSelectedElementIndex(-1);
    EXPECT_EQ(OpenElementForm(0), 0);
    SetSelectedElementIndex(FindElementOfObject(6, 4));
    EXPECT_EQ(OpenElementForm(0), 4);  // not a task: its kind
    SetSelectedElementIndex(FindElementOfObject(5, 1));
    EXPECT_EQ(OpenElementForm(0), 0);  // no element being edited
    SetCurrentElementObjectId(5);
    EXPECT_EQ(OpenElementForm(0), 0);  // the task has no form (field 631 is 0)
}

TEST_F(ProcessRoutinesTest, EditableProcessByDataField) {
    struct Field {
        int32_t key;
        uint8_t type;
        int8_t systemKind;
    };
    const Field fields[] = {{11, 4, 0}, {12, 4, 1}, {13, 2, 0}};
    for (const Field& f : fields) {
        // The image is a table 58 record with its key at 0, its type at 40 and its system kind at
        // 121.
        std::vector<uint8_t> image(348, 0);
        bytes::store_i32(image.data(), 0, f.key);
        image[40] = f.type;
        image[121] = static_cast<uint8_t>(f.systemKind);
        ASSERT_EQ(addOrgRecord(58, image), 0);
    }
    struct Case {
        int32_t key, editable;
    };
    // Of the fields added, just 11, with type 4 and system kind 0, blocks editing. Changing either
    // value lifts the block, as 12 and 13 show, and key 0 or an unknown key such as 99 counts as
    // editable.
    const Case cases[] = {{0, 1}, {11, 0}, {12, 1}, {13, 1}, {99, 1}};
    for (const Case& c : cases) EXPECT_EQ(IsEditableProcess(c.key), c.editable) << c.key;
}

TEST(NotesForPrintTest, SectionsAndHeadersByEditingModeAndVariant) {
    const std::string notes =
        "<Notes><Note-1>Overview</Note-1><Note0>Who &amp; why</Note0><Note2>How</Note2><Note3>Late</Note3>"
        "<Note4>Engine</Note4><Note6>Manual</Note6></Notes>";
    struct Case {
        int32_t mode, variant;
        const char* printed;
    };
    // The mode chooses the sections and their headers, and the variant narrows or renames them: in
    // mode 0 variant 1 drops Note2 and Note3, in mode 4 variant 2 changes the header of Note0.
    // Headers do not follow the tag numbers, as Note2 prints as "Note 3". Entities are decoded, so
    // "&amp;" prints as "&".
    const Case cases[] = {
        {0, 0, "Description: Overview\r\nProcess Participant View: Who & why\r\nNote 3: How\r\nNote 4: Late"},
        {0, 1, "Description: Overview\r\nProcess Participant View: Who & why"},
        {2, 0, "Description: Overview"},
        {5, 0, "Description: Overview"},
        {3, 0, "Process Participant View: Who & why\r\nNote 3: How\r\nNote 4: Late"},
        {1, 0, "Fluxten Description: Engine\r\nDocumentation: Manual"},
        {6, 0, "Drenn Workflow Description: Engine\r\nDocumentation: Manual"},
        {4, 2, "Description: Overview\r\nPurpose Description: Who & why"},
        {4, 1, "Description: Overview\r\nProcess Participant View: Who & why"},
    };
    for (const Case& c : cases) {
        OrgValues().editingMode = c.mode;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes.size() + 1);
        std::memcpy(GlobalLock(block), notes.c_str(), notes.size() + 1);
        GlobalUnlock(block);
        // The handle is passed by address, and the text is read and freed through whatever handle
        // it holds after the call. Both the length passed in and the one returned leave out the
        // terminating zero, although the block has room for it.
        const int32_t length = FormatNotesForPrint(&block, static_cast<int32_t>(notes.size()), c.variant);
        const std::string printed = BlockText(block);
        EXPECT_EQ(printed, c.printed) << c.mode << "/" << c.variant;
        EXPECT_EQ(length, static_cast<int32_t>(printed.size()));
        GlobalFree(block);
    }
    // No section with text: an empty text and 0.
    OrgValues().editingMode = 0;
    // Note5 has text but is not among the sections of mode 0, and the empty Note-1 prints no
    // header either.
    const std::string empty = "<Notes><Note-1></Note-1><Note5>Not printed</Note5></Notes>";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, empty.size() + 1);
    std::memcpy(GlobalLock(block), empty.c_str(), empty.size() + 1);
    GlobalUnlock(block);
    EXPECT_EQ(FormatNotesForPrint(&block, static_cast<int32_t>(empty.size()), 0), 0);
    EXPECT_EQ(BlockText(block), "");
    GlobalFree(block);
    // This test has no fixture to restore the editing mode, so it resets the shared values itself.
    ResetOrgServicesForTests();
}

}  // namespace
