// Projects and Results XML: what the readers take from the tools program's answers (walk order,
// first-child rule, two passes, exact "Yes"), what the builders write, and the dependency forest.
#include "libs/integration/jy_dependency_order.h"
#include "libs/integration/jy_xml_codec.h"

#include "platform/testing/platform_test.h"
#include "platform/xmldom/xmldom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Lists from the codec and from BuildForest are released through DeleteComponentList, so a test
// owns what it gets even when an ASSERT ends it early. unique_ptr skips the deleter for a null
// pointer, so a refused document needs no special handling.
struct ListDeleter {
    void operator()(CJyComponentList* list) const { DeleteComponentList(list); }
};
using OwnedList = std::unique_ptr<CJyComponentList, ListDeleter>;

class JyXmlCodecTest : public PlatformTest {
protected:
    // The raw result is wrapped at once, and the codec is a temporary that is gone when this
    // returns. The list must therefore not depend on the codec that read it.
    OwnedList read(const std::string& text, int32_t* flag) { return OwnedList(CJyXmlCodec().ReadProjects(text, flag)); }
};

TEST_F(JyXmlCodecTest, ReadProjects_PathBeforeComponents_ReadsNoComponents) {
    // The flag starts at 9, a value the readers are not expected to give, so a 0 afterwards proves
    // that the reader wrote it.
    int32_t flag = 9;
    OwnedList list = read("<Projects><Project Name=\"P\"><Path>p1</Path><Components><Component Type=\"BusinessObject\" "
                          "Name=\"A\"/></Components></Project></Projects>", &flag);
    ASSERT_TRUE(list);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(list->GetCount(), 1);
    auto* project = list->At<CJyProject>(0);
    EXPECT_EQ(project->Name, "P");
    EXPECT_EQ(project->Path, "p1");
    EXPECT_EQ(project->BusinessObjects.GetCount(), 0);

    // The same project with Path after Components: now the component is read as well. The
    // assignment frees the first list, so the old project pointer dangles until it is fetched
    // again below.
    list = read("<Projects><Project Name=\"P\"><Components><Component Type=\"BusinessObject\" Name=\"A\"/>"
                "</Components><Path>p2</Path></Project></Projects>", &flag);
    ASSERT_TRUE(list);
    project = list->At<CJyProject>(0);
    EXPECT_EQ(project->Path, "p2");
    EXPECT_EQ(project->BusinessObjects.GetCount(), 1);
}

TEST_F(JyXmlCodecTest, ReadProjects_CommentFirst_GivesAnEmptyListWithFlag0) {
    int32_t flag = 9;
    // The comment is the first child of Projects, and the Project behind it is not picked up. The
    // result is still a list, with no entries and flag 0, unlike refused input, which gives no
    // list and flag 1.
    OwnedList list = read("<Projects><!-- none --><Project Name=\"P\"/></Projects>", &flag);
    ASSERT_TRUE(list);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(JyXmlCodecTest, ReadProjects_CollaborationBeforeItsBusinessObjects_LinksItsPorts) {
    int32_t flag = 9;
    // Collaboration C stands before Order and Flow, the business objects its ports name by
    // portType. Its links can therefore be completed only once the later components are known,
    // which a single pass in document order could not do.
    OwnedList list = read(
        "<Projects><Project Name=\"P\"><Components>"
        "<Component Type=\"Collaboration\" Name=\"C\"><Path>c</Path><Interface>"
        "<Implements><Port Name=\"p1\" portType=\"Order\" Operation=\"Create\" Direction=\"in\"/></Implements>"
        "<Requires><Port Name=\"p2\" portType=\"Flow\" Operation=\"Unknown\" Direction=\"out\"/></Requires>"
        "</Interface></Component>"
        "<Component Type=\"BusinessObject\" Name=\"Order\" isDrennWF=\"yes\"><Path>o</Path></Component>"
        "<Component Type=\"BusinessObject\" Name=\"Flow\" isDrennWF=\"Yes\"><Depends>"
        "<ComponentType Type=\"BusinessObject\" Name=\"Order\" Direction=\"in\"/>"
        "<ComponentType Type=\"Connector\" Name=\"Skip\" Direction=\"in\"/>"
        "<ComponentType Type=\"BusinessObject\" Name=\"Reply\" Direction=\"out\"/></Depends></Component>"
        "<Component Type=\"BusinessModel\" Name=\"M\"><Path>m</Path></Component>"
        "<Component Type=\"Other\" Name=\"X\"/>"
        "</Components></Project></Projects>", &flag);
    ASSERT_TRUE(list);
    EXPECT_EQ(flag, 0);
    auto* project = list->At<CJyProject>(0);
    // Five components go in: Order and Flow are counted here, M under BusinessModels and C under
    // Collaborations. X, whose type is "Other", appears in none of these lists and does not make
    // the read fail.
    ASSERT_EQ(project->BusinessObjects.GetCount(), 2);
    // "yes" differs from "Yes" in case only: usable; "Yes" makes a workflow business object.
    ASSERT_EQ(project->UsableBusinessObjects.GetCount(), 1);
    EXPECT_EQ(project->UsableBusinessObjects.GetAt(0)->Name, "Order");
    EXPECT_TRUE(project->FindBusinessObject("Flow")->IsWorkflow());
    // Flow lists three ComponentType entries, but the Connector "Skip" is dropped. That leaves
    // Order as "in" and Reply as "out".
    EXPECT_EQ(project->FindBusinessObject("Flow")->Dependencies.GetCount(), 2);
    ASSERT_EQ(project->BusinessModels.GetCount(), 1);
    EXPECT_EQ(project->BusinessModels.GetAt(0)->Path, "m");
    ASSERT_EQ(project->Collaborations.GetCount(), 1);
    auto* collaboration = project->Collaborations.At<CJyCollaboration>(0);
    EXPECT_EQ(collaboration->OwnerProject, project);
    EXPECT_EQ(collaboration->Path, "c");
    ASSERT_EQ(collaboration->Ports.GetCount(), 2);
    // The ordinary business object once; the workflow one once per usable dependency (Order).
    ASSERT_EQ(collaboration->UsedBusinessObjects.GetCount(), 2);
    EXPECT_EQ(collaboration->UsedBusinessObjects.GetAt(0)->Name, "Order");
    EXPECT_EQ(collaboration->UsedBusinessObjects.GetAt(1)->Name, "Flow");
    auto* workflowPort = collaboration->Ports.At<CJyPort>(1);
    // Port p2 was written with Direction "out", but its portType Flow is a workflow business
    // object, so the direction is replaced by "in/out". The input name comes from Flow's "in"
    // dependency and the output name from its "out" one. Reply is no component of this project,
    // yet its name is still filled in.
    EXPECT_EQ(workflowPort->Direction, "in/out");
    EXPECT_EQ(workflowPort->InputBusinessObject, "Order");
    EXPECT_EQ(workflowPort->OutputBusinessObject, "Reply");
    // Order is an ordinary business object, so p1 keeps the direction from the document.
    EXPECT_EQ(collaboration->Ports.At<CJyPort>(0)->Direction, "in");
}

TEST_F(JyXmlCodecTest, ReadersRefuseWhatIsNoDocumentOfTheirKind) {
    // Each input fails for a different reason: no text, unclosed elements, another kind of root,
    // no XML at all, and a root that differs in case only. The last one shows that the root name
    // is compared exactly.
    const char* inputs[] = {"", "<Projects><Project>", "<Results/>", "not xml", "<projects/>"};
    for (const char* text : inputs) {
        // Here the flag starts at 0, because 1 is the expected answer and must come from the
        // reader.
        int32_t flag = 0;
        EXPECT_FALSE(read(text, &flag)) << text;
        EXPECT_EQ(flag, 1) << text;
    }
    int32_t flag = 0;
    EXPECT_FALSE(OwnedList(CJyXmlCodec().ReadResults("<Projects/>", &flag)));
    EXPECT_EQ(flag, 1);
}

TEST_F(JyXmlCodecTest, ReadResults_IsErrorExactlyYes_LastErrorCounts) {
    int32_t flag = 9;
    OwnedList list(CJyXmlCodec().ReadResults(
        "<Results><Result isError=\"yes\"><Error ID=\"1\" CompnentType=\"BusinessObject\" ComponentName=\"A\">first</Error>"
        "<Error ID=\"2\" CompnentType=\"Collaboration\" ComponentName=\"B\">second</Error></Result>"
        "<Result isError=\"Yes\"/></Results>", &flag));
    ASSERT_TRUE(list);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(list->GetCount(), 2);
    auto* first = list->At<CJyResult>(0);
    // This result has two Error children and isError="yes", yet IsError is 0: only the exact "Yes"
    // sets it, and the presence of errors does not. The second Error replaces all four values of
    // the first.
    EXPECT_EQ(first->IsError, 0);
    EXPECT_EQ(first->ErrorId, "2");
    // The value comes from the attribute spelled CompnentType in the input. That spelling is part
    // of what the reader matches, so correcting it on one side only would lose the value.
    EXPECT_EQ(first->ComponentType, "Collaboration");
    EXPECT_EQ(first->ComponentName, "B");
    EXPECT_EQ(first->ErrorText, "second");
    EXPECT_EQ(list->At<CJyResult>(1)->IsError, 1);
    // The second result has no Error child, so its error fields stay empty although IsError is 1.
    EXPECT_EQ(list->At<CJyResult>(1)->ErrorId, "");
}

TEST_F(JyXmlCodecTest, CollaborationRequest_PortsUnderTheirSides_BindingOnlyWhenWhole) {
    CJyProject project;
    project.Name = "P";
    project.Path = "pp";
    CJyCollaboration collaboration;
    collaboration.Name = "C";
    collaboration.Path = "cp";
    // The order matters below, where ports are reached by index: 2 is "port_in" and 3 is "port_",
    // the one without a direction.
    const char* directions[] = {"out", "in/out", "in", ""};
    for (const char* direction : directions) {
        auto* port = new CJyPort;
        port->Name = std::string("port_") + direction;
        port->PortType = "Order";
        port->Operation = "Create";
        port->Direction = direction;
        collaboration.AddPort(port);
    }
    // Port 2 gets name, address and component type, port 3 only a name. The single Binding element
    // expected later is port 2's, since an incomplete binding is left out of the request.
    collaboration.Ports.At<CJyPort>(2)->Binding.Name = "port_in";
    collaboration.Ports.At<CJyPort>(2)->Binding.Address = "D:q";
    collaboration.Ports.At<CJyPort>(2)->Binding.ComponentType = "Collaboration";
    collaboration.Ports.At<CJyPort>(3)->Binding.Name = "half";
    const std::string request = CJyXmlCodec().BuildCollaborationEditRequest(project, collaboration);
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    ASSERT_TRUE(document.loadXML(request.c_str())) << request;
    // The lambda holds the document by reference, so after the second loadXML further down the
    // same helper counts nodes in the new request.
    auto one = [&](const char* xpath) { return document.selectNodes(xpath).length(); };
    EXPECT_EQ(one("/Projects/Project[@Name='P']/Path[.='pp']"), 1);
    EXPECT_EQ(one("/Projects/Project/Components/Component[@Name='C'][@Type='Collaboration']/Path[.='cp']"), 1);
    EXPECT_EQ(one("//Interface/Requires/Port[@Name='port_out'][@Direction='out']"), 1);
    // Only "out" goes under Requires. "in/out", "in" and the empty direction all go under
    // Implements, which makes three.
    EXPECT_EQ(one("//Interface/Implements/Port"), 3);
    EXPECT_EQ(one("//Implements/Port[@Name='port_in/out'][not(@Direction)]"), 1);
    EXPECT_EQ(one("//Port/Binding"), 1);
    EXPECT_EQ(one("//Port[@Name='port_in']/Binding[@Name='port_in'][@Address='D:q'][@ComponentType='Collaboration']"), 1);

    CJyCollaboration empty;
    empty.Name = "E";
    CJyComponentList list;
    // The list points at an object on the stack, so this relies on the list's destructor leaving
    // its entries alone. DeleteAll must not be called on it.
    list.Add(&empty);
    ASSERT_TRUE(document.loadXML(CJyXmlCodec().BuildCollaborationsRequest(project, list).c_str()));
    // Both sides are written even when the collaboration has no ports; not(*) matches an element
    // without child elements.
    EXPECT_EQ(one("//Component[@Name='E']/Interface/Implements[not(*)]"), 1);
    EXPECT_EQ(one("//Component[@Name='E']/Interface/Requires[not(*)]"), 1);
}

TEST_F(JyXmlCodecTest, BusinessObjectRequest_PathFirstThenTheComponentsWithoutWorkflowFlags) {
    CJyProject project;
    project.Name = "P";
    CJyComponentList objects;
    for (const char* name : {"A", "B"}) {
        auto* object = new CJyBusinessObject;
        object->Name = name;
        object->Path = std::string("path/") + name;
        object->WorkflowFlag = "Yes";  // never written
        objects.Add(object);
    }
    const std::string request = CJyXmlCodec().BuildBusinessObjectsRequest(project, objects);
    // The request is a string of its own, so the objects can go before the checks. Deleting them
    // here also means a failing ASSERT below cannot leak them.
    objects.DeleteAll();
    EXPECT_EQ(request.find("isDrennWF"), std::string::npos);
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    ASSERT_TRUE(document.loadXML(request.c_str())) << request;
    // The first child element of Project must be Path, and it is written although project.Path was
    // never set. ReadProjects reads no components from a document in this order, as the first test
    // shows, so a request cannot be checked by reading it back.
    EXPECT_EQ(document.selectNodes("/Projects/Project[@Name='P']/*[1][self::Path]").length(), 1);
    EXPECT_EQ(document.selectNodes("/Projects/Project/Components/Component[@Type='BusinessObject']").length(), 2);
    EXPECT_EQ(document.selectNodes("//Component[@Name='B']/Path[.='path/B']").length(), 1);
}

// ---- Dependency forest --------------------------------------------------------------------------

std::string Shape(const CJyComponentList& nodes) {
    std::string out;
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        const auto* node = nodes.At<CJyTreeNode>(i);
        if (!out.empty()) out += " ";
        out += node->Name;
        if (node->Children.GetCount() > 0) out += "(" + Shape(node->Children) + ")";
    }
    return out;
}

TEST_F(JyXmlCodecTest, BuildForest_PutsEachBusinessObjectAboveThoseItDependsOn) {
    // Each object is listed with the names it depends on. In "shared", B stands under both A and D
    // and is no root of its own. In "circle", A becomes the root although B depends on it, and the
    // branch ends when A comes up again. In "unknown dependency", Z matches no item and gets no
    // node.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<const char*>>> objects;
        const char* forest;
    } cases[] = {
        {"chain", {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}, "A(B(C))"},
        {"shared", {{"A", {"B"}}, {"B", {}}, {"D", {"B"}}}, "A(B) D(B)"},
        {"circle", {{"A", {"B"}}, {"B", {"A"}}}, "A(B(A))"},
        {"self", {{"A", {"A"}}}, "A(A)"},
        {"unknown dependency", {{"A", {"Z"}}}, "A"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        CJyComponentList items;
        for (const auto& [name, dependencies] : c.objects) {
            auto* object = new CJyBusinessObject;
            object->Name = name;
            // The value is checked again as the Flag of the root node.
            object->WorkflowFlag = "No";
            for (const char* dependency : dependencies) {
                auto* d = new CJyDependency;
                d->Name = dependency;
                object->AddDependency(d);
            }
            items.Add(object);
        }
        CJyDependencyOrder order(&items);
        OwnedList forest(order.BuildForest());
        ASSERT_TRUE(forest) << c.name;
        EXPECT_EQ(Shape(*forest), c.forest) << c.name;
        // The "empty" case gives a forest without nodes, so there is no root to look at.
        if (forest->GetCount() > 0) {
            const auto* root = forest->At<CJyTreeNode>(0);
            EXPECT_EQ(root->Parent, nullptr) << c.name;
            EXPECT_EQ(root->Flag, "No") << c.name;
            if (root->Children.GetCount() > 0) {
                EXPECT_EQ(root->Children.At<CJyTreeNode>(0)->Parent, root) << c.name;
            }
        }
        // The items are deleted while the forest still exists; its nodes are released at the end
        // of the loop body. Releasing a node must therefore not touch the business object it was
        // made from.
        items.DeleteAll();
    }
}

// ---- Port binding -------------------------------------------------------------------------------

CJyPort* AddPort(CJyCollaboration& c, const char* name, const char* type, const char* operation, const char* direction) {
    auto* port = new CJyPort;
    port->Name = name;
    port->PortType = type;
    port->Operation = operation;
    port->Direction = direction;
    c.AddPort(port);
    return port;
}

TEST_F(JyXmlCodecTest, BindToCollaboration_PrefersAnOpenOperation_NeverRebindsNorUsesOnePortTwice) {
    CJyCollaboration a;
    a.Name = "A";
    CJyCollaboration b;
    b.Name = "B";
    CJyPort* named = AddPort(a, "named", "Order", "Send", "out");
    // "named" comes first but offers "Send", not the "Create" asked for. "open" has the operation
    // "unknown", which fits any request, so it is the one bound.
    CJyPort* open = AddPort(a, "open", "Order", "unknown", "out");
    CJyPort* taking = AddPort(b, "take", "Order", "create", "in");
    EXPECT_TRUE(a.BindToCollaboration(&b, "Order", "Create"));
    // An address is the other side's collaboration name, a colon and its port name, so each port
    // points at its partner. The taking port offers "create" and still matches "Create", so case
    // does not count in operations.
    EXPECT_EQ(open->Binding.Address, "B:take");
    EXPECT_EQ(taking->Binding.Address, "A:open");
    EXPECT_EQ(taking->Binding.ComponentType, "Collaboration");
    EXPECT_FALSE(named->IsBound());
    EXPECT_FALSE(a.BindToCollaboration(&b, "Order", "Create"));  // the only taking port is bound
    EXPECT_FALSE(named->IsBound());

    CJyCollaboration self;
    self.Name = "S";
    // The only port has no direction, so it is the sole candidate for both ends. The call must
    // fail rather than bind the port to itself.
    AddPort(self, "both", "Order", "Create", "");
    EXPECT_FALSE(self.BindToCollaboration(&self, "Order", "Create"));
}

TEST_F(JyXmlCodecTest, BindToWorkflowConnector_OneInOutPortBoundAlone) {
    CJyCollaboration c;
    CJyPort* both = AddPort(c, "both", "Flow", "Run", "in/out");
    both->InputBusinessObject = "In";
    both->OutputBusinessObject = "Out";
    CJyPort* input = AddPort(c, "input", "In", "Run", "in");
    // The address is built from the second argument and then the first, "owner:port", while the
    // binding name is fixed. "run" matches the port's "Run" regardless of case.
    EXPECT_TRUE(c.BindToWorkflowConnector("port", "owner", "In", "run", "Out"));
    EXPECT_EQ(both->Binding.Name, "DrennWorkflowConnector");
    EXPECT_EQ(both->Binding.Address, "owner:port");
    EXPECT_EQ(both->Binding.ComponentType, "Connector");
    EXPECT_FALSE(input->IsBound());
    // No port gives "Missing", and "both" is already bound. "input" would fit "In" and "Run" on
    // its own, but it must stay unbound when there is no port for the output.
    EXPECT_FALSE(c.BindToWorkflowConnector("port", "owner", "In", "Run", "Missing"));
    EXPECT_FALSE(input->IsBound());
}

}  // namespace
