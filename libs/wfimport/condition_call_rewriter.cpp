// The condition call rewriter of the import.
#include "libs/wfimport/condition_call_rewriter.h"

#include <cstddef>

namespace {

// Takes a condition text apart into function names, parentheses and the text between them, and
// puts it together again call by call. RewriteConditionCall splits and merges the pieces,
// RebuildCalls copies them and passes a call's arguments to RewriteArguments, and that may call
// RebuildCalls again on a part. The recursion ends because arguments are shorter than the call
// around them.
const std::vector<std::string> kCallSeparators = {"(", ")", "UPPER", "LOWER", "VALUE", "SUBSTR", "_State"};

bool IsFunctionName(const std::string& piece) {
    // Starts at 2 to skip the parentheses, which must therefore stay the first two separators.
    for (size_t i = 2; i < kCallSeparators.size(); ++i)
        if (piece == kCallSeparators[i]) return true;
    return false;
}

bool IsParenthesis(const std::string& piece) { return piece == "(" || piece == ")"; }

std::string RebuildCalls(const std::vector<std::string>& pieces);

// An argument text: split at "," and every nested call rebuilt.
std::string RewriteArguments(const std::string& arguments) {
    std::string out;
    for (const std::string& piece : SplitKeepingSeparators(arguments, {","})) {
        if (piece == ",") {
            out += piece;
            continue;
        }
        std::vector<std::string> inner = SplitKeepingSeparators(piece, kCallSeparators);
        // Two pieces or fewer cannot hold a complete call, so the part is copied as it is.
        out += inner.size() > 2 ? RebuildCalls(inner) : piece;
    }
    return out;
}

std::string RebuildCalls(const std::vector<std::string>& pieces) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool opensCall = IsFunctionName(pieces[i]) && i + 1 < pieces.size() && pieces[i + 1] == "(";
        if (!opensCall) {
            out += pieces[i];
            continue;
        }
        out += pieces[i] + "(";
        std::string arguments;
        // Depth starts at 1 for the parenthesis at i + 1. For UPPER((a)) it goes 1, 2, 1, 0 and
        // the arguments are "(a)", without the outer pair.
        int depth = 1;
        size_t j = i + 2;
        for (; j < pieces.size(); ++j) {
            if (pieces[j] == "(") ++depth;
            if (pieces[j] == ")" && --depth == 0) break;
            arguments += pieces[j];
        }
        if (j >= pieces.size()) break;  // no closing parenthesis: the argument text is lost
        out += RewriteArguments(arguments) + ")";
        // Continues behind the closing parenthesis, since the loop adds 1.
        i = j;
    }
    return out;
}

}  // namespace

// The nearest separator wins, and the longest among those at the same place. Joined together, the
// pieces give the text again; an empty text gives none. A separator must not be empty, or the
// position would stop advancing.
std::vector<std::string> SplitKeepingSeparators(const std::string& text, const std::vector<std::string>& separators) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size()) {
        size_t best = std::string::npos;
        size_t bestLength = 0;
        for (const std::string& s : separators) {
            const size_t found = text.find(s, at);
            if (found == std::string::npos) continue;
            if (found < best || (found == best && s.size() > bestLength)) {
                best = found;
                bestLength = s.size();
            }
        }
        if (best == std::string::npos) {
            pieces.push_back(text.substr(at));
            break;
        }
        if (best > at) pieces.push_back(text.substr(at, best - at));
        pieces.push_back(text.substr(best, bestLength));
        at = best + bestLength;
    }
    return pieces;
}

int RewriteConditionCall(const std::string& /*activity*/, std::string& text) {
    const std::vector<std::string> split = SplitKeepingSeparators(text, kCallSeparators);
    // Runs of pieces that are neither parentheses nor a function name opening a call become one.
    std::vector<std::string> pieces;
    bool merging = false;
    for (size_t i = 0; i < split.size(); ++i) {
        // A name counts only directly before "(". UPPERCASE is split into UPPER and CASE, and the
        // merge below joins them again.
        const bool opensCall = IsFunctionName(split[i]) && i + 1 < split.size() && split[i + 1] == "(";
        if (IsParenthesis(split[i]) || opensCall) {
            pieces.push_back(split[i]);
            merging = false;
        } else if (merging) {
            pieces.back() += split[i];
        } else {
            pieces.push_back(split[i]);
            merging = true;
        }
    }
    // With two pieces or fewer the caller's text stays untouched.
    if (pieces.size() > 2) text = RebuildCalls(pieces);
    return 0;
}
