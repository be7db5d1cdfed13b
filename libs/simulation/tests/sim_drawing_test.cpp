// What the elements draw into a cell, read from the drawing log of a memory context: a Task's queue
// bars and count while a simulation is shown, the label texts each kind offers by label choice
// (External Process, a Task's durations, a yes/no Decision's shares), and the view's own pictures.
#include "sim_wave_fixture.h"

#include "libs/simulation/sim_element_drawing.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view_pictures.h"

#include "platform/testing/render_window.h"
#include "platform/win32/cursor.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SimDrawingTest : public SimWaveTest {
protected:
    void SetUp() override {
        SimWaveTest::SetUp();
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 400, 400);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        SimWaveTest::TearDown();
    }
    std::vector<DrawCall> draw(CSimElement* element) {
        StartDrawingLog(dc_);
        element->DrawInCell(dc_, view_->expandedDiagram.get(), 0, 0);
        return StopDrawingLog(dc_);
    }
    // The texts drawn (a text only measured, DT_CALCRECT, is not drawn).
    static std::vector<std::string> texts(const std::vector<DrawCall>& calls) {
        std::vector<std::string> out;
        for (const DrawCall& c : calls)
            if ((c.name == "DrawText" && !(c.format & DT_CALCRECT)) || c.name == "ExtTextOut" || c.name == "TextOut")
                out.push_back(c.text);
        return out;
    }
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(SimDrawingTest, ATaskWithNineReadyJobsShowsSevenBarsAndTheCount9) {
    CSimElement* check = task(10, "Check");
    view_->runState = 2;
    view_->animation = 0;
    check->ready = 9;
    const std::vector<DrawCall> calls = draw(check);
    const auto green = std::count_if(calls.begin(), calls.end(), [](const DrawCall& c) {
        return c.name == "FillRect" && c.brushColor == RGB(0, 255, 0);
    });
    EXPECT_EQ(green, 7);
    EXPECT_EQ(texts(calls), (std::vector<std::string>{"9"}));
    // Without animation the tray alone, no bars and no count.
    view_->animation = -1;
    EXPECT_TRUE(texts(draw(check)).empty());
    // Not while the expanded process is shown.
    view_->runState = 0;
    view_->animation = 0;
    EXPECT_TRUE(texts(draw(check)).empty());
}

TEST_F(SimDrawingTest, LabelTextsByKindAndChoice) {
    CSimElement* external = make(WaveRecord(3, 20, "Carrier"));
    view_->kindDisplay[5].labelChoices[0] = 5;
    EXPECT_EQ(texts(draw(external)), (std::vector<std::string>{"It is 5"}));
    view_->kindDisplay[5].labelChoices[0] = 0;
    EXPECT_TRUE(texts(draw(external)).empty());

    ElementRecord r = WaveRecord(1, 21, "Pack");
    bytes::store_f32(r.data(), 263, 2.5f);
    r[267] = 2;
    CSimElement* pack = make(r);
    view_->kindDisplay[0].labelChoices[1] = 5;
    EXPECT_EQ(texts(draw(pack)), (std::vector<std::string>{"E: 2.500 h\r\n00"}));
    EXPECT_EQ(SimLabelText(pack, 1), "Pack");
    EXPECT_EQ(SimLabelText(pack, 6), "");
}

// A name wider than its label box is wrapped only when the box holds the lines: else the second
// line fell under the shape and "Scan mail" showed as "Scan".
TEST_F(SimDrawingTest, ANameTooWideForItsLabelBox_StaysOnOneLine) {
    view_->kindDisplay[0].labelChoices[0] = 1;
    view_->kindDisplay[0].labelChoices[1] = 0;
    const struct {
        const char* name;
        bool oneLine;
    } cases[] = {
        {"Pay", false},
        {"Scan mail and sort every letter by its sender", true},
    };
    int32_t key = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DrawCall> calls = draw(task(key++, c.name));
        const auto label = std::find_if(calls.begin(), calls.end(),
                                        [&](const DrawCall& d) { return d.text == c.name && !(d.format & DT_CALCRECT); });
        ASSERT_NE(label, calls.end());
        ASSERT_EQ(label->args.size(), 4u);
        EXPECT_EQ((label->format & DT_WORDBREAK) == 0 && (label->format & DT_SINGLELINE) != 0, c.oneLine);
        EXPECT_NE(label->format & DT_CENTER, 0u);
    }
}

TEST_F(SimDrawingTest, AYesNoDecisionWithLabelChoice3ShowsBothShares) {
    ElementRecord r = WaveRecord(8, 30, "In stock?");
    bytes::store_i32(r.data(), 259, 2);
    auto* decision = static_cast<CSimDecision*>(make(r));
    CSimElement* yes = task(31, "Pack");
    CSimElement* no = task(32, "Return");
    link(decision, yes, 131)->branchAnswer = 1;
    link(decision, no, 132)->branchAnswer = 0;
    decision->AddBranch(131, "Yes", 0.7f);
    decision->AddBranch(132, "No", 0.3f);
    decision->SortAndNormaliseBranches();
    view_->kindDisplay[6].labelChoices[1] = 3;
    EXPECT_EQ(texts(draw(decision)), (std::vector<std::string>{"Y = 70", "N = 30"}));
    view_->kindDisplay[6].labelChoices[1] = 1;
    EXPECT_EQ(texts(draw(decision)), (std::vector<std::string>{"In stock?"}));
}

// At the view's usual cell size and label font, the shares of a yes/no decision keep their lines
// ("N =" over "30" before) and both lines of a task's durations are drawn whole (the second was cut
// at the bottom of its box).
TEST_F(SimDrawingTest, SharesAndDurations_KeepTheirLinesWhole) {
    KitGridSettings grid;
    grid.cellSize = 80;
    view_->expandedDiagram->ApplyGridSettings(grid);
    LOGFONTA look{};
    look.lfHeight = -17;
    std::strcpy(look.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirectA(&look);
    for (int kind : {0, 6}) view_->kindDisplay[static_cast<size_t>(kind)].fonts[1] = static_cast<uint32_t>(font);

    ElementRecord r = WaveRecord(8, 50, "Approved?");
    bytes::store_i32(r.data(), 259, 2);
    auto* decision = static_cast<CSimDecision*>(make(r));
    link(decision, task(51, "Approve"), 151)->branchAnswer = 1;
    link(decision, task(52, "Return"), 152)->branchAnswer = 0;
    decision->AddBranch(151, "Yes", 0.7f);
    decision->AddBranch(152, "No", 0.3f);
    decision->SortAndNormaliseBranches();
    view_->kindDisplay[6].labelChoices[1] = 3;
    view_->kindDisplay[6].labelChoices[0] = 0;
    ElementRecord t = WaveRecord(1, 53, "Receive");
    bytes::store_f32(t.data(), 263, 1.0f);
    t[267] = 1;
    bytes::store_f32(t.data(), 360, 1.0f);
    t[364] = 1;
    CSimElement* receive = make(t);
    view_->kindDisplay[0].labelChoices[1] = 5;
    view_->kindDisplay[0].labelChoices[0] = 0;

    std::vector<DrawCall> calls = draw(decision);
    const std::vector<DrawCall> more = draw(receive);
    calls.insert(calls.end(), more.begin(), more.end());
    const HGDIOBJ old = SelectObject(dc_, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    int checked = 0;
    for (const DrawCall& c : calls) {
        if (c.name != "DrawText" || (c.format & DT_CALCRECT)) continue;
        SCOPED_TRACE(c.text);
        ASSERT_EQ(c.args.size(), 4u);
        const int width = c.args[2] - c.args[0], height = c.args[3] - c.args[1];
        int widest = 0, lines = 0;
        for (size_t from = 0; from <= c.text.size();) {
            size_t end = c.text.find("\r\n", from);
            const std::string line = c.text.substr(from, end == std::string::npos ? std::string::npos : end - from);
            SIZE extent{};
            GetTextExtentPoint32A(dc_, line.c_str(), static_cast<int>(line.size()), &extent);
            widest = std::max(widest, static_cast<int>(extent.cx));
            ++lines;
            if (end == std::string::npos) break;
            from = end + 2;
        }
        if (widest > width) { EXPECT_EQ(c.format & DT_WORDBREAK, 0u) << widest << " wide in " << width; }
        if (widest > width || lines * metrics.tmHeight > height) {
            EXPECT_NE(c.format & DT_NOCLIP, 0u) << lines << " lines in " << height;
        }
        ++checked;
    }
    SelectObject(dc_, old);
    EXPECT_EQ(checked, 3);
    for (int kind : {0, 6}) view_->kindDisplay[static_cast<size_t>(kind)].fonts[1] = 0;
    DeleteObject(font);
}

// An element highlighted in the drawn diagram is outlined with the view's highlight pen, any other
// with its normal pen.
TEST_F(SimDrawingTest, AHighlightedElementIsOutlinedWithTheHighlightPen) {
    view_->markedPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    view_->unmarkedPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    CSimElement* check = task(10, "Check");
    for (const uint8_t highlighted : {uint8_t{1}, uint8_t{0}}) {
        check->highlighted = highlighted;
        const std::vector<DrawCall> calls = draw(check);
        const COLORREF pen = highlighted ? RGB(255, 0, 0) : RGB(0, 0, 255);
        const auto outlined = std::count_if(calls.begin(), calls.end(), [pen](const DrawCall& c) {
            return c.penStyle != PS_NULL && c.penColor == pen && c.name != "DrawText";
        });
        EXPECT_GT(outlined, 0) << int{highlighted};
    }
}

// While a simulation is shown a process element is filled with the busy colour while it has jobs in
// its sub-process, with the idle colour otherwise, and shows how many it has.
TEST_F(SimDrawingTest, AProcessElementShowsWhetherItIsBusyAndHowManyJobsItHas) {
    ElementRecord record = WaveRecord(4, 40, "Billing");
    bytes::store_i32(record.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(make(record));
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->TypeId(), 4);
    view_->runState = 2;
    const struct {
        int32_t inService;
        COLORREF fill;
        std::vector<std::string> texts;
    } cases[] = {{2, RGB(0, 0, 255), {"2"}}, {0, RGB(255, 255, 255), {}}};
    for (const auto& c : cases) {
        process->inService = c.inService;
        const std::vector<DrawCall> calls = draw(process);
        const bool filled = std::any_of(calls.begin(), calls.end(), [&c](const DrawCall& call) {
            return call.penStyle != PS_NULL && call.brushStyle == BS_SOLID && call.brushColor == c.fill;
        });
        EXPECT_TRUE(filled) << c.inService;
        EXPECT_EQ(texts(calls), c.texts) << c.inService;
    }
}

// A process element's queue stands under its shape, not at the cell's left edge where a Task's
// stands: with 3 ready jobs each bar starts at least 0.38 of the cell's width in.
TEST_F(SimDrawingTest, AProcessElementsQueueBarsStandUnderItsShape) {
    ElementRecord record = WaveRecord(4, 40, "Billing");
    bytes::store_i32(record.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(make(record));
    ASSERT_NE(process, nullptr);
    view_->runState = 2;
    view_->animation = 0;
    process->ready = 3;
    const std::vector<DrawCall> calls = draw(process);
    const POINT cell = view_->expandedDiagram->CellToPixel(0, 0), next = view_->expandedDiagram->CellToPixel(1, 1);
    const int width = next.x - cell.x;
    ASSERT_GT(width, 0);
    int bars = 0;
    for (const DrawCall& c : calls) {
        if (c.name != "FillRect" || c.brushColor != RGB(0, 255, 0)) continue;
        ++bars;
        ASSERT_GE(c.args.size(), 4u);
        EXPECT_GE(c.args[0], cell.x + 0.38 * width) << "bar " << bars;
    }
    EXPECT_EQ(bars, 3);
}

// Before a run a process element is filled only with the colour of the organisation unit its fill
// mode names: with fill mode 0, or without that unit, it is not filled at all (the kind's brush is
// for the other kinds), so what lies under it shows through.
TEST_F(SimDrawingTest, BeforeARunAProcessElementWithoutAUnitColourIsNotFilled) {
    ElementRecord record = WaveRecord(4, 40, "Billing");
    bytes::store_i32(record.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(make(record));
    ASSERT_NE(process, nullptr);
    view_->runState = 0;
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
    for (SimKindDisplay& d : view_->kindDisplay) d.fillBrush = green;
    for (const uint8_t mode : {0, 1, 2}) {
        for (SimKindDisplay& d : view_->kindDisplay) d.fillMode = mode;
        const RECT all{0, 0, 400, 400};
        FillRect(dc_, &all, grey);
        const std::vector<DrawCall> calls = draw(process);
        int left = 400, top = 400, right = 0, bottom = 0;
        bool shape = false;
        for (const DrawCall& c : calls) {
            EXPECT_FALSE(c.brushStyle == BS_SOLID && c.brushColor == RGB(0, 255, 0)) << int(mode) << " " << c.name;
            if (c.penStyle == PS_NULL || c.args.size() < 4 || c.name == "DrawText" || c.name == "FillRect") continue;
            shape = true;
            for (size_t i = 0; i + 1 < c.args.size(); i += 2) {
                left = std::min(left, c.args[i]);
                right = std::max(right, c.args[i]);
                top = std::min(top, c.args[i + 1]);
                bottom = std::max(bottom, c.args[i + 1]);
            }
        }
        ASSERT_TRUE(shape) << int(mode);
        EXPECT_EQ(GetPixel(dc_, (left + right) / 2, (top + bottom) / 2), RGB(200, 200, 200)) << int(mode);
    }
    DeleteObject(green);
    DeleteObject(grey);
}

// A stop shows its picture (a red octagon), as in the process diagram; it was drawn as an empty
// rectangle that read as a missing element.
TEST_F(SimDrawingTest, AStopShowsItsPicture) {
    EnsureGuiForTests();
    KitGridSettings grid;
    grid.cellSize = 80;
    view_->expandedDiagram->ApplyGridSettings(grid);
    RECT all{0, 0, 400, 400};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(make(WaveRecord(11, 60, "Stop")));
    // The stop's place in its cell: 0.3, 0.35 of the cell, 0.37 wide and 0.3 high.
    int red = 0, white = 0;
    for (int y = 28; y < 52; ++y)
        for (int x = 24; x < 53; ++x) {
            const COLORREF c = GetPixel(dc_, x, y);
            red += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
            white += c == RGB(255, 255, 255);
        }
    EXPECT_GT(red, 200);
    EXPECT_LT(white, 24 * 29 / 2);
}

TEST_F(SimDrawingTest, TheViewsPicturesAndCursorsAreDrawnByTheLibrary) {
    for (int i = 0; i < 6; ++i) EXPECT_NE(view_->bitmaps[i], 0u) << i;
    const HINSTANCE module = GetModuleHandleA("Simvex");
    for (const std::string& name : SimViewCursorNames()) EXPECT_NE(LoadCursorA(module, name.c_str()), 0u) << name;
    EXPECT_EQ(SimViewBitmapNames(),
              (std::vector<std::string>{"AGENTE", "AGENTM", "AGENTH", "TRAY", "ErrorMARK", "STOPOL"}));
}

}  // namespace
