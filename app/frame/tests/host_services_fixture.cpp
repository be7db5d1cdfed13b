/*
 * Builds the window pair that the host-services tests talk to, and takes it down again. SetUp
 * resets the two service groups, registers both window classes, creates a frame and the host
 * window under it, then binds client_ to that host window, so the send helpers work only after it.
 * Requests travel by SendMessage as byte blocks made by block, and the combo helpers read back
 * what a service put into a control of the frame.
 */
#include "app/frame/tests/host_services_fixture.h"

#include "app/diagram/diagram_services.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/controls.h"
#include "platform/win32/window.h"

namespace {

LRESULT FrameStandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void HostServicesTest::SetUp() {
    OrganisationFixture::SetUp();
    ResetOrgServicesForTests();
    ResetDiagramServicesForTests();
    HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASSA frameClass;
    frameClass.lpfnWndProc = FrameStandInProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = "HostTestFrame";
    RegisterClass(&frameClass);
    ASSERT_NE(RegisterHostServicesClass(instance), 0);
    frame_ = CreateWindow("HostTestFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, instance, nullptr);
    ASSERT_NE(frame_, 0u);
    host_ = CreateHostServicesWindow(instance, frame_);
    ASSERT_NE(host_, 0u);
    client_.setHostWindow(host_);
}

void HostServicesTest::TearDown() {
    // frame_ is still 0 when SetUp stopped at an earlier assertion. Destroying the frame also
    // destroys the host window under it, which has to come first: Windows refuses to unregister a
    // class that still has windows.
    if (frame_ != 0) DestroyWindow(frame_);
    UnregisterClass(kHostServicesClassName, GetModuleHandle(nullptr));
    UnregisterClass("HostTestFrame", GetModuleHandle(nullptr));
    ResetDiagramServicesForTests();
    ResetOrgServicesForTests();
    OrganisationFixture::TearDown();
}

LRESULT HostServicesTest::send(UINT message, std::vector<uint8_t>& bytes, WPARAM wParam) {
    // SendMessage returns after the window procedure has run, so a service's output fields can be
    // read from bytes straight away.
    return SendMessage(host_, message, wParam, reinterpret_cast<LPARAM>(bytes.data()));
}

LRESULT HostServicesTest::send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(host_, message, wParam, lParam);
}

std::vector<uint8_t> HostServicesTest::block(hblock::Size size, size_t spare) {
    std::vector<uint8_t> bytes(size.bytes + spare, 0);
    // With size.bytes 20 and spare 4, bytes 20 to 23 hold 0xA5.
    for (size_t i = size.bytes; i < bytes.size(); ++i) bytes[i] = 0xA5;
    return bytes;
}

HWND HostServicesTest::addControl(int id, bool list) {
    DWORD style = WS_CHILD | WS_VISIBLE | (list ? 0u : static_cast<DWORD>(CBS_DROPDOWNLIST));
    return CreateWindow(list ? "ListBox" : "ComboBox", "", style, 0, 0, 200, 100, frame_,
                        static_cast<HMENU>(id), GetModuleHandle(nullptr), nullptr);
}

std::vector<std::string> HostServicesTest::comboTexts(HWND combo) {
    std::vector<std::string> out;
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[300] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

std::vector<LRESULT> HostServicesTest::comboData(HWND combo) {
    std::vector<LRESULT> out;
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) out.push_back(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return out;
}
