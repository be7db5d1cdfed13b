// The element family: what the factory makes of each kind of element record, the recursion check
// of process elements, the text routines, the geometry the links use, the join rule, and the limit
// of incoming links at loading.
#include "sim_wave_fixture.h"

#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_element_kinds.h"

#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using SimElementTest = SimWaveTest;

TEST_F(SimElementTest, Factory_MakesOneClassPerKind) {
    const struct {
        uint8_t kind;
        int32_t typeId;  // -1: no element
    } cases[] = {{1, 1}, {2, -1}, {3, 3}, {5, 5}, {6, -1}, {7, -1}, {8, 8}, {9, -1}, {10, 10},
                 {11, 11}, {12, 12}, {13, -1}, {16, -1}, {18, -1}, {19, 3}, {20, -1}, {0, -1}};
    for (const auto& c : cases) {
        std::unique_ptr<CSimElement> element(MakeSimElement(view_.get(), nullptr, WaveRecord(c.kind, 40, "Shape")));
        if (c.typeId < 0) {
            EXPECT_EQ(element, nullptr) << "kind " << +c.kind;
            continue;
        }
        ASSERT_NE(element, nullptr) << "kind " << +c.kind;
        EXPECT_EQ(element->TypeId(), c.typeId) << "kind " << +c.kind;
        EXPECT_EQ(element->owningProcess(), nullptr);
    }
}

TEST_F(SimElementTest, Factory_TheTaskShapeFollowsByte650) {
    const struct {
        uint8_t selector;
        int shape;
    } cases[] = {{1, 0}, {2, 1}, {0, 2}, {7, 2}};
    for (const auto& c : cases) {
        ElementRecord r = WaveRecord(1, 41, "Task");
        r[650] = c.selector;
        std::unique_ptr<CSimElement> element(MakeSimElement(view_.get(), nullptr, r));
        EXPECT_EQ(element->GetShape(), view_->taskShapes[c.shape]) << +c.selector;
    }
}

TEST_F(SimElementTest, Factory_AnExternalEntityLosesTheValueAt360) {
    ElementRecord r = WaveRecord(5, 42, "Customer");
    bytes::store_i32(r.data(), 360, 0x12345678);
    std::unique_ptr<CSimElement> element(MakeSimElement(view_.get(), nullptr, r));
    EXPECT_EQ(bytes::load_i32(element->record.data(), 360), 0);
    EXPECT_EQ(bytes::load_i32(r.data(), 360), 0x12345678) << "the caller's record stays";
}

TEST_F(SimElementTest, Factory_AProcessElementCallingAProcessAboveIt_IsNotMade) {
    ElementRecord top = WaveRecord(4, 1, "Order handling");
    bytes::store_i32(top.data(), 273, 10);
    auto* main = static_cast<CSimProcess*>(make(top));
    ElementRecord middle = WaveRecord(4, 2, "Shipping", "02");
    bytes::store_i32(middle.data(), 273, 20);
    auto* sub = static_cast<CSimProcess*>(make(middle, main));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->processId, 20);
    EXPECT_EQ(sub->owningProcess(), main);

    ElementRecord none = WaveRecord(4, 3, "Nothing");
    EXPECT_EQ(MakeSimElement(view_.get(), sub, none), nullptr) << "no process named";
    EXPECT_FALSE(view_->recursion);

    ElementRecord loop = WaveRecord(4, 4, "Back to orders");
    bytes::store_i32(loop.data(), 273, 10);
    EXPECT_EQ(MakeSimElement(view_.get(), sub, loop), nullptr) << "its grandparent's process";
    EXPECT_TRUE(view_->recursion);
    EXPECT_EQ(view_->recursionElement, "Back to orders");
    EXPECT_EQ(view_->recursionOwner, "Shipping 02");

    ElementRecord other = WaveRecord(4, 5, "Billing");
    bytes::store_i32(other.data(), 273, 30);
    EXPECT_EQ(MakeSimElement(view_.get(), sub, other), nullptr) << "nothing more once a recursion was found";
}

TEST_F(SimElementTest, DisplayNames_AndTheTextsMadeAtCreation) {
    ElementRecord r = WaveRecord(1, 43, "Check order", "02");
    bytes::store_f32(r.data(), 263, 2.5f);
    r[267] = 2;
    auto* checked = static_cast<CSimTask*>(make(r));
    EXPECT_EQ(checked->displayName, "Check order 02");
    EXPECT_EQ(std::string(checked->Name()), "Check order 02");
    EXPECT_EQ(checked->timeText, "E: 2.500 h\n00");
    EXPECT_EQ(task(44, "Ship")->displayName, "Ship");
    ElementRecord choice = WaveRecord(12, 45, "Urgent");
    bytes::store_f32(choice.data(), 263, 0.25f);
    EXPECT_EQ(static_cast<CSimChoice*>(make(choice))->valueText, "0.250");
    ElementRecord external = WaveRecord(3, 46, "Supplier");
    bytes::store_f32(external.data(), 263, 3);
    external[267] = 1;
    EXPECT_EQ(static_cast<CSimExternalProcess*>(make(external))->durationText, "3.000 days");
    const int32_t first = task(47, "A")->sequenceNumber;
    EXPECT_EQ(task(48, "B")->sequenceNumber, first + 1);
}

TEST(FixTextField, EndsTheTextAndClearsWhatFollows) {
    const struct {
        const char* text;
        int32_t width;
        const char* kept;
    } cases[] = {{"abcde   ", 36, "abcde"}, {"ab  cd  ", 36, "ab  cd"}, {"abcdefgh", 4, "abc"}, {"   ", 36, ""}};
    for (const auto& c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        std::memcpy(buffer, c.text, std::strlen(c.text) + 1);
        FixTextField(buffer, c.width);
        EXPECT_STREQ(buffer, c.kept);
        for (int32_t i = static_cast<int32_t>(std::strlen(c.kept)); i < c.width; ++i) ASSERT_EQ(buffer[i], 0) << i;
        const char beyond = std::strlen(c.text) > static_cast<size_t>(c.width) ? c.text[c.width] : 'x';
        EXPECT_EQ(buffer[c.width], beyond) << "nothing beyond the width";
    }
}

TEST_F(SimElementTest, SidePositions_LieOutsideThePortExtent) {
    CSimElement plain(view_.get(), nullptr, WaveRecord(1, 50, "Plain"), nullptr);
    EXPECT_EQ(plain.TypeId(), 0);
    EXPECT_NEAR(plain.SidePosition(nullptr, true), 0.93f, 1e-6);
    EXPECT_NEAR(plain.SidePosition(nullptr, false), 0.07f, 1e-6);
    CSimElement* t = task(51, "Task");
    EXPECT_NEAR(t->SidePosition(nullptr, true), 0.24f + 0.52f + 0.18f, 1e-6);
    view_->runState = 3;
    EXPECT_NEAR(t->SidePosition(nullptr, true), 0.75f + 0.18f, 1e-6) << "during a run the task's port is wider";
}

TEST(JoinInputs, Table) {
    const struct {
        std::vector<uint8_t> inputs;
        int32_t joined;
    } cases[] = {
        {{}, 0},       {{6, 0}, 0},   {{6, 7}, 6},   {{7, 6}, 6},   {{7, 7}, 7},   {{26}, 6},
        {{18}, 7},     {{7, 18}, 7},  {{27, 7}, 7},  {{7, 27}, 27}, {{27, 6}, 6},  {{9}, 0},
    };
    for (const auto& c : cases) {
        JobStateRecord r(1);
        for (size_t i = 0; i < c.inputs.size(); ++i) r.inputs[i] = c.inputs[i];
        EXPECT_EQ(JoinInputs(r, static_cast<int32_t>(c.inputs.size())), c.joined);
    }
}

TEST_F(SimElementTest, MoreThan127IncomingLinks_AreRefusedWithOneMessage) {
    presenter_->clear();
    CSimElement* target = task(60, "Collect");
    std::vector<CSimElement*> sources;
    for (int i = 0; i < 130; ++i) sources.push_back(task(100 + i, "Source"));
    int made = 0;
    for (CSimElement* s : sources) made += link(s, target) != nullptr;
    EXPECT_EQ(made, 127);
    EXPECT_EQ(target->IncomingCount(), 127);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("\"Collect\" has more than 127 incoming connectors"), std::string::npos);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
    // The last input an element keeps is within its record.
    JobStateRecord* r = target->EnsureJobStateRecord(22);
    SimMessage message{sources[126], r, 22, 6, {}};
    EXPECT_TRUE(target->ReceiveMessage(message, target->IncomingLink(126), {}));
    EXPECT_EQ(r->inputs[126], 6);
}

TEST_F(SimElementTest, DrawTextInBox_WrapsTheTextInsideTheBoxOnly) {
    EnsureGuiForTests();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const RECT box{20, 20, 120, 80};
    DrawTextInBox(dc, view_->font, RGB(255, 0, 0), "Check the order and its lines", box);
    DrawTextInBox(dc, view_->font, RGB(0, 0, 255), "", RECT{130, 20, 190, 80});
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            if (GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
            const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0) << "nothing beyond the box, and nothing for an empty text";
    EXPECT_EQ(GetMapMode(dc), MM_TEXT) << "the context is left as it was";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

TEST_F(SimElementTest, ResetForARun_ClearsCountersAndForgetsJobStates) {
    CSimElement* t = task(80, "Pack");
    t->completed = 4;
    t->serviceTime = 12;
    t->enteredHead = 3;
    t->EnsureJobStateRecord(5);
    view_->clock.hour = 9;
    JobStateRecord context(31);
    SimMessage reset{nullptr, &context, 31, 0, {}};
    t->HandleMessage(reset);
    EXPECT_EQ(t->completed, 0);
    EXPECT_EQ(t->serviceTime, 0);
    EXPECT_EQ(t->enteredHead, -1);
    EXPECT_EQ(t->JobStateCount(), 0);
    EXPECT_EQ(t->firstStartTime.hour, 9);
}

TEST_F(SimElementTest, AJobStateIsSettledWithoutARecordOrInState6Or7) {
    CSimElement* t = task(81, "Sort");
    EXPECT_TRUE(t->IsJobStateSettled(5));
    for (const auto& [state, settled] : std::vector<std::pair<uint8_t, bool>>{{1, false}, {2, false}, {6, true},
                                                                               {7, true}, {27, false}, {62, false}}) {
        t->EnsureJobStateRecord(5)->state = state;
        EXPECT_EQ(t->IsJobStateSettled(5), settled) << int{state};
    }
}

TEST_F(SimElementTest, ServiceTime_OfARepeatedElementIsMultipliedByItsFactor) {
    CSimElement* t = task(70, "Pack");
    t->durationFactor = 3;
    auto calendar = CSimCalendar::BuiltIn();
    SimRequirement requirement;
    requirement.element = t;
    requirement.calendar = calendar.get();
    requirement.duration = 2;
    requirement.durationUnit = 2;
    SimDemandWork demand;
    DrawServiceTime(requirement, demand, view_->streams, 0);
    EXPECT_EQ(demand.workRequired, 21600);
}

}  // namespace
