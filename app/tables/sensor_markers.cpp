// Sensor markers: the placements of table 74 per diagram element, their places and pictures.
#include "app/tables/sensor_markers.h"

#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace pt = records::table_74;
constexpr int32_t kPlacementTable = 74;
constexpr int32_t kElementBytes = 53;
constexpr int32_t kFirstElement = 35;
constexpr uint8_t kConnectorKind = 7;
constexpr int kPictureSide = 30;
constexpr int kPictureRowBytes = 16;

bool& Shown() {
    static bool shown = false;
    return shown;
}

// The standard 16 colours of a 4-bit picture.
constexpr uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                   0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

}  // namespace

std::vector<SensorMarker> PlaceSensorMarkers(const RECT& shape, int32_t firstRecordH, std::vector<SensorPlacement> placements) {
    std::sort(placements.begin(), placements.end(), [](const SensorPlacement& a, const SensorPlacement& b) {
        return a.side != b.side ? a.side < b.side : a.type < b.type;
    });
    placements.erase(std::unique(placements.begin(), placements.end(),
                                 [](const SensorPlacement& a, const SensorPlacement& b) { return a.side == b.side && a.type == b.type; }),
                     placements.end());
    int32_t left = 0, right = 0;
    for (const SensorPlacement& p : placements) (p.side == 1 ? left : right) += p.side == 1 || p.side == 2 ? 1 : 0;
    // The size comes out negative for a shape taller than H; such a marker is not drawn at all.
    const int64_t sum = static_cast<int64_t>(firstRecordH) + shape.top - shape.bottom;
    const auto s = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(std::trunc(static_cast<double>(sum) * 0.2222222222222222))));
    std::vector<SensorMarker> out;
    for (const SensorPlacement& p : placements) {
        if (p.side != 1 && p.side != 2) continue;
        int32_t& counter = p.side == 1 ? left : right;
        const int32_t slot = --counter;
        SensorMarker m;
        m.type = p.type;
        m.size = s;
        m.x = p.side == 1 ? shape.left - s : shape.right + 5;
        switch (slot) {
        case 0: m.y = shape.top - 2 * s; break;
        case 1: m.y = shape.top - s; break;
        case 2: m.y = shape.bottom + 5; break;
        default: m.y = shape.bottom + s + 5; break;
        }
        out.push_back(m);
    }
    return out;
}

void SetSensorMarkersShown(bool shown) { Shown() = shown; }
bool SensorMarkersShown() { return Shown(); }

std::vector<uint8_t> SensorPicture(uint8_t type) {
    // A framed square in the type's colour: time blue, cost green, count yellow, field magenta.
    static const uint8_t kFill[4] = {12, 10, 11, 13};
    const uint8_t fill = kFill[type & 3];
    std::vector<uint8_t> bits(kPictureSide * kPictureRowBytes, 0);
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x) {
            const bool frame = x < 2 || y < 2 || x >= kPictureSide - 2 || y >= kPictureSide - 2;
            const uint8_t colour = frame ? 0 : fill;
            uint8_t& b = bits[static_cast<size_t>(y * kPictureRowBytes + x / 2)];
            b = static_cast<uint8_t>(x % 2 == 0 ? (b & 0x0F) | (colour << 4) : (b & 0xF0) | colour);
        }
    return bits;
}

std::vector<uint8_t> CurrentDiagramElements() {
    std::vector<uint8_t> elements;
    const RepoTableEntry* table = FindRepoTable(kDiagramTable);
    if (CurrentProcessId() == 0 || table == nullptr || table->records == 0) return elements;
    const int32_t count = ProcessSlots().currentDiagram.elementCount;
    if (const auto* r = static_cast<const uint8_t*>(GlobalLock(table->records))) {
        const size_t bytes = std::min<size_t>(GlobalSize(table->records), static_cast<size_t>(std::max(count, 0)) * kElementBytes);
        elements.assign(r, r + bytes);
        GlobalUnlock(table->records);
    }
    return elements;
}

void DrawSensorMarkers(HDC dc) {
    if (!Shown() || dc == 0) return;
    const int32_t process = CurrentProcessId();
    const std::vector<uint8_t> elements = CurrentDiagramElements();
    if (elements.size() < kElementBytes) return;
    const int32_t h = bytes::load_i32(elements.data(), 16);
    std::vector<std::vector<uint8_t>> placements;
    CopyRecordsInIndexOrder(kPlacementTable, pt::process_object_kind_index, placements);
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *header = BITMAPINFOHEADER{};
    header->biWidth = kPictureSide;
    header->biHeight = -kPictureSide;
    header->biBitCount = 4;
    header->biClrUsed = 16;
    for (int i = 0; i < 16; ++i) {
        RGBQUAD q;
        q.rgbRed = static_cast<BYTE>(kPalette[i] >> 16);
        q.rgbGreen = static_cast<BYTE>(kPalette[i] >> 8);
        q.rgbBlue = static_cast<BYTE>(kPalette[i]);
        std::memcpy(info.data() + sizeof(BITMAPINFOHEADER) + i * sizeof(RGBQUAD), &q, sizeof q);
    }
    for (int32_t i = kFirstElement; (i + 1) * kElementBytes <= static_cast<int32_t>(elements.size()); ++i) {
        const uint8_t* e = elements.data() + static_cast<size_t>(i) * kElementBytes;
        if (e[20] == kConnectorKind) continue;
        const int32_t object = bytes::load_u16(e, 31);
        std::vector<SensorPlacement> own;
        for (const auto& p : placements)
            if (p.size() >= 55 && bytes::load_i32(p.data(), pt::process.offset) == process &&
                bytes::load_i32(p.data(), pt::object.offset) == object && p[pt::element_kind.offset] == e[20])
                own.push_back({p[pt::side.offset], p[pt::sensor_type.offset]});
        if (own.empty()) continue;
        const RECT shape{bytes::load_i32(e, 0), bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12)};
        for (const SensorMarker& m : PlaceSensorMarkers(shape, h, own)) {
            if (m.size <= 0) continue;
            const std::vector<uint8_t> picture = SensorPicture(m.type);
            StretchDIBits(dc, m.x, m.y, m.size, m.size, 0, 0, kPictureSide, kPictureSide, picture.data(),
                          reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
        }
    }
}
