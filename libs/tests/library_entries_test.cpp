// The entries of the libraries as their callers rely on them: the object-fields entry registers
// and removes its classes around the call, the search window of the administration library exists
// once, blocks handed over are freed (the simulation's when its window goes).
#include "libs/tests/host_window_fixture.h"

#include <gmock/gmock.h>

#include "libs/admin/admin.h"
#include "libs/dataimport/dataimport.h"
#include "libs/exceptions/exceptions.h"
#include "libs/objectfields/objectfields.h"
#include "libs/simulation/simulation.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

using LibraryEntriesTest = HostWindowFixture;

TEST_F(LibraryEntriesTest, CallFields_RegistersItsClassesForTheCallOnly) {
    int32_t value = 0, result = 0;
    const int16_t answer = _Call_fields(frame_, host_, 11, 16, 0, 0, &value, 0, 0, 0, &result);
    EXPECT_EQ(answer, 1);  // the last class could be unregistered, so it had been registered
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(0, kFieldsFormClass, &info));
    EXPECT_FALSE(GetClassInfoA(0, kFieldsTreeClass, &info));
    EXPECT_EQ(result, 0);  // nothing chosen
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("Code List"), std::string::npos);
}

TEST_F(LibraryEntriesTest, CallFields_UnknownCode_ShowsNothing) {
    EXPECT_EQ(_Call_fields(frame_, host_, 99, 0, 0, 0, nullptr, 0, 0, 0, nullptr), 1);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(LibraryEntriesTest, StewardySearchWindow_CreatedOnceAndDestroyedByModeTen) {
    CallStewardyDialog(0, frame_, host_, 1);
    HWND search = StewardySearchWindow();
    ASSERT_NE(search, 0u);
    char caption[16] = "";
    GetWindowTextA(search, caption, sizeof caption);
    EXPECT_STREQ(caption, "Search");
    EXPECT_EQ(SendDlgItemMessageA(search, 19000, CB_GETCOUNT, 0, 0), 9);
    CallStewardyDialog(0, frame_, host_, 1);
    EXPECT_EQ(StewardySearchWindow(), search);
    CallStewardyDialog(0, frame_, host_, 10);
    EXPECT_EQ(StewardySearchWindow(), 0u);
    EXPECT_FALSE(IsWindow(search));
    CallStewardyDialog(0, frame_, host_, 10);  // without a window: nothing
    CallStewardyDialog(0, frame_, host_, 1);
    search = StewardySearchWindow();
    SendMessageA(search, WM_COMMAND, 19003, 0);  // "&Close"
    EXPECT_EQ(StewardySearchWindow(), 0u);
}

TEST_F(LibraryEntriesTest, StewardySearchWindow_EscapeFromTheMessageLoopClosesIt) {
    CallStewardyDialog(0, frame_, host_, 1);
    HWND search = StewardySearchWindow();
    ASSERT_NE(search, 0u);
    HWND combo = GetDlgItem(search, 19000);
    SetFocus(combo);
    // As the program's loop runs: no dialog manager of its own for the library's windows.
    PostMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0);
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    EXPECT_FALSE(IsWindow(search));
    EXPECT_EQ(StewardySearchWindow(), 0u);

    // Keys of other windows pass untouched once it is gone.
    PostMessageA(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
}

TEST_F(LibraryEntriesTest, HandedOverBlocks_AreFreedByTheLibrary) {
    const size_t live = GlobalLiveCount();
    HGLOBAL header = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339);
    HGLOBAL settings = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDataImportSettingsBytes);
    // The simulation keeps its header block while its window lives.
    HWND child = CreateWindowExA(0, "LibraryTestFrame", "", WS_CHILD, 0, 0, 300, 200, frame_, 0, 0, nullptr);
    _Create_SIM(0, host_, child, header);
    EXPECT_NE(GetWindow(child, GW_CHILD), 0u);
    IVeskD(frame_, host_, settings);  // no dialog driver: ended with Cancel at the table type
    SetCommWndIngestor(0);  // the entry kept this test's host window; the next test starts without one
    DestroyWindow(child);
    EXPECT_EQ(GlobalLiveCount(), live);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(LibraryEntriesTest, CallExceptionDlg_RunsTheProcessExceptionsDialog) {
    CallExceptionDlg(frame_, host_);  // no dialog driver: ended with Cancel, nothing stored
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre("#113"));
    EXPECT_TRUE(presenter_->boxes().empty());
}
