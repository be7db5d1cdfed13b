// Calls by dispatch id reach their member with converted arguments; events reach the connected sinks
// and their by-reference replies come back; classes are created by class id or program id; a control
// gets its window under the host's.
#include "platform/com/comutil.h"
#include "platform/com/dispatch.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/window.h"
#include "platform/win32/controls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// The id under which the counter's events are connected. Sinks must be advised under this id;
// asking for a connection point by another, such as IID_IDispatch, is refused.
const IID kTestEvents{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const CLSID kCounterClass{0x0A0A0A0A, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 1}};
const CLSID kControlClass{0x0A0A0A0A, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 2}};
// Left out of the registrations below, so that creating it shows the answer for a class nobody
// filed.
const CLSID kUnknownClass{0x0A0A0A0A, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 3}};

// Goes up in the constructor and down in the destructor. DispatchTest::TearDown expects zero, so a
// reference that any test or library call forgets to release shows up there.
int g_liveCounters = 0;

// A counter with a property, methods of several argument kinds, and one event.
class TestCounter : public CDispatchObject {
public:
    TestCounter() : CDispatchObject(kTestEvents) {
        ++g_liveCounters;
        // One handler serves both kinds of access and tells them apart by the kind it is given. On
        // a put the new value is argument 0 and the result is not touched, because a caller may
        // pass none.
        AddMember({1, "Value", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_I4,
                   [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                       if (kind == DISPATCH_PROPERTYPUT) {
                           value = a.I4(0);
                       } else {
                           r->vt = VT_I4;
                           r->lVal = value;
                       }
                       return S_OK;
                   }});
        // The two type macros are string literals side by side, which the language joins into one
        // list: argument 0 is a short, argument 1 a long. With -3 and 100000 on a fresh counter
        // the result is 99997.
        AddMember({2, "Add", DISPATCH_METHOD, VTS_I2 VTS_I4, VT_I4, [this](WORD, const DispatchArgs& a, VARIANT* r) {
                       // Kept apart from the sum so that a test can see the short arrive with its
                       // sign.
                       firstArg = a.I2(0);
                       value += a.I2(0) + a.I4(1);
                       r->vt = VT_I4;
                       r->lVal = value;
                       return S_OK;
                   }});
        AddMember({3, "Shout", DISPATCH_METHOD, VTS_BSTR, VT_BSTR, [](WORD, const DispatchArgs& a, VARIANT* r) {
                       std::string s = a.Text(0);
                       // The cast to unsigned char is needed because toupper is undefined for
                       // negative values, which a plain char can hold.
                       for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                       r->vt = VT_BSTR;
                       // The new string belongs to the result from here on, and whoever holds that
                       // result frees it by clearing it.
                       r->bstrVal = AnsiToBSTR(s.c_str());
                       return S_OK;
                   }});
        AddMember({4, "Bump", DISPATCH_METHOD, VTS_PI4, VT_EMPTY, [](WORD, const DispatchArgs& a, VARIANT*) {
                       // The reference points at the caller's own variable, so the increment is
                       // seen there once the call returns: 41 becomes 42.
                       ++*a.Ref<LONG>(0);
                       return S_OK;
                   }});
        // Raises event 1 (new value, reply flag preset to 1) and answers the reply.
        // Fails with the server's message when the argument is negative.
        AddMember({6, "Check", DISPATCH_METHOD, VTS_I4, VT_I4, [](WORD, const DispatchArgs& a, VARIANT* r) {
                       // The value returned by the raise is the handler's result. The caller sees
                       // DISP_E_EXCEPTION and fetches the text, the source and the code 7
                       // separately.
                       if (a.I4(0) < 0) return RaiseDispatchException("Test.Counter", "negative: refused", 7);
                       r->vt = VT_I4;
                       r->lVal = a.I4(0);
                       return S_OK;
                   }});
        AddMember({5, "Notify", DISPATCH_METHOD, VTS_NONE, VT_BOOL, [this](WORD, const DispatchArgs&, VARIANT* r) {
                       // The preset is the answer when no sink writes to it. It is a LONG because
                       // the sinks write through a LONG reference to argument 1.
                       LONG reply = 1;
                       FireEvent(1, VTS_I4 VTS_PBOOL, value, &reply);
                       r->vt = VT_BOOL;
                       r->boolVal = reply ? VARIANT_TRUE : VARIANT_FALSE;
                       return S_OK;
                   }});
    }
    LONG value = 0;
    SHORT firstArg = 0;

protected:
    // Protected, so that code outside the class cannot delete a counter and has to go through
    // Release.
    ~TestCounter() override { --g_liveCounters; }
};

// A new object starts with one reference, which passes to the caller. The cast through IDispatch
// picks the base whose IUnknown is handed out.
IUnknown* makeCounter() { return static_cast<IDispatch*>(new TestCounter); }

// A control: a counter that makes a static window for its host.
class TestControl : public TestCounter, public IControlWindow {
public:
    // Both bases bring their own IUnknown methods. Forwarding all three to TestCounter gives the
    // object one reference count and one set of answers, whichever interface pointer is used.
    HRESULT QueryInterface(REFIID iid, void** object) override { return TestCounter::QueryInterface(iid, object); }
    ULONG AddRef() override { return TestCounter::AddRef(); }
    ULONG Release() override { return TestCounter::Release(); }
    HWND CreateControlWindow(HWND parent, const RECT& r, UINT id, DWORD style) override {
        // The rectangle holds edges while the window call wants a size, hence the subtractions.
        // For a child window the menu argument carries the control id, which GetDlgCtrlID returns
        // later.
        window = CreateWindowExA(0, "Static", "control", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, static_cast<HMENU>(id), 0, nullptr);
        return window;
    }
    HWND window = 0;

protected:
    void* QueryOtherInterface(REFIID iid) override {
        // The cast matters: the IControlWindow part lies at an address of its own inside the
        // object, so returning plain "this" would give a pointer to the wrong part.
        return iid == IID_IControlWindow ? static_cast<IControlWindow*>(this) : nullptr;
    }
};

IUnknown* makeControl() { return static_cast<IDispatch*>(new TestControl); }

// The initialiser of this constant registers the classes before the tests run; its value is not
// used for anything.
const bool kClassesFiled = [] {
    RegisterInProcClass(kCounterClass, "Test.Counter.1", &makeCounter);
    RegisterInProcClass(kControlClass, "Test.Control.1", &makeControl);
    return true;
}();

class DispatchTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The fixture holds the counter's first reference. TearDown gives it back, and by then a
        // test must have released whatever else keeps the counter alive.
        counter = new TestCounter;
    }
    void TearDown() override {
        counter->Release();
        EXPECT_EQ(g_liveCounters, 0);
        PlatformTest::TearDown();
    }
    TestCounter* counter = nullptr;
};

TEST_F(DispatchTest, CallById_ReachesTheMemberWithItsArguments) {
    _variant_t result;
    ASSERT_EQ(InvokeHelper(counter, 2, DISPATCH_METHOD, &result, VTS_I2 VTS_I4, -3, 100000), S_OK);
    EXPECT_EQ(counter->firstArg, -3);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 99997);

    _variant_t text;
    ASSERT_EQ(InvokeHelper(counter, 3, DISPATCH_METHOD, &text, VTS_BSTR, "abc"), S_OK);
    EXPECT_STREQ(static_cast<const char*>(_bstr_t(text)), "ABC");

    LONG bumped = 41;
    ASSERT_EQ(InvokeHelper(counter, 4, DISPATCH_METHOD, nullptr, VTS_PI4, &bumped), S_OK);
    EXPECT_EQ(bumped, 42);

    DISPID id = 0;
    // Names are matched without regard to case: the member was added as "Shout".
    EXPECT_EQ(counter->GetIDsOfNames("shout", &id), S_OK);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(counter->GetIDsOfNames("Whisper", &id), DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchTest, Properties_PutAndGet_ConvertTheValue) {
    // The text "12" is converted to the number 12 on its way to the property's handler.
    ASSERT_EQ(InvokeHelper(counter, 1, DISPATCH_PROPERTYPUT, nullptr, VTS_BSTR, "12"), S_OK);
    EXPECT_EQ(counter->value, 12);
    _variant_t got;
    ASSERT_EQ(InvokeHelper(counter, 1, DISPATCH_PROPERTYGET, &got, VTS_NONE), S_OK);
    EXPECT_EQ(got.vt, VT_I4);
    EXPECT_EQ(got.lVal, 12);
}

TEST_F(DispatchTest, BadCalls_AreRefusedWithTheirCode) {
    LONG notAShort = 0;
    struct Case {
        const char* name;
        HRESULT expected;
        HRESULT actual;
    };
    // The calls run while the table is being filled, in the order written, and the loop below only
    // compares the codes. In the overflow case 70000 is above 32767, the largest short.
    const Case cases[] = {
        {"unknown id", DISP_E_MEMBERNOTFOUND, InvokeHelper(counter, 99, DISPATCH_METHOD, nullptr, VTS_NONE)},
        {"too few", DISP_E_BADPARAMCOUNT, InvokeHelper(counter, 2, DISPATCH_METHOD, nullptr, VTS_I2, 1)},
        {"too many", DISP_E_BADPARAMCOUNT, InvokeHelper(counter, 3, DISPATCH_METHOD, nullptr, VTS_BSTR VTS_I2, "a", 1)},
        {"not a number", DISP_E_TYPEMISMATCH, InvokeHelper(counter, 2, DISPATCH_METHOD, nullptr, VTS_BSTR VTS_I4, "x", 1)},
        {"does not fit", DISP_E_OVERFLOW, InvokeHelper(counter, 2, DISPATCH_METHOD, nullptr, VTS_I4 VTS_I4, 70000, 1)},
        {"by reference of another kind", DISP_E_TYPEMISMATCH,
         InvokeHelper(counter, 4, DISPATCH_METHOD, nullptr, VTS_PI2, &notAShort)},
        {"put on a method", DISP_E_MEMBERNOTFOUND, InvokeHelper(counter, 2, DISPATCH_PROPERTYPUT, nullptr, VTS_I4, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // A call that got as far as "Add" would have changed the value, so zero shows that the
    // arguments are checked before the handler runs.
    EXPECT_EQ(counter->value, 0) << "no refused call reached a member";
}

TEST_F(DispatchTest, Events_ReachEverySinkInOrder_AndTheirReplyComesBack) {
    std::vector<std::string> calls;
    auto* first = new CEventSink;
    auto* second = new CEventSink;
    DWORD firstCookie = 0, secondCookie = 0;
    first->On(1, [&](const DispatchArgs& a) { calls.push_back("first " + std::to_string(a.I4(0))); });
    second->On(1, [&](const DispatchArgs& a) {
        calls.push_back("second " + std::to_string(a.I4(0)));
        *a.Ref<LONG>(1) = 0;  // refuses
    });
    ASSERT_EQ(ConnectionAdvise(counter->GetIDispatch(), kTestEvents, first, &firstCookie), S_OK);
    ASSERT_EQ(ConnectionAdvise(counter->GetIDispatch(), kTestEvents, second, &secondCookie), S_OK);
    EXPECT_NE(firstCookie, secondCookie);
    // Set after the sinks are connected and before the event is raised; both sinks report this
    // number as argument 0.
    counter->value = 7;

    _variant_t reply;
    ASSERT_EQ(InvokeHelper(counter, 5, DISPATCH_METHOD, &reply, VTS_NONE), S_OK);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second 7"}));
    // The second sink wrote 0 into the reply, and "Notify" turned that into VARIANT_FALSE.
    EXPECT_EQ(reply.boolVal, VARIANT_FALSE);

    ASSERT_EQ(ConnectionUnadvise(counter->GetIDispatch(), kTestEvents, secondCookie), S_OK);
    // A cookie is good for one disconnection; the second try with it finds nothing.
    EXPECT_EQ(ConnectionUnadvise(counter->GetIDispatch(), kTestEvents, secondCookie), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(InvokeHelper(counter, 5, DISPATCH_METHOD, &reply, VTS_NONE), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE) << "the preset stands when no sink refuses";

    // A sink that disconnects itself while its event runs.
    first->On(1, [&](const DispatchArgs&) { ConnectionUnadvise(counter->GetIDispatch(), kTestEvents, firstCookie); });
    InvokeHelper(counter, 5, DISPATCH_METHOD, &reply, VTS_NONE);
    // Zero shows that a sink can be taken off while its own event is being delivered.
    EXPECT_EQ(counter->SinkCount(), 0u);

    IConnectionPoint* point = nullptr;
    EXPECT_EQ(counter->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
    // These are the test's own references. The counter has let go of both sinks already, so no
    // connection is left over for TearDown.
    first->Release();
    second->Release();
}

TEST_F(DispatchTest, Classes_AreCreatedByClassIdOrProgramId) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("test.counter.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kCounterClass);
    CLSID none;
    EXPECT_EQ(CLSIDFromProgID("Nothing.1", &none), REGDB_E_CLASSNOTREG);
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, IID_IDispatch, &object), S_OK);
    auto* made = static_cast<IDispatch*>(object);
    EXPECT_EQ(InvokeHelper(made, 1, DISPATCH_PROPERTYPUT, nullptr, VTS_I4, 3), S_OK);
    // One is the fixture's counter, the other the object just created.
    EXPECT_EQ(g_liveCounters, 2);
    made->Release();
    EXPECT_EQ(g_liveCounters, 1);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
    // The variable still held the pointer of the object released above, so null shows that a
    // failed creation clears it.
    EXPECT_EQ(object, nullptr);
}

TEST_F(DispatchTest, ServerError_ReachesTheCallerWithItsText_Once) {
    _variant_t result;
    ASSERT_EQ(InvokeHelper(counter, 6, DISPATCH_METHOD, &result, VTS_I4, -1), DISP_E_EXCEPTION);
    DispatchExceptionInfo info;
    ASSERT_TRUE(TakeDispatchException(&info));
    EXPECT_EQ(info.description, "negative: refused");
    EXPECT_EQ(info.source, "Test.Counter");
    EXPECT_EQ(info.code, 7);
    EXPECT_FALSE(TakeDispatchException(&info)) << "handed over once";

    // A record left untaken does not outlive the next call.
    ASSERT_EQ(InvokeHelper(counter, 6, DISPATCH_METHOD, &result, VTS_I4, -1), DISP_E_EXCEPTION);
    // Clears what the failed call may have left, so that the 5 below can come only from the next
    // call.
    result.Clear();
    ASSERT_EQ(InvokeHelper(counter, 6, DISPATCH_METHOD, &result, VTS_I4, 5), S_OK);
    EXPECT_EQ(result.lVal, 5);
    EXPECT_FALSE(TakeDispatchException(&info));
}

TEST_F(DispatchTest, UnregisteredClass_CannotBeCreatedAnyMore) {
    // A class id of this test's own, because filing and removing a shared one would disturb the
    // other tests.
    const CLSID kGone{0x0A0A0A0A, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 4}};
    RegisterInProcClass(kGone, "Test.Gone.1", &makeCounter);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("Test.Gone.1", &clsid), S_OK);
    UnregisterInProcClass(kGone);
    EXPECT_EQ(CLSIDFromProgID("Test.Gone.1", &clsid), REGDB_E_CLASSNOTREG);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kGone, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID("Test.Counter.1", &clsid), S_OK) << "the others stay";
}

TEST_F(DispatchTest, Control_GetsItsWindowUnderTheHost) {
    HWND host = CreateWindowExA(0, "Static", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(host, 0u);
    IDispatch* control = nullptr;
    HRESULT hr = S_OK;
    // On success the caller owns a reference to the control besides getting its window; the
    // Release further down gives it back.
    HWND window = CreateControlWindow(kControlClass, host, RECT{0, 0, 500, 400}, 412, WS_CHILD | WS_VISIBLE, &control, &hr);
    ASSERT_NE(window, 0u);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(GetParent(window), host);
    EXPECT_EQ(GetDlgCtrlID(window), 412);
    EXPECT_EQ(GetDlgItem(host, 412), window);
    _variant_t sum;
    EXPECT_EQ(InvokeHelper(control, 2, DISPATCH_METHOD, &sum, VTS_I2 VTS_I4, 1, 2), S_OK);
    EXPECT_EQ(sum.lVal, 3);
    control->Release();

    EXPECT_EQ(CreateControlWindow(kUnknownClass, host, RECT{}, 1, WS_CHILD, &control, &hr), 0u);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    // The class exists and an object can be made, but it does not answer IControlWindow. The
    // refused object must be released again, or the count in TearDown would not reach zero.
    EXPECT_EQ(CreateControlWindow(kCounterClass, host, RECT{}, 1, WS_CHILD, &control, &hr), 0u);
    EXPECT_EQ(hr, E_NOINTERFACE) << "a class that is not a control";
    EXPECT_EQ(control, nullptr);
    // Destroying the host destroys its child windows too, so the control's window needs no call of
    // its own.
    DestroyWindow(host);
}

}  // namespace
