#include "analysis_fixture.h"

#include "programs/analysis/analysis_host.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/rtfwriter/rtf_writer.h"

namespace {

std::string ClipboardText() {
    if (!OpenClipboard(0)) return "<closed>";
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

void Record(HWND host, UINT message, WPARAM wParam, const char* title, bool /*waits*/) {
    AnalysisTestMessages().push_back(
        {host, message, wParam, message == 1203 ? ClipboardText() : std::string(), title ? title : "<none>"});
}

void RecordOpened(const std::string& path, bool /*quiet*/) { AnalysisTestOpened().push_back(path); }

}  // namespace

std::vector<HostMessage>& AnalysisTestMessages() {
    static std::vector<HostMessage> list;
    return list;
}

std::vector<std::string>& AnalysisTestOpened() {
    static std::vector<std::string> list;
    return list;
}

void AnalysisTest::SetUp() {
    PlatformTest::SetUp();
    messages().clear();
    opened().clear();
    SetHostPoster(Record);
    SetRtfDocumentOpener(RecordOpened);
    frame_ = CreateWindowExA(0, "STATIC", "frame", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0u);
}

void AnalysisTest::TearDown() {
    if (IsWindow(frame_)) DestroyWindow(frame_);
    SetHostPoster(nullptr);
    SetRtfDocumentOpener(nullptr);
    PlatformTest::TearDown();
}

void AnalysisTest::writeParams(const std::string& text) {
    folder_.write("params.txt", text);
    SetParamFilePath(folder_.file("params.txt"));
}

std::vector<UINT> AnalysisTest::messageIds() const {
    std::vector<UINT> ids;
    for (const HostMessage& m : messages()) ids.push_back(m.message);
    return ids;
}

std::vector<HostMessage>& AnalysisTest::messages() { return AnalysisTestMessages(); }
std::vector<std::string>& AnalysisTest::opened() { return AnalysisTestOpened(); }
