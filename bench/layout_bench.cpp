// layout_bench: the flow diagram control's layered layout of dense diagrams, 50 to 400 objects with
// six links each (cycles among them), as the layered graph alone and as the control's Layout of a
// component diagram whose components carry their names below them.
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/layout_graph.h"
#include "controls/flowdiagram/main_view.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/ui/wnd.h"
#include "platform/win32/app.h"
#include "platform/win32/messages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLinksPerObject = 6;

// Distinct random links between distinct objects 1..n, cycles among them.
std::vector<std::pair<int, int>> RandomLinks(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(1, n);
    std::vector<std::pair<int, int>> links;
    std::vector<char> seen(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1), 0);
    while (static_cast<int>(links.size()) < kLinksPerObject * n) {
        const int a = pick(random), b = pick(random);
        char& taken = seen[static_cast<size_t>(a) * static_cast<size_t>(n + 1) + static_cast<size_t>(b)];
        if (a == b || taken) continue;
        taken = 1;
        links.emplace_back(a, b);
    }
    return links;
}

// The graph the control builds for a component diagram of n components with their names, laid out
// with layers from left to right.
void BM_GraphArrange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::pair<int, int>> links = RandomLinks(n, static_cast<unsigned>(n));
    long long bends = 0;
    for (auto _ : state) {
        CGraph graph;
        // A 60 x 70 component with a name of 12 characters below it: 160 x 142 with its name.
        graph.m_cellWidth = 240;
        graph.m_cellHeight = 213;
        graph.m_step = 120;
        for (int i = 1; i <= n; ++i) {
            CTNode t;
            t.id = i;
            t.x = 100 + 250 * (i % 20);
            t.y = 100 + 250 * (i / 20);
            graph.AddNode(t);
        }
        for (auto [from, to] : links) graph.AddEdgeById(from, to);
        graph.Arrange(3);
        bends = 0;
        for (const CTNode* t : graph.m_nodes) bends += t->bend;
        benchmark::DoNotOptimize(graph.m_nodes.GetCount());
    }
    state.counters["links"] = static_cast<double>(links.size());
    state.counters["bend_nodes"] = static_cast<double>(bends);
}

// The control's Layout of a component diagram: n named components, six dependencies each.
void BM_ControlLayout(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CWnd host;
    if (!host.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, 0, 0)) {
        state.SkipWithError("no host window");
        return;
    }
    IDispatch* dispatch = nullptr;
    HRESULT made = S_OK;
    const HWND window = CreateControlWindow(CLSID_FlowDiagramControl, host.m_hWnd, CRect(0, 0, 880, 660), 412,
                                            WS_CHILD | WS_VISIBLE, &dispatch, &made);
    CQz_FlowCtrl* control = window ? CQz_FlowCtrl::FromHandle(window) : nullptr;
    if (!control) {
        state.SkipWithError("no control");
        return;
    }
    InvokeHelper(dispatch, flow_dispid::DiagramInit, DISPATCH_METHOD, nullptr, VTS_I2, 9);
    CMainView* view = control->View();
    const uint16_t component = control->FindShapeCommand(0x0000020000000000ull);
    const uint16_t dependency = control->FindShapeCommand(0x0200000000000000ull);
    std::vector<CNode*> objects;
    for (int i = 0; i < n; ++i) {
        CNode* node = view->CreateNode(component, 100 + 250 * (i % 20), 100 + 250 * (i / 20), 0, 0);
        node->m_texts[0].text = ("Component " + std::to_string(i + 1)).c_str();
        view->UpdateNode(node->m_id, FALSE);
        objects.push_back(node);
    }
    for (auto [from, to] : RandomLinks(n, static_cast<unsigned>(n))) {
        const POINT p = objects[static_cast<size_t>(from - 1)]->Centre(), q = objects[static_cast<size_t>(to - 1)]->Centre();
        view->CreateLink(p.x, p.y, q.x, q.y, dependency, FALSE, 0, 0);
    }
    for (auto _ : state) {
        InvokeHelper(dispatch, flow_dispid::Layout, DISPATCH_METHOD, nullptr, VTS_I2 VTS_I4, 1, 0);
        InvokeHelper(dispatch, flow_dispid::ClearActionStack, DISPATCH_METHOD, nullptr, VTS_NONE);
    }
    dispatch->Release();
    host.DestroyWindow();
    // The destroyed windows' widgets go while the toolkit still runs.
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

BENCHMARK(BM_GraphArrange)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlLayout)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!PlatformStartup(argc, argv)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
