// How the readers turn texts into values, which elements they leave out, and how references that
// point forward, nowhere or at the wrong kind of element are resolved.
#include "xml_import_fixture.h"

#include <functional>

namespace {

// Takes one written model, changes a single attribute or node in it, and checks what the import
// makes of the result. The changed document goes one of two ways: read() takes it directly and
// skips the schema, while import() takes a saved file, validates it and gives 0 on success. Both
// close the process's model and fill model_ anew, so an element pointer from an earlier case must
// not be used after them. Tests that need another shape build their own model, write it and close
// it before importing.
class XmlImportReading : public XmlImportTest {
public:
    void SetUp() override {
        XmlImportTest::SetUp();
        // writtenSample() closes the model it wrote, so a test body is free to start a model of
        // its own with CMModel::newModel().
        path_ = writtenSample();
    }
    // The file stays as first written: tests save their changed documents under other names, so a
    // loop can load it again for each case.
    std::string path_;
};

// Gives flags the same text form as numbers and strings, so that one table can hold them all.
std::string Flag(bool value) { return value ? "1" : "0"; }

// ---- Conversions ----

struct Conversion {
    const char* xpath;
    const char* attribute;
    const char* text;
    // Gets the fixture rather than an element, because read() makes a new model for each case and
    // the element can be looked up only afterwards.
    std::function<std::string(XmlImportReading*)> stored;
    const char* expected;
};

// Shows that the attributes do not share one rule for truth: "Abstract" is a number where anything
// tested but 0 counts, while "Static" and "MultipleInstances" accept just the exact text "True".
// The cases go through read(), so the conversion is tested whatever the schema would permit.
TEST_F(XmlImportReading, TextsAreConvertedAsEachAttributeIsWritten) {
    auto abstract = [](XmlImportReading* t) { return Flag(t->classNamed("Party")->getAbstract()); };
    // Place 0 has to be the attribute "name", the one the XPath of these cases changes.
    auto isStatic = [](XmlImportReading* t) {
        CMClass* customer = t->classNamed("Customer");
        return Flag(customer->getAttributeAt(0)->getStatic());
    };
    // The unchanged sample gives 1 here, so a 0 proves that the text was read and taken as false.
    auto multiple = [](XmlImportReading* t) {
        return std::to_string(t->orderFlow()->FindObjectInst(CString("Order"))->GetMultipleInstances());
    };
    // The phase passes through NumberOf, which makes 0 of the empty text instead of failing.
    auto phase = [](XmlImportReading* t) { return std::to_string(t->model_->getPhase()); };
    // A line feed without a carriage return before it gets one, and an existing pair is kept. In
    // "\na\r\n\nb\n" the first, third and fourth line feeds are bare, so the result is
    // "\r\na\r\n\r\nb\r\n", with the second break unchanged.
    auto documentation = [](XmlImportReading* t) { return t->classNamed("Party")->getDocumentation().str(); };
    const Conversion cases[] = {
        {"//Class[@Name='Party']", "Abstract", "2", abstract, "1"},
        {"//Class[@Name='Party']", "Abstract", "0", abstract, "0"},
        {"//Attribute[@Name='name']", "Static", "true", isStatic, "0"},
        {"//Attribute[@Name='name']", "Static", "True", isStatic, "1"},
        {"//ObjectInstance[@Name='Order']", "MultipleInstances", "False", multiple, "0"},
        {"//ObjectInstance[@Name='Order']", "MultipleInstances", "true", multiple, "0"},
        {"//ObjectInstance[@Name='Order']", "MultipleInstances", "1", multiple, "0"},
        {"//ObjectInstance[@Name='Order']", "MultipleInstances", "True", multiple, "1"},
        {"/Model", "phase", "", phase, "0"},
        {"/Model", "phase", "2", phase, "2"},
        {"//Class[@Name='Party']", "Documentation", "a\nb", documentation, "a\r\nb"},
        {"//Class[@Name='Party']", "Documentation", "a\r\nb", documentation, "a\r\nb"},
        {"//Class[@Name='Party']", "Documentation", "\na\r\n\nb\n", documentation, "\r\na\r\n\r\nb\r\n"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " \"" + c.text + "\"");
        // Loaded again for each case, or the change made by one row would still be there for the
        // next.
        IXMLDOMDocument document = Loaded(path_);
        Set(document, c.xpath, c.attribute, c.text);
        read(document);
        EXPECT_EQ(c.stored(this), c.expected);
    }
}

// A parser turns a raw line break inside an attribute value into a blank, so breaks come through a
// file only if saving writes them as character references. This takes the whole way: save, load,
// validate, read. Only then is the carriage return added after "one".
TEST_F(XmlImportReading, DocumentationWithBothKindsOfLineBreakSurvivesTheFile) {
    IXMLDOMDocument document = Loaded(path_);
    Set(document, "//Class[@Name='Party']", "Documentation", "one\ntwo\r\nthree");
    ASSERT_EQ(import(saved(document, "breaks.xml")), 0);
    EXPECT_EQ(classNamed("Party")->getDocumentation(), "one\r\ntwo\r\nthree");
}

// ---- Elements without what their reader reads ----

TEST_F(XmlImportReading, ElementWithoutAnAttributeOrListItsReaderReads_IsLeftOut) {
    struct Missing {
        const char* what;
        std::function<void(const IXMLDOMDocument&)> remove;
        std::function<bool(XmlImportReading*)> leftOut;
    };
    auto removeAttribute = [](const char* xpath, const char* name) {
        // Captures by value because the returned function runs long after removeAttribute has
        // returned. The result is checked so that a removal that fails shows up here, not as a
        // case run on an unchanged document.
        return [=](const IXMLDOMDocument& d) { EXPECT_EQ(At(d, xpath).removeAttribute(name), S_OK); };
    };
    const Missing cases[] = {
        {"a class without \"Abstract\"", removeAttribute("//Class[@Name='Party']", "Abstract"),
         [](XmlImportReading* t) { return !t->classNamed("Party") && t->classNamed("Customer"); }},
        {"an attribute without \"Static\"", removeAttribute("//Attribute[@Name='name']", "Static"),
         [](XmlImportReading* t) {
             CMClass* c = t->classNamed("Customer");
             // With "name" gone, "count" moves up to place 0.
             return c->getAttributesCount() == 1 && c->getAttributeAt(0)->getName() == "count";
         }},
        {"an operation without its parameter list",
         [](const IXMLDOMDocument& d) {
             // Counts on the parameter list being the operation's first child node. The list
             // itself is removed, which is not the same as an operation with an empty list.
             IXMLDOMElement operation = At(d, "//Operation[@Name='order']");
             operation.removeChild(operation.firstChild());
         },
         [](XmlImportReading* t) { return t->classNamed("Customer")->getOperationsCount() == 0; }},
        {"a state model without \"Owner\"", removeAttribute("//StateModel[@Name='Customer State Machine Model']", "Owner"),
         [](XmlImportReading* t) { return t->model_->GetStateModelsCount() == 1 && t->orderFlow(); }},
        {"a transition without \"ClientType\"", removeAttribute("//State[@Name='State 1']/Transitions/Transition", "ClientType"),
         [](XmlImportReading* t) {
             // State 1 loses its transition, while the two of Active, in the same state model,
             // must stay.
             return t->lifecycle()->FindState(CString("State 1"))->GetTransitionsCount() == 0 &&
                    t->lifecycle()->FindState(CString("Active"))->GetTransitionsCount() == 2;
         }},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.what);
        IXMLDOMDocument document = Loaded(path_);
        c.remove(document);
        read(document);
        EXPECT_TRUE(c.leftOut(this));
    }
}

// ---- References ----

TEST_F(XmlImportReading, TransitionFromASourceNeverImported_IsLeftOutWithoutAWord) {
    for (const char* attribute : {"statemodel", "Suplier"}) {
        SCOPED_TRACE(attribute);
        IXMLDOMDocument document = Loaded(path_);
        // No element in the file has this OID, so the map has no entry for it and Translate gives
        // 0. Validation does not catch such a reference, as the import below still returns 0.
        Set(document, "//State[@Name='State 1']/Transitions/Transition", attribute, "999999");
        ASSERT_EQ(import(saved(document, "unmapped.xml")), 0);
        EXPECT_EQ(lifecycle()->FindState(CString("State 1"))->GetTransitionsCount(), 0);
        EXPECT_EQ(lifecycle()->FindState(CString("Active"))->GetTransitionsCount(), 2);
        EXPECT_TRUE(presenter_->boxes().empty());
    }
}

// The target's OID is left as it was; only the kind stated for it is changed. A reference must
// match in both, and a mismatch costs the transition but not the elements at its ends.
TEST_F(XmlImportReading, TransitionWhoseClientTypeDoesNotFitItsTarget_IsDropped) {
    IXMLDOMDocument document = Loaded(path_);
    Set(document, "//Activity[@Name='Activity 1']/Transitions/Transition", "ClientType", "Decision");
    ASSERT_EQ(import(saved(document, "wrong kind.xml")), 0);
    EXPECT_EQ(orderFlow()->FindActivity(CString("Activity 1"))->GetTransitionsCount(), 0);
    EXPECT_TRUE(orderFlow()->FindActivity(CString("Ship")));
    EXPECT_EQ(lifecycle()->FindState(CString("Active"))->GetTransitionsCount(), 2);
}

TEST_F(XmlImportReading, ObjectFlowToAnObjectInstanceLaterInTheFile_Resolves) {
    IXMLDOMDocument document = Loaded(path_);
    // Checks the premise first: selectNodes gives nodes in document order, so "ObjectFlows" at
    // place 0 means the flows really stand before the instances they refer to. Were the order the
    // other way round, the test would pass without a forward reference.
    IXMLDOMNodeList order = document.selectNodes(
        "//StateModel[@Name='Place Order State Machine Model']/*[self::ObjectFlows or self::ObjectInsts]");
    ASSERT_TRUE(order && order.length() == 2);
    EXPECT_EQ(order.item(0).nodeName(), "ObjectFlows");
    ASSERT_EQ(import(path_), 0);
    CMStateModel* flows = orderFlow();
    ASSERT_EQ(flows->GetObjectFlowsCount(), 2);
    EXPECT_EQ(flows->GetObjectFlowAt(0)->getName(), "produces");
    // The two flows cover both directions: "produces" has the object instance as its target, the
    // second has it as its source.
    EXPECT_EQ(flows->GetObjectFlowAt(0)->GetSourceElement()->getName(), "Activity 1");
    EXPECT_EQ(flows->GetObjectFlowAt(0)->GetTargetElement()->getName(), "Order");
    EXPECT_EQ(flows->GetObjectFlowAt(1)->GetSourceElement()->getName(), "Order");
    EXPECT_EQ(flows->GetObjectFlowAt(1)->GetTargetElement()->getName(), "Ship");
}

// Front comes before Back in the file, so its diagram asks for "Late" before the package that
// holds the class has been read. The class is then made in the root package, and reaching Back
// later neither moves it nor makes a second one.
TEST_F(XmlImportReading, ClassDiagramShowingAClassOfALaterPackage_MakesItInTheRootWhereItStays) {
    CMModel* model = CMModel::newModel();
    ASSERT_TRUE(model);
    CMCategory* root = model->getRootCategory();
    CString frontName("Front");
    CString backName("Back");
    CMCategory* front = root->addNewCategory(&frontName);
    CMCategory* back = root->addNewCategory(&backName);
    CString lateName("Late");
    CMClass* late = back->addNewClass(&lateName, 0);
    late->addAttribute("when")->setType("CTime");
    front->addClassDiagram("Shop")->insertClass(late);
    // Taken now because the element belongs to the model, which is closed before the import.
    const std::string fileOid = std::to_string(late->getOID());
    const std::string path = written(model, "later.xml");
    model->close();

    ASSERT_EQ(import(path), 0);
    CMCategory* importedRoot = model_->getRootCategory();
    CMClass* imported = importedRoot->findClass(CString("Late"));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->getCategory(), importedRoot);
    EXPECT_EQ(imported->getAttributesCount(), 1);
    CMCategory* importedBack = importedRoot->findCategory(CString("Back"));
    ASSERT_TRUE(importedBack);
    EXPECT_EQ(importedBack->getClassesCount(), 0);
    CMClassDiagram* shop = importedRoot->findClassDiagramAll(CString("Shop"));
    ASSERT_TRUE(shop && shop->getClassesCount() == 1);
    EXPECT_EQ(shop->getClassAt(0), imported);
    CString mapped;
    // The file's OID must lead to this one class, so that later references to it resolve to the
    // same element the diagram shows.
    ASSERT_TRUE(map_->Lookup(fileOid.c_str(), mapped));
    EXPECT_EQ(mapped.str(), std::to_string(imported->getOID()));
}

// ---- Elements the library refuses or that resolve to nothing: left out ----

TEST_F(XmlImportReading, GeneralizationTheLibraryRefuses_IsLeftOut) {
    CMModel* model = CMModel::newModel();
    ASSERT_TRUE(model);
    CMCategory* root = model->getRootCategory();
    CString p("Parent");
    CString c("Child");
    CMClass* parent = root->addNewClass(&p, 0);
    CMClass* child = root->addNewClass(&c, 0);
    root->addGeneralization(parent, child)->setName("is a");
    const std::string path = written(model, "generalization.xml");
    model->close();

    struct Refusal {
        const char* what;
        std::function<void(const IXMLDOMDocument&)> change;
        int kept;
    };
    // The copy is appended behind the original, so the original is read first and is the one that
    // stays. With the ends swapped, Child becomes the superclass of its own superclass, which
    // closes a cycle.
    auto copied = [](bool swapped) {
        return [=](const IXMLDOMDocument& d) {
            IXMLDOMElement original = At(d, "//Generalization");
            IXMLDOMElement copy(original.cloneNode(true));
            if (swapped) {
                // Both values come from the original: reading the second from the copy would give
                // back what this line has just written.
                copy.setAttribute("SuperClass", original.getAttribute("DrivedClass"));
                copy.setAttribute("DrivedClass", original.getAttribute("SuperClass"));
            }
            original.parentNode().appendChild(copy);
        };
    };
    const Refusal cases[] = {
        {"a duplicate", copied(false), 1},
        {"a cycle", copied(true), 1},
        {"an end not in the file", [](const IXMLDOMDocument& d) { Set(d, "//Generalization", "SuperClass", "424242"); }, 0},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.what);
        IXMLDOMDocument document = Loaded(path);
        r.change(document);
        ASSERT_EQ(import(saved(document, "refused.xml")), 0);
        CMCategory* importedRoot = model_->getRootCategory();
        ASSERT_EQ(importedRoot->getGeneralizationsCount(), r.kept);
        // The case with the unknown end keeps none, so there is no place 0 to look at.
        if (r.kept) {
            EXPECT_EQ(importedRoot->getGeneralizationAt(0)->getName(), "is a");
        }
        // The derived class counts its generalizations too, so a refused one must leave no trace
        // there either.
        EXPECT_EQ(classNamed("Child")->getGeneralizationsCount(), r.kept);
    }
}

TEST_F(XmlImportReading, SiblingOfAPackageNamedWithTheEmptyText_IsLeftOut) {
    CMModel* model = CMModel::newModel();
    ASSERT_TRUE(model);
    CString a("A");
    CString b("B");
    CString inA("In A");
    CString inB("In B");
    model->getRootCategory()->addNewCategory(&a)->addNewClass(&inA, 0);
    model->getRootCategory()->addNewCategory(&b)->addNewClass(&inB, 0);
    const std::string path = written(model, "packages.xml");
    model->close();
    IXMLDOMDocument document = Loaded(path);
    Set(document, "//Category[@Name='A']", "Name", "");
    ASSERT_EQ(import(saved(document, "unnamed.xml")), 0);
    CMCategory* root = model_->getRootCategory();
    ASSERT_EQ(root->getCategoriesCount(), 1);
    EXPECT_EQ(root->getCategoryAt(0)->getName(), "");
    // "In A" shows that the package kept is the first of the two, and "In B" that the contents of
    // the other went with it and did not end up elsewhere.
    EXPECT_TRUE(classNamed("In A"));
    EXPECT_FALSE(classNamed("In B"));
}

TEST_F(XmlImportReading, SequenceDiagramAfterOneReallyNamedLikeThePlaceholder_IsLeftOut) {
    CMModel* model = CMModel::newModel();
    ASSERT_TRUE(model);
    model->getRootCategory()->addScenarioDiagram("t", 2);
    // Gives "Later" some content, so that the check for 0 objects below can show that nothing of
    // it was read into the diagram "t".
    CString object("x");
    model->getRootCategory()->addScenarioDiagram("Later", 2)->addScenarioObject(nullptr, &object);
    const std::string path = written(model, "placeholder.xml");
    model->close();
    ASSERT_EQ(import(path), 0);
    CMCategory* root = model_->getRootCategory();
    ASSERT_EQ(root->getScenarioDiagramsCount(), 1);
    EXPECT_EQ(root->getScenarioDiagramAt(0)->getName(), "t");
    EXPECT_EQ(root->getScenarioDiagramAt(0)->getScenarioObjectsCount(), 0);
}

// Transitions are read in a second pass over the same state model nodes, including the one that
// was left out, so that pass must cope with a model that was never made. The other state model
// keeps its transition.
TEST_F(XmlImportReading, StateModelWhoseOwnerIsNotInTheFile_IsLeftOutWithItsTransitions) {
    IXMLDOMDocument document = Loaded(path_);
    Set(document, "//StateModel[@Name='Customer State Machine Model']", "Owner", "777777");
    ASSERT_EQ(import(saved(document, "owner.xml")), 0);
    ASSERT_EQ(model_->GetStateModelsCount(), 1);
    EXPECT_TRUE(orderFlow());
    EXPECT_FALSE(classNamed("Customer")->HasStateModel());
    EXPECT_EQ(orderFlow()->FindActivity(CString("Activity 1"))->GetTransitionsCount(), 1);
}

TEST_F(XmlImportReading, ObjectFlowBetweenTwoActivities_IsLeftOut) {
    IXMLDOMDocument document = Loaded(path_);
    const _variant_t ship = At(document, "//Activity[@Name='Ship']").getAttribute("OID");
    // "produces" runs from Activity 1 to the instance "Order"; with Ship as its client, both ends
    // are activities. The temporary _bstr_t lives until the end of this statement, so the pointer
    // is valid throughout the call.
    Set(document, "//ObjectFlow[@Name='produces']", "Client", static_cast<const char*>(_bstr_t(ship)));
    ASSERT_EQ(import(saved(document, "flow.xml")), 0);
    ASSERT_EQ(orderFlow()->GetObjectFlowsCount(), 1);
    // The flow left is the one from "Order" to "Ship", which has moved up to place 0.
    EXPECT_EQ(orderFlow()->GetObjectFlowAt(0)->GetTargetElement()->getName(), "Ship");
}

// One end still resolves in each case, so the danger is a half-made message that hangs on that
// object alone.
TEST_F(XmlImportReading, MessageWithAnEndThatDoesNotResolve_IsNotMade) {
    for (const char* end : {"Sender", "Receiver"}) {
        SCOPED_TRACE(end);
        IXMLDOMDocument document = Loaded(path_);
        Set(document, "//Message[@Name='note']", end, "888888");
        ASSERT_EQ(import(saved(document, "message.xml")), 0);
        CMScenarioDiagram* ordering = model_->getRootCategory()->findScenarioDiagramAll(CString("Ordering"));
        ASSERT_TRUE(ordering);
        ASSERT_EQ(ordering->getMessagesCount(), 2);
        // Each message that an object lists as sent or received must also have its place in the
        // diagram, which the sequence number shows.
        for (int i = 0; i < ordering->getScenarioObjectsCount(); ++i) {
            CMScenarioObject* object = ordering->getScenarioObjectAt(i);
            for (int j = 0; j < object->getSndMsgsCount(); ++j) EXPECT_GE(ordering->getMsgSeqNo(object->getSndMsgAt(j)), 0);
            for (int j = 0; j < object->getRcvMsgsCount(); ++j) EXPECT_GE(ordering->getMsgSeqNo(object->getRcvMsgAt(j)), 0);
        }
        EXPECT_EQ(ordering->getScenarioObjectAt(0)->getSndMsgsCount(), 1);
    }
}

TEST_F(XmlImportReading, LanesAndObjectInstancesNamingTheirClassAndStateByName_FindThem) {
    IXMLDOMDocument document = Loaded(path_);
    // The map is keyed by the file's OIDs, so a name finds nothing there and the reader has to
    // look for the element by its name.
    Set(document, "//SwimLane[@Name='Sales Desk']", "class", "Clerk");
    Set(document, "//ObjectInstance[@Name='Order']", "class", "Invoice");
    Set(document, "//ObjectInstance[@Name='Order']", "state", "Open");
    read(document);
    CMObjectInst* order = orderFlow()->FindObjectInst(CString("Order"));
    EXPECT_EQ(order->GetClass(), classNamed("Invoice"));
    ASSERT_TRUE(order->GetState());
    EXPECT_EQ(order->GetState()->getName(), "Open");
    EXPECT_EQ(orderFlow()->FindSwimLane(CString("Sales Desk"))->GetClass(), classNamed("Clerk"));
}

// ---- Depth ----

// The element child at that place among the node's element children.
IXMLDOMNode ElementChild(const IXMLDOMNode& node, int place) {
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() == NODE_ELEMENT && place-- == 0) return child;
    }
    return IXMLDOMNode();
}

// A package chain deeper than a call stack holds frames for is read whole. No parser reads a file so
// deep, so the chain is built in the document: "Chain" holds "Inner", which holds P2 ... P10000.
TEST_F(XmlImportReading, ATenThousandDeepPackageChain_IsReadWhole) {
    CMModel* model = CMModel::newModel();
    ASSERT_TRUE(model);
    CString chain("Chain");
    CString inner("Inner");
    model->getRootCategory()->addNewCategory(&chain)->addNewCategory(&inner);
    const std::string path = written(model, "chain.xml");
    model->close();
    IXMLDOMDocument document = Loaded(path);
    IXMLDOMNode deepest = At(document, "//Category[@Name='Inner']");
    // The sub-packages' list is the same element child of every package.
    int place = 0;
    // Counts the elements that stand before the list holding "Inner"; that number is the list's
    // place in any package of the chain.
    for (IXMLDOMNode before = deepest.parentNode().previousSibling(); before; before = before.previousSibling()) {
        place += before.nodeType() == NODE_ELEMENT;
    }
    // Copied before anything is appended, so each package cloned from it starts with an empty list
    // and the clones do not grow with the depth.
    const IXMLDOMNode empty = deepest.cloneNode(true);
    for (int depth = 2; depth <= 10000; ++depth) {
        IXMLDOMElement next(empty.cloneNode(true));
        next.setAttribute("Name", ("P" + std::to_string(depth)).c_str());
        IXMLDOMNode list = ElementChild(deepest, place);
        ASSERT_TRUE(list) << depth;
        // appendChild gives back the inserted node, so the next round goes one level down: P2
        // lands in Inner, P3 in P2, and so on.
        deepest = list.appendChild(next);
    }
    read(document);
    CMCategory* package = model_->getRootCategory()->findCategory(CString("Chain"));
    ASSERT_TRUE(package);
    int depth = 0;
    // Starts at "Chain" with depth 0, so "Inner" is 1, P2 is 2 and P10000 is 10000. The walk is a
    // loop because recursion this deep could itself exhaust the stack.
    while (package->getCategoriesCount() == 1) {
        package = package->getCategoryAt(0);
        ++depth;
    }
    EXPECT_EQ(depth, 10000);
    EXPECT_EQ(package->getName(), "P10000");
}

}  // namespace
