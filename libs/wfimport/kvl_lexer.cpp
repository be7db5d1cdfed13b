/*
 * Cuts a text into tokens on demand: every call of Next first skips blanks and comments, then
 * reads one token by the character it stands on. Both steps move forward through Advance, which
 * keeps the line number and line start in step with the position, so the reported places stay
 * right. Commented agent lines are the exception to skipping: only their slashes are dropped and
 * the rest of the line is read as ordinary tokens. Two flags carry that state from one call to the
 * next.
 */
#include "libs/wfimport/kvl_lexer.h"

#include <cctype>

namespace {

// Plain ranges keep the answer independent of the locale. A byte above 127 is no name character,
// so outside quotes and comments it ends up as a Bad token.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Needs pos_ to be inside the text, which callers check first. With "\n" at position 9, the next
// line starts at 10, so the character there gets offset 0. Offsets count bytes.
void KvlLexer::Advance() {
    if (text_[pos_] == '\n') {
        ++line_;
        lineStart_ = pos_ + 1;
    }
    ++pos_;
}

namespace {

// The word the comment text from `at` begins with, after blanks or tabs, when it is one of the words
// of a program execution agent's lines as the export writes them; empty otherwise.
std::string_view AgentCommentWord(std::string_view text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    for (std::string_view word : {std::string_view("PROGRAM_EXECUTION_AGENT"), std::string_view("RELATED_PERSON"),
                                  std::string_view("END")}) {
        if (text.substr(at, word.size()) != word) continue;
        const size_t after = at + word.size();
        // The word must end at a blank, a line end or the end of the text, so a comment starting
        // with "ENDING" is not taken for END.
        if (after >= text.size() || text[after] == ' ' || text[after] == '\t' || text[after] == '\r' || text[after] == '\n')
            return word;
    }
    return {};
}

}  // namespace

void KvlLexer::SkipBlanksAndComments(bool& unclosedComment, int32_t& commentLine, int32_t& commentOffset) {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            Advance();
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            // The export writes each program execution agent as comment lines: those are read as
            // the statement they hold.
            const std::string_view word = AgentCommentWord(text_, pos_ + 2);
            // RELATED_PERSON and END count only after a PROGRAM_EXECUTION_AGENT line has opened
            // the agent; before that, a comment starting with one of them is skipped like other
            // comments.
            if (word == "PROGRAM_EXECUTION_AGENT" || (inAgentComment_ && !word.empty())) {
                inAgentComment_ = word != "END";
                // The END line has already cleared inAgentComment_ when its token is made, so this
                // second flag lets Next still mark that one token.
                lastAgentWordWasEnd_ = word == "END";
                Advance();
                Advance();
                continue;
            }
            while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            // The place of the opening is kept because an unclosed comment runs to the end of the
            // text, and the error should point to where it began.
            commentLine = line_;
            commentOffset = static_cast<int32_t>(pos_ - lineStart_);
            Advance();
            Advance();
            while (pos_ < text_.size() && !(text_[pos_] == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/'))
                Advance();
            if (pos_ >= text_.size()) {
                unclosedComment = true;
                return;
            }
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

KvlToken KvlLexer::Next() {
    bool unclosedComment = false;
    int32_t commentLine = 0;
    int32_t commentOffset = 0;
    SkipBlanksAndComments(unclosedComment, commentLine, commentOffset);
    KvlToken token;
    if (unclosedComment) {
        token.kind = KvlTokenKind::Bad;
        token.text = "/*";
        token.line = commentLine;
        token.offset = commentOffset;
        return token;
    }
    token.line = line_;
    token.offset = static_cast<int32_t>(pos_ - lineStart_);
    // Must be read after the skipping, which may just have entered or left an agent. Clearing the
    // END flag next limits it to one token: the name behind END is no longer marked.
    token.inAgentComment = inAgentComment_ || lastAgentWordWasEnd_;
    lastAgentWordWasEnd_ = false;
    // The token still has its default kind End, with the position of the text's end. Further calls
    // return End again.
    if (pos_ >= text_.size()) return token;

    const size_t start = pos_;
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (IsNameStart(c)) {
        while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_]))) Advance();
        token.kind = KvlTokenKind::Identifier;
    } else if (IsDigit(c) || ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                               IsDigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
        Advance();
        while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) Advance();
        token.kind = KvlTokenKind::Integer;
        // A point belongs to the number only when a digit follows: "3.14" is one Float, while "3."
        // gives the Integer "3" and then the punctuation ".".
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
            Advance();
            while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) Advance();
            token.kind = KvlTokenKind::Float;
        }
    } else if (c == '%' && pos_ + 1 < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
        // A password in its hexadecimal form: "%" and the hex digits, read as one word.
        Advance();
        while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) Advance();
        token.kind = KvlTokenKind::Identifier;
    } else if (c == '\'' || c == '"') {
        // A quoted name ends at the same quote on the same line.
        Advance();
        while (pos_ < text_.size() && text_[pos_] != static_cast<char>(c) && text_[pos_] != '\n' &&
               pos_ - start <= kKvlMaxTokenLength)
            Advance();
        // Reached at a line end, at the end of the text or past the length bound. The text handed
        // back starts with the opening quote and is cut to the bound.
        if (pos_ >= text_.size() || text_[pos_] != static_cast<char>(c)) {
            token.kind = KvlTokenKind::Bad;
            token.text.assign(text_.substr(start, std::min(pos_ - start, kKvlMaxTokenLength)));
            return token;
        }
        token.kind = KvlTokenKind::String;
        token.text.assign(text_.substr(start + 1, pos_ - start - 1));
        Advance();
        return token;
    } else if (c == ',' || c == ';' || c == ':' || c == '.' || c == '(' || c == ')' || c == '[' || c == ']' || c == '=' ||
               c == '{' || c == '}') {
        Advance();
        token.kind = KvlTokenKind::Punctuation;
    } else {
        Advance();
        token.kind = KvlTokenKind::Bad;
    }
    // Quoted names have returned above with their own bound. For the other tokens only the first
    // 32 characters are kept, which keeps an error message short.
    if (pos_ - start > kKvlMaxTokenLength) {
        token.kind = KvlTokenKind::Bad;
        token.text.assign(text_.substr(start, 32));
        return token;
    }
    token.text.assign(text_.substr(start, pos_ - start));
    return token;
}
