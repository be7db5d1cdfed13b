// Loading a process of the export through the host.
#include "libs/wfexport/kvl_process.h"

#include "libs/wfexport/export_view.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <array>

namespace {

namespace el = records::element_record;
namespace ph = records::process_header;
namespace pr = records::process_record;

constexpr int32_t kElementTable = 15;
constexpr int32_t kElementKeyField = 1;
constexpr uint8_t kTask = 1;
constexpr uint8_t kSubProcess = 4;
constexpr int32_t kAlreadyOpen = 10;
constexpr size_t kHeaderNameBytes = 36;
constexpr size_t kHeaderBlockFlag = 286;

}  // namespace

CKvlProcess::CKvlProcess(CKvlExportView* v, const uint8_t* e, CKvlProcess* enclosingProcess)
    : view(v), element(e, el::size.bytes), enclosing(enclosingProcess), processId(element.get(el::process)) {}

CKvlProcess::~CKvlProcess() = default;

bool CKvlProcess::IsSubProcessOnPath(const uint8_t* e) const {
    const int32_t called = records::RecordView(e, el::size).get(el::process);
    for (const CKvlProcess* p = this; p != nullptr; p = p->enclosing)
        if (p->processId == called) return true;
    return false;
}

bool CKvlProcess::LoadProcessGraph() {
    const HostServiceClient& host = view->hostClient();
    processId = element.get(el::process);
    // The name cut at its end, the blanks behind it dropped, zeros up to the field's end.
    element.set(records::TextField{el::name.offset, el::name.width}, element.get(el::name));
    const int32_t current = host.workspaceProcessId();
    view->AddTreeLink(enclosing != nullptr ? enclosing->processId : 0, processId);
    const int32_t opened = host.openProcess(processId);
    if (opened != 0 && opened != kAlreadyOpen) return false;  // never read from whatever process is current
    openedByExport = opened == 0;
    host.selectProcess(processId);
    std::array<uint8_t, pr::size.bytes> record{};
    if (host.readProcessRecord(processId, record.data()) == 0) notesId = bytes::load_i32(record.data(), pr::notes.offset);
    std::array<uint8_t, ph::size.bytes> header{};
    if (host.readProcessHeader(processId, header.data()) == 0) {
        name = bytes::load_trimmed(header.data(), ph::name.offset, kHeaderNameBytes);
        blockFlag = enclosing != nullptr ? header[kHeaderBlockFlag] : 0;
    }
    readElements();
    loaded = true;
    host.selectProcess(processId);
    if (current != 0) host.selectProcess(current);
    return false;
}

void CKvlProcess::readElements() {
    std::vector<std::vector<uint8_t>> elements = HostTableLock(view->hostClient(), kElementTable, kElementKeyField).records(el::size.bytes);
    for (auto& bytes : elements) {
        records::RecordSpan e(bytes.data(), bytes.size());
        if (e.get(el::container) != 0) continue;
        if (e.get(el::kind) == kTask && e.get(el::process) > 0) e.set(el::kind, kSubProcess);
        if (e.get(el::kind) == kSubProcess) {
            if (!IsSubProcessOnPath(bytes.data())) view->AddProcess(bytes.data(), this);
        } else if (e.get(el::kind) == kTask) {
            if (KvlProgram* program = view->objects.FindProgram(e.get(el::application))) program->exported = true;
        }
    }
}
