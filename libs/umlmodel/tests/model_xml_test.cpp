// The model XML: the document frame and its encoding by the host's code page, the refusal of an
// unknown DOM version, the attributes of every element kind in the order written, references and
// placeholders, diagrams attached to use cases (and those whose use case is gone), and documents
// that round-trip through the DOM byte for byte and validate against the schema beside the
// programs.
#include "uml_test_support.h"

#include "libs/umlmodel/sample_model.h"

#include "platform/com/com_error.h"
#include "platform/testing/beside_program.h"
#include "platform/xmldom/xmldom.h"

#include <filesystem>
#include <map>

namespace {

// Each test exports a model with toXML into a temporary folder, loads the file back through the
// DOM and queries it, so the checks see the written file and not the objects in memory. A few
// tests compare raw bytes instead, where the parser would hide a difference. Two things need care:
// the code page is state shared by all models, and a document holds the path it was written to.
class ModelXml : public UmlModelTest {
protected:
    void TearDown() override {
        // The code page is set by a static call and outlives the model. A test that left 1253
        // behind would change the encoding and the CodePage attribute of exports in tests that run
        // after it.
        CMModel::setCodePage(-1);
        UmlModelTest::TearDown();
    }
    std::string path(const char* name) const { return folder_.file(name); }
    // The model written as model XML and loaded again.
    IXMLDOMDocument exported(CMModel* model, const char* name) {
        // The 4 is the DOM version; the tests here expect 3 and 4 to work and 5, 0 and 2 to throw.
        // A throw leaves this helper before the load.
        model->toXML(path(name).c_str(), 4);
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        EXPECT_TRUE(document.load(path(name).c_str())) << document.parseError().reason();
        return document;
    }
    static std::string Attribute(const IXMLDOMNode& node, const char* name) {
        // A missing attribute comes back as VT_NULL and is given as "(none)", so a check can tell
        // an attribute that was not written from one with an empty value.
        _variant_t value = IXMLDOMElement(node).getAttribute(name);
        return value.vt == VT_NULL ? std::string("(none)") : std::string(static_cast<const char*>(_bstr_t(value)));
    }
    static std::vector<std::string> AttributeNames(const IXMLDOMNode& node) {
        std::vector<std::string> names;
        IXMLDOMNamedNodeMap attributes = node.attributes();
        for (long i = 0; i < attributes.length(); ++i) names.push_back(attributes.item(i).nodeName());
        return names;
    }
    static std::vector<std::string> ChildNames(const IXMLDOMNode& node) {
        std::vector<std::string> names;
        IXMLDOMNodeList children = node.childNodes();
        for (long i = 0; i < children.length(); ++i) names.push_back(children.item(i).nodeName());
        return names;
    }
    static long Count(const IXMLDOMDocument& document, const char* xpath) {
        IXMLDOMNodeList nodes = document.selectNodes(xpath);
        // Without a node list the result is -1, so a check that expects 0 matches cannot pass on a
        // query that gave no answer.
        return nodes ? nodes.length() : -1;
    }
    // A validation of the file against the schema beside the programs: 0 when valid.
    static long Validate(const std::string& file) {
        IXMLDOMSchemaCollection schemas = IXMLDOMSchemaCollection::Create();
        EXPECT_EQ(schemas.add("", BesideTestProgram("UmlaraSchema.xml").c_str()), S_OK) << schemas.lastError();
        // The file is read again from disk, so the schema is held against what was written. The
        // schemas are attached after the load, which therefore only parses; the verdict comes from
        // validate().
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        EXPECT_TRUE(document.load(file.c_str()));
        document.putref_schemas(schemas);
        return document.validate().errorCode();
    }
    TempFolder folder_;
};

// A new model has no file name of its own, yet the document names one: FileName and the model
// attributes of both top packages hold the path passed to toXML.
TEST_F(ModelXml, EmptyModel_TheFrameWithEveryContainer) {
    CMModel* model = CMModel::newModel();
    const std::string file = path("empty.xml");
    IXMLDOMDocument document = exported(model, "empty.xml");
    IXMLDOMElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "Model");
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"FileName", "CodePage", "phase", "Version_no"}));
    EXPECT_EQ(Attribute(root, "FileName"), file);
    EXPECT_EQ(Attribute(root, "phase"), "0");
    EXPECT_EQ(Attribute(root, "Version_no"), "6");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Category", "StateModels", "ComCategory"}));
    IXMLDOMNode category = root.firstChild();
    EXPECT_EQ(AttributeNames(category), (std::vector<std::string>{"ClassType", "Documentation", "Name", "OID",
                                                                  "StereoType", "model", "Parent", "statemodel",
                                                                  "statemodel_id"}));
    EXPECT_EQ(ChildNames(category),
              (std::vector<std::string>{"Associations", "Categories", "ClassDiagrams", "Classes", "Generalizations",
                                        "ScenarioDiagrams", "UseCaseDiagrams", "UseCases"}));
    EXPECT_EQ(Count(document, "/Model/Category/*/*"), 0) << "all eight are empty";
    EXPECT_EQ(Attribute(category, "model"), file);
    EXPECT_EQ(Attribute(category, "Parent"), "0");
    EXPECT_EQ(Attribute(category, "Name"), "Root");
    EXPECT_EQ(Count(document, "/Model/StateModels/*"), 0);
    IXMLDOMNode components = root.lastChild();
    EXPECT_EQ(ChildNames(components),
              (std::vector<std::string>{"ComCategories", "ComDependecies", "ComDiagrams", "ComElements"}));
    EXPECT_EQ(Count(document, "/Model/ComCategory/*/*"), 0);
    EXPECT_EQ(Attribute(components, "model"), file);
    EXPECT_EQ(Attribute(components, "Parent"), "0");
    // The path in the document must not reach the model: a model that took it over would write its
    // next save into the XML file.
    EXPECT_EQ(model->getFileName(), "") << "the model keeps its own file name";

    model->saveAs(path("empty.kmd").c_str());
    EXPECT_EQ(Attribute(exported(model, "saved.xml").documentElement(), "phase"), "2");
}

// The XML is a copy of the model: a save of the model after an export writes the model's own file
// and leaves the XML as it was written.
TEST_F(ModelXml, ExportedThenSaved_TheXmlStaysAsWritten_AndTheModelFileHoldsTheModel) {
    CMModel* model = CMModel::newModel();
    const std::string modelFile = path("order.kmd"), xml = path("order.xml");
    model->saveAs(modelFile.c_str());
    // The diagram is added after this reading, so the model file lags behind the model until
    // save() runs, and only then may its bytes differ from these.
    const std::string before = ReadWholeFile(modelFile);
    model->getRootCategory()->addClassDiagram("Overview");
    model->toXML(xml.c_str(), 4);
    const std::string written = ReadWholeFile(xml);
    // rfind from position 0 can match only at the start of the text. The test stops here on a
    // mismatch, since an empty export would make the later comparison of two readings meaningless.
    ASSERT_EQ(written.rfind("<?xml", 0), 0u);
    EXPECT_EQ(model->getFileName(), modelFile.c_str());
    // save() takes no path and goes to the model's own file. Had toXML changed that name, this
    // call would write over order.xml and leave order.kmd as it was, and both checks below would
    // fail.
    model->save();
    EXPECT_EQ(ReadWholeFile(xml), written) << "the exported XML is left alone";
    EXPECT_NE(ReadWholeFile(modelFile), before) << "the model file holds the model with its new diagram";
}

// One model goes through all four code pages, so the encoding is chosen at each export and not
// when the model is made. With 932 the first line names Shift-JIS, while the CodePage attribute
// still gives the number.
TEST_F(ModelXml, Declaration_NamesTheEncodingOfTheHostsCodePage) {
    struct Case {
        int codePage;
        const char* encoding;
    } cases[] = {{1252, "ISO-8859-15"}, {1253, "ISO-8859-7"}, {932, "Shift-JIS"}, {1250, "ISO-8859-2"}};
    CMModel* model = CMModel::newModel();
    for (const Case& c : cases) {
        CMModel::setCodePage(c.codePage);
        IXMLDOMDocument document = exported(model, "coded.xml");
        const std::string text = ReadWholeFile(path("coded.xml"));
        EXPECT_EQ(text.substr(0, text.find('\n')), "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?>");
        EXPECT_EQ(Attribute(document.documentElement(), "CodePage"), std::to_string(c.codePage));
    }
}

TEST_F(ModelXml, UnknownDomVersion_ThrowsAnInvalidPointerAndWritesNothing) {
    CMModel* model = CMModel::newModel();
    for (int version : {5, 0, 2}) {
        const std::string file = path(("v" + std::to_string(version) + ".xml").c_str());
        try {
            model->toXML(file.c_str(), version);
            // Reached only when toXML returns; the check in the catch block runs only on a throw
            // and could not notice that there was none.
            ADD_FAILURE() << "nothing thrown for " << version;
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), static_cast<HRESULT>(0x80004003u));
        }
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(model->getFileName(), "") << "the model keeps its own file name";
    }
    // A target that cannot be written: the DOM's failure, and no file.
    const std::string unwritable = path("missing folder/x.xml");
    EXPECT_THROW(model->toXML(unwritable.c_str(), 3), _com_error);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    // Outside an export there is no document to write into.
    try {
        model->getRootCategory()->toXML(IXMLDOMElement());
        ADD_FAILURE() << "nothing thrown outside an export";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), static_cast<HRESULT>(0x80004003u));
    }
}

TEST_F(ModelXml, EveryElementKind_AttributesInTheOrderWritten) {
    SampleModel s = BuildSampleModel();
    IXMLDOMDocument document = exported(s.model, "sample.xml");
    // These five attributes open the list of every kind in the table below, and with() appends
    // what the kind adds. So with({"category", "Type"}) expects seven names, with category as the
    // sixth.
    const std::vector<std::string> common{"ClassType", "Documentation", "Name", "OID", "StereoType"};
    auto with = [&](std::vector<std::string> own) {
        std::vector<std::string> all = common;
        all.insert(all.end(), own.begin(), own.end());
        return all;
    };
    // Class, use case and scenario diagrams put these four after the common five and before their
    // own, which makes 5 + 4 + 1 = 10 names for ClassDiagram. StateActivityDiagram goes without
    // them.
    const std::vector<std::string> diagram{"ObjectType", "UseCaseName", "ViewType", "Visible"};
    auto withDiagram = [&](std::vector<std::string> own) {
        std::vector<std::string> all = diagram;
        all.insert(all.end(), own.begin(), own.end());
        return with(all);
    };
    const std::vector<std::string> classPart{"Abstract", "category", "Persistance", "Statemodel",
                                             "Singlton", "statemodel_id", "Type",    "Visibility"};
    // Some paths are narrower than the element name. A transition has a child named Action too,
    // and the step through Actions keeps it out; a placeholder carries ClassType alone, and the
    // filter on Event passes over it. Spellings such as Suplier and ComDependecies are part of the
    // document and are compared letter for letter.
    struct Case {
        const char* xpath;
        std::vector<std::string> attributes;
        std::vector<std::string> children;
    } cases[] = {
        {"//Association", with({"category", "Type"}), {"RoleA", "RoleB"}},
        {"//RoleA", with({"Aggregate", "Cardinality", "Containment", "Navigable", "association", "class"}), {}},
        {"//Classes/Class", with(classPart),
         {"Attributes", "GeneralizationRefs", "Operations", "RoleRefs", "SpecializationRefs"}},
        {"//Attribute", with({"InitValue", "class", "Scope", "Static", "Type"}), {}},
        {"//Operation", with({"Condition", "class", "Postcondition", "Precondition", "ReturnType", "Scope",
                              "Semantics", "Virtual"}),
         {"CParameters"}},
        {"//CParameter", with({"Const", "Initial", "Type"}), {}},
        {"//Generalizations/Generalization", with({"category", "DrivedClass", "SuperClass", "Visibilty"}), {}},
        {"//UseCase", with(classPart),
         {"Attributes", "GeneralizationRefs", "Operations", "RoleRefs", "SpecializationRefs", "ClassDiagrams",
          "ScenarioDiagrams", "UseCaseDiagrams"}},
        {"//ClassDiagram", withDiagram({"category"}),
         {"AssociationRefs", "CategoryRefs", "ClassRefs", "GeneralizationRefs", "UseCaseRefs"}},
        {"//UseCaseDiagram", withDiagram({"category"}),
         {"AssociationRefs", "CategoryRefs", "ClassRefs", "GeneralizationRefs", "UseCaseRefs"}},
        {"//ScenarioDiagram", withDiagram({"category", "Type"}), {"Messages", "ScenarioObjects"}},
        {"//Message", with({"Frequency", "Grade", "OptionName", "OptionNo", "Diagram", "Receiver",
                            "ReceiverOperation", "Sender", "SenderOperation", "synchronization"}),
         {}},
        {"//ScenarioObject", with({"category", "class", "Diagram", "Persistance", "Type"}),
         {"RcvMessages", "SndMessages"}},
        {"//StateModel", with({"LocalStereotype", "model", "Owner"}),
         {"Activities", "Decisions", "ObjectFlows", "ObjectInsts", "StateActivityDiagrams", "States", "SwimLanes",
          "Synchronizations"}},
        {"//State", with({"statemodel", "swimlane", "SubStateModel", "history", "Type"}), {"Transitions", "Actions"}},
        {"//Activity", with({"statemodel", "swimlane", "SubStateModel"}), {"Transitions", "Actions"}},
        {"//Decision", with({"statemodel", "swimlane"}), {"Transitions"}},
        {"//Synchronization", with({"statemodel", "swimlane", "horizontal"}), {"Transitions"}},
        {"//Transition", with({"Client", "ClientType", "statemodel", "Suplier"}), {"Action", "Event"}},
        {"//Actions/Action", with({"Arguments", "Target", "Type"}), {"OnEvent", "SendEvent"}},
        {"//OnEvent[@ClassType='Event']", with({"Arguments", "Condition"}), {}},
        {"//SwimLane", with({"statemodel", "class"}), {}},
        {"//ObjectInstance", with({"MultipleInstances", "class", "Persistence", "state", "statemodel"}), {}},
        {"//ObjectFlow", with({"Client", "statemodel", "Suplier"}), {}},
        {"//StateActivityDiagram", with({"diagram_type", "statemodel", "Visible"}),
         {"ActivityRefs", "DecisionRefs", "ObjectFlowRefs", "ObjectInstRefs", "StateRefs", "SwimLaneRefs",
          "SynchronizationRefs"}},
        {"//ComCategory", with({"model", "Parent"}), {"ComCategories", "ComDependecies", "ComDiagrams", "ComElements"}},
        {"//ComElement", with({"comcategory", "type"}), {"AssignedClassesRefs"}},
        {"//ComDependency", with({"comcategory", "SourceComponent", "TargetComponent"}), {}},
        {"//ComDiagram", with({"comcategory"}), {"ComCategoryRefs", "ComDependecyRefs", "ComElementRefs"}},
    };
    for (const Case& c : cases) {
        IXMLDOMNode node = document.selectSingleNode(c.xpath);
        // A kind that the sample model lacks stops the test here, so a new row in the table needs
        // such an element in BuildSampleModel. Only the first match in the document is compared.
        ASSERT_TRUE(node) << c.xpath;
        EXPECT_EQ(AttributeNames(node), c.attributes) << c.xpath;
        EXPECT_EQ(ChildNames(node), c.children) << c.xpath;
    }
}

TEST_F(ModelXml, ReferencesPlaceholdersAndValueForms) {
    SampleModel s = BuildSampleModel();
    s.customer->addAttribute("since")->setStatic(true);
    // Where char is signed, 255 becomes -1, and the export writes it as a number, not as a
    // character. The check on Visibility below relies on this.
    s.vip->setVisibility(static_cast<char>(255));
    IXMLDOMDocument document = exported(s.model, "sample.xml");
    // The generalization is written once in full and pointed at by its OID from both ends: the
    // subclass lists it under GeneralizationRefs, the superclass under SpecializationRefs. The
    // three places must carry the same number.
    const std::string vipIsCustomer = std::to_string(s.vipIsCustomer->getOID());
    EXPECT_EQ(Count(document, ("//Generalizations/Generalization[@OID='" + vipIsCustomer + "']").c_str()), 1);
    EXPECT_EQ(Count(document, ("//Class[@Name='Vip Customer']/GeneralizationRefs/GeneralizationRef[@ID='" +
                               vipIsCustomer + "']").c_str()), 1);
    EXPECT_EQ(Count(document, ("//Class[@Name='Customer']/SpecializationRefs/SpecializationRef[@ID='" +
                               vipIsCustomer + "']").c_str()), 1);
    IXMLDOMNode party = document.selectSingleNode("//Class[@Name='Party']");
    // True and false have two written forms, and the element decides which. Abstract on a class
    // and Visible on a scenario diagram use 1; Static on an attribute, history on a state and
    // Visible on a state or activity diagram use True.
    EXPECT_EQ(Attribute(party, "Abstract"), "1");
    EXPECT_EQ(Attribute(document.selectSingleNode("//Attribute[@Name='count']"), "Static"), "True");
    EXPECT_EQ(Attribute(document.selectSingleNode("//Attribute[@Name='name']"), "Static"), "False");
    EXPECT_EQ(Attribute(document.selectSingleNode("//Class[@Name='Vip Customer']"), "Visibility"), "-1");
    EXPECT_EQ(Attribute(document.selectSingleNode("//RoleA"), "ClassType"), "Role");
    EXPECT_EQ(Attribute(document.selectSingleNode("//CParameter"), "ClassType"), "Parameter");

    // The use case's diagrams stand only under it.
    EXPECT_EQ(Count(document, "//UseCase[@Name='Place Order']/UseCaseDiagrams/UseCaseDiagram"), 1);
    EXPECT_EQ(Count(document, "//UseCase[@Name='Place Order']/ScenarioDiagrams/ScenarioDiagram"), 1);
    EXPECT_EQ(Count(document, "//UseCaseDiagram"), 1);
    IXMLDOMNode useCases = document.selectSingleNode("//UseCaseDiagram");
    EXPECT_EQ(Attribute(useCases, "ViewType"), "1");
    EXPECT_EQ(Attribute(useCases, "UseCaseName"), "Place Order");
    EXPECT_EQ(Count(document, "//Category[@Name='Sales']/ClassDiagrams/ClassDiagram"), 1);

    // A transition without trigger: two placeholders.
    const std::string loop = "//State[@Name='Active']/Transitions/Transition[@Client='" +
                             std::to_string(s.active->getOID()) + "']";
    IXMLDOMNode transition = document.selectSingleNode(loop.c_str());
    ASSERT_TRUE(transition);
    EXPECT_EQ(ChildNames(transition), (std::vector<std::string>{"Action", "Event"}));
    // An absent action or event is still written, as an element whose sole attribute is ClassType
    // with the value null. Action thus stays the first child and Event the last.
    for (IXMLDOMNode placeholder : {transition.firstChild(), transition.lastChild()}) {
        EXPECT_EQ(AttributeNames(placeholder), std::vector<std::string>{"ClassType"});
        EXPECT_EQ(Attribute(placeholder, "ClassType"), "null");
    }
    // Client and Suplier hold OIDs, which do not tell what kind of element they point to, so
    // ClientType names the kind of the client end, here a Decision.
    IXMLDOMNode checking = document.selectSingleNode(
        ("//Transition[@OID='" + std::to_string(s.checking->getOID()) + "']").c_str());
    EXPECT_EQ(Attribute(checking, "ClientType"), "Decision");
    EXPECT_EQ(Attribute(checking, "Suplier"), std::to_string(s.active->getOID()));
    EXPECT_EQ(Attribute(checking.firstChild(), "Name"), "notify");
    EXPECT_EQ(Attribute(checking.firstChild().firstChild(), "ClassType"), "null") << "no on-event";
    EXPECT_EQ(Attribute(checking.firstChild().lastChild(), "ClassType"), "Event");
    EXPECT_EQ(Attribute(document.selectSingleNode("//State[@Name='Active']"), "history"), "True");
    IXMLDOMNode activityDiagram = document.selectSingleNode("//StateActivityDiagram[@diagram_type='1']");
    EXPECT_EQ(Attribute(activityDiagram, "Visible"), "True");
    EXPECT_EQ(Attribute(document.selectSingleNode("//ScenarioDiagram"), "Visible"), "1");
    IXMLDOMNode consumes = document.selectSingleNode(
        ("//ObjectFlow[@OID='" + std::to_string(s.consumes->getOID()) + "']").c_str());
    EXPECT_EQ(Attribute(consumes, "Suplier"), std::to_string(s.orderInstance->getOID()));
    EXPECT_EQ(Attribute(consumes, "Client"), std::to_string(s.ship->getOID()));
    EXPECT_EQ(Attribute(document.selectSingleNode("//StateModel"), "model"), path("sample.xml"));
    // Without a state model the attribute is still written, as 0; with one it holds the state
    // model's OID. XML names are case-sensitive, so the package's statemodel and the class's
    // Statemodel are different names.
    EXPECT_EQ(Attribute(document.selectSingleNode("//Category[@Name='Sales']"), "statemodel"), "0");
    EXPECT_EQ(Attribute(document.selectSingleNode("//Classes/Class[@Name='Customer']"), "Statemodel"),
              std::to_string(s.lifecycle->getOID()));
    EXPECT_EQ(Count(document, "//ComElement[@Name='Order Service']/AssignedClassesRefs/AssignedClassesRef"), 2);
}

TEST_F(ModelXml, AStateModelWithoutOwnerWritesNoOwner) {
    // A class's state model known only by its stored OID stays in the model when the class goes.
    CMModel* model = CMModel::newModel();
    NamedClass(model->getRootCategory(), "C")->GetStateModel();
    model->saveAs(path("owned.kmd").c_str());
    model->close();
    model = CMModel::openModel(path("owned.kmd").c_str(), 1);
    ASSERT_NE(model, nullptr);
    model->getRootCategory()->deleteClass(model->getRootCategory()->findClass("C"));
    ASSERT_EQ(model->GetStateModelsCount(), 1);
    IXMLDOMDocument document = exported(model, "free.xml");
    IXMLDOMNode stateModel = document.selectSingleNode("//StateModel");
    ASSERT_TRUE(stateModel);
    // The attribute is left out altogether, not written as 0, and the schema has to allow that,
    // which the validation below confirms.
    EXPECT_EQ(Attribute(stateModel, "Owner"), "(none)");
    EXPECT_EQ(Attribute(stateModel, "model"), path("free.xml"));
    EXPECT_EQ(Validate(path("free.xml")), 0);
}

TEST_F(ModelXml, DiagramsOfAUseCaseThatIsGoneAreWrittenUnderThePackage) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CString renamedName("Renamed"), deletedName("Deleted");
    CMUseCase* renamed = root->addUseCase(&renamedName);
    CMUseCase* deleted = root->addUseCase(&deletedName);
    // A diagram made through a use case is held by the package and tied to the use case by name.
    // The export places it under the use case of that name and, when there is none, in the
    // package's own container, so the diagram is not lost.
    renamed->addClassDiagram("Of Renamed");
    deleted->addScenarioDiagram("Of Deleted", 0);
    deleted->addUseCaseDiagram("Also Of Deleted");
    renamed->setName("Now Else");  // a plain rename leaves the diagram on the old name
    // Deleting the use case leaves its diagrams in the package, still carrying the old use case
    // name.
    root->deleteUseCase(deleted);
    IXMLDOMDocument document = exported(model, "orphans.xml");
    EXPECT_EQ(Count(document, "/Model/Category/ClassDiagrams/ClassDiagram[@Name='Of Renamed']"), 1);
    EXPECT_EQ(Count(document, "/Model/Category/ScenarioDiagrams/ScenarioDiagram[@Name='Of Deleted']"), 1);
    EXPECT_EQ(Count(document, "/Model/Category/UseCaseDiagrams/UseCaseDiagram[@Name='Also Of Deleted']"), 1);
    EXPECT_EQ(Count(document, "//UseCase//ClassDiagram"), 0);
}

TEST_F(ModelXml, RoundTrips_ByteForByteAndValid) {
    SampleModel s = BuildSampleModel();
    // In an attribute value < and & must be escaped, and so must a quote that matches the
    // delimiter; the name has to come back unchanged after loading.
    CString awkward("a<b & \"c\" 'd'");
    NamedClass(s.billing, "")->setName(awkward);
    // An XML parser turns a literal line break or tab in an attribute value into blanks, so these
    // characters survive only when they are written as character references.
    s.order->setDocumentation("line one\r\nline two\ttab");
    const std::string first = path("first.xml");
    const std::string second = path("second.xml");
    s.model->toXML(first.c_str(), 4);
    // Version 3 writes over the file that version 4 made, so bytes holds the output of version 3.
    // The second file comes from version 4, and the comparison thus covers both versions.
    s.model->toXML(first.c_str(), 3);
    const std::string bytes = ReadWholeFile(first);
    s.model->toXML(second.c_str(), 4);
    // The two documents may differ in one point: each names its own path, in FileName and in the
    // model attributes. The expected text is therefore the first document with its path replaced
    // by the second's.
    EXPECT_EQ(ReadWholeFile(second), [&] {
        std::string expected = bytes;
        for (size_t at = expected.find(first); at != std::string::npos; at = expected.find(first, at + 1))
            expected.replace(at, first.size(), second);
        return expected;
    }()) << "two exports write the same document";

    IXMLDOMDocument document = IXMLDOMDocument::Create();
    ASSERT_TRUE(document.load(first.c_str()));
    EXPECT_EQ(Attribute(document.selectSingleNode("//Category[@Name='Billing']/Classes/Class[2]"), "Name"),
              "a<b & \"c\" 'd'");
    EXPECT_EQ(Attribute(document.selectSingleNode("//Operation[@Name='order']"), "Documentation"),
              "line one\r\nline two\ttab");
    const std::string resaved = path("resaved.xml");
    ASSERT_EQ(document.save(resaved.c_str()), S_OK);
    EXPECT_EQ(ReadWholeFile(resaved), bytes) << "loading and saving through the DOM changes no byte";

    EXPECT_EQ(Validate(first), 0);
    CMModel::setCodePage(1253);
    s.model->toXML(second.c_str(), 4);
    EXPECT_EQ(Validate(second), 0);

    // One element without a required attribute does not validate.
    IXMLDOMElement cls(document.selectSingleNode("//Classes/Class"));
    // The checks that must fail show that the schema is really applied; a validation that accepts
    // everything would pass the checks for 0 above.
    ASSERT_EQ(cls.removeAttribute("Visibility"), S_OK);
    ASSERT_EQ(document.save(resaved.c_str()), S_OK);
    EXPECT_NE(Validate(resaved), 0);
    // The attribute is put back first, so that the next failure is due to the changed placeholder
    // and not to the missing attribute.
    IXMLDOMElement(document.selectSingleNode("//Classes/Class")).setAttribute("Visibility", "0");
    IXMLDOMElement placeholder(document.selectSingleNode("//Transition/Event[@ClassType='null']"));
    placeholder.setAttribute("ClassType", "Action");
    ASSERT_EQ(document.save(resaved.c_str()), S_OK);
    EXPECT_NE(Validate(resaved), 0) << "an event is no action";
}

TEST_F(ModelXml, ModelFileRoundTripKeepsTheXml) {
    SampleModel s = BuildSampleModel();
    const std::string file = path("model.kmd");
    s.model->saveAs(file.c_str());
    const std::string kmd = ReadWholeFile(file);
    s.model->toXML(path("before.xml").c_str(), 4);
    s.model->close();
    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    // Nothing was changed since the model was opened, so save() has to write the same bytes again;
    // a difference means that reading lost or reordered something.
    model->save();
    EXPECT_EQ(ReadWholeFile(file), kmd);
    model->toXML(path("before.xml").c_str(), 4);
    const std::string once = ReadWholeFile(path("before.xml"));
    // Both exports go to one path, so the paths inside the documents are equal and the bytes can
    // be compared directly, without the replacement made in the test above.
    model->toXML(path("before.xml").c_str(), 4);
    EXPECT_EQ(ReadWholeFile(path("before.xml")), once);
}

}  // namespace
