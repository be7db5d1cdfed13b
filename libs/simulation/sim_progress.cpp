#include "libs/simulation/sim_progress.h"

#include "libs/simulation/sim_view.h"

#include "outside/statrill/statrill.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdio>

namespace {

constexpr const char* kStageTitles[] = {"Counting Cases",    "Writing Cases",      "Loading Elements",
                                        "Loading Layouts",   "Saving  Layouts",    "Writing Decisions",
                                        "Writing Jobs Details"};
constexpr const char* kStepTexts[] = {
    "Mapping Phis of Process no %u  of %u processes", "Expand  Activity no %u  of %u activities",
    "Loading element %u  of %u elements",             "Saving  element %u  of %u elements",
    "Arrange element %u  of %u elements",             "Write decision %u  of %u decisions",
    "Write job %u  of %u jobs"};
constexpr StatrillPlace kPlace{100, 200, 500, 600};
constexpr int32_t kFrameGrey = 8421504;

template <class Fill>
void FillBlock(CSimulationView* view, Fill fill) {
    if (view->progressData == 0) return;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(view->progressData))) {
        fill(p);
        GlobalUnlock(view->progressData);
    }
}

void SetDetail(CSimulationView* view, const char* detail) {
    FillBlock(view, [detail](uint8_t* p) { bytes::store_text(p, statrill::kDetail, statrill::kDetailBytes, detail); });
    SendMessageA(view->progressWindow, statrill::kTakeTexts, 1, 0);
}

}  // namespace

bool OpenSimProgress(CSimulationView* view, int32_t kind) {
    if (view == nullptr) return false;
    if (view->progressWindow != 0) return true;
    HGLOBAL data = 0;
    HWND window = Start_Statrill(view->window, &data, kPlace, 1);
    if (window == 0) return false;
    view->progressWindow = window;
    view->progressData = data;
    view->progressStep = 0;
    view->progressTotal = 0;
    const char* title = kind >= 0 && kind < 7 ? kStageTitles[kind] : "";
    FillBlock(view, [title](uint8_t* p) {
        bytes::store_text(p, statrill::kTitle, statrill::kTitleBytes, title);
        bytes::store_i32(p, statrill::kFrameColour, kFrameGrey);
        bytes::store_i32(p, statrill::kBarMargin, 10);
        bytes::store_i32(p, statrill::kBarTop, 40);
        bytes::store_i32(p, statrill::kBarWidth, 250);
        bytes::store_text(p, statrill::kDetail, statrill::kDetailBytes, "Expand Cases ");
        bytes::store_i32(p, statrill::kDetailEnd, 0);
    });
    SendMessageA(window, statrill::kTakeTexts, 0, 0);
    return true;
}

void SetSimProgressStage(CSimulationView* view, const char* title, int32_t total) {
    if (view == nullptr || view->progressWindow == 0) return;
    view->progressStep = 0;
    view->progressTotal = total;
    FillBlock(view, [title](uint8_t* p) { bytes::store_text(p, statrill::kTitle, statrill::kTitleBytes, title); });
    SendMessageA(view->progressWindow, statrill::kTakeTexts, 0, 0);
}

void ShowSimProgress(CSimulationView* view, float fraction, const char* detail) {
    if (view == nullptr || view->progressWindow == 0) return;
    SendMessageA(view->progressWindow, statrill::kProgress, 0, reinterpret_cast<LPARAM>(&fraction));
    SetDetail(view, detail);
}

void SimProgressStep(CSimulationView* view, int32_t kind) {
    if (view == nullptr || view->progressWindow == 0) return;
    if (kind < 0 || kind >= 7) {
        SendMessageA(view->progressWindow, statrill::kTakeTexts, 1, 0);
        return;
    }
    ++view->progressStep;
    const float fraction =
        view->progressTotal > 0 ? static_cast<float>(view->progressStep) / static_cast<float>(view->progressTotal) : 0.0f;
    char detail[statrill::kDetailBytes];
    std::snprintf(detail, sizeof detail, kStepTexts[kind], static_cast<unsigned>(view->progressStep),
                  static_cast<unsigned>(view->progressTotal));
    ShowSimProgress(view, fraction, detail);
}

void CloseSimProgress(CSimulationView* view) {
    if (view == nullptr || view->progressWindow == 0) return;
    DestroyWindow(view->progressWindow);  // the window frees its block
    view->progressWindow = 0;
    view->progressData = 0;
    view->progressStep = view->progressTotal = 0;
}

void GreySimProgressClose(CSimulationView* view) {
    if (view == nullptr || view->progressWindow == 0) return;
    if (HMENU menu = GetSystemMenu(view->progressWindow, FALSE)) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}
