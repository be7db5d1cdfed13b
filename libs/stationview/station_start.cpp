// The station view's start: the current process read through the host into its process model,
// the go-tos paired, the paths of the work files, the derivation with its routing table, and the
// hand-over to the auto-arrange program.
#include "libs/stationview/station_view.h"

#include "libs/stationview/station_space_window.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/hostclient/host_block_layouts.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_structure_records.h"

#include <array>
#include <cstring>

namespace {

namespace ou = records::org_unit_table;
constexpr int32_t kElementTable = 15;
constexpr int32_t kPhiUseTable = 16;
constexpr int32_t kConnectorTable = 17;
constexpr int32_t kPhiTypeTable = 11;
constexpr int32_t kPictureTable = 51;
constexpr int32_t kChoiceTable = 47;
constexpr size_t kPhiTypePicture = 45;
constexpr size_t kPicturePixels = 25;
constexpr size_t kChoiceText = 4;
constexpr size_t kChoiceTextWidth = 36;
constexpr UINT kDiagramRequest = 1724;
constexpr int32_t kOpenedHere = 0;
constexpr int32_t kOpenAlready = 10;

// The records of the current process as the station view reads them.
ProcessSource ReadCurrentProcess(const HostServiceClient& host) {
    ProcessSource source;
    source.elementStatus = WalkHostTable(host, kElementTable, 1, static_cast<int32_t>(element_record::size), [&](const uint8_t* r) {
        source.elements.emplace_back();
        std::memcpy(source.elements.back().data(), r, element_record::size);
    });
    if (source.elementStatus != 0) return source;
    // The organisation units the elements name; a unit that cannot be read is left out (its
    // elements show no unit name and count as white).
    for (const ElementRecordBytes& r : source.elements) {
        const int32_t key = bytes::load_i32(r.data(), element_record::unit);
        if (key == 0 || source.units.count(key) != 0) continue;
        FoundHostRecords unit = FindHostRecordsByKey(host, ou::table.number, ou::key_index, key);
        if (unit.status != 0 || unit.count() == 0 || unit.recordSize < ou::colour.offset + ou::colour.width) continue;
        source.units[key] = OrgUnitSource{TrimPaddedName(bytes::load_text(unit.record(0), ou::name.offset, ou::name.width)),
                                          bytes::load_u32(unit.record(0), ou::colour.offset)};
    }
    source.phiStatus = WalkHostTable(host, kPhiUseTable, 0, static_cast<int32_t>(phi_use_record::size), [&](const uint8_t* r) {
        source.phiUses.emplace_back();
        std::memcpy(source.phiUses.back().record.data(), r, phi_use_record::size);
    });
    for (PhiUseSource& use : source.phiUses) {
        FoundHostRecords type = FindHostRecordsByKey(host, kPhiTypeTable, 0, bytes::load_i32(use.record.data(), phi_use_record::phi_type));
        if (type.status != 0 || type.count() == 0 || type.recordSize < kPhiTypePicture + 2) continue;
        use.typeFound = true;
        const int32_t picture = bytes::load_u16(type.record(0), kPhiTypePicture);
        if (picture == 0) continue;
        FoundHostRecords pixels = FindHostRecordsByKey(host, kPictureTable, 0, picture);
        if (pixels.status != 0 || pixels.count() == 0 || pixels.recordSize < kPicturePixels + kKitPixelBlockBytes) continue;
        use.pixels.assign(pixels.record(0) + kPicturePixels, pixels.record(0) + kPicturePixels + kKitPixelBlockBytes);
    }
    if (source.phiStatus != 0) return source;
    source.linkStatus = WalkHostTable(host, kConnectorTable, 0, static_cast<int32_t>(connector_record::size), [&](const uint8_t* r) {
        source.connectors.emplace_back(r, r + connector_record::size);
    });
    WalkHostTable(host, kChoiceTable, 0, static_cast<int32_t>(kChoiceText + kChoiceTextWidth), [&](const uint8_t* r) {
        const int32_t id = bytes::load_i32(r, 0);
        if (id <= 0 || id > 100000) return;
        if (source.choiceTexts.size() <= static_cast<size_t>(id)) source.choiceTexts.resize(static_cast<size_t>(id) + 1);
        source.choiceTexts[static_cast<size_t>(id)] = TrimPaddedName(bytes::load_text(r, kChoiceText, kChoiceTextWidth));
    });
    if (host.hostWindow() != 0) {
        std::array<uint8_t, host_block::diagram_elements::size.bytes> reply{};
        SendMessageA(host.hostWindow(), kDiagramRequest, 0, reinterpret_cast<LPARAM>(reply.data()));
        const auto records = static_cast<HGLOBAL>(bytes::load_u32(reply.data(), host_block::diagram_elements::records.offset));
        const int32_t count = bytes::load_i32(reply.data(), host_block::diagram_elements::count.offset);
        if (records != 0 && count > 0) {
            if (const auto* d = static_cast<const uint8_t*>(GlobalLock(records))) {
                // A count beyond the block is not read past its end.
                const size_t n = std::min<size_t>(static_cast<size_t>(count), GlobalSize(records) / diagram_record::size);
                source.diagram.assign(d, d + n * diagram_record::size);
                GlobalUnlock(records);
            }
        }
        source.lastConnector = bytes::load_i32(reply.data(), host_block::diagram_elements::last_connector.offset);
    }
    return source;
}

}  // namespace

void CStationView::Start() {
    const HostServiceClient& host = hostClient();
    const int32_t current = host.workspaceProcessId();
    // Each process is opened for its read when it is not open, and closed again after it; the
    // current process is selected again in every case. One that cannot be opened is not read (a
    // sub-process is then left out and named, never read from whatever process is current).
    model->BuildModels(current, [&](int32_t id, ProcessSource* source) {
        const int32_t opened = host.openProcess(id);
        if (opened != kOpenedHere && opened != kOpenAlready) {
            host.selectProcess(current);
            return false;
        }
        host.selectProcess(id);
        *source = ReadCurrentProcess(host);
        if (opened == kOpenedHere) host.closeProcess(id);
        host.selectProcess(current);
        return true;
    });
    for (const std::string& name : model->skippedProcesses) {
        const std::string text = "The sub-process \"" + name + "\" could not be opened. It is left out of the station view.";
        MessageBoxA(window, text.c_str(), "Station View", MB_OK | MB_ICONWARNING);
    }
    model->PairGoToElements();
    std::string name;
    host.workFilePaths(window, 1, nullptr, &name, &workPath);
    processName = TrimPaddedName(name);
    model->DeriveStations();
    if (space != nullptr) space->SetGrid(model->derivedGrid.get());
    ShowRoutingTable();
    HandOverToTidyform();
}
