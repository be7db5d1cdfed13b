// The dispatch holder calls members by id with typed results and owns exactly one reference; a window
// object hosts a control of a registered class and reaches it through its dispatch interface.
#include "platform/mfc/ui/oledisp.h"
#include "platform/mfc/ui/wnd.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const CLSID kGaugeClass{0x5B5B5B5B, 0x10, 0x20, {1, 1, 2, 3, 5, 8, 13, 21}};
const CLSID kMissingClass{0x5B5B5B5B, 0x10, 0x20, {1, 1, 2, 3, 5, 8, 13, 22}};
int g_liveGauges = 0;

// A control with a level property, a method taking a text and a number, and a window of its own.
class TestGauge : public CDispatchObject, public IControlWindow {
public:
    TestGauge() {
        ++g_liveGauges;
        AddMember({1, "Level", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_I4,
                   [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                       if (kind == DISPATCH_PROPERTYPUT) {
                           level = a.I4(0);
                       } else {
                           r->vt = VT_I4;
                           r->lVal = level;
                       }
                       return S_OK;
                   }});
        AddMember({2, "Label", DISPATCH_METHOD, VTS_BSTR VTS_I2, VT_BSTR, [](WORD, const DispatchArgs& a, VARIANT* r) {
                       std::string text = a.Text(0) + ":" + std::to_string(a.I2(1));
                       r->vt = VT_BSTR;
                       r->bstrVal = AnsiToBSTR(text.c_str());
                       return S_OK;
                   }});
        // Refuses with the server's text, as long as the caller asks.
        AddMember({3, "Refuse", DISPATCH_METHOD, VTS_I4, VT_I4, [](WORD, const DispatchArgs& a, VARIANT*) {
                       return RaiseDispatchException("Test.Gauge", std::string(static_cast<size_t>(a.I4(0)), 'x'), 12);
                   }});
    }
    HRESULT QueryInterface(REFIID iid, void** object) override { return CDispatchObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return CDispatchObject::AddRef(); }
    ULONG Release() override { return CDispatchObject::Release(); }
    HWND CreateControlWindow(HWND parent, const RECT& r, UINT id, DWORD style) override {
        return CreateWindowExA(0, "Static", "gauge", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                               static_cast<HMENU>(id), 0, nullptr);
    }
    LONG level = 0;

protected:
    ~TestGauge() override { --g_liveGauges; }
    void* QueryOtherInterface(REFIID iid) override {
        return iid == IID_IControlWindow ? static_cast<IControlWindow*>(this) : nullptr;
    }
};

const bool kGaugeFiled = [] {
    RegisterInProcClass(kGaugeClass, "Test.Gauge.1", [] { return static_cast<IUnknown*>(static_cast<IDispatch*>(new TestGauge)); });
    return true;
}();

class DispatchDriverTest : public PlatformTest {
protected:
    void TearDown() override {
        EXPECT_EQ(g_liveGauges, 0) << "every reference was released";
        PlatformTest::TearDown();
    }
};

TEST_F(DispatchDriverTest, CallsById_GiveTypedResults_AndTheHolderOwnsOneReference) {
    {
        COleDispatchDriver gauge;
        ASSERT_TRUE(gauge.CreateDispatch("Test.Gauge.1"));
        gauge.SetProperty(1, VT_I4, 42);
        LONG level = 0;
        gauge.GetProperty(1, VT_I4, &level);
        EXPECT_EQ(level, 42);
        CString label;
        gauge.InvokeHelper(2, DISPATCH_METHOD, VT_BSTR, &label, VTS_BSTR VTS_I2, "north", 7);
        EXPECT_STREQ(label, "north:7");

        COleDispatchDriver copy(gauge);  // a second reference to the same object
        gauge.ReleaseDispatch();
        EXPECT_EQ(g_liveGauges, 1);
        copy.GetProperty(1, VT_I4, &level);
        EXPECT_EQ(level, 42);

        // A member that does not exist leaves the result empty and says why.
        level = 5;
        copy.InvokeHelper(99, DISPATCH_METHOD, VT_I4, &level, VTS_NONE);
        EXPECT_EQ(level, 0);
        EXPECT_EQ(copy.LastResult(), DISP_E_MEMBERNOTFOUND);
    }
    EXPECT_EQ(g_liveGauges, 0);

    COleDispatchDriver empty;
    LONG level = 9;
    empty.GetProperty(1, VT_I4, &level);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(empty.LastResult(), E_POINTER);
    EXPECT_FALSE(empty.CreateDispatch(kMissingClass));
    EXPECT_EQ(empty.LastResult(), REGDB_E_CLASSNOTREG);
}

TEST_F(DispatchDriverTest, ServerError_IsThrownWithItsText_CutToTheCallersBuffer) {
    COleDispatchDriver gauge;
    ASSERT_TRUE(gauge.CreateDispatch("Test.Gauge.1"));
    LONG out = 5;
    try {
        gauge.InvokeHelper(3, DISPATCH_METHOD, VT_I4, &out, VTS_I4, 300);
        FAIL() << "the server's error is thrown";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 12);
        EXPECT_STREQ(e.m_strSource, "Test.Gauge");
        EXPECT_EQ(e.m_strDescription.GetLength(), 300);
        char message[250];
        EXPECT_TRUE(e.GetErrorMessage(message, sizeof message));
        EXPECT_EQ(std::string(message), std::string(249, 'x'));
    }
    EXPECT_EQ(out, 0) << "the result is left empty";
    EXPECT_EQ(gauge.LastResult(), DISP_E_EXCEPTION);

    // An empty text still reaches the caller as the server's error.
    try {
        gauge.InvokeHelper(3, DISPATCH_METHOD, VT_I4, &out, VTS_I4, 0);
        FAIL() << "thrown";
    } catch (const COleDispatchException& e) {
        char message[250] = "?";
        EXPECT_FALSE(e.GetErrorMessage(message, sizeof message));
        EXPECT_STREQ(message, "");
    }
}

TEST_F(DispatchDriverTest, HostedControl_HasItsChildWindowAndAnswersThroughItsInterface) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0));
    {
        CWnd control;
        ASSERT_TRUE(control.CreateControl(kGaugeClass, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 400), &host, 412));
        EXPECT_EQ(GetParent(control.m_hWnd), host.m_hWnd);
        EXPECT_EQ(control.GetDlgCtrlID(), 412);
        EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(host.m_hWnd, 412)), &control);

        IDispatch* dispatch = nullptr;
        ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
        COleDispatchDriver driver(dispatch);
        driver.SetProperty(1, VT_I4, 17);
        LONG level = 0;
        driver.GetProperty(1, VT_I4, &level);
        EXPECT_EQ(level, 17);

        CWnd missing;
        EXPECT_FALSE(missing.CreateControl(kMissingClass, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &host, 413));
        EXPECT_EQ(missing.m_hWnd, 0u);
    }
    EXPECT_EQ(GetDlgItem(host.m_hWnd, 412), 0u) << "the control's window goes with its object";
}

}  // namespace
