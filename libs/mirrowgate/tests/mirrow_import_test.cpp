// The model import from the modelling tool's stand-in, and the round trip through it: a model
// exported to a file by the tool and imported into a fresh model, the tool models the import is
// given, what the user is told, and how a run ends.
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

HWND ProgressWindow() { return FindWindowA(nullptr, "Progress"); }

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

class MirrowImportTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RegisterMirrowTool();
        mirrowtool::SetStartHook([this](const std::shared_ptr<ToolServer>& tool) {
            tool_ = tool;
            tools_.push_back(tool);
            if (prepare_) prepare_(*tool);
        });
        file_ = (std::filesystem::path(settings_.path()) / "model.mdl").string();
    }
    void TearDown() override {
        DeleteViews();
        mirrowtool::SetStartHook(nullptr);
        mirrowtool::SetOptions(mirrowtool::Options{});
        RegisterMirrowTool();
        tool_.reset();
        tools_.clear();
        PlatformTest::TearDown();
    }
    void DeleteViews() {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
        views_.RemoveAll();
    }
    // A fresh model, as the modeller makes one for an import.
    CMModel* FreshModel() {
        UmlModelResetForTests();
        CMModel* model = CMModel::newModel();
        if (model) model->createRootCategory();
        return model;
    }
    int Import(CMModel* model) { return MirrowImport(0, CString(file_.c_str()), model, &views_); }

    // A tool model built by `build` and saved as the file the import reads.
    void WriteToolModel(const std::function<void(ToolServer&, ElementId model, ElementId root)>& build) {
        ToolObject app;
        ASSERT_TRUE(app.CreateDispatch("Mirrow.Application"));
        ToolServer& tool = *tool_;
        const ElementId model = mirrowtool::NewModel(tool);
        build(tool, model, tool.Object(model, "rootCategory"));
        ASSERT_TRUE(tool.Save(file_, model));
        app.ReleaseDispatch();
    }
    static ElementId Add(ToolServer& t, ElementId owner, const char* list, const char* kindName, const std::string& name) {
        const ElementId made = mirrowtool::NewNamed(t, kindName, name);
        t.List(owner, list).push_back(made);
        return made;
    }
    static ElementId AddClass(ToolServer& t, ElementId category, const std::string& name) {
        const ElementId made = Add(t, category, "classes", kind::Class, name);
        t.Set(made, "category", Value::OfObject(category));
        return made;
    }
    static ElementId AddView(ToolServer& t, ElementId diagram, ElementId element, int x, int y, int w, int h) {
        const ElementId view = mirrowtool::AddView(t, diagram, element, static_cast<int16_t>(w), static_cast<int16_t>(h));
        t.Set(view, "x", Value::OfShort(static_cast<int16_t>(x)));
        t.Set(view, "y", Value::OfShort(static_cast<int16_t>(y)));
        return view;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    const CItemView* Record(LONG oid, int type) const {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i)
            if (views_[i]->m_elementOid == oid && views_[i]->m_elementType == type) return views_[i];
        return nullptr;
    }

    std::string file_;
    CItemViewList views_;
    std::shared_ptr<ToolServer> tool_;
    std::vector<std::shared_ptr<ToolServer>> tools_;
    std::function<void(ToolServer&)> prepare_;
};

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

}  // namespace
