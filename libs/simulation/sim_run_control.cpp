// The run commands of a simulation window: entering and leaving the simulation, one step, a
// continuous run that yields to the message queue between instants, pause with the statistics so
// far, stop and reset, and the options dialog over the settings block.
#include "libs/simulation/sim_view.h"

#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"

#include "outside/optivane/optivane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <ctime>
#include <map>

namespace {
namespace run_command {
constexpr int32_t LeaveRun = 16;
constexpr int32_t EnterRun = 17;
constexpr int32_t StepRun = 18;
constexpr int32_t PlayRun = 19;
constexpr int32_t RunOptions = 20;
constexpr int32_t PauseRun = 25;
constexpr int32_t StopRun = 26;
constexpr int32_t ResetRun = 27;
constexpr int32_t RunOptionsPage = 32;
}  // namespace run_command

// Buttons of the simulation bar.
constexpr int32_t kStepButton = 3, kPlayButton = 4, kPauseButton = 5, kStopButton = 6, kOptionsButton = 7;

// The weekday bounds of a weekday profile go one up around the options dialog and back after it.
void ShiftWeekdays(uint8_t* settings, float by) {
    if (settings[sim_settings::periodKind] != 2) return;
    uint8_t* periods = SimSettingsPeriods(settings);
    const int32_t count = bytes::load_i32(settings, sim_settings::periodCount);
    for (int32_t i = 0; periods && i < count; ++i) {
        uint8_t* p = periods + static_cast<size_t>(i) * sim_settings::kPeriodBytes;
        bytes::store_f32(p, 0, bytes::load_f32(p, 0) + by);
        bytes::store_f32(p, 4, bytes::load_f32(p, 4) + by);
    }
}
}  // namespace

void CSimulationView::makeSettings() {
    if (settingsBlock != 0) return;
    CSimCalendar* calendar = Calendar(1);
    SimTime start = SimTimeNow();
    if (calendar) calendar->MoveToWorkingTime(start);
    runStart = start;
    runStreamNumber = 0;
    settingsBlock = MakeDefaultSimSettings(start);
    settings = static_cast<uint8_t*>(GlobalLock(settingsBlock));
    if (settings) RegisterSimRequirements(this, settings);
}

void RegisterSimRequirements(CSimulationView* view, uint8_t* settings) {
    if (view == nullptr || settings == nullptr) return;
    for (size_t i = 0; i < view->requirements.size(); ++i) {
        SimRequirement* q = view->requirements[i].get();
        if (q == nullptr || q->element == nullptr || q->availability == nullptr) continue;
        if (q->availability->capacity == 0) q->availability->capacity = 1.0f;
        SimSettingsResource r;
        r.requirement = static_cast<int32_t>(i + 1);
        const SimResource* resource = q->availability->resource;
        r.resourceKey = resource != nullptr ? resource->key : q->resourceKey;
        r.name = resource != nullptr ? resource->name : std::string();
        r.capacity = q->availability->capacity;
        r.units = q->units;
        r.duration = q->duration;
        r.durationUnit = q->durationUnit;
        r.distributionKind = q->distributionKind;
        r.deviation = q->deviation;
        CSimElement* e = q->element;
        AppendSimSettingsResource(settings, 0, e->sequenceNumber, e->record[350], e->displayName, e->concurrencyLimit, r);
    }
}

void ApplySimResourceGroups(CSimulationView* view, const uint8_t* settings) {
    if (view == nullptr || settings == nullptr) return;
    // Every requirement on one availability entry carries its capacity: the copy the dialog changed
    // gives it, not the unchanged copies of the other requirements after it.
    std::map<const SimAvailability*, float> capacityBefore;
    for (const auto& q : view->requirements)
        if (q != nullptr && q->availability != nullptr) capacityBefore.emplace(q->availability, q->availability->capacity);
    for (const SimSettingsElement& entry : SimSettingsElements(settings)) {
        for (const auto& e : view->elements)
            if (e->sequenceNumber == entry.element) e->concurrencyLimit = entry.concurrencyLimit;
        for (const SimSettingsResource& r : entry.resources) {
            if (r.requirement < 1 || static_cast<size_t>(r.requirement) > view->requirements.size()) continue;
            SimRequirement* q = view->requirements[static_cast<size_t>(r.requirement - 1)].get();
            if (q == nullptr) continue;
            q->units = r.units;
            q->duration = r.duration;
            q->durationUnit = r.durationUnit;
            q->distributionKind = r.distributionKind;
            q->deviation = r.deviation;
            if (SimAvailability* a = q->availability) {
                if (r.capacity != capacityBefore[a]) a->capacity = r.capacity;
                a->inUse = a->peak = a->cost = 0;
                a->idleUnitSeconds = a->busyUnitSeconds = a->waitSeconds = 0;
            }
        }
    }
}

bool CSimulationView::createWorkFiles() {
    makeSettings();
    std::string namePath, basePath;
    if (SimWorkFilePaths(window, 1, nullptr, &namePath, &basePath) != 0 || basePath.empty()) {
        MessageBoxA(window, "The simulation work files cannot be made: the organisation has no folder.",
                    "Simulation", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    run = std::make_shared<CSimRun>(this, settings);
    run->viewAlive = alive;
    return run->CreateWorkFiles(basePath) == 0;
}

void CSimulationView::ForgetRunObject(const void* object) {
    if (run) run->ids.Forget(object);
}

// The files go at once; the object may still be finishing a step further up the stack. The results
// shown belong to the run closed: its tables window goes with it.
void CSimulationView::closeRun() {
    if (run) run->Close();
    run.reset();
    if (tableWindow != 0) {
        DestroyWindow(tableWindow);
        tableWindow = 0;
    }
}

void CSimulationView::applySettings() {
    if (!settings) return;
    bytes::store_i32(settings, sim_settings::clearedOnApply, 0);
    if (bytes::load_i32(settings, sim_settings::streamNumber) == 0)
        bytes::store_i32(settings, sim_settings::streamNumber,
                         static_cast<int32_t>(10 - 10 * streams.RandomUniform01(0, 0)));
    runStreamNumber = bytes::load_i32(settings, sim_settings::streamNumber);
    Calendar(bytes::load_i32(settings, sim_settings::runCalendar));
    runStart = SimSettingsStart(settings);
    ApplySimResourceGroups(this, settings);
    animation = bytes::load_i32(settings, sim_settings::animation);
    if (run) run->SetUpAnimation(window);
}

void CSimulationView::simulationButtons(int step, int play, int pause, int stop, int options) {
    if (!simulationBar) return;
    const int states[][2] = {{kStepButton, step}, {kPlayButton, play}, {kPauseButton, pause}, {kStopButton, stop},
                             {kOptionsButton, options}};
    for (const auto& s : states)
        if (s[1] >= 0) simulationBar->SetButtonState(s[0], static_cast<uint8_t>(s[1]));
}

void CSimulationView::readyButtons() { simulationButtons(0, 0, 2, 2, 0); }

void CSimulationView::showBar(CKitToolBar* bar) {
    for (CKitToolBar* b : {processBar, caseBar, simulationBar})
        if (b && b != bar && b->window) b->Hide();
    if (bar && bar->window) bar->Show();
    shownBar = bar;
}

bool CSimulationView::RunCommand(int32_t code) {
    using namespace run_command;
    const uint8_t s = runState;
    switch (code) {
    case EnterRun:
        if (s != sim_run_state::ExpandedProcess) return true;
        if (!leftOutText.empty()) {
            // Once for the view: the user knows from then on.
            ShowSimMessage(window, leftOutText.c_str(), "Simulation", MB_OK | MB_ICONINFORMATION);
            leftOutText.clear();
        }
        if (mdiChild) SetWindowTextA(mdiChild, "Process Simulation");
        if (!createWorkFiles()) {
            run.reset();
            return true;
        }
        applySettings();
        runState = sim_run_state::Ready;
        showBar(simulationBar);
        readyButtons();
        RedrawPane();
        return true;
    case StepRun:
        if (s == sim_run_state::Stopped || s < sim_run_state::SteppedPause || !run) return true;
        if (s == sim_run_state::Completed) return RunCommand(ResetRun);
        if (s == sim_run_state::Ready) run->SetUp(runStart);
        runState = sim_run_state::SteppedPause;
        if (s == sim_run_state::Running) return true;
        simulationButtons(-1, -1, 0, 0, 2);
        {
            const std::shared_ptr<CSimRun> keep = run;
            keep->MainStep();
        }
        return true;
    case PlayRun:
        if (s == sim_run_state::Stopped || s < sim_run_state::SteppedPause || !run) return true;
        if (settings && settings[sim_settings::variableRates] &&
            bytes::load_i32(settings, sim_settings::workingHoursOnly) != 0 &&
            ShowSimMessage(window,
                           "Using variable job creation rates with the \"Jobs During Working Hours Only\" check box "
                           "selected\nmay cause the simulation to loop if some rates are outside the working "
                           "hours,\nPress OK to continue, Cancel to review simulation options.",
                           "Simulation", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return true;
        if (s == sim_run_state::Completed) return RunCommand(ResetRun);
        simulationButtons(-1, 2, -1, -1, -1);
        if (s == sim_run_state::Ready) run->SetUp(runStart);
        simulationButtons(2, -1, 0, 0, 2);
        runState = sim_run_state::Running;
        {
            const std::shared_ptr<CSimRun> keep = run;
            const std::shared_ptr<bool> viewAlive = alive;
            while (!keep->MainStep()) {
                if (!*viewAlive) return true;  // the window went while messages were pumped
                if (run != keep || !window || !IsWindow(window) || runState != sim_run_state::Running) break;
            }
            if (!*viewAlive) return true;
        }
        if (window && IsWindow(window)) simulationButtons(-1, 0, -1, -1, -1);
        return true;
    case PauseRun:
        if (s == sim_run_state::Paused) {
            simulationButtons(0, 0, 2, -1, -1);
            return RunCommand(PlayRun);
        }
        if (s != sim_run_state::SteppedPause && s != sim_run_state::Running) return true;
        runState = sim_run_state::Paused;
        if (run) _Call_simout(window, run->Statistics(), 1);
        simulationButtons(2, 2, -1, -1, 0);
        return true;
    case StopRun:
        if (s == sim_run_state::SteppedPause || s == sim_run_state::Running || s == sim_run_state::Paused) {
            runState = sim_run_state::Stopped;
            simulationButtons(2, 2, 2, -1, 0);
        } else if (s == sim_run_state::Stopped) {
            return RunCommand(ResetRun);
        }
        return true;
    case ResetRun:
        closeRun();
        // A fresh run has no clock and no completed job yet: the title counting the one before goes.
        if (mdiChild) SetWindowTextA(mdiChild, "Process Simulation");
        runState = sim_run_state::ExpandedProcess;
        if (!createWorkFiles()) {
            run.reset();
            return true;
        }
        applySettings();
        readyButtons();
        runState = sim_run_state::Ready;
        LayOut();
        return true;
    case RunOptions:
    case RunOptionsPage: {
        if (s < sim_run_state::SteppedPause) return true;
        makeSettings();
        bytes::store_i32(settings, sim_settings::streamNumber, runStreamNumber);
        ShiftWeekdays(settings, 1);
        _Call_simopt(hostWindow, settingsBlock, code == RunOptionsPage ? 1 : 0);
        ShiftWeekdays(settings, -1);
        const bool confirmed = bytes::load_i32(settings, sim_settings::confirmed) != 0;
        bytes::store_i32(settings, sim_settings::confirmed, 0);
        if (code == RunOptionsPage || !confirmed) return true;
        runStreamNumber = bytes::load_i32(settings, sim_settings::streamNumber);
        return RunCommand(ResetRun);
    }
    case LeaveRun:
        if (s < sim_run_state::SteppedPause) return true;
        closeRun();
        runState = sim_run_state::ExpandedProcess;
        if (mdiChild) SetWindowTextA(mdiChild, "Expanded Process");
        showBar(processBar);
        LayOut();
        RedrawPane();
        return true;
    default: return false;
    }
}
