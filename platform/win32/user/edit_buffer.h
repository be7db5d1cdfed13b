// Internal: the text of an edit control with its selection, its one level of undo and the line
// arithmetic of the EM_ messages. Lines of a multi-line text end with "\r\n"; positions are byte
// offsets into the single-byte text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win32 {

class EditBuffer {
public:
    const std::string& text() const { return text_; }
    // Replaces the whole text: the caret goes to the start, the undo step is dropped.
    void setText(std::string text);

    size_t anchor() const { return anchor_; }
    size_t caret() const { return caret_; }
    size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    std::string selectedText() const { return text_.substr(selectionStart(), selectionEnd() - selectionStart()); }
    // EM_SETSEL: start -1 drops the selection, an end of -1 (or beyond the text) means the end.
    void select(long start, long end);
    void setCaret(size_t anchor, size_t caret);

    // Replaces the selection and puts the caret after the new text. A step of typing that continues
    // the previous one shares its undo step.
    void replaceSelection(const std::string& insert, bool undoable, bool typing);
    bool canUndo() const { return hasUndo_; }
    // Swaps the text with the undo step, so a second undo redoes.
    bool undo();
    void dropUndo() { hasUndo_ = false; typing_ = false; }

    // Lines (multi-line texts; a single-line text is one line).
    size_t lineCount() const { return lineStarts().size(); }
    // The offset where a line starts; npos beyond the last line.
    size_t lineStart(size_t line) const;
    size_t lineLength(size_t line) const;
    size_t lineOfOffset(size_t offset) const;
    std::string line(size_t line) const;

private:
    std::vector<size_t> lineStarts() const;

    std::string text_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    bool hasUndo_ = false;
    bool typing_ = false;
    std::string undoText_;
    size_t undoAnchor_ = 0;
    size_t undoCaret_ = 0;
};

}  // namespace win32
