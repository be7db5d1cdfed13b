// The progress window that the view's long steps show (loading, writing cases and jobs, layouts):
// Statrill's window over the kit window, its status block filled by the view, a bar of the steps
// done and a detail line per step.
#pragma once

#include <cstdint>

class CSimulationView;

namespace sim_progress {
// Stage titles by kind.
constexpr int32_t CountingCases = 0;
constexpr int32_t WritingCases = 1;
constexpr int32_t LoadingElements = 2;
constexpr int32_t LoadingLayouts = 3;
constexpr int32_t SavingLayouts = 4;
constexpr int32_t WritingDecisions = 5;
constexpr int32_t WritingJobs = 6;
}  // namespace sim_progress

// Opens the window of the stage kind (none when one is open already; false when it cannot be made),
// its step counter at 0.
bool OpenSimProgress(CSimulationView* view, int32_t kind);
// A new stage in the open window: the title, the step counter 0 and the number of steps.
void SetSimProgressStage(CSimulationView* view, const char* title, int32_t total);
// The fraction and the detail line as given.
void ShowSimProgress(CSimulationView* view, float fraction, const char* detail);
// One step of the kind: the counter goes up, the bar shows step / total and the detail line names
// the step (kinds 0 to 6); another kind only redraws.
void SimProgressStep(CSimulationView* view, int32_t kind);
void CloseSimProgress(CSimulationView* view);
// Greys the close command of the open window, for steps that must not be cut short.
void GreySimProgressClose(CSimulationView* view);
