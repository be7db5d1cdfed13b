// The model import from the modelling tool's stand-in, and the round trip through it: a model
// exported to a file by the tool and imported into a fresh model, the tool models the import is
// given, what the user is told, and how a run ends.
#include "libs/mirrowgate/tests/exchange_fixture.h"

#include "libs/mirrowgate/mirrow_import.h"
#include "libs/mirrowgate/mirrowgate.h"

#include "libs/mirrowgate/element_id_maps.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/tool_calls.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using toolserver::CallRecord;
using toolserver::ElementId;
using toolserver::ToolServer;
using toolserver::Value;
namespace kind = mirrowtool::kind;
using MirrowImportTest = MirrowExchangeTest;

std::string Str(const CString& text) { return text.str(); }

// Every name, feature, relation, transition and diagram entry of the model as sorted lines: equal
// lines, equal models (OIDs aside).
std::vector<std::string> DescribeModel(CMModel* model) {
    std::vector<std::string> lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    model->getRootCategory()->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CMCategory* package = packages[p];
        const std::string where = package->getParent() ? Str(package->getParent()->getName()) + "/" + Str(package->getName()) : "root";
        add("package " + where);
        for (int i = 0; i < package->getClassesCount(); ++i) {
            CMClass* c = package->getClassAt(i);
            add("class " + where + " " + Str(c->getName()) + " abstract=" + std::to_string(c->getAbstract()) + " doc=" + Str(c->getDocumentation()));
            for (int a = 0; a < c->getAttributesCount(); ++a) {
                CMAttribute* at = c->getAttributeAt(a);
                add("  attribute " + Str(c->getName()) + "." + Str(at->getName()) + ":" + Str(at->getType()) + "=" + Str(at->getInitValue()) +
                    " static=" + std::to_string(at->getStatic()) + " scope=" + std::to_string(at->getScope()));
            }
            for (int o = 0; o < c->getOperationsCount(); ++o) {
                CMOperation* op = c->getOperationAt(o);
                std::string line = "  operation " + Str(c->getName()) + "." + Str(op->getName()) + "(";
                for (int k = 0; k < op->getParametersCount(); ++k)
                    line += Str(op->getParameterAt(k)->getName()) + ":" + Str(op->getParameterAt(k)->getType()) + ",";
                add(line + "):" + Str(op->getReturnType()) + " scope=" + std::to_string(op->getScope()));
            }
        }
        for (int i = 0; i < package->getUseCasesCount(); ++i) add("usecase " + where + " " + Str(package->getUseCaseAt(i)->getName()));
        for (int i = 0; i < package->getAssociationsCount(); ++i) {
            CMAssociation* a = package->getAssociationAt(i);
            // Which end comes first depends on the class the tool made the association from.
            auto end = [](const CMRole* role) {
                return Str(role->getClass()->getName()) + "[" + Str(role->getCardinality()) + " " + Str(role->getName()) + "]";
            };
            std::string ends[] = {end(a->getRoleA()), end(a->getRoleB())};
            std::sort(std::begin(ends), std::end(ends));
            add("association " + ends[0] + "-" + ends[1]);
        }
        for (int i = 0; i < package->getGeneralizationsCount(); ++i) {
            CMGeneralization* g = package->getGeneralizationAt(i);
            add("generalization " + Str(g->getDrivedClass()->getName()) + "->" + Str(g->getSuperClass()->getName()));
        }
        for (int i = 0; i < package->getClassDiagramsCount(); ++i) {
            CMClassDiagram* d = package->getClassDiagramAt(i);
            std::vector<std::string> shown;
            for (int k = 0; k < d->getClassesCount(); ++k) shown.push_back(Str(d->getClassAt(k)->getName()));
            for (int k = 0; k < d->getCategoriesCount(); ++k) shown.push_back("package " + Str(d->getCategoryAt(k)->getName()));
            std::sort(shown.begin(), shown.end());
            std::string line = "class diagram " + where + " " + Str(d->getName()) + ":";
            for (const std::string& s : shown) line += " " + s;
            add(line + " associations=" + std::to_string(d->getAssociationsCount()) + " generalizations=" + std::to_string(d->getGeneralizationsCount()));
        }
        for (int i = 0; i < package->getUseCaseDiagramsCount(); ++i) {
            CMUseCaseDiagram* d = package->getUseCaseDiagramAt(i);
            std::string line = "use-case diagram " + where + " " + Str(d->getName()) + ":";
            for (int k = 0; k < d->getUseCasesCount(); ++k) line += " " + Str(d->getUseCaseAt(k)->getName());
            for (int k = 0; k < d->getClassesCount(); ++k) line += " " + Str(d->getClassAt(k)->getName());
            add(line);
        }
        for (int i = 0; i < package->getScenarioDiagramsCount(); ++i) {
            CMScenarioDiagram* d = package->getScenarioDiagramAt(i);
            std::string line = "sequence diagram " + where + " " + Str(d->getName()) + " type=" + std::to_string(d->getType()) + ":";
            for (int k = 0; k < d->getScenarioObjectsCount(); ++k) line += " " + Str(d->getScenarioObjectAt(k)->getName());
            for (int k = 0; k < d->getMessagesCount(); ++k) line += " msg " + Str(d->getMessageAt(k)->getName());
            add(line);
        }
    }
    for (int s = 0; s < model->GetStateModelsCount(); ++s) {
        CMStateModel* m = model->GetStateModelAt(s);
        const std::string owner = Str(m->GetOwner()->getName());
        auto vertex = [&](const char* what, CMTransiantState* v, const std::string& extra) {
            add(owner + " " + what + " " + Str(v->getName()) + extra);
            for (int t = 0; t < v->GetTransitionsCount(); ++t)
                add(owner + "   transition " + Str(v->getName()) + "->" + Str(v->GetTransitionAt(t)->GetTargetElement()->getName()) + " " +
                    Str(v->GetTransitionAt(t)->getName()));
        };
        // The tool keeps do, entry and exit actions apart: their kinds and names count, not their order.
        auto actions = [](CMAbstractState* v) {
            std::vector<std::string> each;
            for (int a = 0; a < v->GetActionsCount(); ++a)
                each.push_back(std::to_string(v->GetActionAt(a)->GetActionType()) + ":" + Str(v->GetActionAt(a)->getName()));
            std::sort(each.begin(), each.end());
            std::string text;
            for (const std::string& e : each) text += " " + e;
            return text;
        };
        for (int i = 0; i < m->GetActivitiesCount(); ++i) vertex("activity", m->GetActivityAt(i), actions(m->GetActivityAt(i)));
        for (int i = 0; i < m->GetDecisionsCount(); ++i) vertex("decision", m->GetDecisionAt(i), "");
        for (int i = 0; i < m->GetStatesCount(); ++i)
            vertex("state", m->GetStateAt(i), " kind=" + std::to_string(m->GetStateAt(i)->GetStateKind()) + actions(m->GetStateAt(i)));
        for (int i = 0; i < m->GetSynchronizationsCount(); ++i)
            vertex("bar", m->GetSynchronizationAt(i), " horizontal=" + std::to_string(m->GetSynchronizationAt(i)->IsHorizontal()));
        for (int i = 0; i < m->GetSwimLanesCount(); ++i) add(owner + " swimlane " + Str(m->GetSwimLaneAt(i)->getName()));
        for (int i = 0; i < m->GetObjectInstsCount(); ++i) {
            CMObjectInst* o = m->GetObjectInstAt(i);
            add(owner + " object " + Str(o->getName()) + " class=" + (o->GetClass() ? Str(o->GetClass()->getName()) : "") +
                " persistence=" + std::to_string(o->GetPersistence()));
        }
        for (int i = 0; i < m->GetObjectFlowsCount(); ++i) {
            CMObjectFlow* f = m->GetObjectFlowAt(i);
            add(owner + " flow " + Str(f->GetSourceElement()->getName()) + "->" + Str(f->GetTargetElement()->getName()));
        }
        for (int i = 0; i < m->GetStateActivityDiagramsCount(); ++i) {
            CMStateActivityDiagram* d = m->GetStateActivityDiagramAt(i);
            std::vector<std::string> shown;
            for (int k = 0; k < d->GetActivitiesCount(); ++k) shown.push_back(Str(d->GetActivityAt(k)->getName()));
            for (int k = 0; k < d->GetDecisionsCount(); ++k) shown.push_back(Str(d->GetDecisionAt(k)->getName()));
            for (int k = 0; k < d->GetStatesCount(); ++k) shown.push_back(Str(d->GetStateAt(k)->getName()));
            for (int k = 0; k < d->GetSynchronizationsCount(); ++k) shown.push_back(Str(d->GetSynchronizationAt(k)->getName()));
            for (int k = 0; k < d->GetSwimLanesCount(); ++k) shown.push_back(Str(d->GetSwimLaneAt(k)->getName()));
            for (int k = 0; k < d->GetObjectInstsCount(); ++k) shown.push_back(Str(d->GetObjectInstAt(k)->getName()));
            std::sort(shown.begin(), shown.end());
            std::string line = owner + " diagram " + Str(d->getName()) + " activity=" + std::to_string(d->IsActivityDiagram()) + ":";
            for (const std::string& e : shown) line += " " + e;
            add(line);
        }
    }
    std::function<void(CMComCat*)> components = [&](CMComCat* package) {
        add("component package " + Str(package->getName()));
        for (int i = 0; i < package->getComElementsCount(); ++i) {
            CMComElement* e = package->getComElementAt(i);
            std::string line = "component " + Str(e->getName()) + " kind=" + std::to_string(e->getType()) + " classes:";
            for (int k = 0; k < e->getClassesCount(); ++k) line += " " + Str(e->getClassAt(k)->getName());
            add(line);
        }
        for (int i = 0; i < package->getComDiagramsCount(); ++i) {
            CMComDiagram* d = package->getComDiagramAt(i);
            std::string line = "component diagram " + Str(d->getName()) + ":";
            for (int k = 0; k < d->getComElementsCount(); ++k) line += " " + Str(d->getComElementAt(k)->getName());
            add(line + " dependencies=" + std::to_string(d->getComDependenciesCount()));
        }
        for (int i = 0; i < package->getComCatsCount(); ++i) components(package->getComCatAt(i));
    };
    components(model->getRootComCat());
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(MirrowImportTest, FileTheToolCannotRead_IsToldAndNothingIsImported) {
    std::ofstream(file_) << "not a model";
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot Find Sorbeck Mirrow File"});
    EXPECT_EQ(presenter_->boxes()[0].caption, "Import Error");
    EXPECT_EQ(model->getRootCategory()->getClassesCount(), 0);
    EXPECT_TRUE(tool_->Bool(mirrowtool::kApplicationElement, "ended"));
    EXPECT_EQ(views_.GetSize(), 0);
}

CString Name(const char* text) { return CString(text); }

// A model within what the exchange carries both ways: nested packages, classes with features,
// associations, same-package generalizations, use cases, class, use-case and sequence diagrams,
// state and activity models with every vertex kind, transitions, swimlanes, a component model.
struct RoundTripModel {
    CMModel* model = nullptr;
    CMActivity* pick = nullptr;
    CMStateActivityDiagram* flow = nullptr;
    CMComElement* service = nullptr;
    CMComDiagram* deployment = nullptr;
};

RoundTripModel BuildRoundTripModel(CItemViewList* views) {
    RoundTripModel r;
    r.model = CMModel::newModel();
    CMCategory* root = r.model->createRootCategory();
    CString n = Name("Sales");
    CMCategory* sales = root->addNewCategory(&n);
    n = Name("Billing");
    CMCategory* billing = sales->addNewCategory(&n);
    n = Name("Party");
    CMClass* party = root->addNewClass(&n, 0);
    n = Name("Customer");
    CMClass* customer = sales->addNewClass(&n, 0);
    CMAttribute* name = customer->addAttribute("name");
    name->setType("CString");
    name->setScope(1);
    CMAttribute* count = customer->addAttribute("count");
    count->setType("int");
    count->setScope(3);
    CMOperation* order = customer->addOperation("order");
    order->setReturnType("BOOL");
    order->setScope(2);
    order->addNewParameter("quantity")->setType("int");
    order->addNewParameter("note")->setType("CString");
    n = Name("Vip");
    CMClass* vip = sales->addNewClass(&n, 0);
    sales->addGeneralization(customer, vip);
    root->addGeneralization(party, root->addNewClass(&(n = Name("Supplier")), 0));
    n = Name("Invoice");
    CMClass* invoice = billing->addNewClass(&n, 0);
    CMAssociation* billed = sales->addAssociation(customer, invoice, 0);
    billed->getRoleA()->setCardinality("1");
    billed->getRoleB()->setCardinality("0..n");
    billed->getRoleA()->setName("customer");
    billed->getRoleB()->setName("invoices");
    n = Name("Place Order");
    CMUseCase* placeOrder = sales->addUseCase(&n);
    CMClassDiagram* overview = sales->addClassDiagram("Overview");
    overview->insertClass(customer);
    overview->insertClass(vip);
    overview->insertClass(invoice);
    overview->insertAssociation(billed);
    overview->insertGeneralization(vip->getGeneralizationAt(0));
    CMUseCaseDiagram* cases = sales->addUseCaseDiagram("Cases");
    cases->insertUseCase(placeOrder);
    CMScenarioDiagram* ordering = sales->addScenarioDiagram("Ordering", 2);
    n = Name("buyer");
    CMScenarioObject* buyer = ordering->addScenarioObject(customer, &n);
    n = Name("bill");
    CMScenarioObject* bill = ordering->addScenarioObject(invoice, &n);
    ordering->addMessage(buyer, bill)->setName("issue");
    ordering->addMessage(bill, buyer)->setName("pay");
    CMScenarioDiagram* talking = sales->addScenarioDiagram("Talking", 1);
    n = Name("a");
    talking->addScenarioObject(customer, &n);

    // Customer's life: a state diagram with every state kind, a decision and a horizontal bar.
    CMStateModel* life = customer->GetStateModel();
    CMStateActivityDiagram* states = life->CreateStateActivityDiagram(&(n = Name("Life")), 0);
    CMState* start = states->CreateInsertState(1);
    CMState* active = life->CreateState(&(n = Name("Active")), 0);
    states->InsertState(active);
    active->AddEntryAction("greet");
    active->AddDoAction("serve");
    active->AddExitAction("leave");
    CMState* closed = life->CreateState(&(n = Name("Closed")), 2);
    states->InsertState(closed);
    CMDecision* check = life->CreateDecision(&(n = Name("Check")));
    states->InsertDecision(check);
    CMSynchronization* join = life->CreateSynchronization(&(n = Name("Join")), 1);
    states->InsertSynchronization(join);
    start->AddTransition(active)->setName("open");
    active->AddTransition(check)->setName("ask");
    check->AddTransition(join)->setName("yes");
    join->AddTransition(closed)->setName("done");

    // Place Order's flow: a state diagram first (it takes the tool's own diagram), then an activity
    // diagram with activities, a vertical bar, a swimlane and an object instance with its flows.
    CMStateModel* flowModel = placeOrder->GetStateModel();
    CMStateActivityDiagram* orderStates = flowModel->CreateStateActivityDiagram(&(n = Name("Order States")), 0);
    CMState* open = flowModel->CreateState(&(n = Name("Open")), 0);
    orderStates->InsertState(open);
    r.flow = flowModel->CreateStateActivityDiagram(&(n = Name("Order Flow")), 1);
    r.pick = flowModel->CreateActivity(&(n = Name("Pick")));
    r.pick->AddDoAction("pack");
    CMActivity* ship = flowModel->CreateActivity(&(n = Name("Ship")));
    CMSynchronization* fork = flowModel->CreateSynchronization(&(n = Name("Fork")), 0);
    CMSwimLane* desk = flowModel->CreateSwimLane(&(n = Name("Desk")));
    CMObjectInst* parcel = flowModel->CreateObjectInst(&(n = Name("Parcel")));
    parcel->SetPersistence(1);
    for (CMActivity* a : {r.pick, ship}) r.flow->InsertActivity(a);
    r.flow->InsertSynchronization(fork);
    r.flow->InsertSwimLane(desk);
    r.flow->InsertObjectInst(parcel);
    r.pick->AddTransition(fork)->setName("picked");
    fork->AddTransition(ship)->setName("go");
    r.flow->CreateObjectFlow(r.pick, parcel);
    r.flow->CreateObjectFlow(parcel, ship);
    views->Add(new CItemView(r.pick->getOID(), r.flow->getOID(), 17, 21, RECT{100, 200, 250, 450}));
    views->Add(new CItemView(ship->getOID(), r.flow->getOID(), 17, 21, RECT{400, 200, 850, 450}));

    CMComCat* components = r.model->getRootComCat();
    n = Name("Server");
    CMComCat* server = components->addNewComCat(&n);
    r.deployment = server->addComDiagram("Deployment");
    n = Name("Order Service");
    r.service = r.deployment->addComElement(&n, 3);
    r.service->AddClass(customer);
    n = Name("Database");
    CMComElement* database = r.deployment->addComElement(&n, 4);
    r.deployment->addComDependency(r.service->getOID(), database->getOID());
    views->Add(new CItemView(r.service->getOID(), r.deployment->getOID(), 29, 30, RECT{50, 60, 250, 200}));
    return r;
}

TEST_F(MirrowImportTest, RoundTrip_AModelExportedAndImported_IsTheSameModel_WithItsViewsWhereTheExportPutThem) {
    UmlModelResetForTests();
    CItemViewList exportViews;
    RoundTripModel original = BuildRoundTripModel(&exportViews);
    const std::vector<std::string> expected = DescribeModel(original.model);
    EXPECT_EQ(MirrowExport(0, original.model, CString(file_.c_str()), &exportViews), 0);
    for (INT_PTR i = 0; i < exportViews.GetSize(); ++i) delete exportViews[i];
    exportViews.RemoveAll();
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(std::filesystem::exists(file_));

    CMModel* imported = FreshModel();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(Import(imported), 0);
    EXPECT_TRUE(BoxTexts().empty());
    const std::vector<std::string> described = DescribeModel(imported);
    EXPECT_EQ(described.size(), expected.size());
    for (size_t i = 0; i < std::min(described.size(), expected.size()); ++i) EXPECT_EQ(described[i], expected[i]);

    // The places the export wrote: twice the recorded box's centre.
    CMStateModel* flowModel = imported->getRootCategory()->findUseCaseAll(CString("Place Order"))->GetStateModel();
    CMActivity* pick = flowModel->FindActivity(CString("Pick"));
    ASSERT_NE(pick, nullptr);
    const CItemView* pickView = Record(pick->getOID(), 17);
    ASSERT_NE(pickView, nullptr);
    EXPECT_EQ(pickView->m_rect.left, 350);
    EXPECT_EQ(pickView->m_rect.top, 650);
    CMComElement* service = imported->getRootComCat()->findComElementAll(CString("Order Service"));
    ASSERT_NE(service, nullptr);
    const CItemView* serviceView = Record(service->getOID(), 29);
    ASSERT_NE(serviceView, nullptr);
    EXPECT_EQ(serviceView->m_rect.left, 300);
    EXPECT_EQ(serviceView->m_rect.top, 260);
    EXPECT_EQ(serviceView->m_diagramType, 30);
}

// An association of the tool between two classes, listed at both.
ElementId Associate(ToolServer& t, ElementId a, ElementId b) {
    auto role = [&t](ElementId cls) {
        const ElementId r = mirrowtool::NewNamed(t, kind::Role, "");
        t.Set(r, "class", Value::OfObject(cls));
        return r;
    };
    const ElementId association = mirrowtool::NewNamed(t, kind::Association, "");
    t.Set(association, "roleA", Value::OfObject(role(a)));
    t.Set(association, "roleB", Value::OfObject(role(b)));
    t.List(a, "associations").push_back(association);
    t.List(b, "associations").push_back(association);
    return association;
}

ElementId Inherit(ToolServer& t, ElementId derived, ElementId super) {
    const ElementId relation = mirrowtool::NewNamed(t, kind::InheritRelation, "");
    t.Set(relation, "superclass", Value::OfObject(super));
    t.List(derived, "inheritRelations").push_back(relation);
    return relation;
}

CMCategory* PackageNamed(CMModel* model, const char* name) { return model->getRootCategory()->findCategory(CString(name)); }

TEST_F(MirrowImportTest, Elements_SameNamedCategoryAndLaterSuperclassAreSkipped_AnAssociationOfTwoClassesIsMadeOnce) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId left = AddClass(t, root, "Left");
        const ElementId right = AddClass(t, root, "Right");
        Associate(t, left, right);
        Inherit(t, right, left);
        const ElementId sub = AddClass(t, root, "Sub");
        const ElementId first = Add(t, root, "categories", kind::Category, "A");
        AddClass(t, first, "Inner");
        Add(t, first, "categories", kind::Category, "Deep");
        const ElementId second = Add(t, root, "categories", kind::Category, "A");
        AddClass(t, second, "Second");
        Add(t, second, "categories", kind::Category, "Deeper");
        const ElementId later = Add(t, root, "categories", kind::Category, "Later");
        Inherit(t, sub, AddClass(t, later, "Top"));
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    EXPECT_TRUE(BoxTexts().empty());
    CMCategory* root = model->getRootCategory();
    EXPECT_NE(root->findClassAll(CString("Inner")), nullptr);
    EXPECT_NE(PackageNamed(model, "Deep"), nullptr);
    EXPECT_EQ(root->findClassAll(CString("Second")), nullptr);
    EXPECT_EQ(PackageNamed(model, "Deeper"), nullptr);
    EXPECT_EQ(root->getAssociationsCount(), 1);
    // The generalization within the package is made; the one whose superclass came later is not.
    CTypedPtrArray<CPtrArray, CMGeneralization*> generalizations;
    root->getAllGeneralizationsList(&generalizations);
    ASSERT_EQ(generalizations.GetSize(), 1);
    EXPECT_EQ(generalizations[0]->getDrivedClass()->getName(), CString("Right"));
    EXPECT_NE(root->findClassAll(CString("Top")), nullptr);
    EXPECT_EQ(root->findClassAll(CString("Sub"))->getGeneralizationsCount(), 0);
}

TEST_F(MirrowImportTest, Features_ScopeFromTheExportControl_AndAnEmptyParameterTypeStaysEmpty) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId cls = AddClass(t, root, "Order");
        Add(t, cls, "attributes", kind::Attribute, "plain");  // no export control
        const ElementId controlled = Add(t, cls, "attributes", kind::Attribute, "controlled");
        const ElementId control = t.Create(kind::ExportControl);
        t.Set(control, "value", Value::OfShort(0));
        t.Set(controlled, "exportControl", Value::OfObject(control));
        const ElementId operation = Add(t, cls, "operations", kind::Operation, "place");
        const ElementId parameter = Add(t, operation, "parameters", kind::Parameter, "note");
        t.Set(parameter, "type", Value::OfText(""));
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    CMClass* order = model->getRootCategory()->findClassAll(CString("Order"));
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->getAttributesCount(), 2);
    EXPECT_EQ(order->getAttributeAt(0)->getScope(), 0);
    EXPECT_EQ(order->getAttributeAt(1)->getScope(), 1);
    ASSERT_EQ(order->getOperationsCount(), 1);
    ASSERT_EQ(order->getOperationAt(0)->getParametersCount(), 1);
    EXPECT_EQ(order->getOperationAt(0)->getParameterAt(0)->getType(), CString(""));
}

// A role takes its name, documentation, cardinality and marks from the tool, not its stereotype;
// the association itself takes its stereotype.
TEST_F(MirrowImportTest, Roles_TakeNameDocumentationAndMarks_ButNotTheToolsStereotype) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId association = Associate(t, AddClass(t, root, "Left"), AddClass(t, root, "Right"));
        t.Set(association, "stereotype", Value::OfText("link"));
        const ElementId roleA = t.Object(association, "roleA");
        t.Set(roleA, "name", Value::OfText("owner"));
        t.Set(roleA, "documentation", Value::OfText("who holds it"));
        t.Set(roleA, "stereotype", Value::OfText("end"));
        t.Set(roleA, "cardinality", Value::OfText("0..n"));
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    CMCategory* root = model->getRootCategory();
    ASSERT_EQ(root->getAssociationsCount(), 1);
    CMAssociation* made = root->getAssociationAt(0);
    EXPECT_EQ(made->getStereoType(), CString("link"));
    EXPECT_EQ(made->getRoleA()->getName(), CString("owner"));
    EXPECT_EQ(made->getRoleA()->getDocumentation(), CString("who holds it"));
    EXPECT_EQ(made->getRoleA()->getCardinality(), CString("0..n"));
    EXPECT_EQ(made->getRoleA()->getStereoType(), CString(""));
}

TEST_F(MirrowImportTest, Diagrams_MainInThreeCategoriesStaysApart_AClassWithoutViewGetsAnEmptyRecord) {
    WriteToolModel([](ToolServer& t, ElementId model, ElementId root) {
        const ElementId order = AddClass(t, root, "Order");
        for (ElementId category : {root, Add(t, root, "categories", kind::Category, "A"), Add(t, root, "categories", kind::Category, "B")}) {
            const ElementId diagram = Add(t, category, "classDiagrams", kind::ClassDiagram, "Main");
            if (category == root) AddView(t, diagram, order, 10, 20, 120, 100);
        }
        const ElementId subsystem = t.Object(model, "rootSubsystem");
        Add(t, subsystem, "componentDiagrams", kind::ComponentDiagram, "Main");
    });
    CMModel* model = FreshModel();
    // The tool answers no view for the class the diagram shows.
    prepare_ = [](ToolServer& tool) { tool.RefuseOn(427, "ClassDiagram"); };
    EXPECT_EQ(Import(model), 0);
    CMCategory* root = model->getRootCategory();
    ASSERT_EQ(root->getClassDiagramsCount(), 1);
    EXPECT_EQ(root->getClassDiagramAt(0)->getName(), CString("Main"));
    EXPECT_EQ(PackageNamed(model, "A")->getClassDiagramAt(0)->getName(), CString("Main1"));
    EXPECT_EQ(PackageNamed(model, "B")->getClassDiagramAt(0)->getName(), CString("Main2"));
    // The component diagram comes after the three: its name is taken, the first free form is not.
    ASSERT_EQ(model->getRootComCat()->getComDiagramsCount(), 1);
    EXPECT_EQ(model->getRootComCat()->getComDiagramAt(0)->getName(), CString("Main3"));
    const CItemView* record = Record(root->findClassAll(CString("Order"))->getOID(), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_diagramType, 6);
    EXPECT_EQ(record->m_rect.left, 0);
    EXPECT_EQ(record->m_rect.top, 0);
    EXPECT_EQ(record->m_rect.right, 0);
    EXPECT_EQ(record->m_rect.bottom, 0);
}

// A diagram takes its name followed by the count of the model's diagram names that begin with it;
// only where that name is taken does it move on to the next number not taken.
TEST_F(MirrowImportTest, DiagramNames_TakeTheCountOfNamesBeginningWithThem_AndMoveOnOnlyPastATakenOne) {
    struct Case {
        std::vector<std::string> classDiagrams;
        std::vector<std::string> classNames;
        const char* stateName;
    };
    const Case cases[] = {
        {{"Mainframe", "Main", "Main"}, {"Mainframe", "Main1", "Main2"}, "Main3"},
        {{"Main", "Main2", "Main"}, {"Main", "Main2", "Main3"}, "Main4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classDiagrams[0] + " " + c.classDiagrams[1]);
        WriteToolModel([&c](ToolServer& t, ElementId, ElementId root) {
            for (const std::string& name : c.classDiagrams) Add(t, root, "classDiagrams", kind::ClassDiagram, name.c_str());
            const ElementId owner = t.Create(kind::StateMachineOwner);
            t.Set(root, "stateMachineOwner", Value::OfObject(owner));
            const ElementId machine = mirrowtool::NewStateMachine(t);
            t.List(machine, "diagrams").clear();
            t.List(owner, "stateMachines").push_back(machine);
            Add(t, machine, "diagrams", kind::StateDiagram, "Main");
        });
        CMModel* model = FreshModel();
        EXPECT_EQ(Import(model), 0);
        std::vector<std::string> names;
        CMCategory* root = model->getRootCategory();
        for (int d = 0; d < root->getClassDiagramsCount(); ++d) names.push_back(Str(root->getClassDiagramAt(d)->getName()));
        EXPECT_EQ(names, c.classNames);
        ASSERT_EQ(model->GetStateModelsCount(), 1);
        ASSERT_EQ(model->GetStateModelAt(0)->GetStateActivityDiagramsCount(), 1);
        EXPECT_EQ(Str(model->GetStateModelAt(0)->GetStateActivityDiagramAt(0)->getName()), c.stateName);
        DeleteViews();
    }
}

TEST_F(MirrowImportTest, OneComponentDiagram_IntoAModelWithoutOne_KeepsItsName_AndItsShapesTheirPlaces) {
    WriteToolModel([](ToolServer& t, ElementId model, ElementId) {
        const ElementId subsystem = t.Object(model, "rootSubsystem");
        const ElementId module = Add(t, subsystem, "modules", kind::Module, "Engine");
        t.Set(module, "stereotype", Value::OfText("Database"));
        const ElementId diagram = Add(t, subsystem, "componentDiagrams", kind::ComponentDiagram, "Main");
        t.Set(diagram, "owner", Value::OfObject(subsystem));
        AddView(t, diagram, module, 30, 40, 150, 80);
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    ASSERT_EQ(model->getRootComCat()->getComDiagramsCount(), 1);
    CMComDiagram* diagram = model->getRootComCat()->getComDiagramAt(0);
    EXPECT_EQ(diagram->getName(), CString("Main"));
    CMComElement* engine = model->getRootComCat()->findComElementAll(CString("Engine"));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getType(), 4);
    EXPECT_EQ(engine->getStereoType(), CString("Data base"));
    const CItemView* record = Record(engine->getOID(), 29);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_diagramOid, diagram->getOID());
    EXPECT_EQ(record->m_rect.left, 30);
    EXPECT_EQ(record->m_rect.top, 40);
    EXPECT_EQ(record->m_rect.right, 180);
    EXPECT_EQ(record->m_rect.bottom, 120);
}

// An element's kind and stereotype from its module's stereotype, compared exactly; the module's own
// text is not kept.
TEST_F(MirrowImportTest, ModuleStereotypes_GiveTheElementsKindAndItsName) {
    const struct {
        const char* module;
        const char* stereotype;
        int kind;
        const char* expected;
    } rows[] = {
        {"Sub", "Subprogram Specification", 1, "Subprogram"}, {"Pack", "Package Specification", 2, "Package"},
        {"Job", "Task Specification", 3, "Task"},             {"Store", "Database", 4, "Data base"},
        {"Lower", "database", 0, "Component"},                {"Old", "Task Declaration", 0, "Component"},
        {"Plain", "", 0, "Component"},
    };
    WriteToolModel([&rows](ToolServer& t, ElementId model, ElementId) {
        const ElementId subsystem = t.Object(model, "rootSubsystem");
        for (const auto& row : rows) {
            const ElementId module = Add(t, subsystem, "modules", kind::Module, row.module);
            t.Set(module, "stereotype", Value::OfText(row.stereotype));
        }
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.module);
        CMComElement* element = model->getRootComCat()->findComElementAll(CString(row.module));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getType(), row.kind);
        EXPECT_EQ(element->getStereoType(), CString(row.expected));
    }
}

TEST_F(MirrowImportTest, SequenceKinds_TwoIsACollaborationDiagram_EveryOtherKindASequenceDiagram) {
    const int kinds[] = {0, 1, 2, 3};
    WriteToolModel([&kinds](ToolServer& t, ElementId, ElementId root) {
        for (int k : kinds) {
            const ElementId diagram = Add(t, root, "scenarioDiagrams", kind::ScenarioDiagram, "Kind" + std::to_string(k));
            t.Set(diagram, "kind", Value::OfShort(static_cast<int16_t>(k)));
        }
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    const char expected[] = {2, 2, 1, 2};
    CMCategory* root = model->getRootCategory();
    ASSERT_EQ(root->getScenarioDiagramsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root->getScenarioDiagramAt(i)->getName(), CString(("Kind" + std::to_string(kinds[i])).c_str()));
        EXPECT_EQ(root->getScenarioDiagramAt(i)->getType(), expected[i]) << "kind " << kinds[i];
        EXPECT_EQ(ScenarioDiagramTypeOfKind(kinds[i]), expected[i]);
    }
}

// An error the tool raises midway is caught at the export: shown, the tool ended, the progress
// window closed, and the caller's model left empty with no records.
TEST_F(MirrowImportTest, ToolErrorMidway_IsShown_EndsTheTool_AndLeavesTheModelEmpty) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId order = AddClass(t, root, "Order");
        Add(t, root, "categories", kind::Category, "Sales");
        const ElementId diagram = Add(t, root, "classDiagrams", kind::ClassDiagram, "Main");
        AddView(t, diagram, order, 10, 20, 120, 100);
    });
    CMModel* model = FreshModel();
    prepare_ = [](ToolServer& tool) { tool.FailOn(416, "The model file is damaged.", "ClassDiagram"); };
    EXPECT_EQ(Import(model), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The model file is damaged."});
    EXPECT_EQ(presenter_->boxes()[0].caption, "Import Error");
    EXPECT_TRUE(tool_->Bool(mirrowtool::kApplicationElement, "ended"));
    EXPECT_EQ(tool_->Calls().back().dispid, 212);
    EXPECT_EQ(ProgressWindow(), HWND{0});
    CMCategory* root = model->getRootCategory();
    EXPECT_EQ(root->getClassesCount(), 0);
    EXPECT_EQ(root->getCategoriesCount(), 0);
    EXPECT_EQ(root->getClassDiagramsCount(), 0);
    EXPECT_EQ(views_.GetSize(), 0);
}

TEST_F(MirrowImportTest, FileImport_WritesItsOwnModelWithoutComponents_AndIsRefusedWhileAModelIsOpen) {
    WriteToolModel([](ToolServer& t, ElementId model, ElementId root) {
        AddClass(t, root, "Order");
        Add(t, t.Object(model, "rootSubsystem"), "modules", kind::Module, "Engine");
    });
    const std::string modelFile = (std::filesystem::path(settings_.path()) / "imported.kmd").string();
    FreshModel();
    EXPECT_EQ(MirrowFileImport(0, CString(file_.c_str()), CString(modelFile.c_str()), &views_), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot create new model"});
    EXPECT_FALSE(std::filesystem::exists(modelFile));
    EXPECT_TRUE(tool_->Bool(mirrowtool::kApplicationElement, "ended"));

    presenter_->clear();
    UmlModelResetForTests();
    EXPECT_EQ(MirrowFileImport(0, CString(file_.c_str()), CString(modelFile.c_str()), &views_), 0);
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(std::filesystem::exists(modelFile));
    EXPECT_EQ(CMModel::getCurrentModel(), nullptr);
    CMModel* reopened = CMModel::openModel(CString(modelFile.c_str()), 0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(reopened->getRootComCat()->getComElementsCount(), 0);
}

// A tool file whose category lists itself, or its parent, among its sub-categories: the diagram and
// state-model walks visit each category once and the import ends.
TEST_F(MirrowImportTest, ACategoryListedUnderItselfOrItsSubCategory_IsWalkedOnce) {
    for (const bool fromSub : {false, true}) {
        SCOPED_TRACE(fromSub ? "the parent under its sub-category" : "the category under itself");
        WriteToolModel([fromSub](ToolServer& t, ElementId, ElementId root) {
            Add(t, root, "classDiagrams", kind::ClassDiagram, "Main");
            const ElementId owner = t.Create(kind::StateMachineOwner);
            t.Set(root, "stateMachineOwner", Value::OfObject(owner));
            const ElementId machine = mirrowtool::NewStateMachine(t);
            t.List(machine, "diagrams").clear();
            t.List(owner, "stateMachines").push_back(machine);
            Add(t, machine, "states", kind::State, "Draft");
            Add(t, machine, "diagrams", kind::StateDiagram, "Life");
            const ElementId sub = Add(t, root, "categories", kind::Category, "A");
            Add(t, sub, "classDiagrams", kind::ClassDiagram, "Inner");
            t.List(fromSub ? sub : root, "categories").push_back(root);
        });
        CMModel* model = FreshModel();
        EXPECT_EQ(Import(model), 0);
        // The element walk stops at the repeat by its name (one level down): each diagram is made once.
        std::vector<std::string> diagrams;
        CTypedPtrArray<CPtrArray, CMCategory*> packages;
        model->getRootCategory()->getAllCategoriesList(&packages);
        for (INT_PTR p = 0; p < packages.GetSize(); ++p)
            for (int d = 0; d < packages[p]->getClassDiagramsCount(); ++d) diagrams.push_back(Str(packages[p]->getClassDiagramAt(d)->getName()));
        std::sort(diagrams.begin(), diagrams.end());
        EXPECT_EQ(diagrams, (std::vector<std::string>{"Inner", "Main"}));
        ASSERT_EQ(model->GetStateModelsCount(), 1);
        EXPECT_EQ(model->GetStateModelAt(0)->GetStatesCount(), 1);
        EXPECT_EQ(model->GetStateModelAt(0)->GetStateActivityDiagramsCount(), 1);
        DeleteViews();
    }
}

TEST_F(MirrowImportTest, NoModelOrNoTool_IsToldOnce) {
    EXPECT_EQ(Import(nullptr), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No valid model"});
    EXPECT_TRUE(tools_.empty());
    presenter_->clear();
    UnregisterMirrowTool();
    EXPECT_EQ(Import(FreshModel()), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot Initialize Sorbeck Mirrow"});
}

}  // namespace

namespace {

// Holds the stack's growth to a megabyte more than it has now while it lives.
class OneMegabyteStack {
public:
    OneMegabyteStack() {
        getrlimit(RLIMIT_STACK, &before_);
        rlimit small = before_;
        small.rlim_cur = kMegabyte + kTestsOwn;
        setrlimit(RLIMIT_STACK, &small);
    }
    ~OneMegabyteStack() { setrlimit(RLIMIT_STACK, &before_); }

private:
    static constexpr rlim_t kMegabyte = 1024 * 1024;
    static constexpr rlim_t kTestsOwn = 512 * 1024;
    rlimit before_{};
};

class MirrowImportDeepTest : public MirrowImportTest {
protected:
    // The tool's model imported into a fresh model with the stack a program's main thread has on
    // Windows (a megabyte, plus what the test uses); null when there is no model.
    CMModel* ImportWithASmallStack() {
        CMModel* imported = FreshModel();
        if (!imported) return nullptr;
        OneMegabyteStack small;
        EXPECT_EQ(Import(imported), 0);
        return imported;
    }
};

// Down a chain of packages each holding one package named `prefix` and its depth: the deepest one
// reached while the names follow, and how deep it lies.
template <class Package, class Count, class At>
std::pair<Package*, int> FollowChain(Package* top, const char* prefix, Count count, At at) {
    int depth = 0;
    Package* walked = top;
    while (walked && (walked->*count)() == 1) {
        walked = (walked->*at)(0);
        ++depth;
        if (walked->getName() != CString((prefix + std::to_string(depth)).c_str())) break;
    }
    return {walked, depth};
}

// A category chain far deeper than a call stack holds frames for, read from the tool: every package
// comes back, each under the one before, with the class of the deepest.
TEST_F(MirrowImportDeepTest, ATenThousandDeepPackageChain_IsImportedWhole) {
    mirrowtool::Options options;
    options.version = "7.0";  // the state-model walk too
    mirrowtool::SetOptions(options);
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        ElementId category = root;
        for (int depth = 1; depth <= 10000; ++depth) category = Add(t, category, "categories", kind::Category, "P" + std::to_string(depth));
        AddClass(t, category, "Deepest");
    });
    CMModel* imported = ImportWithASmallStack();
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    const auto [deepest, depth] =
        FollowChain(imported->getRootCategory(), "P", &CMCategory::getCategoriesCount, &CMCategory::getCategoryAt);
    EXPECT_EQ(depth, 10000);
    ASSERT_NE(deepest, nullptr);
    EXPECT_NE(deepest->findClass(CString("Deepest")), nullptr);
}

// A subsystem chain as deep: every subsystem becomes a component package under the one before, the
// deepest with its module.
TEST_F(MirrowImportDeepTest, ATenThousandDeepSubsystemChain_IsImportedWhole) {
    WriteToolModel([](ToolServer& t, ElementId model, ElementId) {
        ElementId subsystem = t.Object(model, "rootSubsystem");
        for (int depth = 1; depth <= 10000; ++depth)
            subsystem = Add(t, subsystem, "subsystems", kind::Subsystem, "S" + std::to_string(depth));
        Add(t, subsystem, "modules", kind::Module, "Deepest");
    });
    CMModel* imported = ImportWithASmallStack();
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    const auto [deepest, depth] =
        FollowChain(imported->getRootComCat(), "S", &CMComCat::getComCatsCount, &CMComCat::getComCatAt);
    EXPECT_EQ(depth, 10000);
    ASSERT_NE(deepest, nullptr);
    EXPECT_NE(deepest->findComElement(CString("Deepest")), nullptr);
}

}  // namespace
