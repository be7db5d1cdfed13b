// Long texts as pieces of table 57 or 77. A text of n bytes takes n / 128 + 1 pieces: full pieces
// of 128 bytes without terminator, then a last one with the remaining 0 to 127 bytes and the zero.
// Pieces are never changed in place: a changed text is deleted and stored again. A store that fails
// part way removes the pieces it added, so a key never holds half a text.
#include "app/documents/long_texts.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace piece = records::long_text_chunk;
using PieceImage = std::vector<uint8_t>;

constexpr int32_t kKeyField = piece::text_key_index;
constexpr size_t kPieceSize = piece::size.bytes;

int32_t TableOf(int32_t processFlag) { return processFlag ? kProcessTextsTable : kOrgTextsTable; }

// Table 77 is opened around each operation; table 57 stays loaded while an organisation is open.
class TextTableUse {
public:
    explicit TextTableUse(int32_t processFlag) : table_(TableOf(processFlag)) {
        if (processFlag) {
            lock_ = LockRepoTable(table_, kKeyField);
            locked_ = true;
        }
    }
    ~TextTableUse() {
        if (locked_) ReleaseRepoTable(lock_, table_, kKeyField);
    }
    TextTableUse(const TextTableUse&) = delete;
    TextTableUse& operator=(const TextTableUse&) = delete;
    int32_t table() const { return table_; }

private:
    int32_t table_;
    int32_t lock_ = repo_lock::Failed;
    bool locked_ = false;
};

// Copies of every piece of the key (request 301 on the key field); empty when none or on failure.
std::vector<PieceImage> FindPieces(int32_t table, int32_t key) {
    std::vector<PieceImage> pieces;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, kKeyField, &key);
    if (reply.status != repo_status::Ok) return pieces;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
        size_t count = std::min(static_cast<size_t>(std::max(reply.count, 0)), GlobalSize(reply.block) / kPieceSize);
        for (size_t i = 0; i < count; ++i) pieces.emplace_back(p + i * kPieceSize, p + (i + 1) * kPieceSize);
        GlobalUnlock(reply.block);
    }
    GlobalFree(reply.block);
    return pieces;
}

int32_t SequenceOf(const PieceImage& image) { return bytes::load_i32(image.data(), piece::sequence.offset); }

void DeletePieces(int32_t table, const std::vector<PieceImage>& pieces) {
    for (const PieceImage& image : pieces) WriteRepoRecord(repo_write::Delete, table, image.data());
}

// Stores the text as n / 128 + 1 pieces under the key. False when an add failed; the pieces
// added before it are removed again.
bool StoreTextPieces(int32_t table, int32_t key, const std::string& text) {
    const size_t count = text.size() / kLongTextPieceBytes + 1;
    std::vector<PieceImage> added;
    for (size_t i = 0; i < count; ++i) {
        PieceImage image(kPieceSize, 0);
        bytes::store_i32(image.data(), piece::text_key.offset, key);
        bytes::store_i32(image.data(), piece::sequence.offset, static_cast<int32_t>(i));
        size_t from = i * kLongTextPieceBytes;
        size_t bytesHere = std::min(text.size() - from, static_cast<size_t>(kLongTextPieceBytes));
        std::memcpy(image.data() + piece::text.offset, text.data() + from, bytesHere);
        if (WriteRepoRecord(repo_write::Add, table, image.data()) != repo_status::Ok) {
            DeletePieces(table, added);
            return false;
        }
        added.push_back(std::move(image));
    }
    return true;
}

// The largest key in the table's key order plus 1, 1 for an empty table, 0 when the index cannot be
// read (or the keys are exhausted).
int32_t NextLongTextKey(int32_t table) {
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, kKeyField, nullptr);
    if (reply.status != repo_status::Ok) return 0;
    if (reply.count <= 0) return 1;
    int32_t next = 0;
    const auto* order = static_cast<const uint8_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    if (order && records && static_cast<size_t>(reply.count) * 4 <= GlobalSize(reply.block)) {
        int32_t slot = bytes::load_i32(order, static_cast<size_t>(reply.count - 1) * 4);
        size_t at = static_cast<size_t>(slot) * kPieceSize;
        if (slot >= 0 && at + kPieceSize <= GlobalSize(reply.records)) {
            int32_t highest = bytes::load_i32(records, at + piece::text_key.offset);
            if (highest >= 0 && highest < std::numeric_limits<int32_t>::max()) next = highest + 1;
        }
    }
    if (order) GlobalUnlock(reply.block);
    if (records) GlobalUnlock(reply.records);
    return next;
}

// Wraps the caller's block as a notes document and gives its text.
std::string WrappedText(HGLOBAL* text) {
    EnsureNotesXml(text);
    return BlockText(*text);
}

}  // namespace

int32_t LoadOrgTextsTable() {
    return RunRepoRequest(repo_op::LoadAndIndex, kOrgTextsTable, 0, kKeyField, nullptr).status;
}

int32_t SaveOrgTextsTable() {
    return RunRepoRequest(repo_op::WriteBack, kOrgTextsTable, 0, kKeyField, nullptr).status;
}

HGLOBAL ReadLongText(int32_t key, int32_t* length, int32_t processFlag) {
    if (length) *length = 0;
    TextTableUse use(processFlag);
    std::vector<PieceImage> pieces = FindPieces(use.table(), key);
    if (pieces.empty()) return 0;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const PieceImage& a, const PieceImage& b) { return SequenceOf(a) < SequenceOf(b); });

    // One byte more than the pieces hold: a damaged last piece without a zero still gets one.
    const size_t room = pieces.size() * kLongTextPieceBytes + 1;
    HGLOBAL block = GlobalAlloc(GHND, room);
    auto* out = static_cast<char*>(GlobalLock(block));
    if (!out) {
        if (block) GlobalFree(block);
        return 0;
    }
    size_t copied = 0;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        std::memcpy(out + copied, pieces[i].data() + piece::text.offset, kLongTextPieceBytes);
        copied += kLongTextPieceBytes;
    }
    const auto* last = reinterpret_cast<const char*>(pieces.back().data() + piece::text.offset);
    size_t tail = strnlen(last, kLongTextPieceBytes);
    std::memcpy(out + copied, last, tail);
    copied += tail + 1;  // the zero, found in the piece or already there in the zero-filled block
    GlobalUnlock(block);
    if (length) *length = static_cast<int32_t>(copied);
    return block;
}

int32_t StoreLongText(HGLOBAL* text, int32_t /*length*/, int32_t key, int32_t processFlag) {
    if (key == 0 || !text) return 0;
    TextTableUse use(processFlag);
    return StoreTextPieces(use.table(), key, WrappedText(text)) ? key : 0;
}

int32_t StoreNewLongText(HGLOBAL* text, int32_t /*length*/, int32_t processFlag) {
    if (!text) return 0;
    TextTableUse use(processFlag);
    std::string wrapped = WrappedText(text);
    int32_t key = NextLongTextKey(use.table());
    if (key == 0) return 0;
    return StoreTextPieces(use.table(), key, wrapped) ? key : 0;
}

int32_t ReplaceLongText(int32_t key, HGLOBAL* text, int32_t /*length*/, int32_t processFlag) {
    TextTableUse use(processFlag);
    std::vector<PieceImage> old = FindPieces(use.table(), key);
    DeletePieces(use.table(), old);
    // Key 0 stands for "no text": nothing is stored under it.
    if (key == 0 || !text) return 0;
    if (!StoreTextPieces(use.table(), key, WrappedText(text))) {
        // The new text could not be stored whole: the old one comes back rather than nothing.
        for (const PieceImage& image : old) WriteRepoRecord(repo_write::Add, use.table(), image.data());
    }
    return 0;
}

int32_t DeleteLongText(int32_t key, int32_t processFlag) {
    TextTableUse use(processFlag);
    DeletePieces(use.table(), FindPieces(use.table(), key));
    return 0;
}

HGLOBAL NewTextBlock(std::string_view text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (auto* p = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        if (!text.empty()) std::memcpy(p, text.data(), text.size());
        GlobalUnlock(block);
    }
    return block;
}
