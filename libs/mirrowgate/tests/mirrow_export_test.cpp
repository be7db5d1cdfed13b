// The model export driven against the modelling tool's stand-in: what the tool is asked (its call
// log), what the user is told, what the tool keeps and saves, and how a run ends.
#include "libs/mirrowgate/mirrowgate.h"

#include "libs/umlmodel/sample_model.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/tool_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using toolserver::CallRecord;
using toolserver::ElementId;
using toolserver::ToolServer;

// The export's progress window (the library keeps its own; this program's copy stays closed).
HWND ProgressWindow() { return FindWindowA(nullptr, "Progress"); }

class MirrowExportTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RegisterMirrowTool();
        mirrowtool::SetStartHook([this](const std::shared_ptr<ToolServer>& tool) {
            tool_ = tool;
            ++started_;
            if (prepare_) prepare_(*tool);
        });
        model_ = CMModel::newModel();
        ASSERT_NE(model_, nullptr);
        root_ = model_->getRootCategory();
        file_ = (std::filesystem::path(settings_.path()) / "out.mdl").string();
    }
    void TearDown() override {
        mirrowtool::SetStartHook(nullptr);
        mirrowtool::SetOptions(mirrowtool::Options{});
        RegisterMirrowTool();
        tool_.reset();
        PlatformTest::TearDown();
    }

    int Export(CMModel* model) { return MirrowExport(0, model, CString(file_.c_str()), &views_); }
    int Export() { return Export(model_); }

    CMClass* Class(CMCategory* package, const char* name) {
        CString text(name);
        return package->addNewClass(&text, 0);
    }
    CMCategory* Package(CMCategory* parent, const char* name) {
        CString text(name);
        return parent->addNewCategory(&text);
    }

    // The calls with that dispatch id on objects of that kind.
    std::vector<CallRecord> Calls(DISPID dispid, const std::string& kind) const {
        std::vector<CallRecord> found;
        for (const CallRecord& call : tool_->Calls()) {
            if (call.dispid == dispid && call.object == kind) found.push_back(call);
        }
        return found;
    }
    // The values put into that property of objects of that kind.
    std::vector<std::string> Puts(DISPID dispid, const std::string& kind) const {
        std::vector<std::string> values;
        for (const CallRecord& call : Calls(dispid, kind)) {
            if (call.kind == DISPATCH_PROPERTYPUT && !call.arguments.empty()) values.push_back(call.arguments.back());
        }
        return values;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }

    CMModel* model_ = nullptr;
    CMCategory* root_ = nullptr;
    std::string file_;
    CItemViewList views_;
    std::shared_ptr<ToolServer> tool_;
    int started_ = 0;
    std::function<void(ToolServer&)> prepare_;
};

TEST_F(MirrowExportTest, NullModel_IsRefusedWithABox_AndNoToolStarts) {
    EXPECT_EQ(Export(nullptr), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No valid model");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Export Error");
    EXPECT_EQ(started_, 0);
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(MirrowExportTest, MachineWithoutTheTool_SaysItCannotStartIt) {
    UnregisterMirrowTool();
    EXPECT_EQ(Export(), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Cannot Initialize Sorbeck Mirrow");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Export Error");
    EXPECT_EQ(ProgressWindow(), HWND{0});
}

TEST_F(MirrowExportTest, GeneralizationAcrossPackages_IsMadeOnce_FromTheSecondClass) {
    CMClass* parent = Class(root_, "Party");
    CMClass* child = Class(Package(root_, "Sales"), "Customer");
    root_->addGeneralization(parent, child);
    EXPECT_EQ(Export(), 0);
    const auto made = Calls(437, "Class");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].arguments.back(), "Party");
}

// The use case is in the tool before the class below its package: the class's export makes the
// association, and nothing makes it again.
TEST_F(MirrowExportTest, ClassWithUseCaseAssociation_IsMadeOnTheClassOnly) {
    CMClass* cls = Class(Package(root_, "Staff"), "Clerk");
    CString name("Serve");
    CMUseCase* useCase = root_->addUseCase(&name);
    root_->addAssociation(cls, useCase, 0);
    EXPECT_EQ(Export(), 0);
    ASSERT_EQ(Calls(429, "Class").size(), 1u);
    EXPECT_EQ(Calls(429, "Class")[0].arguments.back(), "Serve");
    EXPECT_TRUE(Calls(430, "UseCase").empty());
}

TEST_F(MirrowExportTest, FeaturesCarryPositionsAndExportControls) {
    CMClass* cls = Class(root_, "Order");
    cls->addAttribute("id")->setScope(0);
    cls->addAttribute("total")->setScope(1);
    cls->addAttribute("note")->setScope(3);
    CMOperation* op = cls->addOperation("place");
    op->setScope(2);
    for (const char* p : {"a", "b", "c"}) op->addNewParameter(p);
    EXPECT_EQ(Export(), 0);

    std::vector<std::string> positions;
    for (const CallRecord& call : Calls(416, "Operation")) positions.push_back(call.arguments.back());
    EXPECT_EQ(positions, (std::vector<std::string>{"1", "2", "3"}));
    // Three attributes (scopes 0, 1, 3), then the operation (scope 2).
    EXPECT_EQ(Puts(202, "ExportControl"), (std::vector<std::string>{"0", "0", "2", "1"}));
}

// The state models follow only for a tool of major version 7 or later; the sample model holds some.
TEST_F(MirrowExportTest, StateModels_FollowOnlyForVersionSevenOrLater) {
    struct Case {
        const char* version;
        bool stateExport;
    };
    for (const Case& c : {Case{" \t7.2", true}, Case{"6.5", false}, Case{"7", false}, Case{"10.0", true}}) {
        SCOPED_TRACE(c.version);
        UmlModelResetForTests();
        presenter_->clear();
        SampleModel sample = BuildSampleModel();
        mirrowtool::Options options;
        options.version = c.version;
        mirrowtool::SetOptions(options);
        EXPECT_EQ(Export(sample.model), 0);
        EXPECT_TRUE(BoxTexts().empty());
        // The class's state-machine creation, and every call on a state machine, only from version 7.
        EXPECT_EQ(!Calls(12598, "Class").empty(), c.stateExport);
        bool machineCalls = false;
        for (const CallRecord& call : tool_->Calls()) machineCalls |= call.object == "StateMachine";
        EXPECT_EQ(machineCalls, c.stateExport);
        EXPECT_EQ(Calls(231, "Application").size(), 1u);
    }
}

TEST_F(MirrowExportTest, EveryRun_SavesThenEndsTheTool_AlsoWhenTheToolMadeNoModel) {
    for (bool refuseModel : {false, true}) {
        SCOPED_TRACE(refuseModel);
        prepare_ = [&](ToolServer& tool) {
            if (refuseModel) tool.RefuseOn(211);
        };
        Class(root_, refuseModel ? "Second" : "First");
        EXPECT_EQ(Export(), 0);
        const auto& calls = tool_->Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2].dispid, 215);
        EXPECT_EQ(calls[calls.size() - 2].arguments, (std::vector<std::string>{file_, "FALSE"}));
        EXPECT_EQ(calls.back().dispid, 212);
        EXPECT_EQ(calls.back().object, "Application");
        EXPECT_EQ(ProgressWindow(), HWND{0});
    }
}

// The stand-in puts the first shape of a diagram at x 150, y 120 with the size its options give.
TEST_F(MirrowExportTest, ClassViews_GrowForTheirFeatures_AndMoveByHalfTheGrowth) {
    struct Case {
        int16_t width;
        const char* expectWidth;  // null: not set
        int16_t x;
        int16_t y;
    };
    for (const Case& c : {Case{120, "240", 210, 210}, Case{250, nullptr, 150, 210}}) {
        SCOPED_TRACE(c.width);
        UmlModelResetForTests();
        model_ = CMModel::newModel();
        root_ = model_->getRootCategory();
        mirrowtool::Options options;
        options.classViewWidth = c.width;
        options.classViewHeight = 100;
        mirrowtool::SetOptions(options);
        CMClass* cls = Class(root_, "Order");
        cls->addAttribute("id");
        cls->addAttribute("total");
        cls->addOperation("place");
        root_->addClassDiagram("Main")->insertClass(cls);
        EXPECT_EQ(Export(), 0);

        EXPECT_EQ(Puts(204, "View"), std::vector<std::string>{"280"});  // 40 x (2 + (1 + 1) + 3)
        EXPECT_EQ(Puts(205, "View"), c.expectWidth ? std::vector<std::string>{c.expectWidth} : std::vector<std::string>{});
        EXPECT_EQ(Puts(203, "View"), std::vector<std::string>{std::to_string(c.x)});
        EXPECT_EQ(Puts(202, "View"), std::vector<std::string>{std::to_string(c.y)});
        EXPECT_EQ(Calls(204, "ClassDiagram").size(), 1u) << "the diagram is finished";
    }
}

TEST_F(MirrowExportTest, ClassDiagram_DropsTheAssociationItDoesNotShow_NeverAnInheritRelation) {
    CMClass* a = Class(root_, "A");
    CMClass* b = Class(root_, "B");
    CMAssociation* hidden = root_->addAssociation(a, b, 0);
    CMAssociation* shown = root_->addAssociation(b, a, 0);
    CMGeneralization* inherit = root_->addGeneralization(a, b);
    CMClassDiagram* diagram = root_->addClassDiagram("Main");
    diagram->insertClass(a);
    diagram->insertClass(b);
    diagram->insertAssociation(shown);
    (void)hidden;
    (void)inherit;
    EXPECT_EQ(Export(), 0);

    const auto removed = Calls(421, "ClassDiagram");
    ASSERT_EQ(removed.size(), 1u);
    ASSERT_EQ(removed[0].arguments.size(), 1u);
    EXPECT_EQ(removed[0].arguments[0].rfind("Association ", 0), 0u) << removed[0].arguments[0];
    // The association made first is the hidden one (A's export meets both; B's inherits from A).
    const auto made = Calls(429, "Class");
    ASSERT_EQ(made.size(), 2u);
    int inheritViews = 0;
    for (ElementId id : tool_->Reachable(mirrowtool::CurrentModel(*tool_))) {
        if (tool_->KindOf(id) == "View" && tool_->KindOf(tool_->Object(id, "element")) == "InheritRelation") ++inheritViews;
    }
    EXPECT_EQ(inheritViews, 1);
}

TEST_F(MirrowExportTest, SequenceDiagramKinds_FollowTheModelsType) {
    CString name("Serve");
    CMUseCase* useCase = root_->addUseCase(&name);
    for (char type : {0, 1, 2}) useCase->addScenarioDiagram(CString(std::to_string(type).c_str()), type);
    EXPECT_EQ(Export(), 0);
    std::vector<std::string> kinds;
    for (const CallRecord& call : Calls(430, "Category")) kinds.push_back(call.arguments.back());
    EXPECT_EQ(kinds, (std::vector<std::string>{"2", "2", "1"}));
}

TEST_F(MirrowExportTest, ComponentShapes_StandAtTwiceTheCentreOfTheirItemView) {
    CMComCat* components = model_->getRootComCat();
    CMComDiagram* diagram = components->addComDiagram("Deployment");
    CString serviceName("Service");
    CMComElement* service = diagram->addComElement(&serviceName, 3);
    views_.Add(new CItemView(service->getOID(), diagram->getOID(), 29, 30, RECT{10, 20, 31, 41}));
    views_.Add(new CItemView(service->getOID(), diagram->getOID(), 1, 30, RECT{500, 500, 500, 500}));
    EXPECT_EQ(Export(), 0);
    for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_[i];
    views_.RemoveAll();

    EXPECT_EQ(Puts(203, "View"), std::vector<std::string>{"40"});
    EXPECT_EQ(Puts(202, "View"), std::vector<std::string>{"60"});
    EXPECT_EQ(Puts(212, "Module"), std::vector<std::string>{"Task Specification"});
}

// A module's stereotype by its element's kind: the element's own for kind 0, the tool's module
// kinds for 1 to 4, none for any other kind.
TEST_F(MirrowExportTest, ModuleStereotypes_FollowTheComponentKind) {
    CMComCat* components = model_->getRootComCat();
    const struct {
        const char* name;
        int kind;
    } elements[] = {{"Own", 0}, {"Sub", 1}, {"Pack", 2}, {"Job", 3}, {"Store", 4}, {"Other", 5}};
    for (const auto& e : elements) {
        CString name(e.name);
        CMComElement* element = components->addComElement(&name, e.kind);
        ASSERT_NE(element, nullptr) << e.name;
        if (e.kind == 0) element->setStereoType("Facade");
    }
    EXPECT_EQ(Export(), 0);
    EXPECT_EQ(Puts(212, "Module"), (std::vector<std::string>{"Facade", "Subprogram Specification", "Package Specification",
                                                             "Task Specification", "Database"}));
}

TEST_F(MirrowExportTest, SavedToolModel_HoldsTheWholeModel_AndOpensAgainEqual) {
    UmlModelResetForTests();
    SampleModel sample = BuildSampleModel();
    ASSERT_NE(sample.model, nullptr);
    EXPECT_EQ(Export(sample.model), 0);
    ASSERT_TRUE(std::filesystem::exists(file_));
    const ElementId exported = mirrowtool::CurrentModel(*tool_);
    const std::string described = tool_->Describe(exported);

    std::map<std::string, std::vector<std::string>> byKind;
    for (ElementId id : tool_->Reachable(exported)) byKind[tool_->KindOf(id)].push_back(tool_->Text(id, "name"));
    auto holds = [&](const char* kind, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            EXPECT_NE(std::find(byKind[kind].begin(), byKind[kind].end(), name), byKind[kind].end()) << kind << " " << name;
        }
    };
    holds("Category", {"Sales", "Billing"});
    holds("Class", {"Party", "Customer", "Vip Customer", "Invoice"});
    holds("Attribute", {"name", "count", "total"});
    holds("Operation", {"order", "discount"});
    holds("Parameter", {sample.order->getParameterAt(0)->getName().str(), "quantity"});
    holds("UseCase", {"Place Order"});
    holds("ClassDiagram", {"Overview", "Use Cases"});
    holds("ScenarioDiagram", {"Ordering"});
    holds("Module", {"Order Service", "Database"});
    EXPECT_EQ(byKind["InheritRelation"].size(), 2u);
    EXPECT_EQ(byKind["Association"].size(), 2u);
    EXPECT_FALSE(byKind["View"].empty());

    ToolObject reopened;
    ASSERT_TRUE(reopened.CreateDispatch("Mirrow.Application"));
    IDispatch* model = nullptr;
    reopened.InvokeHelper(210, DISPATCH_METHOD, VT_DISPATCH, &model, VTS_BSTR, file_.c_str());
    ToolObject opened(model);
    ASSERT_FALSE(IsNone(opened));
    EXPECT_EQ(tool_->Describe(mirrowtool::CurrentModel(*tool_)), described);
    opened.ReleaseDispatch();
    reopened.ReleaseDispatch();
}

TEST_F(MirrowExportTest, ToolErrorMidway_IsShown_EndsTheToolUnsaved_AndClosesTheProgress) {
    prepare_ = [](ToolServer& tool) { tool.FailOn(428, "The model is locked by another user.", "Class"); };
    CMClass* cls = Class(root_, "Order");
    cls->addAttribute("id");
    Class(root_, "Later");
    EXPECT_EQ(Export(), 0);

    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The model is locked by another user."});
    EXPECT_EQ(ProgressWindow(), HWND{0});
    EXPECT_EQ(tool_->Calls().back().dispid, 212);
    EXPECT_TRUE(Calls(215, "Application").empty());
    EXPECT_TRUE(Calls(421, "Category").size() == 1u) << "the run stopped at the failing call";
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(MirrowExportTest, FileExport_CarriesNoComponentModel) {
    UmlModelResetForTests();
    SampleModel sample = BuildSampleModel();
    ASSERT_NE(sample.model, nullptr);
    const std::string modelFile = (std::filesystem::path(settings_.path()) / "shop.kmd").string();
    sample.model->saveAs(CString(modelFile.c_str()));
    UmlModelResetForTests();
    EXPECT_EQ(MirrowFileExport(0, CString(modelFile.c_str()), CString(file_.c_str()), &views_), 0);
    ASSERT_TRUE(tool_);
    EXPECT_FALSE(Calls(421, "Category").empty());
    EXPECT_TRUE(Calls(416, "Subsystem").empty());
    EXPECT_TRUE(std::filesystem::exists(file_));
}

std::string DialogText(HWND window, int control) {
    char text[128] = "";
    GetDlgItemTextA(window, control, text, sizeof text);
    return text;
}

// Halfway through a large export the progress window shows the phase, the class just made, the
// range and the share done. With PROCYRA_SCREENSHOTS naming a folder (and a display), the screen
// is saved there at that moment.
TEST_F(MirrowExportTest, LargeExport_ShowsItsProgressWhileItRuns) {
    const char* folder = std::getenv("PROCYRA_SCREENSHOTS");
    if (folder) EnsureGuiForTests();
    CMCategory* package = Package(root_, "Warehouse");
    for (int i = 1; i <= 200; ++i) Class(package, ("Item" + std::to_string(i)).c_str());
    std::vector<std::string> seen;
    prepare_ = [&](ToolServer& tool) {
        tool.SetCallObserver([&](const CallRecord& call) {
            if (call.dispid != 421 || call.object != "Category" || call.arguments != std::vector<std::string>{"Item101"})
                return;
            const HWND window = ProgressWindow();
            if (!window) return;
            seen = {IsWindowVisible(window) ? "visible" : "hidden", DialogText(window, 100), DialogText(window, 200),
                    DialogText(window, 300), DialogText(window, 400), DialogText(window, 500)};
            if (!folder) return;
            for (int round = 0; round < 30; ++round) {
                MSG message;
                while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
                usleep(10000);
            }
            const std::string path = std::string(folder) + "/j3-export-progress.png";
            if (std::system(("import -window root " + path + " 2>/dev/null").c_str()) == 0) return;
            RenderedImage image = GrabWindowToImage(window);
            (image.empty() ? RenderWindowToImage(window) : image).savePng(path);
        });
    };
    EXPECT_EQ(Export(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"visible", "Extract Classes", "Warehouse.Item100", "0", "50 %", "200"}));
    EXPECT_EQ(ProgressWindow(), HWND{0});
}

}  // namespace

namespace {

// The deep chains run as ctest entries of their own (suites of their own): each takes most of the
// program's time under the sanitizers.
class MirrowExportDeepTest : public MirrowExportTest {};

// A package chain far deeper than a call stack holds frames for: every package is made in the tool,
// each under the one before, with the class of the deepest, and the tool saves the model.
TEST_F(MirrowExportDeepTest, ATenThousandDeepPackageChain_IsExportedWhole) {
    mirrowtool::Options options;
    options.version = "7.0";  // the state-model walk too
    mirrowtool::SetOptions(options);
    CMCategory* package = root_;
    for (int depth = 1; depth <= 10000 && package; ++depth) package = Package(package, ("P" + std::to_string(depth)).c_str());
    ASSERT_NE(package, nullptr);
    Class(package, "Deepest");
    EXPECT_EQ(Export(), 0);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    const std::vector<CallRecord> made = Calls(423, "Category");
    ASSERT_EQ(made.size(), 10000u);
    EXPECT_EQ(made.front().arguments, std::vector<std::string>{"P1"});
    EXPECT_EQ(made.back().arguments, std::vector<std::string>{"P10000"});
    std::set<std::string> parents;
    for (const CallRecord& call : made) parents.insert(call.uid);
    EXPECT_EQ(parents.size(), 10000u) << "each package is made in another: the one made before";
    EXPECT_TRUE(std::filesystem::exists(file_));
}

// A component package chain as deep: every package becomes a subsystem of the one before, the
// deepest with its component.
TEST_F(MirrowExportDeepTest, ATenThousandDeepSubsystemChain_IsExportedWhole) {
    CMComCat* package = model_->getRootComCat();
    for (int depth = 1; depth <= 10000 && package; ++depth) {
        CString name(("S" + std::to_string(depth)).c_str());
        package = package->addNewComCat(&name);
    }
    ASSERT_NE(package, nullptr);
    CString deepest("Deepest");
    ASSERT_NE(package->addComElement(&deepest, 0), nullptr);
    EXPECT_EQ(Export(), 0);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    const std::vector<CallRecord> made = Calls(419, "Subsystem");
    ASSERT_EQ(made.size(), 10000u);
    EXPECT_EQ(made.front().arguments, std::vector<std::string>{"S1"});
    EXPECT_EQ(made.back().arguments, std::vector<std::string>{"S10000"});
    std::set<std::string> parents;
    for (const CallRecord& call : made) parents.insert(call.uid);
    EXPECT_EQ(parents.size(), 10000u) << "each subsystem is made in another: the one made before";
    const std::vector<CallRecord> modules = Calls(416, "Subsystem");
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].arguments, std::vector<std::string>{"Deepest"});
}

}  // namespace
