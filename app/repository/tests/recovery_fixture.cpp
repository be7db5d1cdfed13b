#include "app/repository/tests/recovery_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "shared/recordfiles/container_io.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

namespace {

constexpr char kViewClass[] = "RecoveryViewStandIn";

}  // namespace

void RecoveryFixture::SetUp() {
    FrameFixture::SetUp();
    small_ = createSmallOrganisation();
    ASSERT_TRUE(Organisation().open);
}

void RecoveryFixture::reopen(bool forWriting) {
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), small_.fileName, forWriting), 0);
}

// Returns an empty string when the record can't be read.
std::string RecoveryFixture::fileOf(int32_t id) {
    std::vector<uint8_t> record(kProcessRecordSize, 0);
    if (ReadOpenProcessRecord(id, record.data()) != 0) return {};
    return records::RecordView(record.data(), records::process_record::size).get(records::process_record::file_name);
}

// Counts from the file's own directory, not from the open process; -1 means unreadable or no
// element table, so 0 remains a real count.
int32_t RecoveryFixture::storedElementCount(const std::string& path) {
    ContainerReader reader;
    if (!reader.open(path)) return -1;
    std::vector<ContainerDirEntry> directory;
    const int32_t tables = static_cast<int32_t>(ProcessTableNumbers().size());
    if (ReadContainerDirectory(reader, ContainerDirectoryOffset(reader), tables, directory) != 0) return -1;
    for (const ContainerDirEntry& e : directory)
        if (e.table == records::element_record::table.number) return e.count;
    return -1;
}

// Keys run consecutively: firstKey 100 with extra 3 adds 100, 101 and 102. A failed ASSERT leaves
// only this helper, not the calling test.
void RecoveryFixture::openAndGrow(int32_t id, int32_t extra, int32_t firstKey) {
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    for (int32_t key = firstKey; key < firstKey + extra; ++key) ASSERT_EQ(addElement(key, "Added step", 1), 0);
}

HWND RecoveryFixture::giveView(int32_t id, HWND parent) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // Reserves bytes 0 to 15 per window; the changed flag occupies 8 to 11.
    wc.cbWndExtra = 16;
    wc.lpszClassName = kViewClass;
    // Repeat calls fail because the class already exists, which is harmless here, so the result is
    // ignored.
    RegisterClassA(&wc);
    HWND view = CreateWindowExA(0, kViewClass, "", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                100, parent, 0, instance(), nullptr);
    // The current process keeps its view in the slots; others keep it in their control block. With
    // neither, the window is still returned but unattached.
    if (id == CurrentProcessId())
        ProcessSlots().currentDiagram.viewWindow = view;
    else if (ProcessControlBlock* block = ProcessBlockOf(id))
        block->diagram.viewWindow = view;
    return view;
}

void RecoveryFixture::markChanged(HWND view, bool changed) { SetWindowLongA(view, 8, changed ? 1 : 0); }

bool RecoveryFixture::isChanged(HWND view) { return GetWindowLongA(view, 8) != 0; }
