// The labels of the expanded process and of the simulation view, painted by the grid: no label is
// crossed by a link, covered by a shape or a queue mark, or runs into another. Checked on the
// pixels: the diagram painted with its labels and again without any, every pixel a label changed
// lies in the label's place, and there the diagram without labels has nothing drawn.
#include "sim_wave_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 80;
constexpr COLORREF kTextColour = RGB(0, 0, 255);
// Two labels closer than this read as one ("W:1.000 h" touching "N = 30").
constexpr int kLabelGap = 3;
constexpr int kShapeGap = 1;

class SimLabelsTest : public SimWaveTest {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        SimWaveTest::SetUp();
        grid()->gridLines = 0;
        KitGridSettings settings;
        settings.cellSize = kCell;
        grid()->ApplyGridSettings(settings);
        grid()->gridLines = 0;
        LOGFONTA look{};
        look.lfHeight = -16;
        std::strcpy(look.lfFaceName, "DejaVu Sans");
        font_ = CreateFontIndirectA(&look);
        for (SimKindDisplay& d : view_->kindDisplay) {
            for (int i = 0; i < 2; ++i) {
                d.fonts[i] = static_cast<uint32_t>(font_);
                d.textColours[i] = kTextColour;
            }
        }
    }
    void TearDown() override {
        SimWaveTest::TearDown();
        DeleteObject(font_);
    }
    CKitGrid* grid() { return view_->expandedDiagram.get(); }

    // Task names above, durations below; a yes/no decision's shares below, its name above.
    void showLabels(bool on) {
        const uint8_t task[2] = {1, 5}, decision[2] = {1, 3}, choice[2] = {1, 2};
        for (int i = 0; i < 2; ++i) {
            view_->kindDisplay[0].labelChoices[i] = on ? task[i] : 0;
            view_->kindDisplay[6].labelChoices[i] = on ? decision[i] : 0;
            view_->kindDisplay[7].labelChoices[i] = on ? choice[i] : 0;
        }
    }

    // As the view lays a process out: each element in the column after the one before it, a branch
    // on the next free row, from the second row and column on.
    CKitCell* place(CSimElement* element, int row, int column) { return grid()->AddCell(row + 1, column + 1, element); }
    CSimElement* timedTask(int32_t key, const std::string& name, int row, int column) {
        ElementRecord r = WaveRecord(1, key, name.c_str());
        bytes::store_f32(r.data(), 263, 1.0f);
        r[267] = 2;
        bytes::store_f32(r.data(), 360, 1.0f);
        r[364] = 2;
        CSimElement* t = make(r);
        place(t, row, column);
        return t;
    }
    CSimElement* stop(int32_t key, int row, int column) {
        CSimElement* s = make(WaveRecord(11, key, "Stop"));
        place(s, row, column);
        return s;
    }
    CSimDecision* decision(int32_t key, const std::string& name, int row, int column) {
        ElementRecord r = WaveRecord(8, key, name.c_str());
        bytes::store_i32(r.data(), 259, 2);
        auto* d = static_cast<CSimDecision*>(make(r));
        place(d, row, column);
        return d;
    }
    CSimElement* choice(int32_t key, const std::string& name, float share, int row, int column) {
        ElementRecord r = WaveRecord(12, key, name.c_str());
        bytes::store_f32(r.data(), 263, share);
        CSimElement* c = make(r);
        place(c, row, column);
        return c;
    }
    void join(CSimElement* from, CSimElement* to, int32_t key) {
        CSimLink* l = link(from, to, bytes::load_i32(to->record.data(), 4), key);
        grid()->AddLink(l, grid()->FindCellByElement(from), grid()->FindCellByElement(to));
    }
    void branches(CSimDecision* d, CSimElement* yes, CSimElement* no, int32_t key) {
        CSimLink* y = link(d, yes, bytes::load_i32(yes->record.data(), 4), key);
        y->branchAnswer = 1;
        grid()->AddLink(y, grid()->FindCellByElement(d), grid()->FindCellByElement(yes));
        CSimLink* n = link(d, no, bytes::load_i32(no->record.data(), 4), key + 1);
        n->branchAnswer = 0;
        grid()->AddLink(n, grid()->FindCellByElement(d), grid()->FindCellByElement(no));
        d->AddBranch(bytes::load_i32(yes->record.data(), 4), "Yes", 0.7f);
        d->AddBranch(bytes::load_i32(no->record.data(), 4), "No", 0.3f);
        d->SortAndNormaliseBranches();
    }

    RenderedImage paint(int width, int height) {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(0, screen);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PAINTSTRUCT ps{};
        ps.rcPaint = all;
        grid()->Paint(dc, ps);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        std::vector<uint32_t> bits(static_cast<size_t>(width) * static_cast<size_t>(height));
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        std::vector<COLORREF> pixels;
        for (uint32_t p : bits) pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        return RenderedImage(width, height, pixels);
    }

    // Paints with and without labels and names every fault: a label pixel outside its label's
    // place, a place where the diagram has something drawn, two places that touch. Empty when
    // the labels are clear.
    std::string faults(int width, int height, size_t expectedLabels) {
        showLabels(false);
        const RenderedImage bare = paint(width, height);
        showLabels(true);
        const RenderedImage labelled = paint(width, height);
        std::string out;
        const CKitLabelLayer* layer = grid()->LastLabels();
        if (layer == nullptr) return "no labels placed";
        const std::vector<RECT>& placed = layer->PlacedInk();
        size_t shown = 0;
        for (const RECT& r : placed) shown += r.right > r.left ? 1 : 0;
        if (shown != expectedLabels)
            out += std::to_string(shown) + " labels placed, not " + std::to_string(expectedLabels) + "\n";
        auto inPlace = [&](int x, int y) {
            for (const RECT& r : placed)
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
            return false;
        };
        int stray = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (labelled.pixel(x, y) != bare.pixel(x, y) && !inPlace(x, y)) ++stray;
        if (stray > 0) out += std::to_string(stray) + " label pixels outside the labels' places\n";
        for (size_t i = 0; i < placed.size(); ++i) {
            const RECT& r = placed[i];
            if (r.right <= r.left) continue;
            const std::string& text = layer->Labels()[i].text;
            // A label keeps a pixel clear around it: one that touches a line looks joined to it.
            int drawn = 0;
            for (int y = std::max<int>(r.top - kShapeGap, 0); y < std::min<int>(r.bottom + kShapeGap, height); ++y)
                for (int x = std::max<int>(r.left - kShapeGap, 0); x < std::min<int>(r.right + kShapeGap, width); ++x)
                    if (bare.pixel(x, y) != RGB(255, 255, 255) && bare.pixel(x, y) != 0xFFFFFFFF) ++drawn;
            if (drawn > 0)
                out += "\"" + text + "\" lies on " + std::to_string(drawn) + " pixels of lines, shapes or marks (" +
                       std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom) + ")\n";
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const RECT& o = placed[j];
                if (o.right > o.left && r.left < o.right + kLabelGap && o.left < r.right + kLabelGap &&
                    r.top < o.bottom + kLabelGap && o.top < r.bottom + kLabelGap)
                    out += "\"" + text + "\" runs into \"" + layer->Labels()[j].text + "\"\n";
            }
        }
        return out;
    }

    HFONT font_ = 0;
};

// The journey's process: a task, the decision "En stock ?" at 70/30, a task on its Yes branch, a
// stop after it and a stop on its No branch.
TEST_F(SimLabelsTest, TheJourneysProcess_LabelsClearOfLinksMarksAndEachOther) {
    CSimElement* receive = timedTask(1, "R\xE9" "ception", 0, 0);
    CSimDecision* inStock = decision(2, "En stock ?", 0, 1);
    CSimElement* prepare = timedTask(3, "Pr\xE9" "paration", 0, 2);
    CSimElement* end = stop(4, 0, 3);
    CSimElement* missing = stop(5, 1, 2);
    join(receive, inStock, 101);
    branches(inStock, prepare, missing, 102);
    join(prepare, end, 104);
    grid()->RouteAllLinks();
    // Two tasks with two labels each, the decision's name and its two shares.
    EXPECT_EQ(faults(6 * kCell, 4 * kCell, 7), "");
    // While a simulation is shown the tasks' queues, with a count, stand beside their shapes.
    view_->runState = 3;
    view_->animation = 0;
    prepare->ready = 9;
    EXPECT_EQ(faults(6 * kCell, 4 * kCell, 7), "");
}

// The trial's order process as the program draws it: its own label font (Arial, 16 pixels, weight
// 500, the drawing options' default), the names it was given, and each element in the column after
// the one before, the No branch to a stop under the Yes task. "W:1.000 h" touched "N = 30", and
// the names stood a pixel from each other.
TEST_F(SimLabelsTest, TheTrialsOrderProcess_InTheProgramsFont_LabelsClear) {
    LOGFONTA look{};
    look.lfHeight = -16;
    look.lfWeight = 500;
    look.lfCharSet = 1;
    look.lfOutPrecision = 4;
    look.lfQuality = 2;
    look.lfPitchAndFamily = 0x22;
    std::strcpy(look.lfFaceName, "Arial");
    HFONT arial = CreateFontIndirectA(&look);
    for (SimKindDisplay& d : view_->kindDisplay)
        for (int i = 0; i < 2; ++i) d.fonts[i] = static_cast<uint32_t>(arial);
    CSimElement* receive = timedTask(1, "Recevoir commande", 0, 0);
    CSimDecision* inStock = decision(2, "En stock ?", 0, 1);
    CSimElement* ship = timedTask(3, "Exp\xE9" "dier colis", 0, 2);
    CSimElement* end = stop(4, 0, 3);
    CSimElement* outOfStock = stop(5, 1, 2);
    join(receive, inStock, 101);
    branches(inStock, ship, outOfStock, 102);
    join(ship, end, 104);
    grid()->RouteAllLinks();
    EXPECT_EQ(faults(6 * kCell, 4 * kCell, 7), "");
    view_->runState = 3;
    view_->animation = 0;
    ship->ready = 9;
    EXPECT_EQ(faults(6 * kCell, 4 * kCell, 7), "");
    for (SimKindDisplay& d : view_->kindDisplay)
        for (int i = 0; i < 2; ++i) d.fonts[i] = static_cast<uint32_t>(font_);
    DeleteObject(arial);
}

// Thirty tasks on three lines, with twelve decisions whose No branches lead to a task under them
// and on to a stop: the labels are still clear of each other and of every line and mark.
TEST_F(SimLabelsTest, ThirtyTasksWithDecisions_LabelsClearOfLinksMarksAndEachOther) {
    int32_t key = 1;
    int tasks = 0;
    for (int line = 0; line < 3; ++line) {
        const int row = 3 * line;
        CSimElement* previous = nullptr;
        auto chain = [&](CSimElement* next) {
            if (previous != nullptr) join(previous, next, 1000 + key++);
            previous = next;
        };
        for (int column = 0; column < 10; ++column) {
            if (column % 2 == 1 && column < 9) {
                CSimDecision* d = decision(key++, "Check " + std::to_string(line * 10 + column) + " ?", row, column);
                chain(d);
                CSimElement* yes = timedTask(key++, "Task " + std::to_string(++tasks), row, column + 1);
                CSimElement* no = timedTask(key++, "Task " + std::to_string(++tasks), row + 1, column + 1);
                branches(d, yes, no, 2000 + key++);
                CSimElement* end = stop(key++, row + 1, column + 2);
                join(no, end, 1000 + key++);
                previous = yes;
                ++column;
            } else {
                chain(timedTask(key++, "Task " + std::to_string(++tasks), row, column));
            }
        }
        chain(stop(key++, row, 10));
    }
    ASSERT_EQ(tasks, 30);
    grid()->RouteAllLinks();
    EXPECT_EQ(faults(13 * kCell, 10 * kCell, 96), "");
    view_->runState = 3;
    view_->animation = 0;
    EXPECT_EQ(faults(13 * kCell, 10 * kCell, 96), "");
}

// A decision with two Choices, as the view lays it out: "Links C" into a task, "Rechts C" into a
// stop beside it. The Choices' names and shares stand clear of the stop, the links and each other.
TEST_F(SimLabelsTest, TwoChoices_LabelsClearOfTheStopAndEachOther) {
    CSimElement* check = timedTask(1, "Pr\xFC" "fen", 0, 0);
    CSimDecision* way = decision(2, "Richtung?", 0, 1);
    CSimElement* left = choice(3, "Links C", 0.4f, 0, 2);
    CSimElement* right = choice(4, "Rechts C", 0.6f, 1, 2);
    CSimElement* leftTask = timedTask(5, "Links", 0, 3);
    CSimElement* halt = stop(6, 1, 3);
    CSimElement* end = stop(7, 0, 4);
    join(check, way, 101);
    join(way, left, 102);
    join(way, right, 103);
    join(left, leftTask, 104);
    join(right, halt, 105);
    join(leftTask, end, 106);
    grid()->RouteAllLinks();
    // The tasks' names and times, the decision's name and its two shares, the Choices' names and
    // shares: in the program's label font too.
    EXPECT_EQ(faults(7 * kCell, 4 * kCell, 11), "");
    LOGFONTA look{};
    look.lfHeight = -16;
    look.lfWeight = 500;
    look.lfCharSet = 1;
    look.lfOutPrecision = 4;
    look.lfQuality = 2;
    look.lfPitchAndFamily = 0x22;
    std::strcpy(look.lfFaceName, "Arial");
    HFONT arial = CreateFontIndirectA(&look);
    for (SimKindDisplay& d : view_->kindDisplay)
        for (int i = 0; i < 2; ++i) d.fonts[i] = static_cast<uint32_t>(arial);
    EXPECT_EQ(faults(7 * kCell, 4 * kCell, 11), "");
    view_->runState = 3;
    view_->animation = 0;
    EXPECT_EQ(faults(7 * kCell, 4 * kCell, 11), "");
    for (SimKindDisplay& d : view_->kindDisplay)
        for (int i = 0; i < 2; ++i) d.fonts[i] = static_cast<uint32_t>(font_);
    DeleteObject(arial);
}

}  // namespace
