// Our recursive-descent parser of KVL text. Every completed rule is reduced into the parse tree
// bottom-up with its production number; the goal, 1, is reduced last, once. A file it refuses
// yields no goal and one message: a syntax error with line, offset and token, a section it does not
// import with its keyword and line, or input that is no KVL text at all.
#pragma once

#include "libs/wfimport/kvl_parse_tree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class KvlParseStatus { Accepted, SyntaxError, UnknownSection, NotKvlText, TooLarge };

struct KvlParseResult {
    KvlParseStatus status = KvlParseStatus::Accepted;
    CParseNode* root = nullptr;  // the goal node when accepted
    int32_t line = 0;
    int32_t offset = 0;
    std::string token;
    std::string message;  // empty when accepted
};

inline constexpr size_t kKvlMaxLineLength = 32768;
inline constexpr int32_t kKvlMaxNesting = 200;
// Registry indexes travel as at most seven decimal digits.
inline constexpr int32_t kKvlMaxNodes = 9999999;

// "Error in KVL in line (3) offset (14)found (END)"
std::string KvlSyntaxErrorText(int32_t line, int32_t offset, const std::string& token);

KvlParseResult ParseKvl(std::string_view text, KvlParseTree& tree);
