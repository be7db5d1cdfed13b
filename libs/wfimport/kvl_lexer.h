// The tokens of KVL text: identifiers and keywords, quoted names, numbers and punctuation, each
// with its line (from 1) and its offset within the line (from 0). Comments ("//" to the end of the
// line and "/* ... */") and blanks are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class KvlTokenKind { End, Identifier, String, Integer, Float, Punctuation, Bad };

struct KvlToken {
    KvlTokenKind kind = KvlTokenKind::End;
    std::string text;  // a string's text without its quotes; the source text otherwise
    int32_t line = 1;
    int32_t offset = 0;
    bool inAgentComment = false;  // read from the comment lines the export writes for an agent
};

inline constexpr size_t kKvlMaxTokenLength = 4096;

class KvlLexer {
public:
    explicit KvlLexer(std::string_view text) : text_(text) {}
    // The next token; Bad for an unclosed quote or comment, a token longer than the bound or a
    // character the language does not know (its text is what was read).
    KvlToken Next();

private:
    void Advance();
    void SkipBlanksAndComments(bool& unclosedComment, int32_t& commentLine, int32_t& commentOffset);

    std::string_view text_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    size_t lineStart_ = 0;
    bool inAgentComment_ = false;  // between a commented PROGRAM_EXECUTION_AGENT line and its END
    bool lastAgentWordWasEnd_ = false;  // the next token is that END
};
