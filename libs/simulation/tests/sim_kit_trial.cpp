// A trial of the diagram window kit as the simulation window will use it, for a person to try under
// a display: a frame with the process tool bar and a scrolling pane showing a small process. The
// reduce and blow-up buttons zoom, a click selects a node or a link (its name goes to the title),
// the keys scroll, the exit button closes. Runs for the seconds given (default 30).
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_tool_pictures.h"

#include "shared/diagramkit/tests/kit_test_support.h"

#include "platform/win32/app.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_shapes.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/diagramkit/slot_pool.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kTrialEndTimer = 1;

// A filled element with its name under its shape.
class TrialElement : public FilledElement {
public:
    TrialElement(CKitOwner* owner, CKitShape* shape, const char* name, COLORREF colour)
        : FilledElement(owner, shape, colour, name) {}
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override {
        FilledElement::DrawInCell(dc, grid, row, column);
        const POINT left = grid->CellToPixel(row + 0.78f, column);
        const POINT right = grid->CellToPixel(row + 1.0f, column + 1.0f);
        RECT label{left.x, left.y, right.x, right.y};
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, Name(), -1, &label, DT_CENTER | DT_SINGLELINE);
    }
};

class TrialView;

class TrialPane : public CKitScrollPane {
public:
    using CKitScrollPane::CKitScrollPane;
    LRESULT OnLButtonDown(HWND window, UINT, WPARAM, LPARAM lParam) override {
        SetFocus(window);  // the keys scroll the pane the user clicked
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (CKitLink* link = content->HitLink(x, y)) {
            content->SelectLink(window, link);
            return 0;
        }
        const KitCellPosition at = content->PixelToCell(x, y);
        CKitCell* node = content->GetCellAt(at.row, at.column);
        if (node != nullptr && node->element != nullptr) content->SelectCell(window, node);
        else content->ClearSelection(window);
        return 0;
    }
};

class TrialView : public CKitWindow, public CKitOwner {
public:
    explicit TrialView(HWND frame) : CKitWindow(nullptr, 0), frame_(frame) {
        parentWindow = frame;
        style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
        RECT client{};
        GetClientRect(frame, &client);
        width = client.right;
        height = client.bottom;
    }
    CSlotPool* KitSlotPool() override { return &pool_; }

    void build() {
        KitGridSettings settings;
        settings.cellSize = 90;
        settings.zoomStep = 15;
        gridPen_ = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
        settings.gridPen = gridPen_;
        grid_ = std::make_unique<CKitGrid>(this, settings);
        struct Node {
            int row, column;
            CKitShape* shape;
            const char* name;
            COLORREF colour;
        };
        const Node nodes[] = {{1, 0, &ellipse_, "Order in", RGB(255, 255, 0)},
                              {1, 1, &octagon_, "Check order", RGB(0, 255, 255)},
                              {1, 2, &diamond_, "In stock?", RGB(255, 255, 255)},
                              {0, 3, &octagon_, "Pick goods", RGB(0, 255, 255)},
                              {2, 3, &octagon_, "Reorder", RGB(0, 255, 255)},
                              {1, 4, &cutCorner_, "Ship", RGB(0, 255, 0)},
                              {1, 5, &ring_, "Done", RGB(255, 0, 255)}};
        std::vector<CKitCell*> cells;
        for (const Node& n : nodes) {
            elements_.push_back(std::make_unique<TrialElement>(this, n.shape, n.name, n.colour));
            cells.push_back(grid_->AddCell(n.row, n.column, elements_.back().get()));
        }
        const std::pair<int, int> links[] = {{0, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {4, 5}, {5, 6}};
        for (auto [from, to] : links) {
            linkElements_.push_back(std::make_unique<CKitLinkElement>(this, cells[from]->element, cells[to]->element,
                                                                      to == 4 ? RGB(255, 0, 0) : RGB(0, 0, 128), 0));
            CKitLink* link = grid_->AddLink(linkElements_.back().get(), cells[from], cells[to]);
            if (cells[from]->row != cells[to]->row) link->bendColumn = static_cast<float>(cells[from]->column) + 0.9f;
        }
        grid_->RouteAllLinks();

        const struct {
            uint8_t kind;
            int32_t x, command, tip;
            const char* picture;
        } buttons[] = {{KitModeButton, 1, 1, 520, "HAND"},        {KitCommandButton, 27, 11, 524, "REDUCE"},
                       {KitCommandButton, 53, 10, 523, "BLOW"},      {KitCommandButton, 79, 21, 554, "PRINT"},
                       {KitCommandButton, 131, 14, 1301, "CASE"},    {KitCommandButton, 157, 17, 1302, "SIM"},
                       {KitCommandButton, 235, 31, 1312, "EXPDOWN"}, {KitCommandButton, 261, 30, 1311, "EXPUP"},
                       {KitCommandButton, 287, 24, 1310, "EXIT"}};
        std::vector<KitButtonDescriptor> descriptors;
        for (const auto& b : buttons) {
            KitButtonDescriptor d;
            d.kind = b.kind;
            d.x = b.x;
            d.commandId = b.command;
            d.helpTextId = b.tip;
            for (int face = 0; face < 3; ++face) {
                const std::string name = b.picture + std::to_string(face == 2 ? 1 : face + 1);
                d.bitmaps[face] = LoadBitmapA(SimvexModuleInstance(), name.c_str());
            }
            descriptors.push_back(d);
        }
        bar_ = new CKitToolBar(this, descriptors.data(), static_cast<int32_t>(descriptors.size()));
        bar_->CreateKitWindow();
        bar_->Show();
        pane_ = new TrialPane(this, this, 0, CKitToolBar::kHeight, width, height - CKitToolBar::kHeight);
        pane_->CreateKitWindow();
        pane_->SetContent(grid_.get());
        pane_->Show();
        PressToolButtonById(bar_, 1);
    }

    LRESULT OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kit_msg::CommandButton) command(static_cast<int32_t>(wParam));
        if (message == kit_msg::Selection) {
            std::string title = "Expanded Process";
            if (wParam == 1 && lParam != 0) title += std::string(" - ") + reinterpret_cast<CKitElement*>(lParam)->Name();
            if (wParam == 0 && lParam != 0) title += std::string(" - ") + reinterpret_cast<CKitLinkElement*>(lParam)->Label(0);
            SetWindowTextA(frame_, title.c_str());
        }
        return 0;
    }

    void Paint(HDC, PAINTSTRUCT) override {}

    ~TrialView() override {
        grid_.reset();
        linkElements_.clear();
        elements_.clear();
        if (gridPen_ != 0) DeleteObject(gridPen_);
    }

private:
    void command(int32_t id) {
        if (id == 11 || id == 10) {
            grid_->Zoom(id == 10 ? 1 : -1);
            InvalidateRect(pane_->window, nullptr, TRUE);
        } else if (id == 24) {
            PostMessageA(frame_, WM_CLOSE, 0, 0);
        }
    }

    HWND frame_;
    CSlotPool pool_;
    HPEN gridPen_ = 0;
    CEllipseShape ellipse_;
    COctagonShape octagon_;
    CDiamondShape diamond_;
    CCutCornerShape cutCorner_;
    CRingShape ring_;
    std::vector<std::unique_ptr<TrialElement>> elements_;
    std::vector<std::unique_ptr<CKitLinkElement>> linkElements_;
    std::unique_ptr<CKitGrid> grid_;
    CKitToolBar* bar_ = nullptr;
    TrialPane* pane_ = nullptr;
};

LRESULT CALLBACK TrialFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTrialEndTimer) DestroyWindow(window);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) return 1;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    SetKitDefaultClassName("OruSimDiag");
    RegisterSimToolPictures(SimvexModuleInstance());
    WNDCLASSA wc{};
    wc.lpfnWndProc = TrialFrameProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KitTrialFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "KitTrialFrame", "Expanded Process", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 640,
                                 400, 0, 0, 0, nullptr);
    auto* view = new TrialView(frame);
    view->CreateKitWindow();
    view->build();
    SetTimer(frame, kTrialEndTimer, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    PlatformShutdown();
    return 0;
}
