// The views of a Plim export: the scale from the screen's resolution, the style table, shape views
// placed from the modeller's item views once per diagram, swimlanes, connector routes, and the
// saved model holding them in server units.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_export.h"

namespace {

using toolserver::ElementId;

TEST(PlimScale, Factors_FollowTheScreensResolution) {
    struct Case {
        int dpi;
        int horizontal, vertical, position;
    };
    const Case cases[] = {{96, 15, 15, 30}, {120, 12, 12, 24}, {300, 15, 15, 30}, {0, 19, 13, 38}, {1440, 15, 15, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        CPlimViewStyles styles(c.dpi, c.dpi);
        EXPECT_EQ(styles.HorizontalFactor(), c.horizontal);
        EXPECT_EQ(styles.VerticalFactor(), c.vertical);
        EXPECT_EQ(styles.PositionScale(), c.position);
    }
}

class PlimViewsTest : public PlimTest {
protected:
    void Start() {
        run_ = std::make_unique<CPlimExport>(model_, CString(target_.c_str()), &views_, PlimStepsOnly{});
        ASSERT_EQ(run_->InitializeServer(), 0);
        run_->ExportModel(model_);
        diagram_ = NewDiagram("Main");
    }
    void TearDown() override {
        diagram_.ReleaseDispatch();
        run_.reset();
        for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
        views_.RemoveAll();
        PlimTest::TearDown();
    }
    ToolObject NewDiagram(const char* name) {
        ToolObject diagrams = CallTool(run_->LogicalPackage(), 60);
        ToolObject diagram = PlimFace(PlimAppend(diagrams, 52), "UMLDiagram");
        PutToolText(diagram, 52, name);
        return diagram;
    }
    // An element of the kind made in the logical package, in its base face.
    ToolObject NewElement(int kind, const char* name) {
        ToolObject owned = CallTool(run_->LogicalPackage(), 80);
        ToolObject made = PlimAppend(owned, kind);
        server_->Set(server_->ElementOf(made.m_lpDispatch), "name", toolserver::Value::OfText(name));
        return made;
    }
    void ShowItem(const CMModelElement* element, const CMModelElement* diagram, RECT rect) {
        views_.Add(new CItemView(element->getOID(), diagram->getOID(), element->getClassType(), diagram->getClassType(), rect));
    }
    ElementId ElementOf(ToolObject& object) { return server_->ElementOf(object.m_lpDispatch); }
    // The view's numbered value as the server keeps it.
    int32_t ViewValue(ToolObject& view, int dispid) {
        return server_->Long(plimserver_base(view), plimserver::Key(dispid));
    }
    ElementId plimserver_base(ToolObject& typed) {
        ToolObject base = PlimTypedFace(typed, "QvsElement");
        return ElementOf(base);
    }
    ToolObject ViewOf(ToolObject& element) { return run_->FindElementView(element); }

    std::unique_ptr<CPlimExport> run_;
    ToolObject diagram_;
};

TEST_F(PlimViewsTest, ScreenOfTheLayer_Reads96PixelsPerInch) {
    Start();
    EXPECT_EQ(run_->Styles()->HorizontalFactor(), 15);
    EXPECT_EQ(run_->Styles()->VerticalFactor(), 15);
    EXPECT_EQ(run_->Styles()->PositionScale(), 30);
    EXPECT_TRUE(run_->Styles()->Loaded());
}

TEST_F(PlimViewsTest, ShapeViews_AreRaisedToTheLeastSize_AndLifelinesAreElevenTimesAsHigh) {
    Start();
    ToolObject cls = NewElement(29, "Order");
    ToolObject view = run_->Styles()->CreateShapeView(diagram_, cls, 0, 0, 1, 1, ToolObject());
    ASSERT_FALSE(IsNone(view));
    EXPECT_EQ(GetToolLong(view, 68), 420);
    EXPECT_EQ(GetToolLong(view, 69), 420);
    EXPECT_EQ(GetToolLong(view, 64), 150);
    EXPECT_EQ(GetToolLong(view, 65), 150);
    ToolObject lifeline = NewElement(92, "Clerk");
    ToolObject tall = run_->Styles()->CreateShapeView(diagram_, lifeline, 20, 20, 30, 40, ToolObject());
    EXPECT_EQ(GetToolLong(tall, 65), 6600);
    // An element kind without a view gives none and makes nothing.
    ToolObject association = NewElement(12, "owns");
    const size_t before = server_->ElementCount();
    EXPECT_TRUE(IsNone(run_->Styles()->CreateShapeView(diagram_, association, 10, 10, 10, 10, ToolObject())));
    EXPECT_EQ(server_->ElementCount(), before);
}

TEST_F(PlimViewsTest, ClassView_HasItsStylesSubShapeAndCompartments) {
    Start();
    ToolObject cls = NewElement(29, "Order");
    ToolObject view = run_->Styles()->CreateShapeView(diagram_, cls, 10, 10, 100, 50, ToolObject());
    const ElementId base = plimserver_base(view);
    const auto& styles = server_->List(base, "12");
    ASSERT_EQ(styles.size(), 4u);
    const char* names[] = {"CommonViewAppearance", "ViewAppearance", "ClassifierViewAppearance",
                           "SignalReceptionViewAppearance"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(server_->Text(styles[i], "name"), names[i]);
    const auto& subViews = server_->List(base, "62");
    ASSERT_EQ(subViews.size(), 1u);
    const ElementId shape = subViews[0];
    EXPECT_EQ(server_->Short(shape, "kind"), 151);
    EXPECT_EQ(server_->Text(shape, "49"), "ShapeGraphic");
    EXPECT_EQ(server_->Long(shape, "67"), 6);
    const auto& compartments = server_->List(shape, "62");
    ASSERT_EQ(compartments.size(), 3u);
    EXPECT_EQ(server_->Text(compartments[0], "49"), "Name;Stereotype");
    EXPECT_EQ(server_->Long(compartments[0], "60"), 5);
    EXPECT_EQ(server_->Long(compartments[0], "57"), 10);
    EXPECT_EQ(server_->Text(compartments[1], "49"), "Attribute");
    EXPECT_EQ(server_->Double(compartments[1], "71"), -1.0);
    EXPECT_EQ(server_->Long(compartments[2], "69"), 2);
    EXPECT_EQ(server_->Text(compartments[2], "49"), "Operation");
}

TEST_F(PlimViewsTest, LoadStyles_CountsDistinctSlots) {
    struct Case {
        const char* what;
        std::vector<std::string> styles;
        const char* profile;
        int result;
    };
    std::vector<std::string> all = plimserver::DefaultAppearanceStyles();
    std::vector<std::string> lower = all;
    lower[1] = "viewappearance";
    std::vector<std::string> duplicate(all.begin(), all.end() - 1);
    duplicate.push_back(all.front());
    std::vector<std::string> extra = all;
    extra.insert(extra.begin(), "SomethingElse");
    const Case cases[] = {
        {"all", all, "Appearance", 0},
        {"capital profile, small style", lower, "APPEARANCE", 0},
        {"25 and a duplicate", duplicate, "Appearance", 35},
        {"an unknown name passed over", extra, "Appearance", 0},
        {"no appearance profile", all, "Looks", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetOptions([&](plimserver::Options& o) {
            o.appearanceStyles = c.styles;
            o.appearanceName = c.profile;
        });
        CPlimExport run(model_, CString(target_.c_str()), &views_, PlimStepsOnly{});
        presenter_->clear();
        const int setUp = run.InitializeServer();
        EXPECT_EQ(setUp, c.result == 0 ? 0 : 1);
        CPlimViewStyles styles(96, 96);
        ToolObject root = GetToolObject(run.PlimModel(), 4);
        EXPECT_EQ(styles.LoadStyles(PlimTypedFace(PlimFace(root, "UMLPackage"), "UMLModel")), c.result);
        EXPECT_EQ(styles.Loaded(), c.result == 0);
        if (c.result != 0) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                      "Failed to initialize \"Plim ModelServer\".\n\nReason: Unable to load default Plim styles."});
        } else {
            EXPECT_EQ(GetToolText(styles.Style(CPlimViewStyles::ViewAppearance), 0).CompareNoCase("ViewAppearance"), 0);
        }
        std::filesystem::remove_all(ExportFolder());
    }
}

TEST_F(PlimViewsTest, ShapeItem_IsPlacedFromItsItemView_OncePerDiagram) {
    CMClass* order = Class(root_, "Order");
    CMClassDiagram* classes = root_->addClassDiagram("Classes");
    // The modeller hands its object's edges: this class's box runs from 100 to 200 across and
    // from 50 to 120 down.
    ShowItem(order, classes, RECT{100, 50, 200, 120});
    Start();
    // Warnings of the run so far.
    const int before = run_->Warnings();
    ToolObject element = run_->FindElementByOid(order);
    ASSERT_FALSE(IsNone(element));
    EXPECT_EQ(run_->ExportShapeItem(&diagram_, &element, classes, order, ToolObject()), 0);
    ToolObject view = ViewOf(element);
    ASSERT_FALSE(IsNone(view));
    ToolObject positional = PlimFace(view, "UMLPositionalGeneralView");
    EXPECT_EQ(GetToolLong(positional, 68), 100 * 30);
    EXPECT_EQ(GetToolLong(positional, 69), 50 * 30);
    EXPECT_EQ(GetToolLong(positional, 64), 100 * 15);
    EXPECT_EQ(GetToolLong(positional, 65), 70 * 15);

    // Shown twice: one view, one warning naming the diagram and the class.
    EXPECT_EQ(run_->ExportShapeItem(&diagram_, &element, classes, order, ToolObject()), 1);
    EXPECT_EQ(server_->List(ElementOf(diagram_) ? server_->Long(ElementOf(diagram_), "of") : 0, "78").size(), 1u);
    EXPECT_EQ(run_->Warnings(), before + 1);
    // Not shown in the modeller's diagram: no view, no message.
    CMClass* hidden = Class(root_, "Hidden");
    ToolObject hiddenElement = NewElement(29, "Hidden");
    EXPECT_EQ(run_->ExportShapeItem(&diagram_, &hiddenElement, classes, hidden, ToolObject()), 1);
    EXPECT_EQ(run_->Warnings(), before + 1);

    // A new diagram starts with an empty view map: the class gets a view there too.
    run_->ViewMap().clear();
    ToolObject second = NewDiagram("Other");
    EXPECT_EQ(run_->ExportShapeItem(&second, &element, classes, order, ToolObject()), 0);

    run_->SaveAndReport();
    EXPECT_TRUE(LogHas("Warning : Diagram 'Main' contains duplicate item 'Order', only one item will be exported.\n"))
        << LogText();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Export completed successfully."});
    // The saved file holds the packages, the class and its views in server units.
    Saved saved = OpenSaved(SavedFile());
    EXPECT_NE(Named(saved, 114, "Root"), 0);
    const ElementId savedOrder = Named(saved, 29, "Order");
    ASSERT_NE(savedOrder, 0);
    int placed = 0;
    for (ElementId view : plimserver::ElementsOfKind(*saved.reader, saved.model, 118)) {
        if (saved.reader->Object(view, "subject") != savedOrder) continue;
        ++placed;
        EXPECT_EQ(saved.reader->Long(view, "68"), 3000);
        EXPECT_EQ(saved.reader->Long(view, "69"), 1500);
        EXPECT_EQ(saved.reader->Long(view, "64"), 1500);
        EXPECT_EQ(saved.reader->Long(view, "65"), 1050);
    }
    EXPECT_EQ(placed, 2);
}

TEST_F(PlimViewsTest, Swimlanes_SpanFromTheirLeftNeighbourToTheirOwnLeft) {
    CMClass* owner = Class(root_, "Order");
    CMStateModel* states = model_->CreateStateModel(owner);
    CString name("Flow");
    CMStateActivityDiagram* flow = states->CreateStateActivityDiagram(&name, 1);
    CMSwimLane* lanes[3] = {flow->CreateInsertSwimLane(), flow->CreateInsertSwimLane(), flow->CreateInsertSwimLane()};
    // Listed out of order on purpose: the neighbour is found by position.
    ShowItem(lanes[2], flow, RECT{600, 100, 1300, 400});
    ShowItem(lanes[0], flow, RECT{200, 80, 500, 300});
    ShowItem(lanes[1], flow, RECT{400, 120, 900, 500});
    Start();
    run_->ComputeSwimlaneBand();
    EXPECT_EQ(run_->BandTop(), 30);
    EXPECT_EQ(run_->BandBottom(), 550);
    const int expected[3][2] = {{1, 200}, {200, 400}, {400, 600}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT r = run_->GetSwimlaneRect(flow, lanes[i]);
        EXPECT_EQ(r.left, expected[i][0]);
        EXPECT_EQ(r.right, expected[i][1]);
        EXPECT_EQ(r.top, 30);
        EXPECT_EQ(r.bottom, 550);
    }
    // No item views: the band is 1 to 50.
    for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
    views_.RemoveAll();
    run_->ComputeSwimlaneBand();
    EXPECT_EQ(run_->BandTop(), 1);
    EXPECT_EQ(run_->BandBottom(), 50);
}

TEST_F(PlimViewsTest, Connectors_LoopToTheSameViewAndFollowTheMessageHeight) {
    Start();
    ToolObject cls = NewElement(29, "Order");
    ToolObject view = PlimFace(PlimTypedFace(run_->Styles()->CreateShapeView(diagram_, cls, 100, 50, 100, 70, ToolObject()),
                                             "QvsElement"),
                               "UMLView");
    // A dependency from the class to itself: the square loop to the left of its top-left corner.
    ToolObject dependency = NewElement(49, "uses");
    ToolObject loop = run_->Styles()->CreateConnectorView(diagram_, dependency, view, view, RECT{});
    const ElementId loopBase = plimserver_base(loop);
    const int points[4][2] = {{3025, 1500}, {2500, 1500}, {2500, 2000}, {3000, 2000}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string key = "64:" + std::to_string(i + 1);
        EXPECT_EQ(server_->Long(loopBase, key + ".x"), points[i][0]);
        EXPECT_EQ(server_->Long(loopBase, key + ".y"), points[i][1]);
    }
    EXPECT_EQ(server_->List(loopBase, "12").size(), 2u);

    // A message without its item view: at the middle of the sender's view.
    ToolObject other = PlimFace(
        PlimTypedFace(run_->Styles()->CreateShapeView(diagram_, cls, 400, 50, 60, 70, ToolObject()), "QvsElement"),
        "UMLView");
    ToolObject message = NewElement(144, "send");
    ToolObject arrow = run_->Styles()->CreateConnectorView(diagram_, message, view, other, RECT{});
    const ElementId arrowBase = plimserver_base(arrow);
    const int y0 = 1500 + 1050 / 2;
    EXPECT_EQ(server_->Long(arrowBase, "64:1.x"), 3000 + 750);
    EXPECT_EQ(server_->Long(arrowBase, "64:1.y"), y0);
    EXPECT_EQ(server_->Long(arrowBase, "64:2.x"), 12000 + 450);
    EXPECT_EQ(server_->Long(arrowBase, "64:2.y"), y0);
    EXPECT_EQ(server_->List(arrowBase, "12").size(), 3u);
    EXPECT_EQ(server_->List(arrowBase, "73").size(), 1u);
    // With its item view the message's top sets its height.
    ToolObject placed = run_->Styles()->CreateConnectorView(diagram_, message, view, other, RECT{0, 80, 0, 0});
    EXPECT_EQ(server_->Long(plimserver_base(placed), "64:1.y"), 80 * 30);
}

TEST_F(PlimViewsTest, AssociationLabels_AreMadeOnlyForTheTextsItHas) {
    Start();
    ToolObject a = NewElement(29, "A");
    ToolObject b = NewElement(29, "B");
    ToolObject viewA = PlimFace(PlimTypedFace(run_->Styles()->CreateShapeView(diagram_, a, 10, 10, 50, 50, ToolObject()), "QvsElement"), "UMLView");
    ToolObject viewB = PlimFace(PlimTypedFace(run_->Styles()->CreateShapeView(diagram_, b, 90, 10, 50, 50, ToolObject()), "QvsElement"), "UMLView");
    ToolObject association = NewElement(12, "owns");
    ToolObject typed = PlimFace(association, "UMLAssociation");
    PutToolText(typed, 83, "owner");
    PutToolText(typed, 96, "items");
    for (int end = 0; end < 2; ++end) {
        server_->List(ElementOf(association), "120").push_back(server_->Create(plimserver::kind::Element));
    }
    ToolObject connector = run_->Styles()->CreateConnectorView(diagram_, association, viewA, viewB, RECT{});
    const ElementId base = plimserver_base(connector);
    const auto& labels = server_->List(base, "73");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(server_->Text(labels[0], "49"), "Name;Visibility");
    EXPECT_EQ(server_->Long(labels[0], "63"), -200);
    EXPECT_EQ(server_->Long(labels[0], "64"), -100);
    EXPECT_EQ(server_->Long(labels[1], "63"), 200);
    EXPECT_EQ(server_->Long(labels[1], "64"), 100);
    // Different views: no route points.
    EXPECT_EQ(server_->Long(base, "64:1.x"), 0);
}

}  // namespace

namespace {

// What the probe saw and does: in the diagram phase it places the view of the first class, as the
// diagram exporters do; the server is told to refuse that view.
struct ProbeRecord {
    std::vector<int> phases;
    CMClass* shown = nullptr;
    CMClassDiagram* diagram = nullptr;
};
ProbeRecord* g_probe = nullptr;

void PlaceViewInDiagramPhase(CPlimExport& run, int phase) {
    g_probe->phases.push_back(phase);
    if (phase != 1) return;
    ToolObject diagrams = CallTool(run.LogicalPackage(), 60);
    ToolObject diagram = PlimFace(PlimAppend(diagrams, 52), "UMLDiagram");
    ToolObject element = run.FindElementByOid(g_probe->shown);
    run.ExportShapeItem(&diagram, &element, g_probe->diagram, g_probe->shown, ToolObject());
}

TEST_F(PlimTest, ServerErrorWhileExportingViews_LaterPhasesRun_AndTheModelIsSaved) {
    ProbeRecord record;
    record.shown = Class(root_, "Order");
    record.diagram = root_->addClassDiagram("Classes");
    views_.Add(new CItemView(record.shown->getOID(), record.diagram->getOID(), 1, 6, RECT{10, 10, 100, 80}));
    g_probe = &record;
    SetPlimPhaseProbeForTests(&PlaceViewInDiagramPhase);
    prepare_ = [](toolserver::ToolServer& s) { s.FailOn(68, "View refused", "UMLPositionalGeneralView"); };
    Export();
    SetPlimPhaseProbeForTests(nullptr);
    g_probe = nullptr;
    delete views_.GetAt(0);
    views_.RemoveAll();

    EXPECT_EQ(record.phases, (std::vector<int>{1, 2}));
    EXPECT_TRUE(LogHas("Error : View refused\n")) << LogText();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Export completed with 1 error(s)."});
    Saved saved = OpenSaved(SavedFile());
    EXPECT_NE(Named(saved, 29, "Order"), 0);
}

}  // namespace
