#include "libs/wfimport/import_long_text.h"

#include "libs/wfimport/import_records.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>

namespace {

constexpr size_t kChunkText = 128;
constexpr size_t kChunkSize = 136;

// The text as one wrapped note section, or as a notes document (section < -1); empty on failure.
std::string ThroughNotes(const std::string& text, int section) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return {};
    if (auto* p = static_cast<char*>(GlobalLock(block))) {
        std::copy(text.begin(), text.end(), p);
        GlobalUnlock(block);
    }
    const int done = section < kGeneralNoteSection ? EnsureNotesXml(&block) : WrapNoteSectionLength(&block, section);
    std::string result = done > 0 ? BlockText(block) : std::string();
    GlobalFree(block);
    return result;
}

}  // namespace

int32_t ExpandLineEnds(std::string& text) {
    const auto count = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
    if (count == 0) return 0;
    std::string expanded;
    expanded.reserve(text.size() + static_cast<size_t>(count));
    for (char c : text) {
        if (c == '\n') expanded += '\r';
        expanded += c;
    }
    text.swap(expanded);
    return count;
}

int32_t ImportLongTexts::Of(const std::string& text) {
    if (text.empty()) return 0;
    std::string copy = text;
    ExpandLineEnds(copy);
    return Chunk(copy);
}

int32_t ImportLongTexts::OfPair(const std::string& first, const std::string& second, int firstSection) {
    if (first.empty() && second.empty()) return 0;
    std::string joined;
    const std::pair<const std::string*, int> parts[] = {{&first, firstSection}, {&second, 6}};
    for (const auto& [text, section] : parts) {
        if (text->empty()) continue;
        std::string copy = *text;
        ExpandLineEnds(copy);
        joined += ThroughNotes(copy, section);
    }
    return Chunk(joined);
}

int32_t ImportLongTexts::Chunk(const std::string& text) {
    const int32_t id = ++counter_;
    const std::string document = ThroughNotes(text, kGeneralNoteSection - 1);
    // ceil(n / 128) chunks; the last one holds its terminator only when it has room for it.
    for (size_t at = 0, sequence = 0; at < document.size(); at += kChunkText, ++sequence) {
        ImportRecord r(table_, kChunkSize);
        r.I32(0, id).I32(4, static_cast<int32_t>(sequence));
        const size_t n = std::min(kChunkText, document.size() - at);
        r.Raw(8, reinterpret_cast<const uint8_t*>(document.data() + at), n);
        r.AppendTo(table_);
    }
    return id;
}
