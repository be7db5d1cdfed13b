// The edit controls' text model: selection, undo and lines.
#include "user/edit_buffer.h"

#include <algorithm>

namespace win32 {

void EditBuffer::setText(std::string text) {
    text_ = std::move(text);
    anchor_ = caret_ = 0;
    dropUndo();
}

void EditBuffer::select(long start, long end) {
    long length = static_cast<long>(text_.size());
    if (start == -1) {
        anchor_ = caret_;
        typing_ = false;
        return;
    }
    if (start < 0) start = 0;
    if (end < 0 || end > length) end = length;
    if (start > length) start = length;
    anchor_ = static_cast<size_t>(start);
    caret_ = static_cast<size_t>(end);
    typing_ = false;
}

void EditBuffer::setCaret(size_t anchor, size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
    typing_ = false;
}

void EditBuffer::replaceSelection(const std::string& insert, bool undoable, bool typing) {
    bool continues = typing && typing_ && anchor_ == caret_;
    if (undoable && !continues) {
        undoText_ = text_;
        undoAnchor_ = anchor_;
        undoCaret_ = caret_;
        hasUndo_ = true;
    } else if (!undoable) {
        hasUndo_ = false;
    }
    size_t start = selectionStart();
    text_.replace(start, selectionEnd() - start, insert);
    anchor_ = caret_ = start + insert.size();
    typing_ = typing;
}

bool EditBuffer::undo() {
    if (!hasUndo_) return false;
    std::swap(text_, undoText_);
    size_t a = anchor_, c = caret_;
    anchor_ = std::min(undoAnchor_, text_.size());
    caret_ = std::min(undoCaret_, text_.size());
    undoAnchor_ = a;
    undoCaret_ = c;
    typing_ = false;
    return true;
}

std::vector<size_t> EditBuffer::lineStarts() const {
    std::vector<size_t> starts{0};
    for (size_t pos = text_.find("\r\n"); pos != std::string::npos; pos = text_.find("\r\n", pos + 2))
        starts.push_back(pos + 2);
    return starts;
}

size_t EditBuffer::lineStart(size_t line) const {
    std::vector<size_t> starts = lineStarts();
    return line < starts.size() ? starts[line] : std::string::npos;
}

size_t EditBuffer::lineLength(size_t line) const {
    std::vector<size_t> starts = lineStarts();
    if (line >= starts.size()) return 0;
    size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : text_.size();
    return end - starts[line];
}

size_t EditBuffer::lineOfOffset(size_t offset) const {
    std::vector<size_t> starts = lineStarts();
    auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<size_t>(it - starts.begin()) - 1;
}

std::string EditBuffer::line(size_t line) const {
    size_t start = lineStart(line);
    if (start == std::string::npos) return {};
    return text_.substr(start, lineLength(line));
}

}  // namespace win32
