// The import of whole processes: each Process element becomes a process record and a process file
// with its header, element records, connector links, assignments and laid-out diagram.
#include "libs/processxml/tests/import_fixture.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace {

using RecordList = std::vector<std::vector<uint8_t>>;

std::string TrimName(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
    return text;
}

class ProcessImportTest : public XmlImportFixture {
protected:
    // The process records by name.
    std::map<std::string, std::vector<uint8_t>> Processes(const std::string& organisation = "Imported") const {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const auto& r : Records(45, organisation)) out[TrimName(bytes::load_text(r.data(), 141, 235))] = r;
        return out;
    }

    // The records of one table of the process file of the named process.
    RecordList ProcessRecords(const std::string& process, int table, const std::string& organisation = "Imported") const {
        RecordList records;
        const auto processes = Processes(organisation);
        const auto it = processes.find(process);
        if (it == processes.end()) return records;
        const std::string path = in_.file(organisation + "/" + TrimName(bytes::load_text(it->second.data(), 4, 128)));
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string file = buffer.str();
        if (file.size() < 36 || file.compare(0, 3, "V32") != 0) return records;
        for (int32_t i = 0; i < bytes::load_i32(file.data(), 8); ++i) {
            const char* e = file.data() + 36 + 20 * i;
            if (bytes::load_i32(e, 0) != table) continue;
            for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r) {
                const char* at = file.data() + bytes::load_i32(e, 16) + static_cast<size_t>(bytes::load_i32(e, 4)) * r;
                records.emplace_back(at, at + bytes::load_i32(e, 4));
            }
        }
        return records;
    }

    static std::string Task(const std::string& name, const std::string& inner = "") {
        return "<TaskObject><TaskName Name=\"" + name + "\"/>" + inner + "</TaskObject>";
    }
    static std::string Connector(const std::string& source, const std::string& sourceType, const std::string& target,
                                 const std::string& targetType, const std::string& extra = "") {
        return "<Connector><Source><SourceName Name=\"" + source + "\"/><SourceType Type=\"" + sourceType + "\"/></Source><Target><TargetName Name=\"" +
               target + "\"/><TargetType Type=\"" + targetType + "\"/></Target>" + extra + "</Connector>";
    }
};

int32_t Int32At(const std::vector<uint8_t>& r, size_t at) { return bytes::load_i32(r.data(), at); }

// The text as an attribute value.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

TEST_F(ProcessImportTest, ProcessType_GivesTheKind) {
    const std::string processes =
        "<Process><ProcessName Name=\"Visible\"/><ProcessType Type=\"lineofvisibility\"/></Process>"
        "<Process><ProcessName Name=\"Standard\"/><ProcessType Type=\"StandardProcess\"/></Process>"
        "<Process><ProcessName Name=\"Untyped\"/><ProcessType Type=\"\"/></Process>";
    Import(ProcessXmlText("", "", processes));
    const auto p = Processes();
    ASSERT_EQ(p.size(), 3u) << ::testing::PrintToString(BoxTexts());
    const std::pair<const char*, int> kinds[] = {{"Visible", 4}, {"Standard", 3}, {"Untyped", 3}};
    for (const auto& [name, kind] : kinds) {
        EXPECT_EQ(p.at(name)[132], kind) << name;
        EXPECT_EQ(ProcessRecords(name, 13).size(), 1u) << name;
        EXPECT_EQ(ProcessRecords(name, 13)[0][240], kind) << name;
    }
}

TEST_F(ProcessImportTest, HeaderAndRecord_OfANewProcess) {
    Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"Orders\"/><ProcessType Type=\"StandardProcess\"/><RoleName Name=\"Clerk\"/>"
                                  "<TaskObjects>" + Task("Check", "<RoleName Name=\"Boss\"/>") + "</TaskObjects></Process>"));
    const auto p = Processes();
    ASSERT_EQ(p.count("Orders"), 1u);
    const auto& record = p.at("Orders");
    EXPECT_EQ(Int32At(record, 0), 1);
    EXPECT_EQ(Int32At(record, 468), 1);
    EXPECT_EQ(Int32At(record, 377), 1);
    EXPECT_NE(Int32At(record, 448), 0);
    EXPECT_EQ(Int32At(record, 448), Int32At(record, 452));
    // The process's own role, not the one of its task.
    const RecordList roles = Records(3);
    std::map<int32_t, std::string> roleNames;
    for (const auto& r : roles) roleNames[Int32At(r, 0)] = TrimName(bytes::load_text(r.data(), 4, 35));
    EXPECT_NE(Int32At(record, 460), 0);
    const std::string fileName = TrimName(bytes::load_text(record.data(), 4, 128));
    EXPECT_EQ(fileName, "DECWFaa.aaa");
    const RecordList header = ProcessRecords("Orders", 13);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(TrimName(bytes::load_text(header[0].data(), 4, 235)), "Orders");
    const std::string validFrom = bytes::load_text(header[0].data(), 292, 14);
    EXPECT_EQ(validFrom.size(), 14u);
    EXPECT_EQ(validFrom.substr(8), "080000");
    for (size_t at = 317; at <= 320; ++at) EXPECT_EQ(header[0][at], 1) << at;
    // As a process made in the program: zoomed to 8 (its diagram's status box shows "Scale = 8"), 80 at 267.
    EXPECT_EQ(header[0][243], 8);
    EXPECT_EQ(Int32At(header[0], 267), 80);
}

// The process's unit and role are its own elements, not those of a shape inside it.
TEST_F(ProcessImportTest, ProcessWithoutRoleOrUnit_TakesNoneOfItsTasks) {
    Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"Orders\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" +
                                      Task("Check", "<OrganizationUnitName Name=\"Sales\"/><RoleName Name=\"Boss\"/>") + "</TaskObjects></Process>"));
    const auto p = Processes();
    ASSERT_EQ(p.count("Orders"), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(Int32At(p.at("Orders"), 456), 0);
    EXPECT_EQ(Int32At(p.at("Orders"), 460), 0);
    const RecordList elements = ProcessRecords("Orders", 15);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_NE(Int32At(elements[0], 251), 0);
    EXPECT_NE(Int32At(elements[0], 255), 0);
}

TEST_F(ProcessImportTest, TwoProcesses_EachNumbersItsObjectsFromOne) {
    const std::string body = "<TaskObjects>" + Task("A") + Task("B") + "</TaskObjects>";
    Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"One\"/><ProcessType Type=\"StandardProcess\"/>" + body + "</Process><Process><ProcessName Name=\"Two\"/><ProcessType Type=\"StandardProcess\"/>" + body +
                                      "</Process>"));
    for (const char* name : {"One", "Two"}) {
        const RecordList elements = ProcessRecords(name, 15);
        ASSERT_EQ(elements.size(), 2u) << name;
        EXPECT_EQ(Int32At(elements[0], 4), 1) << name;
        EXPECT_EQ(Int32At(elements[1], 4), 2) << name;
        EXPECT_EQ(ProcessRecords(name, 18).size(), 2u) << name;
    }
}

TEST_F(ProcessImportTest, Chain_LinksAndALaidOutDiagram) {
    Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"Chain\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + Task("B") + Task("C") +
                                      "</TaskObjects><Connectors>" + Connector("A", "TaskObject", "B", "TaskObject") +
                                      Connector("B", "TaskObject", "C", "TaskObject") + Connector("B", "TaskObject", "C", "TaskObject") +
                                      "</Connectors></Process>"));
    const RecordList links = ProcessRecords("Chain", 17);
    ASSERT_EQ(links.size(), 2u);  // the repeated connector gives no second link
    EXPECT_EQ(Int32At(links[0], 12), 1);
    EXPECT_EQ(Int32At(links[0], 20), 2);
    EXPECT_EQ(Int32At(links[1], 12), 2);
    EXPECT_EQ(Int32At(links[1], 20), 3);
    EXPECT_EQ(Int32At(links[0], 56), 1);
    const RecordList diagram = ProcessRecords("Chain", 14);
    ASSERT_EQ(diagram.size(), 35u + 2 + 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(diagram[37 + i][20], 1);
        EXPECT_EQ(Int32At(diagram[37 + i], 0), 136 * (2 + 2 * static_cast<int32_t>(i)) + 34);
        EXPECT_EQ(Int32At(diagram[37 + i], 4), 71);
    }
}

// A task's layout cell is taken when both counts are cells of the grid (0 to 32767); otherwise the
// process is laid out by its lanes, the one task in the first cell after the boundary, (2, 0).
TEST_F(ProcessImportTest, LayoutCells_TakenWithinTheGridOnly) {
    struct Case {
        const char* horizontal;
        const char* vertical;
        int32_t x1, y1;
    } cases[] = {
        {"3", "2", 136 * 3 + 34, 136 * 2 + 48 + 23},
        {"0", "0", 34, 71},
        {"32767", "1", 136 * 32767 + 34, 136 + 71},
        {"32768", "1", 136 * 2 + 34, 71},
        {"-1", "1", 136 * 2 + 34, 71},
        {"1", "99999999999", 136 * 2 + 34, 71},
        {" 4 ", "1", 136 * 4 + 34, 136 + 71},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal) + "," + c.vertical);
        const std::string name = "Cells" + std::to_string(++n);
        const std::string layout = std::string("<TaskObjectLayout><HorizontalCell Count=\"") + c.horizontal + "\"/><VerticalCell Count=\"" +
                                   c.vertical + "\"/></TaskObjectLayout>";
        presenter_->clear();
        ASSERT_EQ(Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"Placed\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" +
                                                    Task("A", layout) + "</TaskObjects></Process>"),
                         name, name + ".xml"),
                  0)
            << testing::PrintToString(BoxTexts());
        const RecordList diagram = ProcessRecords("Placed", 14, name);
        ASSERT_EQ(diagram.size(), 36u);
        EXPECT_EQ(Int32At(diagram[35], 0), c.x1);
        EXPECT_EQ(Int32At(diagram[35], 4), c.y1);
    }
}

TEST_F(ProcessImportTest, ConnectorEndsTheDocumentLacks_AreMadeUp) {
    Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><Connectors>" + Connector("Start", "TaskObject", "Sub", "ProcessObject") +
                                      Connector("Sub", "ProcessObject", "Out", "ExternalProcessObject") + "</Connectors></Process>"));
    const RecordList elements = ProcessRecords("P", 15);
    ASSERT_EQ(elements.size(), 3u);
    std::map<std::string, uint8_t> kinds;
    for (const auto& e : elements) kinds[TrimName(bytes::load_text(e.data(), 12, 235))] = e[350];
    EXPECT_EQ(kinds["Start"], 1);
    EXPECT_EQ(kinds["Sub"], 4);
    EXPECT_EQ(kinds["Out"], 3);
    // The sub-process shape's process is made up empty.
    EXPECT_EQ(Processes().count("Sub"), 1u);
    EXPECT_EQ(ProcessRecords("P", 17).size(), 2u);
}

TEST_F(ProcessImportTest, BooleanDecisionConnector_OneLinkAndAnAssignmentAtFiftyPercent) {
    const std::string decisions =
        "<Decisions><Decision><DecisionName Name=\"Ok\"/><DecisionType Type=\"Boolean\"/><Choices>"
        "<Choice><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/></Choice><Choice><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/>"
        "</Choice></Choices></Decision></Decisions>";
    Import(ProcessXmlText("", decisions,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + Task("B") +
                              "</TaskObjects><DecisionObjects><DecisionObject><DecisionName Name=\"Ok\"/></DecisionObject></DecisionObjects>"
                              "<Connectors>" + Connector("A", "TaskObject", "Ok", "DecisionObject") +
                              Connector("Ok", "DecisionObject", "B", "TaskObject", "<ConnectorChoice><ChoiceName Name=\"Yes\"/></ConnectorChoice>") +
                              "</Connectors></Process>"));
    const RecordList links = ProcessRecords("P", 17);
    ASSERT_EQ(links.size(), 2u) << ::testing::PrintToString(BoxTexts());
    EXPECT_NE(Int32At(links[1], 64), 0);
    const RecordList assignments = ProcessRecords("P", 41);
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(Int32At(assignments[0], 0), Int32At(links[1], 64));
    EXPECT_FLOAT_EQ(bytes::load_f32(assignments[0].data(), 16), 50.0f);
    EXPECT_EQ(Int32At(assignments[0], 8), 0);
}

TEST_F(ProcessImportTest, MultipleDecision_SplitThroughChoiceShapes) {
    const std::string decisions = "<Decisions><Decision><DecisionName Name=\"Pick\"/><DecisionType Type=\"Multiple\"/></Decision></Decisions>";
    Import(ProcessXmlText("", decisions,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + Task("B") + Task("C") + Task("D") +
                              "</TaskObjects><DecisionObjects><DecisionObject><DecisionName Name=\"Pick\"/></DecisionObject></DecisionObjects>"
                              "<Connectors>" + Connector("Pick", "DecisionObject", "A", "TaskObject") +
                              Connector("Pick", "DecisionObject", "B", "TaskObject") +
                              Connector("Pick", "DecisionObject", "C", "TaskObject", "<ConnectorChoice><ChoiceName Name=\"Route\"/></ConnectorChoice>") +
                              Connector("Pick", "DecisionObject", "D", "TaskObject", "<ConnectorChoice><ChoiceName Name=\"Route\"/></ConnectorChoice>") +
                              "</Connectors></Process>"));
    std::map<int32_t, std::string> names;
    for (const auto& e : ProcessRecords("P", 15)) names[Int32At(e, 4)] = TrimName(bytes::load_text(e.data(), 12, 36));
    std::vector<std::string> links;
    for (const auto& l : ProcessRecords("P", 17)) links.push_back(names[Int32At(l, 12)] + ">" + names[Int32At(l, 20)]);
    const std::vector<std::string> expected{"Pick>Default Choice", "Default Choice>A", "Pick>Default Choice 1", "Default Choice 1>B",
                                            "Pick>Route", "Route>C", "Route>D"};
    EXPECT_EQ(links, expected) << ::testing::PrintToString(BoxTexts());
}

// A decision shape keeps the notes its own DecisionNotes give (its definition has none); one without
// takes no notes of the choices inside it.
TEST_F(ProcessImportTest, DecisionShape_KeepsItsOwnNotes_NotThoseOfItsChoices) {
    const std::string decisions = "<Decisions><Decision><DecisionName Name=\"Asked\"/><DecisionType Type=\"Multiple\"/></Decision>"
                                  "<Decision><DecisionName Name=\"Plain\"/><DecisionType Type=\"Multiple\"/></Decision></Decisions>";
    Import(ProcessXmlText("", decisions,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><DecisionObjects>"
                          "<DecisionObject><DecisionName Name=\"Asked\"/><DecisionNotes><Notes>Ask the manager</Notes></DecisionNotes>"
                          "</DecisionObject><DecisionObject><DecisionName Name=\"Plain\"/><ChoiceObjects><ChoiceObject>"
                          "<ChoiceName Name=\"X\"/><ChoiceNotes><Notes>Only X</Notes></ChoiceNotes></ChoiceObject></ChoiceObjects>"
                          "</DecisionObject></DecisionObjects></Process>"));
    std::map<std::string, int32_t> notes;
    for (const auto& e : ProcessRecords("P", 15))
        if (e[350] == 8) notes[TrimName(bytes::load_text(e.data(), 12, 36))] = Int32At(e, 454);
    ASSERT_EQ(notes.size(), 2u) << ::testing::PrintToString(BoxTexts());
    EXPECT_NE(notes["Asked"], 0);
    EXPECT_EQ(notes["Plain"], 0);
    // An element record's notes key names a text of the process (table 77): a choice shape, whose
    // notes are its definition's, names no organisation text there.
    for (const auto& e : ProcessRecords("P", 15))
        if (e[350] == 12) { EXPECT_EQ(Int32At(e, 454), 0); }
    EXPECT_TRUE(Records(57).empty());
}

// A shape's name is stored whole, however far past the width of an organisation record's name:
// an external entity's, a decision's and a choice's, each of the kind's byte at 350.
TEST_F(ProcessImportTest, LongShapeNames_AreStoredWhole) {
    const std::string entity = "Customer of the northern region who orders by letter and by telephone";
    const std::string decision = "Whether the order of the northern region is paid in advance";
    const std::string choice = "Paid in advance by bank transfer or by a card of the shop";
    for (const std::string* name : {&entity, &decision, &choice}) ASSERT_GT(name->size(), 36u);
    const std::string decisions = "<Decisions><Decision><DecisionName Name=\"" + decision + "\"/><DecisionType Type=\"Multiple\"/></Decision></Decisions>";
    Import(ProcessXmlText("", decisions,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + Task("B") +
                              "</TaskObjects><DecisionObjects><DecisionObject><DecisionName Name=\"" + decision +
                              "\"/></DecisionObject></DecisionObjects><Connectors>" + Connector("A", "TaskObject", entity, "ExternalEntityObject") +
                              Connector("A", "TaskObject", decision, "DecisionObject") +
                              Connector(decision, "DecisionObject", "B", "TaskObject", "<ConnectorChoice><ChoiceName Name=\"" + choice + "\"/></ConnectorChoice>") +
                              "</Connectors></Process>"));
    std::map<int, std::vector<std::string>> names;
    for (const auto& e : ProcessRecords("P", 15)) names[e[350]].push_back(TrimName(bytes::load_text(e.data(), 12, 235)));
    const std::pair<int, const std::string*> kinds[] = {{5, &entity}, {8, &decision}, {12, &choice}};
    for (const auto& [kind, name] : kinds) EXPECT_EQ(names[kind], std::vector<std::string>{*name}) << kind << ::testing::PrintToString(BoxTexts());
}

TEST_F(ProcessImportTest, TaskDurations_AndResourcesAssigned) {
    Import(ProcessXmlText("", "",
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" +
                              Task("A", "<ApplicationName Name=\"Mail\"/><RoleName Name=\"Clerk\"/>"
                                        "<ElapsedDuration><Duration Value=\"2.500000\" Unit=\"Hour\"/></ElapsedDuration>"
                                        "<WorkingDuration><Duration Value=\"3.000000\" Unit=\"Minute\"/></WorkingDuration>") +
                              "</TaskObjects></Process>"));
    const RecordList elements = ProcessRecords("P", 15);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_FLOAT_EQ(bytes::load_f32(elements[0].data(), 263), 2.5f);
    EXPECT_EQ(elements[0][267], 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(elements[0].data(), 360), 3.0f);
    EXPECT_EQ(elements[0][364], 3);
    const RecordList assignments = ProcessRecords("P", 21);
    ASSERT_EQ(assignments.size(), 2u);
    EXPECT_EQ(assignments[0][16], 3);
    EXPECT_EQ(assignments[1][16], 2);
    EXPECT_EQ(Int32At(assignments[0], 8), Int32At(ProcessRecords("P", 18)[0], 0));
    EXPECT_FLOAT_EQ(bytes::load_f32(assignments[0].data(), 17), 1.0f);
}

TEST_F(ProcessImportTest, PhiThatNoConnectorCarries_IsNotStored) {
    Import(ProcessXmlText("", "",
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + Task("B") +
                              "</TaskObjects><PhiObjects><PhiObject><PhiName Name=\"Form\"/></PhiObject><PhiObject><PhiName Name=\"Idle\"/></PhiObject>"
                              "</PhiObjects><Connectors>" +
                              Connector("A", "TaskObject", "B", "TaskObject", "<ConnectorPhi><PhiName Name=\"Form\"/><PhiLayout><HorizontalCell Count=\"1\"/><VerticalCell Count=\"1\"/>"
                                                                                "<Bitmap Name=\"form.bmp\"/></PhiLayout></ConnectorPhi>") +
                              "</Connectors></Process>"));
    const RecordList links = ProcessRecords("P", 17);
    ASSERT_EQ(links.size(), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_NE(Int32At(links[0], 4), 0);
    // Two segments and a phi box in the diagram.
    const RecordList diagram = ProcessRecords("P", 14);
    int phiBoxes = 0;
    for (size_t i = 35; i < diagram.size(); ++i) phiBoxes += diagram[i][20] == 6 ? 1 : 0;
    EXPECT_EQ(phiBoxes, 1);
}

// Each phi use counts the distinct sources that send it: a task once however many of its connectors
// carry the phi, a Boolean decision once per choice.
TEST_F(ProcessImportTest, PhiUse_CountsItsDistinctSources) {
    const std::string decisions =
        "<Decisions><Decision><DecisionName Name=\"Ok\"/><DecisionType Type=\"Boolean\"/><Choices>"
        "<Choice><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/></Choice><Choice><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/>"
        "</Choice></Choices></Decision></Decisions>";
    auto carrying = [](const std::string& phi, const std::string& choice = "") {
        return "<ConnectorPhi><PhiName Name=\"" + phi + "\"/><PhiLayout><HorizontalCell Count=\"1\"/><VerticalCell Count=\"1\"/>"
               "<Bitmap Name=\"form.bmp\"/></PhiLayout></ConnectorPhi>" +
               (choice.empty() ? std::string() : "<ConnectorChoice><ChoiceName Name=\"" + choice + "\"/></ConnectorChoice>");
    };
    Import(ProcessXmlText("", decisions,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + Task("B") + Task("C") +
                              "</TaskObjects><PhiObjects><PhiObject><PhiName Name=\"Form\"/></PhiObject><PhiObject><PhiName Name=\"Memo\"/></PhiObject>"
                              "</PhiObjects><DecisionObjects><DecisionObject><DecisionName Name=\"Ok\"/></DecisionObject></DecisionObjects><Connectors>" +
                              Connector("A", "TaskObject", "B", "TaskObject", carrying("Form")) + Connector("A", "TaskObject", "C", "TaskObject", carrying("Form")) +
                              Connector("B", "TaskObject", "C", "TaskObject", carrying("Form")) +
                              Connector("Ok", "DecisionObject", "A", "TaskObject", carrying("Memo", "Yes")) +
                              Connector("Ok", "DecisionObject", "B", "TaskObject", carrying("Memo", "No")) +
                              Connector("Ok", "DecisionObject", "C", "TaskObject", carrying("Memo", "Yes")) + "</Connectors></Process>"));
    std::map<std::string, int32_t> sources;
    for (const auto& use : ProcessRecords("P", 16)) sources[TrimName(bytes::load_text(use.data(), 8, 36))] = Int32At(use, 66);
    const std::map<std::string, int32_t> expected{{"Form", 2}, {"Memo", 2}};
    EXPECT_EQ(sources, expected) << ::testing::PrintToString(BoxTexts());
}

// A task's containers, automation and expiration and the process's containers come back as the
// export wrote them; what names nothing the document defines, or a value no export writes, leaves
// the new record as it was.
TEST_F(ProcessImportTest, ContainersAutomationAndExpiration_ReadOrLeftAsTheyWere) {
    const std::string fields =
        "<DataFields><DataField><DataFieldName Name=\"Address\"/><DataFieldType Type=\"Structure\"/></DataField>"
        "<DataField><DataFieldName Name=\"Street\"/><DataFieldType Type=\"Char\"/><DataFieldSize Count=\"40\"/></DataField></DataFields>"
        "<DataStructures><DataStructure><DataStructureHeaderField><DataFieldName Name=\"Address\"/></DataStructureHeaderField>"
        "<DataStructureElements><DataStructureElement><DataFieldName Name=\"Street\"/><DataFieldType Type=\"Char\"/></DataStructureElement>"
        "</DataStructureElements></DataStructure></DataStructures>";
    struct Row {
        const char* task;
        const char* inner;
        bool addressInput;   // input container: Address, else the default structure
        uint8_t start, end, condition;
        uint8_t expiration;  // 0 none, 1 from the input container (Street), 2 a duration
        float expirationValue;
        uint8_t expirationUnit;
    };
    const Row rows[] = {
        {"Plain", "", false, 0, 0, 0, 0, 0, 0},
        {"Read", "<TaskInputContainer><DataFieldName Name=\"Address\"/></TaskInputContainer><TaskAutomation><StartExecution Type=\"Automatic\"/>"
                 "<EndExecution Type=\"Automatic\"/><StartCondition Type=\"WaitAllInputs\"/></TaskAutomation><Expiration Type=\"Duration\">"
                 "<Duration Value=\"3.000000\" Unit=\"Day\"/></Expiration>",
         true, 1, 1, 2, 2, 3.0f, 1},
        {"Path", "<TaskInputContainer><DataFieldName Name=\"Address\"/></TaskInputContainer><TaskAutomation><StartExecution Type=\"Manual\"/>"
                 "<EndExecution Type=\"Automatic\"/><StartCondition Type=\"WaitOneInput\"/></TaskAutomation><Expiration Type=\"TakenFromInputContainer\">"
                 "<TakenFromInputContainer QualifiedName=\"Address.Street\"/></Expiration>",
         true, 0, 1, 1, 1, 0, 0},
        {"Unknown", "<TaskInputContainer><DataFieldName Name=\"Nowhere\"/></TaskInputContainer><TaskAutomation><StartExecution Type=\"Manual\"/>"
                    "<EndExecution Type=\"Manual\"/></TaskAutomation><Expiration Type=\"TakenFromInputContainer\">"
                    "<TakenFromInputContainer QualifiedName=\"Address.Nowhere\"/></Expiration>",
         false, 0, 0, 0, 0, 0, 0},
        // A unit the document gives by a number outside the five (values and units of no kind at all are
        // refused by the schema before anything is read).
        {"BadUnit", "<Expiration Type=\"Duration\"><Duration Value=\"3.000000\" Unit=\"9\"/></Expiration>", false, 0, 0, 0, 0, 0, 0},
        {"NoDot", "<Expiration Type=\"TakenFromInputContainer\"><TakenFromInputContainer QualifiedName=\"Street\"/></Expiration>", false, 0, 0, 0, 0, 0, 0},
        // A duration of nothing is a duration; a path through a nested structure ends at its field.
        {"Zero", "<Expiration Type=\"Duration\"><Duration Value=\"0\" Unit=\"Hour\"/></Expiration>", false, 0, 0, 0, 2, 0, 2},
        {"Seconds", "<Expiration Type=\"Duration\"><Duration Value=\"90.000000\" Unit=\"Second\"/></Expiration>", false, 0, 0, 0, 2, 90.0f, 4},
        {"Nested", "<Expiration Type=\"TakenFromInputContainer\"><TakenFromInputContainer QualifiedName=\"Address.Inner.Street\"/></Expiration>",
         false, 0, 0, 0, 1, 0, 0},
    };
    std::string tasks;
    for (const Row& row : rows) tasks += Task(row.task, row.inner);
    Import(ProcessXmlText("", fields,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><DataFlow><InputContainer><DataFieldName Name=\"Nowhere\"/></InputContainer>"
                          "<OutputContainer><DataFieldName Name=\"Address\"/></OutputContainer><GlobalContainer><DataFieldName Name=\"Address\"/>"
                          "</GlobalContainer></DataFlow><TaskObjects>" + tasks + "</TaskObjects></Process>"));
    std::map<std::string, int32_t> fieldIds;
    for (const auto& r : Records(58)) fieldIds[TrimName(bytes::load_text(r.data(), 4, 36))] = Int32At(r, 0);
    ASSERT_TRUE(fieldIds.count("Address") && fieldIds.count("Street") && fieldIds.count("Default Data Structure"));

    const auto process = Processes().at("P");
    EXPECT_EQ(Int32At(process, 448), fieldIds["Default Data Structure"]);
    EXPECT_EQ(Int32At(process, 452), fieldIds["Address"]);
    EXPECT_EQ(Int32At(process, 652), fieldIds["Address"]);

    const RecordList elements = ProcessRecords("P", 15);
    ASSERT_EQ(elements.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.task);
        const auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& r) { return TrimName(bytes::load_text(r.data(), 12, 235)) == row.task; });
        ASSERT_NE(it, elements.end());
        const auto& r = *it;
        EXPECT_EQ(Int32At(r, 379), fieldIds[row.addressInput ? "Address" : "Default Data Structure"]);
        EXPECT_EQ(Int32At(r, 404), fieldIds["Default Data Structure"]);
        EXPECT_EQ(r[416], row.start);
        EXPECT_EQ(r[417], row.end);
        EXPECT_EQ(r[567], row.condition);
        EXPECT_EQ(r[635], row.expiration);
        EXPECT_EQ(Int32At(r, 636), row.expiration == 1 ? fieldIds["Street"] : 0);
        EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 640), row.expirationValue);
        EXPECT_EQ(r[644], row.expirationUnit);
    }
}

// A sub-process shape's automation comes back; its process is made up as an empty one.
TEST_F(ProcessImportTest, SubProcessAutomation_IsRead) {
    Import(ProcessXmlText("", "",
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><ProcessObjects><ProcessObject><ProcessName Name=\"Sub\"/><ProcessAutomation>"
                          "<StartExecution Type=\"Automatic\"/><EndExecution Type=\"Manual\"/><StartCondition Type=\"WaitAllInputs\"/>"
                          "</ProcessAutomation></ProcessObject></ProcessObjects></Process>"));
    const RecordList elements = ProcessRecords("P", 15);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0][350], 4);
    EXPECT_EQ(elements[0][416], 1);
    EXPECT_EQ(elements[0][417], 0);
    EXPECT_EQ(elements[0][567], 2);
    EXPECT_EQ(Int32At(elements[0], 273), Int32At(Processes().at("Sub"), 0));
}

// The data flow's records: a value chain per initial value whose path names fields of the document
// (the last row carries the value); a mapping row per mapping whose ends the process holds, with one
// field pair when both paths name fields; a task's initial values in a loop of its own stored first.
// A path naming an unknown field, a mapping to an unknown shape and a mapping without its source are
// left out.
TEST_F(ProcessImportTest, DataFlow_ValueChainsMappingsAndTaskValues) {
    const std::string fields =
        "<DataFields><DataField><DataFieldName Name=\"Order\"/><DataFieldType Type=\"Structure\"/></DataField>"
        "<DataField><DataFieldName Name=\"Name\"/><DataFieldType Type=\"Char\"/><DataFieldSize Count=\"40\"/></DataField></DataFields>";
    Import(ProcessXmlText("", fields,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><DataFlow><InputContainer><DataFieldName Name=\"Order\"/><InitialValues>"
                          "<InitialValue QualifiedName=\"Order.Name\" Value=\"Kim\"/><InitialValue QualifiedName=\"Order.Nowhere\" Value=\"x\"/>"
                          "</InitialValues></InputContainer><GlobalContainer><DataFieldName Name=\"Order\"/><InitialValues>"
                          "<InitialValue QualifiedName=\"Name\" Value=\"Lee\"/></InitialValues></GlobalContainer><DataMapping>"
                          "<Mapping><Source><SourceName Name=\"Source\"/></Source><SourceField QualifiedName=\"Order.Name\"/><Target>"
                          "<TargetName Name=\"A\"/><TargetType Type=\"TaskObject\"/></Target><TargetField QualifiedName=\"Name\"/></Mapping>"
                          "<Mapping><Source><SourceName Name=\"A\"/><SourceType Type=\"TaskObject\"/></Source><SourceField QualifiedName=\"Name\"/>"
                          "<Target><TargetName Name=\"GlobalContainer\"/></Target><TargetField QualifiedName=\"Nowhere\"/></Mapping>"
                          "<Mapping><Source><SourceName Name=\"Ghost\"/><SourceType Type=\"TaskObject\"/></Source><SourceField QualifiedName=\"Name\"/>"
                          "<Target><TargetName Name=\"A\"/><TargetType Type=\"TaskObject\"/></Target><TargetField QualifiedName=\"Name\"/></Mapping>"
                          "<Mapping><SourceField QualifiedName=\"Name\"/><Target><TargetName Name=\"A\"/><TargetType Type=\"TaskObject\"/></Target>"
                          "<TargetField QualifiedName=\"Name\"/></Mapping></DataMapping></DataFlow><TaskObjects>" +
                              Task("A", "<TaskInputContainer><DataFieldName Name=\"Order\"/><InitialValues><InitialValue QualifiedName=\"Order.Name\" "
                                        "Value=\"Ann\"/></InitialValues></TaskInputContainer>") +
                              "</TaskObjects></Process>"));
    std::map<std::string, int32_t> fieldIds;
    for (const auto& r : Records(58)) fieldIds[TrimName(bytes::load_text(r.data(), 4, 36))] = Int32At(r, 0);
    const RecordList elements = ProcessRecords("P", 15);
    ASSERT_EQ(elements.size(), 1u) << ::testing::PrintToString(BoxTexts());
    const int32_t task = Int32At(elements[0], 4);
    std::map<int32_t, std::string> texts;
    for (const auto& r : ProcessRecords("P", 108)) texts[Int32At(r, 0)] = TrimName(bytes::load_text(r.data(), 5, 355));

    // Order.Name = Kim in the input (chain 1, two rows), Name = Lee in the global container (chain 2).
    const RecordList chains = ProcessRecords("P", 97);
    ASSERT_EQ(chains.size(), 3u);
    struct ChainRow {
        int32_t chain, level;
        const char* field;
        uint8_t carries, container;
        const char* value;
    };
    const ChainRow expected[] = {{1, 0, "Order", 0, 0, ""}, {1, 1, "Name", 1, 0, "Kim"}, {2, 0, "Name", 1, 2, "Lee"}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& r = chains[i];
        EXPECT_EQ(Int32At(r, 4), expected[i].chain);
        EXPECT_EQ(Int32At(r, 8), expected[i].level);
        EXPECT_EQ(Int32At(r, 12), fieldIds[expected[i].field]);
        EXPECT_EQ(r[16], expected[i].carries);
        EXPECT_EQ(r[57], expected[i].container);
        EXPECT_EQ(expected[i].carries ? texts[Int32At(r, 58)] : std::string(), expected[i].value);
    }

    // The task's own loop first, then input -> A and A -> global container (no pair: one path names
    // no field); the mappings to and from unknown ends are not stored.
    const RecordList mappings = ProcessRecords("P", 70);
    ASSERT_EQ(mappings.size(), 3u);
    EXPECT_EQ(Int32At(mappings[0], 8), task);
    EXPECT_EQ(Int32At(mappings[0], 12), task);
    EXPECT_EQ(mappings[0][61], 0);
    EXPECT_EQ(Int32At(mappings[1], 8), 0);
    EXPECT_EQ(Int32At(mappings[1], 12), task);
    EXPECT_EQ(Int32At(mappings[2], 8), task);
    EXPECT_EQ(Int32At(mappings[2], 12), 0);
    EXPECT_EQ(mappings[2][62], 1);
    const RecordList pairs = ProcessRecords("P", 71);
    ASSERT_EQ(pairs.size(), 5u);
    struct PairRowWanted {
        int32_t mapping, pair;
        uint8_t side;
        int32_t level;
        const char* field;
        const char* value;
    };
    const PairRowWanted wanted[] = {{Int32At(mappings[0], 0), 0, 1, 0, "Order", ""}, {Int32At(mappings[0], 0), 0, 1, 1, "Name", "Ann"},
                                    {Int32At(mappings[1], 0), 0, 0, 0, "Order", ""}, {Int32At(mappings[1], 0), 0, 0, 1, "Name", ""},
                                    {Int32At(mappings[1], 0), 0, 1, 0, "Name", ""}};
    for (size_t i = 0; i < std::size(wanted); ++i) {
        SCOPED_TRACE(i);
        const auto& r = pairs[i];
        EXPECT_EQ(Int32At(r, 4), wanted[i].mapping);
        EXPECT_EQ(Int32At(r, 8), wanted[i].pair);
        EXPECT_EQ(r[12], wanted[i].side);
        EXPECT_EQ(Int32At(r, 13), wanted[i].level);
        EXPECT_EQ(Int32At(r, 17), fieldIds[wanted[i].field]);
        EXPECT_EQ(Int32At(r, 61) != 0 ? texts[Int32At(r, 61)] : std::string(), wanted[i].value);
    }
}

// Condition texts as the main program writes them read back into the rows of the process file's
// expressions (table 69), each under the id the shape's record names: operator at 7, operands at 8
// and 46 (kind, type, data), a data reference as scope and (field id, subscript) pairs. A text that
// names a field the document lacks leaves the shape without a condition and is named to the user.
class DocumentConditionsTest : public ProcessImportTest {
protected:
    std::map<int32_t, std::string> fieldNames_, shapeNames_;

    std::string Operand(const std::vector<uint8_t>& row, size_t at) const {
        const uint8_t* o = row.data() + at;
        std::string out = std::string(1, static_cast<char>(o[0])) + "/" + std::to_string(o[1]) + " ";
        if (o[0] == '1') {
            const int32_t scope = bytes::load_i32(o, 2);
            if (scope == -1) out += "_BLOCK:";
            else if (scope != 0) out += shapeNames_.count(scope) ? shapeNames_.at(scope) + ":" : "?:";
            for (size_t pair = 0; pair < 4 && bytes::load_i32(o, 6 + pair * 8) != 0; ++pair) {
                const int32_t id = bytes::load_i32(o, 6 + pair * 8);
                out += (pair ? "." : "") + (fieldNames_.count(id) ? fieldNames_.at(id) : "?") + "[" + std::to_string(bytes::load_i32(o, 10 + pair * 8)) + "]";
            }
        } else if (o[0] == '0' && o[1] == 1) {
            out += std::to_string(bytes::load_i32(o, 2));
        } else if (o[0] == '0' && o[1] == 2) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", static_cast<double>(bytes::load_f32(o, 2)));
            out += text;
        } else {
            out += TrimName(bytes::load_text(o, 2, 36));
        }
        return out;
    }
    // The rows of one expression in their order, each "number operator left | right".
    std::vector<std::string> Expression(const std::string& process, int32_t id) const {
        std::vector<std::string> out;
        for (const auto& row : ProcessRecords(process, 69))
            if (bytes::load_i32(row.data(), 0) == id)
                out.push_back(TrimName(bytes::load_text(row.data(), 4, 3)) + " " + std::to_string(row[7]) + " " + Operand(row, 8) + " | " + Operand(row, 46));
        return out;
    }
};

TEST_F(DocumentConditionsTest, TextsOfEndConditionsAndChoices_BecomeTheRowsOfTheirExpressions) {
    const std::string data =
        "<Decisions><Decision><DecisionName Name=\"Paid\"/><DecisionType Type=\"Boolean\"/><Choices><Choice><ChoiceName Name=\"Yes\"/>"
        "<ChoiceType Type=\"True\"/></Choice><Choice><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/></Choice></Choices></Decision>"
        "<Decision><DecisionName Name=\"Route\"/><DecisionType Type=\"Multiple\"/></Decision></Decisions>"
        "<DataFields><DataField><DataFieldName Name=\"Amount\"/><DataFieldType Type=\"Int\"/></DataField>"
        "<DataField><DataFieldName Name=\"Rate\"/><DataFieldType Type=\"Float\"/></DataField>"
        "<DataField><DataFieldName Name=\"Name\"/><DataFieldType Type=\"Char\"/></DataField>"
        "<DataField><DataFieldName Name=\"Address\"/><DataFieldType Type=\"Structure\"/></DataField>"
        "<DataField><DataFieldName Name=\"Street\"/><DataFieldArray Count=\"2\"/><DataFieldType Type=\"Char\"/></DataField></DataFields>"
        "<DataStructures><DataStructure><DataStructureHeaderField><DataFieldName Name=\"Address\"/></DataStructureHeaderField>"
        "<DataStructureElements><DataStructureElement><DataFieldName Name=\"Street\"/><DataFieldType Type=\"Char\"/>"
        "<DataStructureElementArray Count=\"2\"/></DataStructureElement></DataStructureElements></DataStructure></DataStructures>";
    struct Case {
        const char* shape;
        const char* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"T1", "Amount> 100 ", {"00 6 1/1 Amount[-1] | 0/1 100"}},
        {"T2", "Name= \"Smith\" ", {"00 8 1/0 Name[-1] | 0/0 \"Smith\""}},
        {"T3", "Address.Street[1]<> \"Dock\" ", {"00 17 1/0 Address[-1].Street[1] | 0/0 \"Dock\""}},
        {"T4", "T1_00:Amount> 1 AND _BLOCK:Rate< 2.5 ",
         {"00 6 1/1 T1:Amount[-1] | 0/1 1", "01 7 1/2 _BLOCK:Rate[-1] | 0/2 2.5", "02 12 2/3 000 | 2/3 001"}},
        {"T5", "UPPER(Name)= \"A\" ", {"00 8 4/0 UPPER(Name) | 0/0 \"A\""}},
        {"T6", "(Amount+ 2 )* 3 > 10 ",
         {"00 0 1/1 Amount[-1] | 0/1 2", "01 4 2/1 000 | \b/8 999", "02 2 2/1 001 | 0/1 3", "03 6 2/1 002 | 0/1 10"}},
        {"Sub", "Amount IS NULL", {"00 19 1/1 Amount[-1] | 5/255 NULL"}},
        {"Paid", "Amount> 5 ", {"00 6 1/1 Amount[-1] | 0/1 5"}},
        {"Near", "Rate>= 1.5 ", {"00 14 1/2 Rate[-1] | 0/2 1.5"}},
    };
    std::string tasks;
    for (const Case& c : cases)
        if (c.shape[0] == 'T')
            tasks += Task(c.shape, std::string("<TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/>"
                                               "<EndConditionExpression Text=\"") + XmlEscaped(c.text) + "\"/></TaskAutomation>");
    tasks += Task("T7", "<TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/>"
                        "<EndConditionExpression Text=\"Nowhere&gt; 1 \"/></TaskAutomation>");
    const auto text = [&](const char* shape) {
        for (const Case& c : cases)
            if (std::string(c.shape) == shape) return XmlEscaped(c.text);
        return std::string();
    };
    Import(ProcessXmlText("", data,
                          "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + tasks +
                              "</TaskObjects><ProcessObjects><ProcessObject><ProcessName Name=\"Sub\"/><ProcessAutomation>"
                              "<StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/><EndConditionExpression Text=\"" + text("Sub") +
                              "\"/></ProcessAutomation></ProcessObject></ProcessObjects><DecisionObjects><DecisionObject>"
                              "<DecisionName Name=\"Paid\"/><ChoiceObjects><ChoiceObject><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/>"
                              "<ChoicePercent Percent=\"50.000000\"/><ChoiceExpression Text=\"" + text("Paid") + "\"/></ChoiceObject><ChoiceObject>"
                              "<ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/><ChoicePercent Percent=\"50.000000\"/><ChoiceExpression Text=\"" +
                              text("Paid") + "\"/></ChoiceObject></ChoiceObjects></DecisionObject><DecisionObject><DecisionName Name=\"Route\"/>"
                              "<DecisionType Type=\"Multiple\"/><ChoiceObjects><ChoiceObject><ChoiceName Name=\"Near\"/><ChoicePercent Percent=\"60.000000\"/>"
                              "<ChoiceExpression Text=\"" + text("Near") + "\"/></ChoiceObject><ChoiceObject><ChoiceName Name=\"Far\"/>"
                              "<ChoicePercent Percent=\"40.000000\"/></ChoiceObject></ChoiceObjects></DecisionObject></DecisionObjects></Process>"));
    for (const auto& f : Records(58)) fieldNames_[bytes::load_i32(f.data(), 0)] = TrimName(bytes::load_text(f.data(), 4, 35));
    std::map<std::string, int32_t> expressionOf;
    for (const auto& e : ProcessRecords("P", 15)) {
        const std::string name = TrimName(bytes::load_text(e.data(), 12, 36));
        shapeNames_[bytes::load_i32(e.data(), 4)] = name + "_" + bytes::load_text(e.data(), 248, 2);
        // Tasks and sub-processes keep the end condition at 400, decisions and choices theirs at 396.
        expressionOf[name] = bytes::load_i32(e.data(), e[350] == 1 || e[350] == 4 ? 400 : 396);
    }
    for (auto& [id, name] : shapeNames_) name = name.substr(0, name.size() - 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ASSERT_NE(expressionOf[c.shape], 0) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(Expression("P", expressionOf[c.shape]), c.rows);
    }
    EXPECT_EQ(expressionOf["Far"], 0);
    EXPECT_EQ(expressionOf["T7"], 0);
    std::set<int32_t> ids;
    for (const auto& [name, id] : expressionOf)
        if (id != 0) ids.insert(id);
    EXPECT_EQ(ids.size(), std::size(cases));
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "These conditions could not be read and were left out:\nP, T7: Nowhere> 1");
    EXPECT_EQ(boxes[1], "Import XML completed.");
}

// The organisation's long texts (table 57) by key, the chunks of each key joined in sequence order.
std::map<int32_t, std::string> OrganisationTexts(const RecordList& chunks) {
    std::map<int32_t, std::map<int32_t, std::string>> parts;
    for (const auto& c : chunks) parts[Int32At(c, 0)][Int32At(c, 4)] += bytes::load_text(c.data(), 8, 128);
    std::map<int32_t, std::string> texts;
    for (const auto& [key, bySequence] : parts)
        for (const auto& [sequence, text] : bySequence) texts[key] += text;
    return texts;
}

// The notes of a task shape whose task the document does not define become the new task's notes,
// an organisation text (table 57): they take a key of their own. They took the process's count of
// its own notes, so that the first task's notes shared key 1 with the first notes of the
// organisation's units, and each of the two read back as both texts.
TEST_F(ProcessImportTest, NotesOfATaskShapeWithoutItsTask_TakeAnOrganisationKeyOfTheirOwn) {
    Import(ProcessXmlText("<OrganizationUnits><OrganizationUnit><OrganizationUnitName Name=\"Board\"/><OrganizationUnitNotes><Notes>Top "
                          "of the house</Notes></OrganizationUnitNotes></OrganizationUnit></OrganizationUnits>",
                          "", "<Process><ProcessName Name=\"Orders\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" +
                                  Task("Check", "<TaskNotes><Notes>Look closely</Notes></TaskNotes>") + "</TaskObjects></Process>"));
    const std::map<int32_t, std::string> texts = OrganisationTexts(Records(57));
    const RecordList units = Records(2), tasks = Records(10);
    ASSERT_EQ(units.size(), 1u) << ::testing::PrintToString(BoxTexts());
    ASSERT_EQ(tasks.size(), 1u);
    const int32_t unitNotes = Int32At(units[0], 66), taskNotes = Int32At(tasks[0], 284);
    EXPECT_NE(unitNotes, taskNotes);
    ASSERT_EQ(texts.count(unitNotes), 1u);
    ASSERT_EQ(texts.count(taskNotes), 1u);
    EXPECT_EQ(texts.at(unitNotes), "<Notes><Note-1>Top of the house</Note-1></Notes>");
    EXPECT_EQ(texts.at(taskNotes), "<Notes><Note-1>Look closely</Note-1></Notes>");
}

// A task shape whose task the document defines shows that task's notes: the notes the shape's own
// element carries are not read, and no text of them is stored.
TEST_F(ProcessImportTest, NotesOfATaskShapeOfADefinedTask_AreTheTasksOwn) {
    Import(ProcessXmlText("", "<Tasks><Task><TaskName Name=\"Check\"/><TaskNotes><Notes>As defined</Notes></TaskNotes></Task></Tasks>",
                          "<Process><ProcessName Name=\"Orders\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" +
                              Task("Check", "<TaskNotes><Notes>On the shape</Notes></TaskNotes>") + "</TaskObjects></Process>"));
    const RecordList tasks = Records(10);
    ASSERT_EQ(tasks.size(), 1u) << ::testing::PrintToString(BoxTexts());
    const std::map<int32_t, std::string> texts = OrganisationTexts(Records(57));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.count(Int32At(tasks[0], 284)), 1u);
    EXPECT_EQ(texts.begin()->second, "<Notes><Note-1>As defined</Note-1></Notes>");
    const RecordList elements = ProcessRecords("Orders", 15);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(Int32At(elements[0], 454), 0);
}

// A connector link's label (35 characters at 73) is blank: 35 blanks and the terminator at 108.
// The go-to entry an imported go-to shape is tied to (table 10, kind 10) has a name field of 35
// blanks at 5 and its label, cut to three characters, at 262.
TEST_F(ProcessImportTest, LinkLabelAndGoToEntry_BlankFieldsOfTheirWidth) {
    Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"Jumps\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") +
                                      "</TaskObjects><GoToObjects><GoToObject><GoToName Name=\"Back\"/><GoToDescription Description=\"Go back\"/>"
                                      "<GoToRework Rework=\"No\"/></GoToObject></GoToObjects><Connectors>" +
                                      Connector("A", "TaskObject", "Back", "GoToObject") + "</Connectors></Process>"));
    const RecordList links = ProcessRecords("Jumps", 17);
    ASSERT_EQ(links.size(), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(std::string(links[0].begin() + 73, links[0].begin() + 108), std::string(35, ' '));
    EXPECT_EQ(links[0][108], 0);
    const RecordList tasks = Records(10);
    const auto entry = std::find_if(tasks.begin(), tasks.end(), [](const auto& r) { return r[4] == 10; });
    ASSERT_NE(entry, tasks.end());
    EXPECT_EQ(std::string(entry->begin() + 5, entry->begin() + 40), std::string(35, ' '));
    EXPECT_EQ((*entry)[40], 0);
    EXPECT_EQ(std::string(entry->begin() + 262, entry->begin() + 265), "Bac");
    EXPECT_EQ((*entry)[265], 0);
    const RecordList elements = ProcessRecords("Jumps", 15);
    const auto shape = std::find_if(elements.begin(), elements.end(), [](const auto& r) { return r[350] == 10; });
    ASSERT_NE(shape, elements.end());
    EXPECT_EQ(Int32At(*shape, 8), Int32At(*entry, 0));
}

}  // namespace

namespace {

// The closing box: the last box the import showed.
std::string ClosingText(const std::vector<std::string>& boxes) { return boxes.empty() ? std::string() : boxes.back(); }

// Names are one when they are equal once their blanks at either end are taken off: of five processes
// whose names differ only so or in case, three are written, and the closing box names the two left
// out as they stand in the document (the KVL import keeps all five; this one says what it drops).
TEST_F(ProcessImportTest, ProcessesOfOneName_TheLaterAreLeftOutAndNamed) {
    std::string processes;
    for (const char* name : {"Order", "ORDER", "order", "Order ", " Order"})
        processes += "<Process><ProcessName Name=\"" + std::string(name) +
                     "\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task(std::string("T") + name) + "</TaskObjects></Process>";
    ASSERT_EQ(Import(ProcessXmlText("", "", processes)), 0) << ::testing::PrintToString(BoxTexts());
    const auto p = Processes();
    EXPECT_EQ(p.size(), 3u);
    for (const char* name : {"Order", "ORDER", "order"}) EXPECT_EQ(p.count(name), 1u) << name;
    // The first of a name wins: its own task, not a later one's.
    ASSERT_EQ(ProcessRecords("Order", 15).size(), 1u);
    const std::string closing = ClosingText(BoxTexts());
    EXPECT_EQ(closing.rfind("Import XML completed.", 0), 0u) << closing;
    EXPECT_NE(closing.find("\n\nLeft out: 2 processes (\"Order \", \" Order\"): an earlier process or a go-to label has the same name"),
              std::string::npos)
        << closing;
}

// A process that a sub-process shape named before is completed by the first element of its name; a
// second element of that name is left out and named, not read into the same process again.
TEST_F(ProcessImportTest, ProcessCompletingASubProcessReference_ALaterOneOfItsNameIsLeftOut) {
    const std::string processes =
        "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><ProcessObjects><ProcessObject><ProcessName Name=\"Sub\"/>"
        "<ProcessAutomation><StartExecution Type=\"Automatic\"/><EndExecution Type=\"Manual\"/></ProcessAutomation></ProcessObject>"
        "</ProcessObjects></Process>"
        "<Process><ProcessName Name=\"Sub\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") + "</TaskObjects></Process>"
        "<Process><ProcessName Name=\"Sub\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("B") + Task("C") + "</TaskObjects></Process>";
    ASSERT_EQ(Import(ProcessXmlText("", "", processes)), 0) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(Processes().size(), 2u);
    const RecordList elements = ProcessRecords("Sub", 15);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(TrimName(bytes::load_text(elements[0].data(), 12, 36)), "A");
    const std::string closing = ClosingText(BoxTexts());
    EXPECT_NE(closing.find("\n\nLeft out: 1 process (\"Sub\")"), std::string::npos) << closing;
}

// A go-to label is filed among the processes: a Process element of its name met later is left out and
// named (it was lost without a word), and the go-to entry stays as the label made it.
TEST_F(ProcessImportTest, ProcessNamedAsAnEarlierGoToLabel_IsLeftOutAndNamed) {
    ASSERT_EQ(Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"Jumps\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("A") +
                                            "</TaskObjects><GoToObjects><GoToObject><GoToName Name=\"Back\"/><GoToDescription Description=\"Go back\"/>"
                                            "<GoToRework Rework=\"No\"/></GoToObject></GoToObjects><Connectors>" +
                                            Connector("A", "TaskObject", "Back", "GoToObject") + "</Connectors></Process>"
                                            "<Process><ProcessName Name=\"Back\"/><ProcessType Type=\"StandardProcess\"/><TaskObjects>" + Task("B") +
                                            "</TaskObjects></Process>")),
              0);
    EXPECT_EQ(Processes().size(), 1u);
    const RecordList tasks = Records(10);
    const auto entry = std::find_if(tasks.begin(), tasks.end(), [](const auto& r) { return r[4] == 10; });
    ASSERT_NE(entry, tasks.end());
    EXPECT_EQ(std::string(entry->begin() + 262, entry->begin() + 265), "Bac");
    const std::string closing = ClosingText(BoxTexts());
    EXPECT_NE(closing.find("\n\nLeft out: 1 process (\"Back\")"), std::string::npos) << closing;
}

// A document whose processes all have names of their own says only that it completed.
TEST_F(ProcessImportTest, ProcessesOfDistinctNames_NoneIsNamedAsLeftOut) {
    ASSERT_EQ(Import(ProcessXmlText("", "", "<Process><ProcessName Name=\"A\"/><ProcessType Type=\"StandardProcess\"/></Process>"
                                            "<Process><ProcessName Name=\"B\"/><ProcessType Type=\"StandardProcess\"/></Process>")),
              0);
    EXPECT_EQ(ClosingText(BoxTexts()), "Import XML completed.");
}

}  // namespace

