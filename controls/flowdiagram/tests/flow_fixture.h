// A host window with one flow diagram control made by its class id, the control's events recorded
// in the order they came, and calls of the control's members by dispatch id.
#pragma once

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/com/comutil.h"
#include "platform/testing/platform_test.h"
#include "fixed_metrics.h"

#include <cstdarg>
#include <functional>
#include <vector>

class FlowTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the control (and its window when `inPlace`); events go to `events`.
    void MakeControl(bool inPlace = true);
    void ReleaseControl();
    CMainView* View() const { return control->View(); }
    CFrame* Frame() const { return control->m_frame; }
    // Calls a member by dispatch id; the result is left in the returned variant.
    _variant_t Call(DISPID dispid, const char* params, ...);
    _variant_t Get(DISPID dispid, const char* params = VTS_NONE, ...);
    HRESULT Put(DISPID dispid, const char* params, ...);
    // The node made by the view from the shape of `command` at (x, y).
    CNode* Place(int command, int x, int y);
    // The node the host's CreateNewNode makes of the kind at (x, y) (one undo step); null for none.
    CNode* CreateKind(ShapeKindFlags kind, int x, int y);
    int CountEvents(LONG event) const;

    CWnd host;
    IDispatch* dispatch = nullptr;
    CQz_FlowCtrl* control = nullptr;
    HWND controlWindow = 0;
    std::vector<LONG> events;
    // Runs for every event before it is recorded (the host's own answer, say).
    std::function<void(LONG event, const DispatchArgs& args)> onEvent;

private:
    _variant_t InvokeV(DISPID dispid, WORD flags, const char* params, va_list args);
    FixedMetricsScope metrics_;
    CEventSink* sink_ = nullptr;
    DWORD cookie_ = 0;
};

// A control in its window, set up as a class diagram, its events so far forgotten.
class ClassDiagramTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MakeControl();
        Call(flow_dispid::DiagramInit, VTS_I2, 1);
        events.clear();
    }
};

// Commands of the class set's shapes.
inline constexpr int kClassTool = 526;
inline constexpr int kPackageTool = 511;
inline constexpr int kAssociationTool = 556;  // Association 2: no arrow heads
