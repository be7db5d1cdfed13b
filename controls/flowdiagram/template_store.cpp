// The template file: records in the file's own order of fields (which differs from the diagram
// section's: the resizable flag is stored, parts keep their extra word first), counts checked
// against the bytes left, and writes that never leave a half-written file behind.
#include "controls/flowdiagram/template_store.h"

#include "controls/flowdiagram/archive_exchange.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

void exchangeShape(CArchive& ar, ShapeDefinition& shape) {
    for (uint16_t* word : {&shape.slot, &shape.active, &shape.geometry, &shape.commandId, &shape.spareValue,
                           &shape.lineStyle, &shape.lineWidth, &shape.startArrowHead, &shape.endArrowHead,
                           &shape.primitiveCount, &shape.textCount, &shape.pointCount, &shape.fillPattern})
        ExchangeWord(ar, *word);
    if (ar.IsLoading() && (shape.primitiveCount > kShapePrimitiveCount || shape.textCount > kShapeTextCount))
        return ar.Fail(CArchiveException::generic);
    ExchangeRect(ar, shape.defaultRect);
    ExchangeString(ar, shape.name);
    ExchangeDword(ar, shape.lineColour);
    ExchangeDword(ar, shape.fillColour);
    ExchangeDword(ar, shape.patternBackColour);
    ExchangeWord(ar, shape.memoryOnlyValue);
    for (POINT& p : shape.points) ExchangePoint(ar, p);
    ExchangeQword(ar, shape.kindFlags);
    for (NodeText& t : shape.texts) {
        if (ar.HasFailed()) return;
        ExchangeWord(ar, t.placement);
        ExchangeWord(ar, t.align);
        ExchangeRect(ar, t.rect);
        ExchangeString(ar, t.text);
        ExchangeDword(ar, t.color);
        ExchangeDword(ar, t.editable);
        SerializeLogFont(ar, t.font);
    }
    for (ShapePrimitive& p : shape.primitives) {
        ExchangeWord(ar, p.memoryValue);
        ExchangeWord(ar, p.partKind);
        for (int32_t* v : {&p.x2, &p.y2, &p.x1, &p.y1}) ExchangeDword(ar, *v);
    }
    ExchangeWord(ar, shape.inSides);
    ExchangeWord(ar, shape.outSides);
    ExchangeQword(ar, shape.inShapesMask);
    ExchangeQword(ar, shape.outShapesMask);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void SerializeTemplateRecord(CArchive& ar, TemplateRecord& record) {
    DiagramTemplate& t = record.options;
    ExchangeWord(ar, t.templateValue);
    ExchangeDword(ar, t.gridWidth);
    ExchangeDword(ar, t.snapToGrid);
    ExchangeString(ar, t.name);
    ExchangeDword(ar, t.backgroundColour);
    ExchangeBlock(ar, t.bands, sizeof t.bands);
    if (ar.IsStoring()) {
        uint8_t ruler[sizeof t.ruler];
        std::copy(std::begin(t.ruler), std::end(t.ruler), ruler);
        records::RecordSpan(ruler, ruler_settings::size).set(ruler_settings::storedValue, 0);
        ExchangeBlock(ar, ruler, sizeof ruler);
    } else {
        ExchangeBlock(ar, t.ruler, sizeof t.ruler);
    }
    for (ShapeDefinition& shape : t.shapes) {
        if (ar.HasFailed()) return;
        exchangeShape(ar, shape);
    }
    ExchangeWord(ar, record.kind);
    ExchangeWord(ar, record.isDefault);
}

int ReadTemplateFile(const std::string& path, TemplateRecords& records) {
    records.clear();
    if (!exists(path)) return kTemplatesRead;
    // In one read of the file's size: a file is some hundred kilobytes, too many to take one by one.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return kTemplatesUnreadable;
    const std::streamoff size = in.tellg();
    if (size < 0) return kTemplatesUnreadable;
    // Not filled first: the read writes every byte the file is taken as.
    const std::unique_ptr<BYTE[]> bytes(new BYTE[static_cast<size_t>(size)]);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.get()), size);
    if (in.bad()) return kTemplatesUnreadable;
    const size_t length = static_cast<size_t>(in.gcount());
    if (length == 0) return kTemplatesRead;
    if (length < 4) return kTemplatesDamaged;
    CMemFile file(bytes.get(), static_cast<UINT>(length));
    CArchive ar(&file, CArchive::load);
    DWORD count = 0;
    ar >> count;
    // Every record needs its fixed bytes and at least the length byte of each string.
    const size_t smallest = kTemplateRecordFixedBytes + kTemplateRecordStrings;
    if (count > (length - 4) / smallest) return kTemplatesDamaged;
    TemplateRecords read;
    for (DWORD i = 0; i < count; ++i) {
        auto record = std::make_unique<TemplateRecord>();
        SerializeTemplateRecord(ar, *record);
        if (ar.HasFailed()) return kTemplatesDamaged;
        read.push_back(std::move(record));
    }
    if (ar.GetPosition() != length) return kTemplatesDamaged;
    records = std::move(read);
    return kTemplatesRead;
}

int WriteTemplateFile(const std::string& path, const TemplateRecords& records) {
    if (exists(path) && (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY)) return kTemplatesReadOnly;
    const std::string folder = folderOf(path);
    if (!exists(folder) && !CreateDirectoryA(folder.c_str(), nullptr)) return kTemplatesNotWritten;

    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        ar << static_cast<DWORD>(records.size());
        for (const auto& record : records) {
            TemplateRecord copy = *record;
            SerializeTemplateRecord(ar, copy);
        }
        ar.Close();
    }
    const size_t size = static_cast<size_t>(memory.GetLength());
    BYTE* data = memory.Detach();

    const BOOL written = WriteFileAtomically(path.c_str(), data, size);
    std::free(data);
    return written ? kTemplatesRead : kTemplatesNotWritten;
}

std::string UserTemplatePath() {
    std::string folder = SettingsFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + kTemplateFileName;
}

std::string ShippedTemplatePath() { return ProgramFolder() + kTemplateFileName; }

std::string TemplateReadPath() {
    const std::string user = UserTemplatePath();
    return exists(user) ? user : ShippedTemplatePath();
}

BOOL LoadDefaultTemplate(const char* path, int kind, DiagramTemplate* target) {
    TemplateRecords records;
    if (!path || ReadTemplateFile(path, records) != kTemplatesRead) return FALSE;
    BOOL found = FALSE;
    for (const auto& record : records) {
        if (record->kind != kind || !record->isDefault) continue;
        if (target) CopyTemplate(*target, record->options);
        found = TRUE;
    }
    return found;
}
