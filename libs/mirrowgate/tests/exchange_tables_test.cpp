// The tables the model exchange with the modelling tool runs on: the maps between tool identifiers
// and model OIDs, names for diagrams read from the tool, and where the export puts state-diagram
// views.
#include "libs/mirrowgate/diagram_names.h"
#include "libs/mirrowgate/element_id_maps.h"
#include "libs/mirrowgate/view_placement.h"

#include "libs/umlmodel/umlmodel.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ElementIdMapsTest : public PlatformTest {
protected:
    void TearDown() override {
        ClearElementIdMaps();
        PlatformTest::TearDown();
    }
};

TEST_F(ElementIdMapsTest, RecordsOidsInDecimalAndLooksThemUp) {
    struct Case {
        const char* toolId;
        LONG oid;
        const char* text;
    };
    const Case cases[] = {
        {"{3A1F-0001}", 1, "1"},
        {"{3A1F-0002}", 1234567890, "1234567890"},
        {"{3A1F-0003}", -17, "-17"},
        {"", 42, "42"},
    };
    for (const Case& c : cases) RecordElementOid(c.toolId, c.oid);
    EXPECT_EQ(ElementIdMap().GetCount(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolId);
        CString text;
        ASSERT_TRUE(ElementIdMap().Lookup(c.toolId, text));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(LookUpElementOid(c.toolId), c.oid);
    }
    // Identifiers are compared exactly: another case or a missing one finds nothing.
    EXPECT_EQ(LookUpElementOid("{3a1f-0001}"), 0);
    EXPECT_EQ(LookUpElementOid("{3A1F-0009}"), 0);
}

TEST_F(ElementIdMapsTest, ALaterRecordReplacesTheOidAndClearingEmptiesBothMaps) {
    RecordElementOid("{bar}", 100);
    RecordElementOid("{bar}", 205);  // a bar made again under a new OID
    EXPECT_EQ(ElementIdMap().GetCount(), 1);
    EXPECT_EQ(LookUpElementOid("{bar}"), 205);

    ReverseElementIdMap().SetAt("205", "{bar}");
    ClearElementIdMaps();
    EXPECT_TRUE(ElementIdMap().IsEmpty());
    EXPECT_TRUE(ReverseElementIdMap().IsEmpty());
    EXPECT_EQ(LookUpElementOid("{bar}"), 0);
}

// The export's reverse map (tool identifier -> OID text) looked up the same way.
TEST_F(ElementIdMapsTest, TheReverseMapAnswersTheOidOfAToolIdentifier_ZeroWhenItHasNone) {
    ReverseElementIdMap().SetAt("{state}", "31");
    ReverseElementIdMap().SetAt("{bar}", "-4");
    EXPECT_EQ(LookUpReverseOid("{state}"), 31);
    EXPECT_EQ(LookUpReverseOid("{bar}"), -4);
    EXPECT_EQ(LookUpReverseOid("{STATE}"), 0);
    EXPECT_EQ(LookUpReverseOid("{lane}"), 0);
    // The forward map is not consulted.
    RecordElementOid("{lane}", 7);
    EXPECT_EQ(LookUpReverseOid("{lane}"), 0);
}

TEST(CountedDiagramName, NumbersANameByTheNamesThatBeginWithIt_AndMovesOnPastATakenNumber) {
    struct Case {
        std::vector<CString> taken;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Main", "Main"},
        {{"Mainframe"}, "Main", "Main1"},                 // a name that only begins with it counts
        {{"Main", "Mainframe"}, "Main", "Main2"},
        {{"Mainframe", "Main diagram"}, "Main", "Main2"},
        {{"Main1"}, "Main", "Main2"},                     // the counted name is taken: the next one
        {{"Main"}, "Main", "Main1"},
        {{"Main", "Main1"}, "Main", "Main2"},
        {{"Main", "Main2"}, "Main", "Main3"},             // never an existing diagram's name
        {{"Main", "Main1", "Main2", "main3"}, "Main", "Main3"},
        {{"Main2", "Main3", "Main4"}, "Main", "Main5"},
        {{"Side", "main"}, "Main", "Main"},
        {{"Main1"}, "Main1", "Main11"},
        {{""}, "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(CountedDiagramName(c.taken, c.name), c.expected);
    }
}

class DiagramNamesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        model_ = CMModel::newModel();
        ASSERT_NE(model_, nullptr);
        root_ = model_->getRootCategory();
        ASSERT_NE(root_, nullptr);
    }
    CMCategory* AddPackage(const char* name) {
        CString text = name;
        CMCategory* package = root_->addNewCategory(&text);
        EXPECT_NE(package, nullptr);
        return package;
    }
    CMModel* model_ = nullptr;
    CMCategory* root_ = nullptr;
};

TEST_F(DiagramNamesTest, ClassDiagramsOfOneNameInThreePackagesStayApart) {
    CMCategory* packages[] = {AddPackage("Orders"), AddPackage("Billing"), AddPackage("Stock")};
    const char* expected[] = {"Main", "Main1", "Main2"};
    for (int i = 0; i < 3; ++i) {
        const CString name = FreeDiagramName(model_, "Main");
        EXPECT_STREQ(name, expected[i]);
        ASSERT_NE(packages[i]->addClassDiagram(name), nullptr);
    }
    EXPECT_EQ(CountDiagramsStartingWith(model_, "Main"), 3);
}

TEST_F(DiagramNamesTest, AComponentDiagramIntoAModelWithoutOneKeepsItsName) {
    CMComCat* components = model_->getRootComCat();
    ASSERT_NE(components, nullptr);
    root_->addClassDiagram("Overview");
    const CString name = FreeDiagramName(model_, "Main");
    EXPECT_STREQ(name, "Main");
    ASSERT_NE(components->addComDiagram(name), nullptr);
    EXPECT_STREQ(FreeDiagramName(model_, "Main"), "Main1");
}

TEST_F(DiagramNamesTest, EveryKindOfDiagramCountsAndOnlyNamesThatBeginWithTheText) {
    CMCategory* orders = AddPackage("Orders");
    CString stateName = "Main";
    ASSERT_NE(orders->GetStateModel()->CreateStateActivityDiagram(&stateName, 1), nullptr);
    ASSERT_NE(orders->addUseCaseDiagram("Main2"), nullptr);
    ASSERT_NE(orders->addScenarioDiagram("Mainline", 1), nullptr);
    ASSERT_NE(root_->addClassDiagram("The Main"), nullptr);
    ASSERT_NE(model_->getRootComCat()->addComDiagram("Main1"), nullptr);

    EXPECT_EQ(CountDiagramsStartingWith(model_, "Main"), 4);
    EXPECT_EQ(CountDiagramsStartingWith(model_, ""), 5);
    EXPECT_EQ(CountDiagramsStartingWith(model_, "main"), 0);
    EXPECT_STREQ(FreeDiagramName(model_, "Main"), "Main4");
    EXPECT_STREQ(FreeDiagramName(model_, "Mainline"), "Mainline1");
    EXPECT_STREQ(FreeDiagramName(model_, "Side"), "Side");
}

TEST(ToolViewPosition, IsTwiceTheRecordedBoxCentreTruncatedTowardZero) {
    struct Case {
        RECT rect;
        int x;
        int y;
    };
    const Case cases[] = {
        {{10, 20, 50, 60}, 60, 80},
        {{0, 0, 3, 3}, 2, 2},
        {{0, 0, 0, 0}, 0, 0},
        {{-3, -5, 0, 0}, -2, -4},
        {{300, 600, 900, 1200}, 1200, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom);
        const ToolViewPosition position = ToolViewPositionOf(c.rect);
        EXPECT_EQ(position.x, c.x);
        EXPECT_EQ(position.y, c.y);
    }
}

class SwimLaneWidthTest : public DiagramNamesTest {
protected:
    void SetUp() override {
        DiagramNamesTest::SetUp();
        stateModel_ = AddPackage("Flow")->GetStateModel();
        ASSERT_NE(stateModel_, nullptr);
        CString name = "Flow";
        diagram_ = stateModel_->CreateStateActivityDiagram(&name, 1);
        ASSERT_NE(diagram_, nullptr);
        for (const char* lane : {"Sales", "Stores", "Dispatch"}) {
            CString laneName = lane;
            CMSwimLane* swimLane = stateModel_->CreateSwimLane(&laneName);
            ASSERT_NE(swimLane, nullptr);
            diagram_->InsertSwimLane(swimLane);
        }
        ASSERT_EQ(diagram_->GetSwimLanesCount(), 3);
    }
    void Record(int index, LONG left, LONG diagramOid = 0) {
        RECT rect{left, 0, left + 80, 3000};
        items_.push_back(std::make_unique<CItemView>(diagram_->GetSwimLaneAt(index)->getOID(),
                                                     diagramOid ? diagramOid : diagram_->getOID(), 20, 21, rect));
        list_.Add(items_.back().get());
    }
    std::vector<int> Widths() const {
        std::vector<int> widths;
        for (int i = 0; i < diagram_->GetSwimLanesCount(); ++i) widths.push_back(SwimLaneViewWidth(diagram_, i, &list_));
        return widths;
    }
    CMStateModel* stateModel_ = nullptr;
    CMStateActivityDiagram* diagram_ = nullptr;
    std::vector<std::unique_ptr<CItemView>> items_;
    CItemViewList list_;
};

TEST_F(SwimLaneWidthTest, WidthsAreThreeTimesTheDistanceFromThePreviousLeftEdge) {
    Record(0, 0);
    Record(1, 100);
    Record(2, 250);
    EXPECT_EQ(Widths(), (std::vector<int>{0, 300, 450}));
    EXPECT_EQ(GetSwimLaneSpan(diagram_, 2, &list_), 150);
}

TEST_F(SwimLaneWidthTest, ALaneWithoutAnItemViewInThisDiagramCountsAsLeftEdgeZero) {
    Record(0, 40);
    Record(1, 100, diagram_->getOID() + 1000);  // recorded for another diagram only
    Record(2, 250);
    EXPECT_EQ(GetSwimLaneSpan(diagram_, 1, &list_), -40);
    EXPECT_EQ(Widths(), (std::vector<int>{120, 0, 750}));
    EXPECT_EQ(GetSwimLaneSpan(nullptr, 0, &list_), 0);
    EXPECT_EQ(GetSwimLaneSpan(diagram_, 0, nullptr), 0);
}

}  // namespace
