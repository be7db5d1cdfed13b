// Notes objects: the chosen note of a text read from the host, its element, and the long-text
// chunks it is stored back as. The notes XML itself is the libraries' shared one.
#include "libs/processxml/xml_notes.h"

#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/recordfiles/table_file_desc.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int kNotesList = 0;
constexpr int kOrgTextTable = 57;
constexpr int kProcessTextTable = 77;
constexpr size_t kChunkBytes = 136;
constexpr size_t kChunkTextBytes = 128;
constexpr int kNotePositions = 8;

// A long text of the host as a text; empty when there is none.
std::string ReadHostLongText(int id, int processFlag) {
    int32_t length = 0;
    HGLOBAL block = LibraryHost().RequestReadLongText(id, &length, processFlag);
    if (!block) return {};
    std::string text = BlockText(block);
    GlobalFree(block);
    return text;
}

// One note of a notes text: the general note at position 0, note i - 1 at position i.
std::string NoteAt(const std::string& text, int position) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    ExtractNoteSection(buffer.data(), position == 0 ? kGeneralNoteSection : position - 1);
    return std::string(buffer.data());
}

HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    if (!block) return 0;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

constexpr int kWorkflowNotePosition = 5;  // note 4

}  // namespace

bool OrganisationHasWorkflowNotes() {
    std::set<int32_t> ids;
    const int32_t status = WalkHostTable(kOrgTextTable, 0, static_cast<int32_t>(kChunkBytes),
                                         [&](const uint8_t* chunk) { ids.insert(bytes::load_i32(chunk, 0)); });
    if (status != 0) return true;
    for (int32_t id : ids)
        if (id != 0 && !NoteAt(ReadHostLongText(id, 0), kWorkflowNotePosition).empty()) return true;
    return false;
}

void XMLNotes::KeepNotes(const std::string& text, bool onlyChosen) {
    for (int i = 0; i < kNotePositions; ++i) {
        const std::string note = NoteAt(text, i);
        if (note.empty() || (onlyChosen && i != GetNotesKind())) continue;
        entries_.push_back(std::make_unique<XMLEnumEntry>(i, note));
    }
}

int XMLNotes::Load(int notesId) {
    const std::string text = ReadHostLongText(notesId, 0);
    if (text.empty()) return 0;
    KeepNotes(text, true);
    return AddNotes(notesId, text);
}

int XMLNotes::AddNotes(int id, const std::string& text) {
    XMLObj* parent = GetParent();
    if (text.empty() || !parent || !parent->FindList(kNotesList)) return 0;
    SetTag("Notes");
    SetTable(IsProcessLevel() ? kProcessTextTable : kOrgTextTable);
    if (id == 0) {
        id = parent->GetLastId(kNotesList) + 1;
        entries_.push_back(std::make_unique<XMLEnumEntry>(0, text));
    }
    SetId(id);
    SetNotesNumberOnly(0);
    SetName(text);
    RaiseLastId(kNotesList);
    parent->FindList(kNotesList)->Elements().push_back(this);
    return id;
}

void XMLNotes::ExportTo(const IXMLDOMElement& element) {
    const IXMLDOMElement notes = CreateChildElement(element, "Notes");
    if (entries_.empty()) return;
    IXMLDOMDocument document = notes.ownerDocument();
    CheckDom(document);
    const IXMLDOMNode text = CheckDom(document.createTextNode(entries_.front()->name.c_str()));
    IXMLDOMNode node = notes;
    CheckDom(node.appendChild(text));
}

int XMLNotes::LoadProcessText(int id, bool onlyChosen) {
    const std::string text = ReadHostLongText(id, 1);
    if (text.empty()) return 0;
    KeepNotes(text, onlyChosen);
    SetTag("Notes");
    SetTable(kProcessTextTable);
    SetProcessLevel(1);
    SetId(id);
    SetNotesNumberOnly(0);
    SetName(text);
    return 0;
}

std::vector<uint8_t> XMLNotes::BuildChunks(const std::string& text, int* count) const {
    std::string document = text;
    if (HGLOBAL block = TextBlock(text)) {
        WrapNoteSection(&block, GetNotesKind() - 1);
        EnsureNotesXml(&block);
        document = BlockText(block);
        GlobalFree(block);
    }
    const size_t chunks = (document.size() + kChunkTextBytes - 1) / kChunkTextBytes;
    std::vector<uint8_t> records(chunks * kChunkBytes, 0);
    for (size_t i = 0; i < chunks; ++i) {
        uint8_t* r = records.data() + i * kChunkBytes;
        bytes::store_i32(r, 4, static_cast<int32_t>(i));
        // Every chunk but the last is full; the last takes the rest, with its terminator when it fits.
        const size_t from = i * kChunkTextBytes;
        std::memcpy(r + 8, document.data() + from, std::min(kChunkTextBytes, document.size() - from));
    }
    if (count) *count = static_cast<int>(chunks);
    return records;
}

int XMLNotes::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table || table->recordSize() != static_cast<int32_t>(kChunkBytes)) return 0;
    int count = 0;
    std::vector<uint8_t> chunks = BuildChunks(GetName(), &count);
    for (int i = 0; i < count; ++i) {
        uint8_t* r = chunks.data() + static_cast<size_t>(i) * kChunkBytes;
        bytes::store_i32(r, 0, GetId());
        if (table->AppendRecord(r) != 0) return 1;
    }
    return 0;
}
