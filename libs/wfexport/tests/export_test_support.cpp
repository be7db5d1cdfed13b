#include "export_test_support.h"

#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/wfexport.h"

#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

std::vector<int32_t>& KvlExportFixtureLayoutsStarted();

namespace {

// A window procedure is handed no object, so OverrideProc finds the override through this pointer.
// It is null whenever no HostOverride exists.
HostOverride*& CurrentOverride() {
    static HostOverride* current = nullptr;
    return current;
}

LRESULT CALLBACK OverrideProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HostOverride* o = CurrentOverride();
    // While CreateWindowExA runs, window() is still 0, so creation messages go to DefWindowProcA.
    // Messages below WM_USER go there too and are not forwarded to the host.
    if (o != nullptr && window == o->window() && message >= WM_USER) {
        auto it = o->answers.find(message);
        if (it != o->answers.end()) {
            o->served.push_back({message, wParam});
            return it->second(wParam, lParam);
        }
        return SendMessageA(o->host, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool& LayoutProgramIsMissing() {
    static bool missing = false;
    return missing;
}

// Stands in for the auto-arrange program: leaves every place as it is and answers at once.
bool AnswerLayout(const char* path, HWND) {
    // Fails before anything is recorded or posted, so a missing program adds nothing to
    // layoutsStarted.
    if (LayoutProgramIsMissing()) return false;
    std::ifstream in(path, std::ios::binary);
    // Zeroed so that an unreadable file gives handle 0 instead of stray bytes. The handle is the
    // last four of the 12 bytes.
    uint8_t header[12] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const HWND view = bytes::load_u32(header, 8);
    // The view's parent is the child made by openExport. The countdown still indexes the process
    // being laid out, because the answer that moves it on is only posted below.
    if (CKvlExportView* v = KvlExportViewOf(GetParent(view)))
        KvlExportFixtureLayoutsStarted().push_back(v->processes[static_cast<size_t>(v->layoutCountdown)]->processId);
    // Posted, not sent, so the starter returns before the view handles the answer; pump delivers
    // it.
    PostMessageA(view, 1746, 0, 0);
    return true;
}

LRESULT CALLBACK ChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE) {
        DestroyWindow(w);
        return 0;
    }
    // WM_NCDESTROY is the last message a window gets, so the block that openExport stored in the
    // extra bytes stays valid until then.
    if (m == WM_NCDESTROY)
        if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(w, 0))) GlobalFree(record);
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

std::vector<int32_t>& KvlExportFixtureLayoutsStarted() {
    static std::vector<int32_t> started;
    return started;
}

HostOverride::HostOverride(HWND realHost, HWND owner) : host(realHost) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OverrideProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "KvlTestHostOverride";
    // A second registration of the same class fails; the result is ignored because the first one
    // still serves.
    RegisterClassA(&wc);
    CurrentOverride() = this;
    window_ = CreateWindowExA(0, "KvlTestHostOverride", "", 0, 0, 0, 10, 10, owner, 0, 0, nullptr);
    SetWindowLongA(window_, 0, GetWindowLongA(realHost, 0));  // the host's repository block
}

HostOverride::~HostOverride() {
    // The block belongs to the host, so the handle is dropped before this window goes.
    SetWindowLongA(window_, 0, 0);
    DestroyWindow(window_);
    CurrentOverride() = nullptr;
}

void KvlExportFixture::SetUp() {
    HostWindowFixture::SetUp();
    ResetNorrowForTests();
    SetNorrowValidationForTests(0, 0);
    SetKvlLayoutStarterForTests(AnswerLayout);
    LayoutProgramIsMissing() = false;
    layoutsStarted().clear();
    override_ = std::make_unique<HostOverride>(host_, frame_);
    // The process is not taken from the message but is the current one at the time of the call, so
    // an entry in validation acts only while its process is current.
    override_->answers[4215] = [this](WPARAM level, LPARAM) -> LRESULT {
        validationLevels.push_back(static_cast<int32_t>(level));
        auto it = validation.find(CurrentProcessId());
        return it != validation.end() ? it->second : 0;
    };
    override_->answers[1343] = [this](WPARAM, LPARAM block) -> LRESULT {
        auto* b = reinterpret_cast<uint8_t*>(block);
        ++optionsAsked;
        // Read before byte 18 is overwritten below, so tests see the value the export preset.
        releasePresetSeen = b[18];
        b[4] = cancelOptions ? 0 : options.organisation;
        b[5] = cancelOptions ? 0 : options.processMode;
        if (!cancelOptions) {
            b[18] = options.release;
            b[19] = options.server;
        }
        // The file answer is queued here because the Save As dialog opens only after this answer
        // returns. Options with both bytes 0 count as a cancel and queue nothing.
        if (b[4] != 0 || b[5] != 0) {
            if (cancelKvlFile) presenter_->cancelFile();
            else presenter_->answerFile(kvlFileChoice.empty() ? workFile("KVL") : kvlFileChoice);
        }
        return 0;
    };
    if (const char* p = std::getenv("PATH")) savedPath_ = p;
    fs::create_directory(tools_.file("bin"));
    // The record appears whole (renamed into place), so a poll never reads it half written.
    const std::string viewer = "'" + tools_.file("viewer") + "'";
    // Each call appends to what earlier calls left: arguments a, then b in a second call, give
    // "a|b|". The tools are named by full path because PATH will hold only the stub's folder.
    tools_.write("bin/xdg-open", "#!/bin/sh\n{ /bin/cat " + viewer + " 2>/dev/null; printf '%s|' \"$@\"; } > " + viewer +
                                     ".part && /bin/mv " + viewer + ".part " + viewer + "\n");
    chmod(tools_.file("bin/xdg-open").c_str(), 0755);
    setenv("PATH", tools_.file("bin").c_str(), 1);
}

void KvlExportFixture::TearDown() {
    // The child goes first, and its messages are pumped, while the override window still exists to
    // take what the view sends.
    if (child_ != 0 && IsWindow(child_)) DestroyWindow(child_);
    pump();
    override_.reset();
    setenv("PATH", savedPath_.c_str(), 1);
    SetKvlLayoutStarterForTests(nullptr);
    ResetNorrowForTests();
    HostWindowFixture::TearDown();
}

CKvlExportView* KvlExportFixture::openExport(int32_t target, uint8_t option, int32_t* result) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ChildProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "KvlTestChild";
    RegisterClassA(&wc);
    if (child_ != 0 && IsWindow(child_)) DestroyWindow(child_);
    child_ = CreateWindowExA(0, "KvlTestChild", "Export", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, frame_, 0, 0, nullptr);
    SetWindowLongA(child_, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74)));
    // A fresh block for each call, not freed here because it is handed to the entry.
    HGLOBAL drawing = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, drawingBlock.empty() ? 300 : drawingBlock.size());
    if (!drawingBlock.empty()) {
        std::memcpy(GlobalLock(drawing), drawingBlock.data(), drawingBlock.size());
        GlobalUnlock(drawing);
    }
    const int32_t answer = _Create_Norvik(0, override_->window(), child_, drawing, target, option);
    if (result != nullptr) *result = answer;
    pump();
    return KvlExportViewOf(child_);
}

void KvlExportFixture::pump() {
    MSG msg{};
    // The limit of 100 ends the loop even if handlers keep posting new messages; any left over
    // stay queued.
    for (int round = 0; round < 100 && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE); ++round) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<int32_t>& KvlExportFixture::layoutsStarted() { return KvlExportFixtureLayoutsStarted(); }

void KvlExportFixture::layoutProgramMissing() { LayoutProgramIsMissing() = true; }

namespace {
std::string ProcessFileName(int32_t id) {
    uint8_t record[734] = {};
    EXPECT_EQ(ReadOpenProcessRecord(id, record), 0);
    return bytes::load_text(record, 4, 128);
}
}  // namespace

// The elements are added before the save, so the file holds them, and closing makes the export
// open the process itself. Called processes must be created first, since their ids are needed
// here.
int32_t KvlExportFixture::savedProcess(const std::string& name, int32_t calls) {
    const int32_t id = newProcess(name);
    EXPECT_GT(id, 0);
    addElement(1, "First step", 1);
    if (calls != 0) addElement(2, "Call", 4, calls);
    EXPECT_EQ(SaveProcess(id, true), 0);
    EXPECT_EQ(CloseProcess(id), 0);
    return id;
}

int32_t KvlExportFixture::currentProcess(const std::string& name, int32_t calls) {
    const int32_t id = newProcess(name);
    EXPECT_GT(id, 0);
    // Saved before the elements are added, so they exist only in the open process and not yet in
    // its file.
    EXPECT_EQ(SaveProcess(id, true), 0);
    addElement(1, "Take order", 1);
    if (calls != 0) addElement(2, "Call", 4, calls);
    EXPECT_EQ(CurrentProcessId(), id);
    return id;
}

void KvlExportFixture::addElement(int32_t key, const std::string& name, uint8_t kind, int32_t process, int32_t program) {
    auto r = Blank(667);
    bytes::store_i32(r.data(), 4, key);
    bytes::store_padded(r.data(), 12, 236, name);
    bytes::store_i32(r.data(), 273, process);
    r[350] = kind;
    bytes::store_i32(r.data(), 412, program);
    // A failing ASSERT leaves only this helper; the calling test runs on, marked as failed.
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    ASSERT_EQ(drawElementShape(key, kind), 0);  // so that a save keeps the element
}

// Draws no shape, unlike addElement, so a save would not keep the element; use it for a process
// that stays open.
void KvlExportFixture::addGraphElement(int32_t key, const std::string& name, uint8_t kind, const std::string& engine,
                                       int32_t process, const std::function<void(uint8_t*)>& more) {
    auto r = Blank(667);
    bytes::store_i32(r.data(), 4, key);
    bytes::store_padded(r.data(), 12, 236, name);
    bytes::store_i32(r.data(), 273, process);
    r[350] = kind;
    bytes::store_text(r.data(), 515, 36, engine);
    bytes::store_i32(r.data(), 427, 9);  // the level range 0 to 9 the main program gives a new task
    // Runs last, so it can override any field set above. Offsets must stay below 667.
    if (more) more(r.data());
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
}

void KvlExportFixture::addConnectorLink(int32_t key, int32_t from, int32_t to, int32_t choice) {
    auto r = Blank(137);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 12, from);
    bytes::store_i32(r.data(), 20, to);
    bytes::store_i32(r.data(), 64, choice);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
}

void KvlExportFixture::addChoice(int32_t id, bool yes) {
    auto r = Blank(78);
    bytes::store_i32(r.data(), 0, id);
    bytes::store_padded(r.data(), 4, 36, yes ? "Yes" : "No");
    r[49] = yes ? 1 : 0;
    addRecord(47, r);
}

void KvlExportFixture::addRecord(int32_t table, const std::vector<uint8_t>& record) {
    ASSERT_EQ(addOrgRecord(table, record), 0) << table;
    // Without this the record would be only in the loaded table and lost once that is closed.
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr).status, 0) << table;
}

int32_t KvlExportFixture::Text(const std::string& text) {
    EXPECT_EQ(LoadOrgTextsTable(), 0);
    HGLOBAL block = NewTextBlock(text);
    // The length counts the terminating zero: "abc" is stored with 4. The block is passed by
    // address, so the handle freed next is the one the call leaves there.
    const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size() + 1), 0);
    GlobalFree(block);
    return key;
}

std::string KvlExportFixture::workFile(const std::string& extension) const {
    const std::string file = ProcessFileName(CurrentProcessId());
    // Drops the first three and last three characters and keeps the dot: "ABC00001.XYZ" with "KVL"
    // gives "CS200001.KVL". The name needs at least six characters, as the subtraction is
    // unsigned.
    return orgFolder() + "CS2" + file.substr(3, file.size() - 6) + extension;
}

std::string KvlExportFixture::viewerArguments(bool expectCall) {
    // A loaded machine can take seconds to start the stub; waiting ends as soon as it has written.
    for (int i = 0; expectCall && i < 3000 && !fs::exists(tools_.file("viewer")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(tools_.file("viewer")) ? tools_.read("viewer") : std::string();
}

std::vector<std::string> KvlExportFixture::boxesStartingWith(const std::string& start) const {
    std::vector<std::string> texts;
    // Searching backwards from position 0 tests the prefix alone; an empty start matches every
    // box.
    for (const auto& box : presenter_->boxes())
        if (box.text.rfind(start, 0) == 0) texts.push_back(box.text);
    return texts;
}

std::string ReadWholeFile(const std::string& path) {
    // Binary mode keeps each CR and LF as stored, which KvlFileLines depends on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts only at CR LF. "a\r\nb\nc\r\n" gives "a" and "b\nc" with crLfOnly false; "a\r\nb" gives
// just "a", also false, as the unterminated rest is not returned. An empty or unreadable file
// gives no lines and true.
std::vector<std::string> KvlFileLines(const std::string& path, bool* crLfOnly) {
    const std::string text = ReadWholeFile(path);
    std::vector<std::string> lines;
    bool sound = true;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) sound = false;
        lines.push_back(line);
    }
    if (start != text.size()) sound = false;
    if (crLfOnly != nullptr) *crLfOnly = sound;
    return lines;
}
