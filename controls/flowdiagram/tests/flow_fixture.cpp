/*
 * Builds what a flow diagram test runs in: a host window, one control reached through IDispatch,
 * and a sink that hands events to the test. SetUp makes just the host, so a test calls MakeControl
 * before the helpers that go through the pointers it fills. Call and Get expect S_OK and return
 * the variant, while Put hands the HRESULT back for the test to judge. TearDown takes things down
 * in the reverse order.
 */
#include "flow_fixture.h"

#include "platform/testing/render_window.h"

#include <algorithm>
#include <cstdarg>

void FlowTest::SetUp() {
    PlatformTest::SetUp();
    EnsureGuiForTests();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, 0, 0));
}

void FlowTest::TearDown() {
    ReleaseControl();
    host.DestroyWindow();
    PlatformTest::TearDown();
}

void FlowTest::MakeControl(bool inPlace) {
    if (inPlace) {
        HRESULT hr = S_OK;
        controlWindow = CreateControlWindow(CLSID_FlowDiagramControl, host.m_hWnd, CRect(0, 0, 880, 660), 412,
                                            WS_CHILD | WS_VISIBLE, &dispatch, &hr);
        ASSERT_NE(controlWindow, 0u) << hr;
        control = CQz_FlowCtrl::FromHandle(controlWindow);
    } else {
        void* made = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FlowDiagramControl, IID_IDispatch, &made), S_OK);
        dispatch = static_cast<IDispatch*>(made);
        // Works only while the object is made in this process by the class itself; a proxy would
        // not have this layout.
        control = static_cast<CQz_FlowCtrl*>(dispatch);
    }
    ASSERT_NE(control, nullptr);
    sink_ = new CEventSink;
    for (LONG event = 1; event <= 15; ++event) {
        sink_->On(event, [this, event](const DispatchArgs& args) {
            if (onEvent) onEvent(event, args);
            events.push_back(event);
        });
    }
    ASSERT_EQ(ConnectionAdvise(dispatch, DIID_FlowDiagramEvents, sink_, &cookie_), S_OK);
}

void FlowTest::ReleaseControl() {
    if (dispatch) {
        // Needs the pointer and the cookie, so it comes before the Release.
        ConnectionUnadvise(dispatch, DIID_FlowDiagramEvents, cookie_);
        dispatch->Release();
    }
    if (sink_) sink_->Release();
    // Cleared so that a test may release the control itself and TearDown's second call finds
    // nothing to do.
    dispatch = nullptr;
    sink_ = nullptr;
    control = nullptr;
    controlWindow = 0;
}

_variant_t FlowTest::InvokeV(DISPID dispid, WORD flags, const char* params, va_list args) {
    _variant_t result;
    EXPECT_EQ(InvokeHelperV(dispatch, dispid, flags, &result, params, args), S_OK) << dispid;
    return result;
}

_variant_t FlowTest::Call(DISPID dispid, const char* params, ...) {
    va_list args;
    va_start(args, params);
    _variant_t result = InvokeV(dispid, DISPATCH_METHOD, params, args);
    va_end(args);
    return result;
}

_variant_t FlowTest::Get(DISPID dispid, const char* params, ...) {
    va_list args;
    va_start(args, params);
    _variant_t result = InvokeV(dispid, DISPATCH_PROPERTYGET, params, args);
    va_end(args);
    return result;
}

HRESULT FlowTest::Put(DISPID dispid, const char* params, ...) {
    va_list args;
    va_start(args, params);
    const HRESULT hr = InvokeHelperV(dispatch, dispid, DISPATCH_PROPERTYPUT, nullptr, params, args);
    va_end(args);
    return hr;
}

CNode* FlowTest::Place(int command, int x, int y) { return View()->CreateNode(command, x, y, 0, 0); }

CNode* FlowTest::CreateKind(ShapeKindFlags kind, int x, int y) {
    const int id = Call(flow_dispid::CreateNewNode, VTS_I4 VTS_I4 VTS_PI2, x, y, &kind).iVal;
    // iVal is a signed short: id 32769 arrives as -32767, and the cast turns it back into 32769.
    return control->m_nodes.Find(static_cast<uint16_t>(id));
}

int FlowTest::CountEvents(LONG event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
