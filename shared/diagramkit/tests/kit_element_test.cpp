// The element base: its rectangle in a cell, drawing with and without handles, side positions,
// names, and the link lists that link elements join and leave; the link element's label.
#include "kit_grid_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_shapes.h"

#include <cstring>
#include <string>

namespace {

class KitElementTest : public KitGridTestBase {
protected:
    void SetUp() override {
        KitGridTestBase::SetUp();
        dc_ = CreateCompatibleDC(0);
    }
    void TearDown() override {
        DeleteDC(dc_);
        KitGridTestBase::TearDown();
    }
    HDC dc_ = 0;
};

TEST_F(KitElementTest, TheBaseExtent_IsTheMiddleHalfOfTheCell) {
    CRectShape shape;
    TestElement element(&fx().owner, "Order entry", &shape);
    StartDrawingLog(dc_);
    element.DrawInCell(dc_, fx().grid.get(), 2, 3);
    std::vector<DrawCall> calls = StopDrawingLog(dc_);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<int>{130, 90, 150, 110}));

    element.Select();
    StartDrawingLog(dc_);
    element.DrawInCell(dc_, fx().grid.get(), 2, 3);
    calls = StopDrawingLog(dc_);
    ASSERT_EQ(calls.size(), 5u);  // the shape, then its four handles
    EXPECT_EQ(calls[0].args, (std::vector<int>{130, 90, 150, 110}));
    EXPECT_EQ(calls[1].args, (std::vector<int>{138, 84, 142, 88}));

    element.Deselect();
    StartDrawingLog(dc_);
    element.DrawHandles(dc_, fx().grid.get(), 2, 3, false);
    calls = StopDrawingLog(dc_);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].penColor, RGB(255, 255, 255));
}

TEST_F(KitElementTest, DrawCentred_TakesTheElementsSizeWhateverTheOrigin) {
    CRectShape shape;
    TestElement element(&fx().owner, "e", &shape);
    fx().grid->SetOrigin(-400, -400);
    StartDrawingLog(dc_);
    element.DrawCentred(dc_, fx().grid.get(), 100, 100);
    const std::vector<DrawCall> calls = StopDrawingLog(dc_);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<int>{90, 90, 110, 110}));
}

TEST_F(KitElementTest, SidePositions_LieBesideThePort) {
    TestElement element(&fx().owner, "e");
    EXPECT_NEAR(element.SidePosition(nullptr, true), 0.93f, 1e-6);
    EXPECT_NEAR(element.SidePosition(nullptr, false), 0.07f, 1e-6);
}

TEST_F(KitElementTest, Names_AreCutTo249Characters) {
    TestElement element(&fx().owner, "");
    const std::string longName(300, 'x');
    element.InitialiseWithValues(&element, longName.c_str(), 4, 5);
    EXPECT_EQ(std::strlen(element.Name()), 249u);
    EXPECT_EQ(element.GetParent(), &element);
    EXPECT_EQ(element.data(), 4);
    EXPECT_EQ(element.secondValue(), 5);
}

TEST_F(KitElementTest, Labels_NameTheEndsInOneBuffer) {
    TestElement source(&fx().owner, "Order entry");
    TestElement target(&fx().owner, "Shipping");
    CKitLinkElement link(&fx().owner, &source, &target, RGB(0, 0, 0), 0);
    struct Case {
        int32_t mode;
        const char* text;
    };
    for (const Case& c : {Case{0, "Source : Order entry"}, Case{1, "Target : Shipping"}, Case{7, "Target : Shipping"},
                          Case{2, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_STREQ(link.Label(c.mode), c.text);
    }
    source.InitialiseWithPointer(nullptr, std::string(200, 'n').c_str(), 0);
    EXPECT_EQ(std::strlen(link.Label(0)), 83u);
}

TEST_F(KitElementTest, LinkElements_JoinAndLeaveTheirEndsLists) {
    auto* source = new TestElement(&fx().owner, "source");
    TestElement target(&fx().owner, "target");
    auto* first = new CKitLinkElement(&fx().owner, source, &target, 0, 0);
    CKitLinkElement second(&fx().owner, source, &target, 0, 0);
    EXPECT_EQ(source->OutgoingLinks()->count(), 2);
    EXPECT_EQ(target.IncomingLinks()->count(), 2);
    EXPECT_EQ(source->IncomingLinks()->count(), 0);
    delete first;
    EXPECT_EQ(source->OutgoingLinks()->count(), 1);
    EXPECT_EQ(target.IncomingLinks()->SlotListGetAt(0), &second);
    // An element that goes leaves its link elements alive, and they forget it.
    delete source;
    EXPECT_EQ(second.source(), nullptr);
    EXPECT_EQ(second.target(), &target);
    EXPECT_STREQ(second.Label(0), "Source : ");
    EXPECT_EQ(target.IncomingLinks()->count(), 1);
}

TEST_F(KitElementTest, NotifyLinks_TellsIncomingThenOutgoing) {
    static std::vector<std::string> told;
    told.clear();
    class Noting : public CKitLinkElement {
    public:
        Noting(CKitOwner* o, CKitElement* s, CKitElement* t, const char* name)
            : CKitLinkElement(o, s, t, 0, 0), name_(name) {}
        void EndsChanged() override { told.push_back(name_); }

    private:
        const char* name_;
    };
    TestElement a(&fx().owner, "a"), b(&fx().owner, "b"), c(&fx().owner, "c");
    Noting out(&fx().owner, &b, &c, "out");
    Noting in(&fx().owner, &a, &b, "in");
    b.NotifyLinks();
    EXPECT_EQ(told, (std::vector<std::string>{"in", "out"}));
}

}  // namespace
