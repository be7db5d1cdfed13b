// The element base: the common part of an element (name, record number, notes, lists, layout), the
// layout cell and colour of a diagram object, the DOM searches, the import of one element (names,
// duplicates and placeholders, ids, notes), and the write-back into the record-file layer.
#include "libs/processxml/tests/element_stand_ins.h"
#include "libs/processxml/tests/kept_documents.h"

#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_run.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "shared/recordfiles/tests/sysfiles_fixture.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Renders a node and its subtree as one line, so a whole export can be compared with one string.
// Attributes stand in square brackets, child nodes in parentheses, and text in quotes to set it
// apart from element names: `TaskRN[RN=01]`, `Notes("first")`. Children and attributes keep
// document order, so a change of order fails a comparison too.
std::string TreeText(const IXMLDOMNode& node) {
    if (node.nodeType() == NODE_TEXT) return "\"" + node.text() + "\"";
    std::string out = node.nodeName();
    // A node that is not an element can have no attribute map at all, hence the null check before
    // the length is read.
    const IXMLDOMNamedNodeMap attributes = node.attributes();
    if (attributes && attributes.length() > 0) {
        out += "[";
        for (long i = 0; i < attributes.length(); ++i) {
            const IXMLDOMNode a = attributes.item(i);
            out += (i ? "," : "") + a.nodeName() + "=" + a.text();
        }
        out += "]";
    }
    if (node.hasChildNodes()) {
        out += "(";
        bool first = true;
        for (IXMLDOMNode c = node.firstChild(); c; c = c.nextSibling()) {
            out += (first ? "" : ",") + TreeText(c);
            first = false;
        }
        out += ")";
    }
    return out;
}

// The encoding goes into the XML declaration, which decides how the document is written when it is
// saved. EXPECT_TRUE reports a failed parse but still returns the document.
IXMLDOMDocument Skeleton(const std::string& encoding) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    EXPECT_TRUE(document.loadXML(("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?> \r\n <BRVL> \r\n </BRVL>").c_str()));
    return document;
}

namespace {

// Holds an empty root object with its lists made, and a temporary folder for saved files. The
// import and write-back fixtures below build on it.
class ElementBaseTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        root_.CreateLists();
        // All lists are switched on for export, then list 0, the notes, is switched off again.
        // Notes are then written only inside the elements that refer to them, such as TaskNotes.
        // The order matters, as the first call sets every list.
        root_.SetListsExport(1);
        root_.FindList(0)->SetExportFlag(0);
    }
    // The exported document, saved and checked against the schema.
    IXMLDOMDocument Export(const std::string& name, const std::string& encoding = "ISO-8859-15") {
        // The tree is built in memory, saved, and the saved file is checked. The document returned
        // is the one in memory, so a test that needs the bytes on disk reads the file from the
        // folder.
        IXMLDOMDocument document = Skeleton(encoding);
        root_.ExportRoot(document);
        const std::string path = folder_.file(name);
        EXPECT_EQ(document.save(path.c_str()), S_OK);
        ExpectValidAndKeep(path, name);
        return document;
    }

    XMLOrg root_;
    TempFolder folder_;
};

TEST_F(ElementBaseTest, Export_CommonPartOfEachElement_InSectionOrder) {
    struct Task {
        const char* name;
        const char* number;
        int selected;
    } tasks[] = {{"  Order  ", "00", 1}, {"Check", "", 1}, {"Ship", " 01 ", 1}, {"Hidden", "02", 0}, {"Idle", "", 1}};
    for (const Task& t : tasks) {
        auto* task = File(root_, 13, new TestElement("Task", 13));
        task->SetName(t.name);
        task->SetRecordNumber(t.number);
        task->SetSelected(t.selected);
    }
    // The notes need the root as parent before AddNotes, which files the text in the parent's list
    // and returns its id, here 1. Ship then refers to that id.
    auto* notes = new XMLNotes;
    notes->SetParent(&root_);
    ASSERT_EQ(notes->AddNotes(0, "Ship <fast> & safe"), 1);  // filed in the root's Notes list
    root_.FindChildByName(13, "Ship")->SetNotesNumberOnly(1);
    // No notes have the id 9, so the export writes an empty TaskNotes element with no Notes in it.
    root_.FindChildByName(13, "Idle")->SetNotesNumberOnly(9);  // a notes text that was empty
    // The employee is filed before the resource but is expected after it: the sections have a
    // fixed order that does not follow the order of filing. An employee's name is written as
    // UserId, not as Name.
    File(root_, 7, new StandIn("XMLEmp", "Employee", 7))->SetName("kim");
    File(root_, 6, new TestElement("Resource", 6))->SetName("Printer");
    auto* process = File(root_, 20, new StandIn("XMLProcess", "Process", 20));
    process->SetName("Order Handling");
    process->processType = "StandardProcess";

    const IXMLDOMDocument document = Export("common_part.xml");
    EXPECT_EQ(TreeText(document.documentElement()),
              "BRVL(RepositoryData(OrganizationData(Resources(Resource(ResourceName[Name=Printer])),"
              "Employees(Employee(EmployeeName[UserId=kim],EmployeeData))),"
              "ProcessData(Tasks(Task(TaskName[Name=Order]),Task(TaskName[Name=Check]),"
              "Task(TaskName[Name=Ship],TaskRN[RN=01],TaskNotes(Notes(\"Ship <fast> & safe\"))),"
              "Task(TaskName[Name=Idle],TaskNotes)))),"
              "Processes(Process(ProcessName[Name=Order Handling],ProcessType[Type=StandardProcess],ExportType[Type=Process],DataFlow,"
              "ViewOptions(TaskObjectViewOptions,PhiObjectViewOptions,ExternalProcessObjectViewOptions,ProcessObjectViewOptions,"
              "DecisionObjectViewOptions,ChoiceObjectViewOptions,ExternalEntityObjectViewOptions))))");
}

TEST_F(ElementBaseTest, Export_SectionNotChosenOrEmptyOrAllCleared_WritesNoElement) {
    // Three ways a section can end: units are written, external entities have their list switched
    // off, and the only external process is cleared. The last leaves no empty section element
    // behind, though the enclosing ProcessData is still written.
    File(root_, 1, new TestElement("OrganizationUnit", 1))->SetName("Sales");
    File(root_, 2, new TestElement("ExternalEntity", 2))->SetName("Customer");
    auto* cleared = File(root_, 14, new TestElement("ExternalProcess", 14));
    cleared->SetName("Bank");
    cleared->SetSelected(0);
    root_.FindList(2)->SetExportFlag(0);
    const IXMLDOMDocument document = Export("sections.xml");
    EXPECT_EQ(TreeText(document.documentElement()),
              "BRVL(RepositoryData(OrganizationData(OrganizationUnits(OrganizationUnit(OrganizationUnitName[Name=Sales]))),"
              "ProcessData))");
}

TEST_F(ElementBaseTest, Export_CharactersTheEncodingLacks_AreReferences_AndReadBackTheSame) {
    // The name below is given as bytes of code page 1252, so that page must be active for them to
    // be turned into the right characters.
    SetActiveCodePage(1252);
    const std::string name = "Half \xBD, \x93quoted\x94 \x80";  // the euro sign is in ISO-8859-15, the others are not
    File(root_, 13, new TestElement("Task", 13))->SetName(name);
    Export("references.xml");
    const std::string bytes = folder_.read("references.xml");
    // Byte BD is U+00BD, written as 189; 93 and 94 are U+201C and U+201D, written as 8220 and
    // 8221. The euro sign, 80 in code page 1252, has its own byte A4 in ISO-8859-15. Writing BD
    // unchanged would give another character there, since that encoding uses the byte for a
    // ligature.
    EXPECT_NE(bytes.find("Half &#189;, &#8220;quoted&#8221; \xA4"), std::string::npos) << bytes;
    // Loading the file into a new document shows that the references and the A4 byte come back as
    // the same code page 1252 bytes that went in.
    IXMLDOMDocument again = IXMLDOMDocument::Create();
    ASSERT_TRUE(again.load(folder_.file("references.xml").c_str()));
    std::string read;
    ASSERT_TRUE(XMLObj::GetAttribute(XMLObj::FindElement(again, "TaskName"), read, "Name"));
    EXPECT_EQ(read, name);
}

TEST_F(ElementBaseTest, Export_ShapeInAProcess_NamesWithoutObject_LayoutWithTheFullTag) {
    auto* process = File(root_, 20, new StandIn("XMLProcess", "Process", 20));
    // A process does not get these lists from CreateLists, which is called on the root only. Each
    // list is added here with its kind and section name, and switched on for export itself.
    process->AddList(1, "TaskObjects")->SetExportFlag(1);
    process->AddList(8, "DecisionObjects")->SetExportFlag(1);
    auto* shape = File(*process, 1, new TestElement("TaskObject", 1, 15));
    shape->SetName("Approve");
    shape->SetRecordNumber("01");
    shape->SetCells(12, 4);
    // The lowest byte is red: 0x11 is 17, 0x22 is 34 and 0x33 is 51, as the Color element below
    // shows. The second shape gets no colour and so has no Color element, but its layout is still
    // written with cells of 0.
    shape->SetColour(0x00332211);
    auto* plain = File(*process, 1, new TestElement("TaskObject", 1, 15));
    plain->SetName("Pay");
    auto* decision = File(*process, 8, new StandIn("XMLPDecision", "DecisionObject", 8, 15));
    decision->SetName("Amount");
    // With type 2 the choices of the decision are written without a layout; the second half of the
    // test sets the type to 0 and expects one.
    decision->decisionType = 2;
    decision->AddList(12, "ChoiceObjects")->SetExportFlag(1);
    auto* choice = File(*decision, 12, new TestElement("ChoiceObject", 12, 15));
    choice->SetName("High");

    // The process is exported alone under a bare element, not through the root and the fixture's
    // Export, so neither the other sections nor the schema check come into it. The parent element
    // has to be set before Export, which hangs the new element below it.
    IXMLDOMDocument scratch = IXMLDOMDocument::Create();
    const IXMLDOMElement top = scratch.createElement("Processes");
    scratch.putref_documentElement(top);
    process->SetListParentElement(top);
    process->Export();
    EXPECT_EQ(TreeText(top),
              "Processes(Process(ProcessName[Name=],"
              "TaskObjects(TaskObject(TaskName[Name=Approve],TaskRN[RN=01],TaskObjectLayout(HorizontalCell[Count=12],"
              "VerticalCell[Count=4],Color(Red[Count=17],Green[Count=34],Blue[Count=51]))),"
              "TaskObject(TaskName[Name=Pay],TaskObjectLayout(HorizontalCell[Count=0],VerticalCell[Count=0]))),"
              "DecisionObjects(DecisionObject(DecisionName[Name=Amount],ChoiceObjects(ChoiceObject(ChoiceName[Name=High])),"
              "DecisionObjectLayout(HorizontalCell[Count=0],VerticalCell[Count=0])))))");
    // The choice shapes of a decision of type 0 have a layout of their own.
    decision->decisionType = 0;
    decision->SetListParentElement(top);
    decision->Export();
    // The top element still holds the first export of this decision, so the check reads the
    // element the choice made last and not the whole tree.
    EXPECT_EQ(TreeText(choice->GetOwnElement()),
              "ChoiceObject(ChoiceName[Name=High],ChoiceObjectLayout(HorizontalCell[Count=0],VerticalCell[Count=0]))");
}

// Diagram records of 53 bytes: x at 0, y at 4, cell size (record 0) at 16, kind at 20, diagram type
// (record 0) at 22, object id at 31, kind colour (reserved records) at 35.
TEST_F(ElementBaseTest, ComputeLayout_CellAndKindColourOfTheShapesRecord) {
    // A block of 40 records, zeroed so that fields not set below read as 0. Records 5 and 9 lie
    // below 36, the first bound given to the diagram context, and carry the colours; the parts of
    // the object lie at 37 and 38, below the second bound, 40.
    std::vector<uint8_t> records(40 * 53, 0);
    auto at = [&](int i) { return records.data() + i * 53; };
    // Positions are divided by this cell size and rounded down: x 125 gives cell 12 and y 48 gives
    // cell 4. With 23 taken off first, y 25 gives 2 and x 102 gives 10.
    bytes::store_i32(at(0), 16, 10);
    bytes::store_i32(at(5), 35, 0x0000FF);   // task shapes
    bytes::store_i32(at(9), 35, 0x00FF00);   // phi shapes
    bytes::store_i32(at(37), 31, 5);
    at(37)[20] = 6;                          // a connector part of the same object: passed over
    // If this part were taken for the shape, x 999 would give cell 99 and every matching case
    // would fail.
    bytes::store_i32(at(37), 0, 999);
    bytes::store_i32(at(38), 31, 5);
    at(38)[20] = 1;
    bytes::store_i32(at(38), 0, 125);
    bytes::store_i32(at(38), 4, 48);

    struct Case {
        uint8_t diagramType;
        const char* tag;
        int id;
        int table;
        int horizontal, vertical, colour;
    } cases[] = {
        {0, "TaskObject", 5, 15, 12, 4, 0x0000FF},
        {1, "TaskObject", 5, 15, 12, 2, 0x0000FF},   // y less 23
        {2, "PhiObject", 5, 15, 10, 4, 0x00FF00},    // x less 23
        {0, "GoToObject", 5, 15, 12, 4, -1},         // a kind without a colour
        {0, "TaskObject", 6, 15, 7, 7, 77},          // no record of the object: left as it was
        {0, "TaskObject", 5, 14, 7, 7, 77},          // not an element of table 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.diagramType));
        // The cases share one block of records, so the diagram type is set anew for each, while
        // the objects are built afresh under a new root.
        at(0)[22] = c.diagramType;
        XMLOrg root;
        root.CreateLists();
        auto* process = File(root, 20, new StandIn("XMLProcess", "Process", 20));
        process->diagram = DiagramContext{records.data(), 36, 40};
        // The list kind is 1 in all the cases, so it is the tag of the shape that chooses the
        // colour record.
        process->AddList(1, "Shapes");
        auto* shape = File(*process, 1, new TestElement(c.tag, 1, c.table));
        shape->SetId(c.id);
        // Values that no calculation here gives, so that an untouched shape can be told from a
        // computed one. A kind without a colour is still computed: its 77 is replaced by -1.
        shape->SetCells(7, 7);
        shape->SetColour(77);
        shape->ComputeLayout();
        EXPECT_EQ(shape->GetHorizontalCell(), c.horizontal);
        EXPECT_EQ(shape->GetVerticalCell(), c.vertical);
        EXPECT_EQ(shape->GetColour(), c.colour);
    }
}

TEST_F(ElementBaseTest, DomSearches_DepthFirst_TextPassesOverElementsWithoutText) {
    IXMLDOMDocument d = IXMLDOMDocument::Create();
    // B holds an empty Notes ahead of the one with text, which makes the two searches differ:
    // FindElement stops at the empty one, while GetElementText goes on to "first" and trims it.
    ASSERT_TRUE(d.loadXML("<A><B><C Name=' x ' RN=' 03 '/><Notes/></B><Notes>  first  </Notes>"
                          "<E><Notes><Notes>inner</Notes></Notes></E><D><Notes>second</Notes></D></A>"));
    const IXMLDOMElement a = d.documentElement();
    EXPECT_EQ(XMLObj::FindElement(a, "C").nodeName(), "C");
    EXPECT_EQ(TreeText(XMLObj::FindElement(a, "Notes")), "Notes");  // B's, first in document order
    EXPECT_FALSE(XMLObj::FindElement(a, "Z"));
    std::string text;
    ASSERT_TRUE(XMLObj::GetElementText(a, text, "Notes"));
    EXPECT_EQ(text, "first");
    // E's outer Notes has no text and is passed over with what it holds.
    EXPECT_FALSE(XMLObj::GetElementText(XMLObj::FindElement(a, "E"), text, "Notes"));
    EXPECT_FALSE(XMLObj::GetElementText(XMLObj::FindElement(a, "E"), text, "Missing"));
    ASSERT_TRUE(XMLObj::GetElementText(XMLObj::FindElement(a, "D"), text, "Notes"));
    EXPECT_EQ(text, "second");

    EXPECT_TRUE(XMLObj::GetAttribute(XMLObj::FindElement(a, "C"), text, "Name"));
    EXPECT_EQ(text, "x");
    // A missing attribute also empties the result string, which still held "x" from the call
    // before. Callers cannot rely on an old value being kept as a default.
    EXPECT_FALSE(XMLObj::GetAttribute(XMLObj::FindElement(a, "C"), text, "Missing"));
    EXPECT_EQ(text, "");
    EXPECT_EQ(XMLObj::ReadRecordNumber(a, "C"), "03");
    // An element without a number and an element that is not found both read as "00", the number
    // that stands for none.
    EXPECT_EQ(XMLObj::ReadRecordNumber(a, "B"), "00");
    EXPECT_EQ(XMLObj::ReadRecordNumber(a, "Z"), "00");
}

class ElementImportTest : public ElementBaseTest {
protected:
    void SetUp() override {
        ElementBaseTest::SetUp();
        // Import is switched on for all lists, the notes included, as the notes of imported
        // elements are filed there.
        root_.SetListsImport(1);
    }
    // Reads each child element of the text's root into a new object; the results in order.
    std::vector<int> Import(XMLObj& parent, const std::string& text, const std::string& tag, int kind,
                            std::vector<TestElement*>* kept = nullptr) {
        document_ = IXMLDOMDocument::Create();
        EXPECT_TRUE(document_.loadXML(text.c_str())) << text;
        std::vector<int> results;
        // Every child is read by an object of the same tag and kind, even where the element names
        // differ, as in some cases of the id test.
        for (IXMLDOMNode n = document_.documentElement().firstChild(); n; n = n.nextSibling()) {
            auto* object = new TestElement(tag, kind);
            object->SetParent(&parent);
            const int result = object->ImportElement(n, 1);
            results.push_back(result);
            // A result of 0 means that the object now stands in the parent's list and must not be
            // deleted here. Any other result leaves it with the caller. The pointers in kept are
            // therefore only borrowed from the list.
            if (result != 0)
                delete object;
            else if (kept)
                kept->push_back(object);
        }
        return results;
    }
    IXMLDOMDocument document_;
};

TEST_F(ElementImportTest, Names_FirstOfANameWins_EmptyOrMissingNamesSkipped) {
    std::vector<TestElement*> kept;
    const std::vector<int> results = Import(root_,
                                            "<Roles><Role><RoleName Name=' Clerk '/><RoleNotes><Notes>clerk notes</Notes></RoleNotes></Role>"
                                            "<Role><RoleName Name='Clerk'/></Role><Role><RoleName Name=' '/></Role><Role/>"
                                            "<Role><RoleName Name='Boss'/><RoleNotes><Notes>boss notes</Notes></RoleNotes></Role></Roles>",
                                            "Role", 4, &kept);
    // The second Clerk is a duplicate once the name is trimmed, the third name is blank and the
    // fourth element has no name. None of them uses up an id, so Boss gets 2.
    EXPECT_EQ(results, (std::vector<int>{0, 1, 1, 1, 0}));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->GetName(), "Clerk");
    EXPECT_EQ(kept[0]->GetId(), 1);
    EXPECT_EQ(kept[1]->GetId(), 2);
    EXPECT_EQ(root_.GetMaxId(3), 2);
    // The counts stay at 1: the duplicate Clerk neither fills the first one again nor adds to it.
    EXPECT_EQ(kept[0]->fills, 1);
    EXPECT_EQ(kept[0]->contents, 1);
    EXPECT_EQ(kept[0]->finishes, 1);
    // Notes of imported elements get consecutive ids in the root's Notes list.
    EXPECT_EQ(kept[0]->GetNotesNumber(), 1);
    EXPECT_EQ(kept[1]->GetNotesNumber(), 2);
    ASSERT_EQ(root_.FindList(0)->Elements().size(), 2u);
    EXPECT_EQ(root_.FindChildById(0, 2)->GetName(), "boss notes");
    EXPECT_EQ(root_.FindList(4)->Elements().size(), 2u);
}

TEST_F(ElementImportTest, Placeholder_IsCompletedByTheElementOfItsName) {
    // A placeholder is already filed under its name with an id of its own before the element that
    // describes it is read.
    auto* placeholder = File(root_, 4, new TestElement("Role", 4));
    placeholder->SetName("Manager");
    placeholder->SetPlaceholder(1);
    placeholder->SetId(7);
    placeholder->recordKind = 3;
    // The result is 1 although the element was used: its content went into the placeholder, so the
    // new object was not filed and Import deletes it. The placeholder keeps id 7, to which others
    // may already refer, and the list still has one object.
    EXPECT_EQ(Import(root_, "<Roles><Role><RoleName Name='Manager'/><RoleNotes><Notes>n</Notes></RoleNotes></Role></Roles>",
                     "Role", 4),
              std::vector<int>{1});
    EXPECT_EQ(placeholder->fills, 1);
    EXPECT_EQ(placeholder->contents, 1);
    EXPECT_EQ(placeholder->finishes, 1);
    EXPECT_EQ(placeholder->GetId(), 7);
    EXPECT_EQ(placeholder->GetNotesNumber(), 1);
    EXPECT_EQ(root_.FindList(4)->Elements().size(), 1u);
}

TEST_F(ElementImportTest, Ids_FromTheRootsTablesOrTheList) {
    struct Case {
        const char* text;
        const char* tag;
        int kind;
        int table;  // whose highest id the root keeps; 0: the list's last id
        std::vector<int> ids;
    } cases[] = {
        {"<L><Task><TaskName Name='a'/></Task><ExternalProcess><ExternalProcessName Name='b'/></ExternalProcess></L>", "Task",
         13, 10, {1, 2}},
        {"<L><OrganizationUnit><OrganizationUnitName Name='a'/></OrganizationUnit>"
         "<ExternalEntity><ExternalEntityName Name='b'/></ExternalEntity></L>",
         "OrganizationUnit", 1, 2, {1, 2}},
        {"<L><Application><ApplicationName Name='a'/></Application><Resource><ResourceName Name='b'/></Resource></L>",
         "Application", 5, 3, {1, 2}},
        {"<L><Phi><PhiName Name='a'/></Phi><Phi><PhiName Name='b'/></Phi></L>", "Phi", 15, 0, {1, 2}},
        {"<L><Connector/><Connector/></L>", "Connector", 15, 0, {3, 4}},
    };
    // The cases run on one root and build on each other. Connector uses list 15 after two Phi
    // objects took 1 and 2, so it goes on with 3 and 4; it also shows that a connector is imported
    // without a name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TestElement*> kept;
        Import(root_, c.text, c.tag, c.kind, &kept);
        std::vector<int> ids;
        for (const TestElement* o : kept) ids.push_back(o->GetId());
        EXPECT_EQ(ids, c.ids);
        if (c.table != 0) {
            EXPECT_EQ(root_.GetMaxId(c.table), c.ids.back());
        }
    }
    // A table for which the root keeps no highest id answers -1, not 0. Table 3 starts from 0,
    // which is why the first role below gets id 1 from GetMaxId(3) + 1.
    EXPECT_EQ(root_.GetMaxId(4), -1);
}

TEST_F(ElementImportTest, InAProcess_SameNamesAreAllImported_WithConsecutiveIds) {
    auto* process = File(root_, 20, new StandIn("XMLProcess", "Process", 20));
    process->AddList(1, "TaskObjects");
    std::vector<TestElement*> kept;
    // Shapes in a process may share a name, since one task can be drawn more than once. The
    // duplicate rule for the root's lists does not hold here, and the ids follow the list's last
    // id.
    Import(*process, "<L><TaskObject><TaskName Name='Check'/></TaskObject><TaskObject><TaskName Name='Check'/></TaskObject></L>",
           "TaskObject", 1, &kept);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->GetId(), 1);
    EXPECT_EQ(kept[1]->GetId(), 2);
    EXPECT_EQ(kept[1]->GetName(), "Check");
    EXPECT_EQ(process->GetLastId(1), 2);
}

TEST_F(ElementImportTest, DataStructure_NamedByItsHeaderField_RefusedOverAFieldOfAnotherType) {
    const std::string text =
        "<L><DataStructure><DataStructureHeaderField><DataFieldName Name='Order'/></DataStructureHeaderField></DataStructure>"
        "<DataStructure><DataStructureName Name='NoHeader'/></DataStructure></L>";
    // The field has the same name as the header of the first structure. The type of that existing
    // field decides: 2 refuses the structure, 4 lets it in. The second structure is refused both
    // times, because DataStructureName does not count as a name.
    auto* field = File(root_, 8, new TestElement("DataField", 8));
    field->SetName("Order");
    field->dataType = 2;
    EXPECT_EQ(Import(root_, text, "DataStructure", 9), (std::vector<int>{1, 1}));
    field->dataType = 4;
    std::vector<TestElement*> kept;
    // The same text can be imported again because the refused structure was not filed; otherwise
    // it would now be a duplicate.
    EXPECT_EQ(Import(root_, text, "DataStructure", 9, &kept), (std::vector<int>{0, 1}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->GetName(), "Order");
}

class WriteBackTest : public ElementBaseTest {
protected:
    void SetUp() override {
        ElementBaseTest::SetUp();
        root_.SetListsImport(1);
        folder_.write("sysfiles.dat",
                      BuildFixtureSysFiles({{"1", 416, 1, 'c'}, {"3", 40, 1, 'c'}, {"57", 136, 2, 'c'}, {"15", 667, 2, 'p'}}, {}));
        TableFileOptions o;
        o.sysFilesPath = folder_.file("sysfiles.dat");
        auto tables = std::make_unique<CTableFile>(1252, o);
        // The path is set before the table file is moved into the root, which owns it from then
        // on; the local pointer is empty after the move.
        tables->SetOrganizationPath(folder_.file("New.org"));
        root_.SetTableFile(std::move(tables));
        for (const char* name : {"Clerk", "Boss"}) {
            auto* role = File(root_, 4, new TestElement("Role", 4, 3));
            // The roles are filed by hand and not imported, so the test takes the next id and
            // moves the highest id on itself. Without SetMaxId both roles would get id 1. The last
            // argument is the table their records go to.
            role->SetName(name);
            role->SetId(root_.GetMaxId(3) + 1);
            root_.SetMaxId(3, role->GetId());
        }
        auto* notes = new XMLNotes;
        notes->SetParent(&root_);
        // The text is 100 characters long so that it does not fit one record of table 57 and has
        // to be split in two.
        ASSERT_EQ(notes->AddNotes(0, std::string(100, 'n')), 1);
    }
};

TEST_F(WriteBackTest, ImportedRecords_AppendedInListOrder_AndWritten) {
    ASSERT_EQ(root_.WriteOrganisation(0), 0);
    const std::string file = folder_.read("New.org");
    // The size is checked first because the reads below go straight into the buffer. The header
    // takes 36 bytes, with the number of tables at 8.
    ASSERT_GE(file.size(), 36u);
    ASSERT_EQ(bytes::load_i32(file.data(), 8), 3);
    // Tables 1, 3, 57 in that order: 3's two records, then 57's two chunks of the notes.
    const char* roles = file.data() + bytes::load_i32(file.data(), 36 + 20 + 16);
    // Each table has a directory entry of 20 bytes after the header, with the record count at 8
    // and the offset of its data at 16. Table 3 is the second entry, at 36 + 20, and table 57 the
    // third, at 36 + 40.
    EXPECT_EQ(bytes::load_i32(file.data(), 36 + 20 + 8), 2);
    EXPECT_EQ(bytes::load_i32(roles, 0), 1);
    EXPECT_EQ(bytes::load_text(roles, 4, 36), "Clerk");
    EXPECT_EQ(bytes::load_text(roles + 40, 4, 36), "Boss");
    const char* chunks = file.data() + bytes::load_i32(file.data(), 36 + 40 + 16);
    EXPECT_EQ(bytes::load_i32(file.data(), 36 + 40 + 8), 2);
    EXPECT_EQ(bytes::load_i32(chunks, 0), 1);
    // Both chunks carry the notes id 1 at offset 0. Offset 4 tells them apart: the second chunk
    // has 1 there.
    EXPECT_EQ(bytes::load_i32(chunks + 136, 0), 1);
    EXPECT_EQ(bytes::load_i32(chunks + 136, 4), 1);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(WriteBackTest, RecordBlockThatCannotGrow_AbortsWithAMessage_WritesNoFile) {
    // Only the next allocation fails. The write has to stop at that point and report it through
    // the return value and a single message.
    FailNextGlobalAllocationsForTests(1);
    EXPECT_EQ(root_.WriteOrganisation(0), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    EXPECT_EQ(presenter_->boxes()[0].text,
              "There is not enough memory to build the new organization. The import is aborted; nothing was written.");
    // The stream cannot be opened if the file does not exist, which shows that the failure came
    // before anything was put on disk.
    EXPECT_FALSE(std::ifstream(folder_.file("New.org")).good());
}

}  // namespace

namespace {

// The lookups of a list by name, and by name and record number (an empty number standing for "00"),
// give the first object filed so: also as objects are filed between lookups, after an object of the
// list is renamed, and after objects are taken out of the list.
TEST(ListLookups, GiveTheFirstFiledObject_AsTheListGrowsAndChanges) {
    XMLObj owner;
    XMLObjList* list = owner.AddList(21, "TaskObjects");
    // Objects are pushed straight into the list's vector, without a call that tells the list. The
    // lookups therefore have to notice by themselves that the list has grown.
    auto file = [&](const char* name, const char* number) {
        auto* object = new XMLObj;
        object->SetParent(&owner);
        object->SetName(name);
        object->SetRecordNumber(number);
        list->Elements().push_back(object);
        return object;
    };
    XMLObj* check = file("Check", "");
    XMLObj* checkAgain = file("Check", "01");
    EXPECT_EQ(owner.FindChildByName(21, "Check"), check);
    EXPECT_EQ(owner.FindChildByNameAndNumber(21, "Check", "00"), check);
    EXPECT_EQ(owner.FindChildByNameAndNumber(21, "Check", "01"), checkAgain);
    EXPECT_EQ(owner.FindChildByNameAndNumber(21, "Check", "02"), nullptr);
    EXPECT_EQ(owner.FindChildByName(21, "Ship"), nullptr);
    XMLObj* ship = file("Ship", "");
    EXPECT_EQ(owner.FindChildByName(21, "Ship"), ship) << "filed after the last lookup";
    // The renamed object must vanish under its old name and be found under the new one. The old
    // name then passes to the next object that has it, here the second Check.
    check->SetName("Checked");
    EXPECT_EQ(owner.FindChildByName(21, "Check"), checkAgain) << "the first was renamed";
    EXPECT_EQ(owner.FindChildByName(21, "Checked"), check);
    // A changed record number counts like a rename: the pair of Check and "01" becomes Check and
    // "00", which is also what the empty number asks for.
    checkAgain->SetRecordNumber("");
    EXPECT_EQ(owner.FindChildByNameAndNumber(21, "Check", ""), checkAgain);
    // Taken out: the list says so, and the lookups no longer give it.
    std::vector<XMLObj*>& objects = list->Elements();
    delete objects.front();
    objects.erase(objects.begin());
    // Needed after any removal through the vector: the index could otherwise still give the
    // pointer to the object just deleted.
    list->ForgetLookups();
    EXPECT_EQ(owner.FindChildByName(21, "Checked"), nullptr);
    EXPECT_EQ(owner.FindChildByName(21, "Ship"), ship);
    EXPECT_EQ(owner.FindChildByName(22, "Ship"), nullptr) << "a list of another kind";
}

// An object that counts how often a list's index takes it in.
class IndexCountedObj : public XMLObj {
public:
    explicit IndexCountedObj(int& indexings) : indexings_(indexings) {}
    // Only counts, and adds no keys of its own. The objects are still found by name and number, so
    // those keys do not come from this method.
    void AddLookupKeys(std::vector<std::string>&) const override { ++indexings_; }

private:
    int& indexings_;
};

// An import files tens of thousands of objects in a list and looks up the name of each as it files
// it: the index takes each object in once, however many lookups come between, so that the import
// grows with its objects and not with their square. A rename of an object indexed starts the index
// again, once.
TEST(ListLookups, EachObjectIsIndexedOnceHoweverManyLookupsComeBetween) {
    XMLObj owner;
    XMLObjList* list = owner.AddList(21, "TaskObjects");
    int indexings = 0;
    const int count = 2000;
    std::vector<XMLObj*> filed;
    for (int i = 0; i < count; ++i) {
        auto* object = new IndexCountedObj(indexings);
        object->SetParent(&owner);
        object->SetName("Task " + std::to_string(i));
        list->Elements().push_back(object);
        filed.push_back(object);
        // Each round looks up the new object, an older one and a name that does not exist. Neither
        // a hit nor a miss may make the index start again.
        ASSERT_EQ(owner.FindChildByName(21, "Task " + std::to_string(i)), object);
        ASSERT_EQ(owner.FindChildByNameAndNumber(21, "Task " + std::to_string(i), ""), object);
        ASSERT_EQ(owner.FindChildByName(21, "Task " + std::to_string(i / 2)), filed[static_cast<size_t>(i / 2)]);
        ASSERT_EQ(owner.FindChildByName(21, "Task none"), nullptr);
        // After round i the count is i + 1. An index built again in each round would reach 1 + 2 +
        // ... + 2000 = 2,001,000 by the end.
        ASSERT_EQ(indexings, i + 1) << "the index is caught up, not built again";
    }
    filed[7]->SetName("Renamed");
    EXPECT_EQ(owner.FindChildByName(21, "Renamed"), filed[7]);
    EXPECT_EQ(owner.FindChildByName(21, "Task 7"), nullptr);
    EXPECT_EQ(owner.FindChildByName(21, "Task 8"), filed[8]);
    // 2000 from the filing and 2000 from one rebuild make 4000. The first lookup after the rename
    // pays for the rebuild, and the two after it use the result.
    EXPECT_EQ(indexings, 2 * count) << "built again once after the rename";
}

}  // namespace
