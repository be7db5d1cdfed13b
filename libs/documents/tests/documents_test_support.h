// What the documents tests share: a pane window, the two callbacks of the main program (a note
// reader over the notes file and a value formatter), a scripted presenter and a temporary folder.
#pragma once

#include "libs/documents/documents.h"
#include "libs/documents/tests/report_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Reads the next note up to 0xF5, as the main program's callback does.
inline HGLOBAL TestNoteReader(HFILE notes, int32_t* lines) {
    if (lines) *lines = 1;
    std::string text;
    unsigned char byte = 0;
    while (_lread(notes, &byte, 1) == 1 && byte != 0xF5) {
        text += static_cast<char>(byte);
        if (byte == '\r' && lines) ++*lines;
    }
    if (text.empty()) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Amounts as "%.2f"; durations as "%.1f" and the unit letter.
inline void TestFormatter(int32_t kind, const void* value, char* text, int32_t size, int32_t) {
    float number = 0;
    std::memcpy(&number, value, 4);
    if (kind == 2) std::snprintf(text, static_cast<size_t>(size), "%.2f", number);
    else if (kind == 7) std::snprintf(text, static_cast<size_t>(size), "%.1f %c", number, static_cast<const char*>(value)[4]);
    else std::snprintf(text, static_cast<size_t>(size), "kind %d", kind);
}

class DocumentsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        presenter_ = std::make_unique<ScriptedPresenter>();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DocumentsTestPane";
        RegisterClassA(&wc);
        pane_ = CreateWindowExA(0, "DocumentsTestPane", "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        DestroyWindow(pane_);
        presenter_.reset();
        PlatformTest::TearDown();
    }
    std::string reportPath() const { return folder_.file("DOCprocess.PRC"); }
    std::string notesPath() const { return folder_.file("NOTprocess.PRC"); }
    void writeInputs(const ReportFixture& report, const std::string& notes) {
        folder_.write("DOCprocess.PRC", report.bytes());
        folder_.write("NOTprocess.PRC", notes);
    }
    HWND openForm() {
        return _Create_Form_Document(pane_, reportPath().c_str(), notesPath().c_str(), TestFormatter, TestNoteReader, 0, 0);
    }

    std::unique_ptr<ScriptedPresenter> presenter_;
    TempFolder folder_;
    HWND pane_ = 0;
};
