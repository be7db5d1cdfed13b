// The text of the WPDL records on models built here: identifiers, quoting, each record's lines and
// tabs, data types, implementations and transitions.
#include "libs/wpdl/wpdl_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Stands in for the output file: each WriteWpdlLine call becomes one element, so the tests compare
// the exact split into lines as well as the text.
class LineCollector : public WpdlWriter {
public:
    // emplace_back copies the view into a string of its own, so a writer may pass a temporary
    // buffer that is gone after the call.
    void WriteWpdlLine(std::string_view text) override { lines.emplace_back(text); }
    Lines lines;
};

// Works for whatever has a Write that takes a WpdlWriter: models, participants, applications,
// data, activities, transitions and workflows. Each call starts a new collector, so an element can
// be changed and written again without lines left from the first time.
template <class Element>
Lines Written(const Element& element) {
    LineCollector out;
    element.Write(out);
    return out.lines;
}

// Blanks at both ends go first, then each inner space becomes an underscore and a leading digit
// gets one in front: "  1st step " is cut to "1st step" and ends as "_1st_step". An inner tab
// stays, and blank text gives an empty identifier. '/' and ':' are the ASCII neighbours of '0' and
// '9', so the last two cases pin both ends of the digit test.
TEST(WpdlText, Identifiers) {
    struct Case {
        const char* name;
        const char* identifier;
    } cases[] = {
        {"  1st step ", "_1st_step"}, {"Take order", "Take_order"}, {"\t9\n", "_9"}, {"", ""},
        {"   ", ""},                  {"a  b", "a__b"},             {"x\ty", "x\ty"},
        {"0 day", "_0_day"},          {"9", "_9"},                  {"A0", "A0"},
        {"/x", "/x"},                 {":x", ":x"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeWpdlIdentifier(c.name), c.identifier) << c.name;
}

// An inner quote is written as apostrophe, quote, apostrophe. Trailing blanks and line breaks are
// cut before the closing quote, while leading blanks and inner line breaks stay. Empty text still
// gives a pair of quotes.
TEST(WpdlText, QuotedTexts) {
    struct Case {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"Order \"A\"", "\"Order '\"'A'\"'\""},
        {"Padded name        ", "\"Padded name\""},
        {"  leading", "\"  leading\""},
        {"two\r\nlines\r\n\t ", "\"two\r\nlines\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteWpdlText(c.text), c.quoted) << c.text;
}

TEST(WpdlText, HeaderAndBanners) {
    LineCollector out;
    WriteWpdlHeader(out);
    // The last argument sets the width: 2 gives 14 '=' on each side and 3 gives 22, which fits 8 *
    // n - 2 for both.
    WriteWpdlBanner(out, "Participants", 2);
    WriteWpdlBanner(out, "Activities", 3);
    EXPECT_EQ(out.lines, (Lines{"/" + std::string(53, '*'), "Source         : Norvik Velmora Kestrelle",
                                "Target         : WFMC", "Target Version : 1.0", std::string(54, '*') + "/",
                                "//" + std::string(14, '=') + "Participants" + std::string(14, '='),
                                "//" + std::string(22, '=') + "Activities" + std::string(22, '=')}));
}

TEST(WpdlText, Date_NothingPadded) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so month 0 has to come out as 1 in the text.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 3;
    local.tm_sec = 9;
    // -1 lets mktime work out daylight saving itself. The time is built and expected as local
    // time, so the test does not depend on the machine's time zone.
    local.tm_isdst = -1;
    EXPECT_EQ(FormatWpdlDate(std::mktime(&local)), "2024-1-5 7:3:9");
}

TEST(WpdlText, EmptyModel_HasEveryBanner) {
    CPdlModel model;
    const Lines lines = Written(model);
    // Five head lines, four banners and the end line. ASSERT stops the test here on a wrong count,
    // before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "\tMODEL \tXXX");
    EXPECT_EQ(lines[1], "\t\tWPDL_VERSION \t\"1.0\"");
    EXPECT_EQ(lines[2], "\t\tVENDOR\t  \t\"Norvik Velmora Kestrelle:4.2.3\"");
    // The test sets no creation time, so only the start of the line is compared: rfind with
    // position 0 finds the prefix at the very beginning or not at all.
    EXPECT_EQ(lines[3].rfind("\t\tCREATED\t  \t", 0), 0u);
    EXPECT_EQ(lines[4], "\t\tNAME\t     \t\"YYYYY\"");
    EXPECT_EQ(lines[5], "//==============Participants==============");
    EXPECT_EQ(lines[6], "//==============Applications==============");
    EXPECT_EQ(lines[7], "//==============Relevant Data==============");
    EXPECT_EQ(lines[8], "//==============Processes==============");
    EXPECT_EQ(lines[9], "\tEND_MODEL");
}

// The name given to the add call serves as identifier and, until name is set, as NAME too; its
// trailing blanks are cut. Participant types 3, 2 and 0 are written as ROLE, HUMAN and
// ORGANISATIONAL_UNIT. An empty description or tool name writes no line.
TEST(WpdlText, OrganisationRecords) {
    CPdlModel model;
    CPdlParticipant* role = model.addParticipant("Clerk   ", 3);
    role->description = "Takes \"orders\"";
    CPdlParticipant* person = model.addParticipant("jdoe", 2);
    person->name = "Doe John";
    CPdlApplication* app = model.addApplication("Billing");
    app->toolName = "bill.exe";
    CPdlApplication* bare = model.addApplication("Mail");
    EXPECT_EQ(Written(*role), (Lines{"\t\tPARTICIPANT  \tClerk", "\t\t\tNAME\t    \t\"Clerk\"",
                                     "\t\t\tDESCRIPTION  \t\"Takes '\"'orders'\"'\"", "\t\t\tTYPE    ROLE",
                                     "\t\tEND_PARTICIPANT"}));
    EXPECT_EQ(Written(*person), (Lines{"\t\tPARTICIPANT  \tjdoe", "\t\t\tNAME\t    \t\"Doe John\"",
                                       "\t\t\tTYPE    HUMAN", "\t\tEND_PARTICIPANT"}));
    // Index 2 is the TYPE line only because this unit has no description; with one, TYPE would
    // move to index 3.
    EXPECT_EQ(Written(*model.addParticipant("Sales", 0))[2], "\t\t\tTYPE    ORGANISATIONAL_UNIT");
    EXPECT_EQ(Written(*app), (Lines{"\t\tAPPLICATION  \tBilling", "\t\t\tNAME\t    \t\"Billing\"",
                                    "\t\t\tTOOLNAME    \t\"bill.exe\"", "\t\tEND_APPLICATION  "}));
    EXPECT_EQ(Written(*bare), (Lines{"\t\tAPPLICATION  \tMail", "\t\t\tNAME\t    \t\"Mail\"", "\t\tEND_APPLICATION  "}));
}

// Codes 5 and 6 share DATE, and 7 to 10 leave the TYPE line out altogether. The spacing after TYPE
// differs between the codes and is part of the expected text.
TEST(WpdlText, DataRecords_TypeByCode) {
    struct Case {
        uint8_t type;
        const char* line;  // the TYPE line, or null for none
    } cases[] = {
        {0, "\t\t\tTYPE  \t       STRING"}, {1, "\t\t\tTYPE  \t       INTEGER"}, {2, "\t\t\tTYPE\t       FLOAT"},
        {3, "\t\t\tTYPE\t       BOOLEAN"},  {5, "\t\t\tTYPE\t       DATE"},      {6, "\t\t\tTYPE\t       DATE"},
        {7, nullptr},                       {8, nullptr},                        {9, nullptr},
        {10, nullptr},
    };
    for (const Case& c : cases) {
        CPdlData data("Amount", c.type);
        Lines expected = {"\t\tDATA  \tAmount", "\t\t\tNAME\t       \"Amount\""};
        if (c.line) expected.push_back(c.line);
        expected.push_back("\t\tEND_DATA");
        // The cast prints the code as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(Written(data), expected) << int(c.type);
    }
    CPdlData data("Note", 0);
    data.description = "free text";
    // A length of 0 writes no LENGTH line, and the default value is written without quotes even
    // when it holds a space.
    data.length = 0;
    data.defaultValue = "two words";
    EXPECT_EQ(Written(data), (Lines{"\t\tDATA  \tNote", "\t\t\tNAME\t       \"Note\"",
                                    "\t\t\tDESCRIPTION    \"free text\"", "\t\t\tTYPE  \t       STRING",
                                    "\t\t\tDEFAULT_VALUE  two words", "\t\tEND_DATA"}));
    data.length = 40;
    // With a length set, LENGTH comes right after TYPE and pushes DEFAULT_VALUE down by one.
    EXPECT_EQ(Written(data)[4], "\t\t\tLENGTH\t       40");
}

TEST(WpdlText, ActivitiesByImplementation) {
    CPdlModel model;
    CPdlApplication* app = model.addApplication("Billing");
    CPdlParticipant* clerk = model.addParticipant("Clerk", 3);
    CPdlWorkflow* sub = model.addWorkflow("Sub Flow");
    CPdlWorkflow* main = model.addWorkflow("Main");

    CPdlActivity* bareTask = main->addActivity("Task A");
    // Without an application the activity keeps its IMPLEMENTATION line but gets no TOOL line.
    // Modes that were never set write nothing, which differs from a mode of 0.
    bareTask->setToolImplementation(nullptr);
    EXPECT_EQ(Written(*bareTask), (Lines{"\t\t\tACTIVITY \tTask_A", "\t\t\t\tNAME \t        \"Task A\"",
                                         "\t\t\t\tIMPLEMENTATION   APPLICATIONS", "\t\t\t\tSPLIT            AND",
                                         "\t\t\t\tJOIN             AND", "\t\t\tEND_ACTIVITY"}));

    CPdlActivity* task = main->addActivity("Task B");
    CPdlToolImplementation& tool = task->setToolImplementation(app);
    // For both modes 1 is AUTOMATIC and 0 is MANUAL.
    tool.startMode = 1;
    tool.finishMode = 0;
    task->performer = clerk;
    task->description = "notes";
    EXPECT_EQ(Written(*task), (Lines{"\t\t\tACTIVITY \tTask_B", "\t\t\t\tNAME \t        \"Task B\"",
                                     "\t\t\t\tDESCRIPTION    \"notes\"", "\t\t\t\tIMPLEMENTATION   APPLICATIONS",
                                     "\t\t\t\tSTART_MODE       AUTOMATIC", "\t\t\t\tFINISH_MODE      MANUAL",
                                     "\t\t\t\tTOOL             Billing", "\t\t\t\tPERFORMER    Clerk",
                                     "\t\t\t\tSPLIT            AND", "\t\t\t\tJOIN             AND", "\t\t\tEND_ACTIVITY"}));

    CPdlActivity* external = main->addActivity("Outside");
    external->setNoImplementation();
    // This line starts with three tabs, where the other implementation lines have four.
    EXPECT_EQ(Written(*external)[2], "\t\t\tIMPLEMENTATION   NO");

    CPdlActivity* decision = main->addActivity("Check");
    // A route splits with XOR unless told otherwise, while the task activities above split with
    // AND; the join is AND in both.
    decision->setRoute();
    EXPECT_EQ(Written(*decision), (Lines{"\t\t\tACTIVITY \tCheck", "\t\t\t\tNAME \t        \"Check\"",
                                         "\t\t\t\tROUTE", "\t\t\t\tSPLIT            XOR", "\t\t\t\tJOIN             AND",
                                         "\t\t\tEND_ACTIVITY"}));

    CPdlActivity* call = main->addActivity("Call");
    // The called workflow is written by its identifier, so "Sub Flow" appears as Sub_Flow. Only
    // the finish mode is set, so no START_MODE line is expected.
    call->setSubflowImplementation(sub).finishMode = 1;
    EXPECT_EQ(Written(*call), (Lines{"\t\t\tACTIVITY \tCall", "\t\t\t\tNAME \t        \"Call\"",
                                     "\t\t\t\tIMPLEMENTATION   WORKFLOW", "\t\t\t\tFINISH_MODE      AUTOMATIC",
                                     "\t\t\t\tWORKFLOW SYNCHR  Sub_Flow", "\t\t\t\tSPLIT            AND",
                                     "\t\t\t\tJOIN             AND", "\t\t\tEND_ACTIVITY"}));

    // A join of 1 is XOR; a split or join other than 0 and 1 writes no line.
    CPdlActivity* merge = main->addActivity("Merge");
    merge->setRoute();
    // Replaces the XOR that a route otherwise has, so the missing SPLIT line comes from the value
    // 2.
    merge->split = 2;
    merge->join = 1;
    EXPECT_EQ(Written(*merge), (Lines{"\t\t\tACTIVITY \tMerge", "\t\t\t\tNAME \t        \"Merge\"", "\t\t\t\tROUTE",
                                      "\t\t\t\tJOIN             XOR", "\t\t\tEND_ACTIVITY"}));

    // FROM and TO carry the identifiers of the activities, not their names: "Task B" becomes
    // Task_B.
    CPdlTransition* t = main->addTransition("Transition7", task, decision);
    EXPECT_EQ(Written(*t), (Lines{"\t\t\tTRANSITION \tTransition7", "\t\t\t\tNAME         \"Transition7\"",
                                  "\t\t\t\tFROM         Task_B", "\t\t\t\tTO           Check", "\t\t\tEND_TRANSITION "}));
}

// Both banners are written even with no activities or transitions, and at the wider size of 22 '='
// on each side.
TEST(WpdlText, EmptyWorkflow_BothBanners) {
    CPdlWorkflow workflow("Empty");
    workflow.description = "nothing yet";
    EXPECT_EQ(Written(workflow), (Lines{"\t\tWORKFLOW \tEmpty", "\t\t\tNAME\t     \t\"Empty\"",
                                        "\t\t\tDESCRIPTION  \t\"nothing yet\"",
                                        "//" + std::string(22, '=') + "Activities" + std::string(22, '='),
                                        "//" + std::string(22, '=') + "Transitions" + std::string(22, '='),
                                        "\t\tEND_WORKFLOW"}));
}

}  // namespace
