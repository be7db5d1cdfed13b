// Notes XML and its escaping. Sections are found by their whole tags ("<NoteN>" and "</NoteN>"):
// section texts are escaped, so a tag cannot occur inside one, while the bare word "NoteN" can.
// Every new text is built completely before the caller's block is resized, so that a block is
// either the old text or the new one.
#include "shared/notesxml/notes_xml.h"

#include "platform/win32/memory.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr char kDocumentOpen[] = "<Notes>";
constexpr char kDocumentClose[] = "</Notes>";
// Room that enclosing adds to a text: the two document tags, the terminator and one spare byte.
constexpr int kEnclosingRoom = 17;

struct Escape {
    char character;
    const char* entity;
};
constexpr Escape kEscapes[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

std::string SectionTag(int section) { return "Note" + std::to_string(section); }

bool HasSectionTag(const std::string& text) {
    for (int n = kGeneralNoteSection; n <= kLastNoteSection; ++n)
        if (text.find("<" + SectionTag(n) + ">") != std::string::npos) return true;
    return false;
}

// Puts `text` into the block (resized to `size` bytes, zero-filled) and replaces the handle. A
// failed resize leaves the block and the handle as they were.
bool ReplaceBlockText(HGLOBAL* handle, const std::string& text, size_t size) {
    HGLOBAL grown = GlobalReAlloc(*handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return false;
    *handle = grown;
    auto* p = static_cast<char*>(GlobalLock(grown));
    if (!p) return false;
    std::memset(p, 0, size);
    std::memcpy(p, text.data(), std::min(text.size(), size - 1));
    GlobalUnlock(grown);
    return true;
}

std::string SectionElement(const std::string& text, int section) {
    const std::string tag = SectionTag(section);
    return "<" + tag + ">" + ConvertXmlEscapes(text, 0) + "</" + tag + ">";
}

// The wrapped section, or false when building it ran out of memory.
bool WrapSectionText(HGLOBAL* handle, int section, std::string& wrapped) {
    try {
        wrapped = SectionElement(BlockText(*handle), section);
        return ReplaceBlockText(handle, wrapped, wrapped.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

std::string BlockText(HGLOBAL block) {
    const auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return {};
    std::string text(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
    return text;
}

std::string ConvertXmlEscapes(const std::string& text, int mode) {
    if (mode == 0) {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            const Escape* escape = nullptr;
            for (const Escape& e : kEscapes)
                if (e.character == c) escape = &e;
            if (escape) out += escape->entity;
            else out += c;
        }
        return out;
    }
    if (mode == 1) {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            const Escape* escape = nullptr;
            if (text[i] == '&')
                for (const Escape& e : kEscapes)
                    if (text.compare(i, std::strlen(e.entity), e.entity) == 0) escape = &e;
            if (escape) {
                out += escape->character;
                i += std::strlen(escape->entity);
            } else {
                out += text[i++];
            }
        }
        return out;
    }
    return text;
}

int WrapNoteSection(HGLOBAL* handle, int section) {
    if (!handle || !*handle) return 0;
    std::string wrapped;
    return WrapSectionText(handle, section, wrapped) ? 0 : 1;
}

int WrapNoteSectionLength(HGLOBAL* handle, int section) {
    if (!handle || !*handle) return 0;
    std::string wrapped;
    return WrapSectionText(handle, section, wrapped) ? static_cast<int>(wrapped.size()) : 0;
}

int ExtractNoteSection(char* text, int section) {
    if (!text) return 0;
    try {
        std::string document(text);
        std::string tag = SectionTag(section);
        std::string open = "<" + tag + ">", close = "</" + tag + ">";
        std::string extracted;
        size_t at = document.find(open);
        if (at != std::string::npos) {
            size_t start = at + open.size();
            size_t end = document.find(close, start);
            if (end != std::string::npos && end > start)
                extracted = ConvertXmlEscapes(document.substr(start, end - start), 1);
        }
        // Unescaping only shortens a text, so the result always fits the caller's buffer.
        std::memcpy(text, extracted.c_str(), extracted.size() + 1);
        return static_cast<int>(extracted.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int EnsureNotesXml(HGLOBAL* handle) {
    if (!handle || !*handle) return 0;
    try {
        std::string text = BlockText(*handle);
        if (!HasSectionTag(text)) {
            text = SectionElement(text, kGeneralNoteSection);
        } else if (text.find(kDocumentOpen) != std::string::npos) {
            return static_cast<int>(text.size());
        }
        const size_t size = text.size() + kEnclosingRoom;
        if (!ReplaceBlockText(handle, kDocumentOpen + text + kDocumentClose, size)) return 0;
        return static_cast<int>(size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int NotesHaveText(HGLOBAL block, int32_t size) {
    if (!block || size <= 0) return 0;
    try {
        std::string text = BlockText(block);
        if (text.size() > static_cast<size_t>(size)) text.resize(static_cast<size_t>(size));
        for (int section = kGeneralNoteSection; section <= kLastNoteSection - 1; ++section) {
            std::string work = text;
            if (ExtractNoteSection(work.data(), section) > 0) return 1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
