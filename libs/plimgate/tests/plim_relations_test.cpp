// Features and relationships of an export read back from the saved model: attributes, operations
// and parameters of classifiers, generalizations, associations and component dependencies, and how
// a refused creation costs only its own element.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_export.h"

namespace {

using toolserver::ElementId;

class PlimFeaturesTest : public PlimTest {
protected:
    // The members of a list of a saved element.
    std::vector<ElementId> ListOf(const Saved& saved, ElementId owner, const char* list) const {
        return saved.reader->List(owner, list);
    }
    // The classifier at end 1 or 2 of a saved association.
    static ElementId EndOf(const Saved& saved, ElementId association, size_t end) {
        const std::vector<ElementId>& ends = saved.reader->List(association, "120");
        return ends.size() == 2 ? saved.reader->Object(ends[end - 1], "participant") : 0;
    }
    static std::vector<std::string> Names(const Saved& saved, const std::vector<ElementId>& ids) {
        std::vector<std::string> names;
        for (ElementId id : ids) names.push_back(saved.reader->Text(id, "name"));
        return names;
    }
};

TEST_F(PlimFeaturesTest, Attributes_TakeTypeVisibilityAndStatic_ByTheScopeTable) {
    CMClass* order = Class(root_, "Order");
    struct Case {
        int scope;
        int visibility;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}};
    for (const Case& c : cases) {
        CMAttribute* attribute = order->addAttribute(CString(("a" + std::to_string(c.scope)).c_str()));
        attribute->setScope(c.scope);
        attribute->setType("long");
        attribute->setStatic(c.scope == 2);
        attribute->setInitValue("7");
    }
    order->addAttribute("due::date")->setType("Date");
    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
    Saved saved = OpenSaved(SavedFile());
    const ElementId cls = Named(saved, 29, "Order");
    ASSERT_NE(cls, 0);
    const std::vector<ElementId> attributes = ListOf(saved, cls, "84");
    ASSERT_EQ(Names(saved, attributes), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", "due_date"}));
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved.reader->Short(attributes[i], "kind"), 16);
        EXPECT_EQ(saved.reader->Long(attributes[i], "106"), cases[i].visibility);
        EXPECT_EQ(saved.reader->Long(attributes[i], "104"), cases[i].scope == 2 ? 1 : 0);
        EXPECT_EQ(saved.reader->Text(attributes[i], "88"), "long");
    }
    EXPECT_EQ(saved.reader->Text(attributes[5], "88"), "Date");
}

TEST_F(PlimFeaturesTest, Operations_GetReturnParameterFirst_AndDirectionsZeroOrTwo) {
    CMClass* order = Class(root_, "Order");
    CMOperation* none = order->addOperation("a::b");
    none->setReturnType("");
    none->setScope(3);
    CMOperation* blank = order->addOperation("blank");
    blank->setReturnType(" ");
    blank->setScope(4);
    CMOperation* full = order->addOperation("total");
    full->setReturnType("Money");
    full->setScope(2);
    CMParameter* fixed = full->addNewParameter("rate::pct");
    fixed->setConst(true);
    fixed->setType("double");
    CMParameter* plain = full->addNewParameter("count");
    plain->setType("int");
    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
    Saved saved = OpenSaved(SavedFile());
    const ElementId cls = Named(saved, 29, "Order");
    const std::vector<ElementId> operations = ListOf(saved, cls, "90");
    ASSERT_EQ(Names(saved, operations), (std::vector<std::string>{"a_b", "blank", "total"}));
    EXPECT_EQ(saved.reader->Short(operations[0], "kind"), 113);
    EXPECT_EQ(saved.reader->Long(operations[0], "87"), 2);
    EXPECT_EQ(saved.reader->Long(operations[1], "87"), 0);
    EXPECT_EQ(saved.reader->Long(operations[2], "87"), 1);
    // No return type: no "ReturnParam".
    EXPECT_TRUE(ListOf(saved, operations[0], "91").empty());
    // A blank return type is one.
    const std::vector<ElementId> blankParameters = ListOf(saved, operations[1], "91");
    ASSERT_EQ(Names(saved, blankParameters), std::vector<std::string>{"ReturnParam"});
    EXPECT_EQ(saved.reader->Text(blankParameters[0], "88"), " ");
    EXPECT_EQ(saved.reader->Long(blankParameters[0], "97"), 3);
    const std::vector<ElementId> parameters = ListOf(saved, operations[2], "91");
    ASSERT_EQ(Names(saved, parameters), (std::vector<std::string>{"ReturnParam", "rate_pct", "count"}));
    EXPECT_EQ(saved.reader->Short(parameters[1], "kind"), 115);
    EXPECT_EQ(saved.reader->Text(parameters[0], "88"), "Money");
    EXPECT_EQ(saved.reader->Long(parameters[1], "97"), 0);
    EXPECT_EQ(saved.reader->Text(parameters[1], "88"), "double");
    EXPECT_EQ(saved.reader->Long(parameters[2], "97"), 2);
    EXPECT_EQ(saved.reader->Text(parameters[2], "88"), "int");
}

TEST_F(PlimFeaturesTest, UseCases_KeepNoFeatures_ButTheirRelationships) {
    CString name("Order goods");
    CMUseCase* useCase = root_->addUseCase(&name);
    useCase->addAttribute("hidden");
    useCase->addOperation("hidden");
    CString otherName("Pay");
    CMUseCase* other = root_->addUseCase(&otherName);
    root_->addGeneralization(useCase, other);
    Export();
    Saved saved = OpenSaved(SavedFile());
    EXPECT_TRUE(plimserver::ElementsOfKind(*saved.reader, saved.model, 16).empty());
    EXPECT_TRUE(plimserver::ElementsOfKind(*saved.reader, saved.model, 113).empty());
    const auto generalizations = plimserver::ElementsOfKind(*saved.reader, saved.model, 76);
    ASSERT_EQ(generalizations.size(), 1u);
    EXPECT_EQ(saved.reader->Object(generalizations[0], "83"), Named(saved, 175, "Pay"));
    EXPECT_EQ(saved.reader->Object(generalizations[0], "84"), Named(saved, 175, "Order goods"));
}

TEST_F(PlimFeaturesTest, Generalizations_AreOneElementInTheChild_WhicheverEndComesFirst) {
    // Parent before child, and child before parent.
    CMClass* base1 = Class(root_, "Base1");
    CMClass* derived1 = Class(root_, "Derived1");
    CMClass* derived2 = Class(root_, "Derived2");
    CMClass* base2 = Class(root_, "Base2");
    root_->addGeneralization(base1, derived1)->setName("is::a");
    root_->addGeneralization(base2, derived2)->setName("is::a");
    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
    Saved saved = OpenSaved(SavedFile());
    EXPECT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 76).size(), 2u);
    for (const auto& [child, parent] : {std::pair{"Derived1", "Base1"}, std::pair{"Derived2", "Base2"}}) {
        SCOPED_TRACE(child);
        const ElementId childId = Named(saved, 29, child);
        const std::vector<ElementId> relations = ListOf(saved, childId, "62");
        ASSERT_EQ(relations.size(), 1u);
        EXPECT_EQ(saved.reader->Short(relations[0], "kind"), 76);
        EXPECT_EQ(saved.reader->Text(relations[0], "name"), "is_a");
        EXPECT_EQ(saved.reader->Object(relations[0], "83"), childId);
        EXPECT_EQ(saved.reader->Object(relations[0], "84"), Named(saved, 29, parent));
        EXPECT_TRUE(ListOf(saved, Named(saved, 29, parent), "62").empty());
    }
}

TEST_F(PlimFeaturesTest, Associations_TakeEndsAggregationAndContainment_AndAreMadeOnce) {
    CMClass* order = Class(root_, "Order");
    CMClass* line = Class(root_, "Line");
    CMClass* node = Class(root_, "Node");
    // Role A aggregate by value.
    CMAssociation* holds = root_->addAssociation(order, line, 0);
    holds->setName("holds::lines");
    holds->getRoleA()->setAggregate(true);
    holds->getRoleA()->setContainment(0);
    holds->getRoleA()->setName("the::order");
    holds->getRoleA()->setCardinality("1");
    holds->getRoleA()->setNavigable(false);
    holds->getRoleB()->setName("lines");
    holds->getRoleB()->setCardinality("0..*");
    holds->getRoleB()->setNavigable(true);
    holds->getRoleB()->setContainment(2);
    // Role B alone aggregate by reference.
    CMAssociation* refers = root_->addAssociation(line, order, 0);
    refers->setName("refers");
    refers->getRoleB()->setAggregate(true);
    refers->getRoleB()->setContainment(1);
    // Neither role aggregate; both ends on one class.
    CMAssociation* self = root_->addAssociation(node, node, 0);
    self->setName("next");
    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
    Saved saved = OpenSaved(SavedFile());
    const auto associations = plimserver::ElementsOfKind(*saved.reader, saved.model, 12);
    ASSERT_EQ(associations.size(), 3u);
    const ElementId orderId = Named(saved, 29, "Order");
    const ElementId lineId = Named(saved, 29, "Line");
    const ElementId nodeId = Named(saved, 29, "Node");

    const ElementId holdsId = Named(saved, 12, "holds_lines");
    ASSERT_NE(holdsId, 0);
    EXPECT_EQ(EndOf(saved, holdsId, 1), orderId);
    EXPECT_EQ(EndOf(saved, holdsId, 2), lineId);
    EXPECT_EQ(saved.reader->Long(holdsId, "105"), 1);
    EXPECT_EQ(saved.reader->Text(holdsId, "96"), "the::order");
    EXPECT_FALSE(saved.reader->Bool(holdsId, "94"));
    EXPECT_EQ(saved.reader->Text(holdsId, "95"), "1");
    EXPECT_EQ(saved.reader->Long(holdsId, "92"), 2);
    EXPECT_EQ(saved.reader->Text(holdsId, "83"), "lines");
    EXPECT_TRUE(saved.reader->Bool(holdsId, "81"));
    EXPECT_EQ(saved.reader->Text(holdsId, "82"), "0..*");
    EXPECT_EQ(saved.reader->Long(holdsId, "79"), 2);

    const ElementId refersId = Named(saved, 12, "refers");
    ASSERT_NE(refersId, 0);
    EXPECT_EQ(EndOf(saved, refersId, 1), lineId);
    EXPECT_EQ(saved.reader->Long(refersId, "105"), 2);
    EXPECT_EQ(saved.reader->Long(refersId, "79"), 0);

    const ElementId nextId = Named(saved, 12, "next");
    ASSERT_NE(nextId, 0);
    EXPECT_EQ(EndOf(saved, nextId, 1), nodeId);
    EXPECT_EQ(EndOf(saved, nextId, 2), nodeId);
    EXPECT_EQ(saved.reader->Long(nextId, "105"), 0);
}

struct RefusalCase {
    const char* what;
    DISPID dispid;
    const char* kind;
    const char* line;
    int code;          // kind code of the element that goes missing
    size_t remaining;  // how many named elements of that kind the saved model still holds
    int nth = 1;       // which call of the dispatch id on that kind fails
};

class PlimRefusalTest : public PlimFeaturesTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // Elements of the kind that carry a name: a refused naming may leave the server's bare element.
    static size_t NamedOfKind(const Saved& saved, int code) {
        size_t count = 0;
        for (ElementId id : plimserver::ElementsOfKind(*saved.reader, saved.model, code)) {
            if (!saved.reader->Text(id, "name").empty()) ++count;
        }
        return count;
    }
};

TEST_P(PlimRefusalTest, RefusedCreation_CostsOnlyThatElement_AndIsCountedOnce) {
    const RefusalCase c = GetParam();
    CMClass* base = Class(root_, "Base");
    CMClass* order = Class(root_, "Order");
    CMClass* line = Class(root_, "Line");
    root_->addGeneralization(base, order)->setName("kind");
    root_->addAssociation(order, line, 0)->setName("has");
    order->addAttribute("due");
    order->addAttribute("paid");
    CMOperation* op = order->addOperation("a::b");
    op->setReturnType("int");
    op->addNewParameter("x::y");
    order->addOperation("c")->setReturnType("int");
    prepare_ = [c](toolserver::ToolServer& s) { s.FailOn(c.dispid, "Refused", c.kind, c.nth); };
    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed with 1 error(s).");
    EXPECT_TRUE(LogHas(c.line)) << LogText();
    Saved saved = OpenSaved(SavedFile());
    EXPECT_EQ(NamedOfKind(saved, c.code), c.remaining);
    // Everything else is there.
    EXPECT_EQ(NamedOfKind(saved, 29), 3u);
    EXPECT_EQ(NamedOfKind(saved, 16), c.code == 16 ? 1u : 2u);
    if (c.code != 12) { EXPECT_EQ(NamedOfKind(saved, 12), 1u); }
    if (c.code != 76) { EXPECT_EQ(NamedOfKind(saved, 76), 1u); }
    if (c.code != 113) { EXPECT_EQ(NamedOfKind(saved, 113), 2u); }
    // A refused operation loses its return parameter and parameters.
    if (c.code == 113) { EXPECT_EQ(NamedOfKind(saved, 115), 1u); }
    if (c.code != 115 && c.code != 113) { EXPECT_EQ(NamedOfKind(saved, 115), 3u); }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, PlimRefusalTest,
    ::testing::Values(
        RefusalCase{"attribute", 52, "UMLAttribute", "Error : Refused - Export attribute 'due' aborted.\n", 16, 1},
        RefusalCase{"operation", 52, "UMLOperation", "Error : Refused - Export operation 'a::b' aborted.\n", 113, 1},
        RefusalCase{"returnType", 97, "UMLParameter", "Error : Refused - Export operation 'a::b' return type aborted.\n",
                    115, 2},
        RefusalCase{"parameter", 52, "UMLParameter",
                    "Error : Refused - Export parameter 'x::y' of operation 'a_b' aborted.\n", 115, 2, 2},
        RefusalCase{"generalization", 52, "UMLGeneralization",
                    "Error : Refused - Couldn't create generalization from 'Order' to 'Base'.\n", 76, 0},
        RefusalCase{"association", 65, "UMLClassifier",
                    "Error : Refused - Couldn't create association from 'Order' to 'Line'.\n", 12, 0}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.what); });

// A run stopped after its set-up whose component packages are exported, for the dependencies of
// component diagrams.
class PlimDependencyTest : public PlimTest {
protected:
    void TearDown() override {
        run_.reset();
        PlimTest::TearDown();
    }
    std::unique_ptr<CPlimExport> run_;
};

TEST_F(PlimDependencyTest, Dependencies_JoinComponentsOrPackages_AndAreMadeOnceForTwoDiagrams) {
    CMComCat* root = model_->getRootComCat();
    CString billingName("Billing"), ledgerName("Ledger"), subName("Shared::Parts");
    CMComElement* billing = root->addComElement(&billingName, 0);
    CMComElement* ledger = root->addComElement(&ledgerName, 0);
    CMComCat* shared = root->addNewComCat(&subName);
    CMComDiagram* first = root->addComDiagram("First");
    CMComDiagram* second = root->addComDiagram("Second");
    first->insertComElement(billing);
    first->insertComElement(ledger);
    first->insertComCat(shared);
    CMComDependency* uses = first->addComDependency(billing->getOID(), ledger->getOID());
    ASSERT_NE(uses, nullptr);
    uses->setName("uses::it");
    CMComDependency* fromPackage = first->addComDependency(shared->getOID(), billing->getOID());
    ASSERT_NE(fromPackage, nullptr);
    second->insertComDependency(uses);

    run_ = std::make_unique<CPlimExport>(model_, CString(target_.c_str()), &views_, PlimStepsOnly{});
    ASSERT_EQ(run_->InitializeServer(), 0);
    run_->ExportComponentPackage(run_->ComponentPackage(), root);
    EXPECT_EQ(run_->ExportDependencies(run_->ComponentPackage(), first), 0);
    EXPECT_EQ(run_->ExportDependencies(run_->ComponentPackage(), second), 0);
    ToolObject none;
    EXPECT_EQ(run_->ExportDependencies(none, first), 1);
    EXPECT_EQ(run_->Errors(), 0);

    const ElementId modelRoot = plimserver::RootOf(*server_, plimserver::CurrentModel(*server_));
    const auto dependencies = plimserver::ElementsOfKind(*server_, modelRoot, 49);
    ASSERT_EQ(dependencies.size(), 2u);
    const auto components = plimserver::ElementsOfKind(*server_, modelRoot, 35);
    const auto packages = plimserver::ElementsOfKind(*server_, modelRoot, 114);
    auto named = [&](const std::vector<ElementId>& ids, const std::string& name) -> ElementId {
        for (ElementId id : ids)
            if (server_->Text(id, "name") == name) return id;
        return 0;
    };
    const ElementId billingId = named(components, "Billing");
    const ElementId ledgerId = named(components, "Ledger");
    const ElementId sharedId = named(packages, "Shared_Parts");
    ASSERT_NE(sharedId, 0);
    const auto& fromBilling = server_->List(billingId, "62");
    ASSERT_EQ(fromBilling.size(), 1u);
    EXPECT_EQ(server_->Text(fromBilling[0], "name"), "uses_it");
    EXPECT_EQ(server_->Object(fromBilling[0], "83"), billingId);
    EXPECT_EQ(server_->Object(fromBilling[0], "84"), ledgerId);
    const auto& fromShared = server_->List(sharedId, "62");
    ASSERT_EQ(fromShared.size(), 1u);
    EXPECT_EQ(server_->Object(fromShared[0], "84"), billingId);
}

}  // namespace
