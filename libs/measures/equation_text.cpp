// The text of a stored equation, rebuilt from its nodes: node references are replaced by the
// nodes they name until only operands and operators are left, and chunks joined by the joiner
// are glued back into one text.
#include "libs/measures/checker_services.h"
#include "libs/measures/equation_store.h"
#include "libs/measures/measure_language.h"
#include "platform/win32/bytes.h"
#include "shared/records/measure_records.h"

#include <cstring>
#include <list>
#include <string>

namespace measures {
namespace {

namespace op = records::equation_operand;
namespace nd = records::equation_node;

// The operand pointer looks into the node block and owns nothing, so a piece is only usable while
// that block lives unchanged. It is null for operators, and for operands the code stays 0.
struct TextPiece {
    bool isOperator = false;
    int32_t code = 0;
    const uint8_t* operand = nullptr;
};

// An operand slot counts as unused only when all its bytes are zero; the checker starts each node
// zeroed and leaves the left slot that way when there is no left operand.
bool IsAbsent(const uint8_t* operand) {
    for (size_t i = 0; i < kOperandBytes; ++i)
        if (operand[i] != 0) return false;
    return true;
}

std::string OperandText(const uint8_t* operand) {
    // One byte more than is copied, so the text ends in a zero even when all 36 bytes are filled.
    char text[37] = {};
    std::memcpy(text, operand + op::text_offset, 36);
    return text;
}

std::string TrailingBlanksRemoved(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The pieces of one node in writing order.
void NodePieces(const uint8_t* n, std::list<TextPiece>& out, std::list<TextPiece>::iterator at) {
    const int32_t code = n[nd::op.offset];
    const uint8_t* left = n + nd::left_offset;
    const uint8_t* right = n + nd::right_offset;
    if (code == kOpOpen) {
        // The right operand of a parenthesis node is only the checker's dummy "999", so it is not
        // written out. Successive inserts before the same position keep their order.
        out.insert(at, TextPiece{true, kOpOpen, nullptr});
        if (!IsAbsent(left)) out.insert(at, TextPiece{false, 0, left});
        out.insert(at, TextPiece{true, kOpClose, nullptr});
        return;
    }
    // A node without operator holds its operand on the right alone.
    if (!IsAbsent(left)) out.insert(at, TextPiece{false, 0, left});
    if (code != kNoOperator && code != kOpLessGreater && code != kOpEmpty) out.insert(at, TextPiece{true, code, nullptr});
    out.insert(at, TextPiece{false, 0, right});
}

}  // namespace

int32_t BuildEquationText(int32_t equationKey, char* text) {
    NodeBlock nodes;
    const int32_t count = ReadEquationNodes(equationKey, nodes);
    // Without nodes the caller's buffer is left untouched.
    if (count <= 0) return 0;
    std::memset(text, 0, kExpressionBytes - 1);
    auto nodeAt = [&](int32_t number) -> const uint8_t* {
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* n = nodes.data() + static_cast<size_t>(i) * kNodeBytes;
            if (bytes::load_i32(n, nd::number.offset) == number) return n;
        }
        return nullptr;
    };
    std::list<TextPiece> pieces;
    // The last node is taken as the root, because a node is built after the nodes it refers to.
    // For a + b * c, node 0 is b * c and node 1 is a + reference 0, so the list starts as a, +,
    // reference and ends as a, +, b, *, c.
    NodePieces(nodes.data() + static_cast<size_t>(count - 1) * kNodeBytes, pieces, pieces.end());
    // Each reference is expanded once at most per node, so a reference loop cannot run forever.
    int32_t expansions = 0;
    for (auto it = pieces.begin(); it != pieces.end();) {
        if (it->isOperator || it->operand[0] != 2) {
            ++it;
            continue;
        }
        const uint8_t* target = nodeAt(bytes::load_i32(it->operand, op::value.offset));
        it = pieces.erase(it);
        // The limit counts expansions over the whole text, not per node. A reference beyond it, or
        // one whose number is not found, has already been erased and leaves no text.
        if (target != nullptr && ++expansions <= count) {
            auto next = it;
            NodePieces(target, pieces, next);
            // Continue at the first piece inserted.
            it = pieces.begin();
        }
    }
    std::string out;
    bool continuation = false;
    const CheckerServices& services = CurrentCheckerServices();
    for (const TextPiece& p : pieces) {
        if (p.isOperator) {
            if (p.code == kOpJoiner) {
                // Takes off the blank or quote that closed the previous chunk, while the flag
                // keeps the next chunk from opening with one. Chunks "ab" and "cd" so become
                // "abcd" within one pair of quotes.
                if (!out.empty()) out.pop_back();
                continuation = true;
            } else {
                out += OperatorText(p.code);
            }
            continue;
        }
        const uint8_t* e = p.operand;
        const std::string t = OperandText(e);
        switch (e[0]) {
        case 0:
            // The second byte is the type; a constant of type 0 is a character text and gets its
            // quotes back, other constants stand between blanks.
            if (e[1] != 0) {
                out += (continuation ? "" : " ") + t + " ";
            } else {
                out += (continuation ? "" : "\"") + t + "\"";
            }
            break;
        case 1: out += TrailingBlanksRemoved(t); break;
        case 4: out += (continuation ? "" : " ") + t + " "; break;
        case 5: {
            namespace vq = records::variable_qualifier;
            const uint8_t* q = e + op::text_offset;
            char number[3] = {};
            std::memcpy(number, q + vq::element_number.offset, 2);
            out += services.qualifierText(bytes::load_i32(q, vq::process.offset), bytes::load_i32(q, vq::element.offset),
                                          bytes::load_i32(q, vq::task.offset), number);
            const PredefinedVariable* v = VariableByNumber(bytes::load_i32(e, op::value.offset));
            if (v) out += v->name;
            break;
        }
        default: break;
        }
        continuation = false;
    }
    // A longer text is cut to 499 bytes without a signal, so the caller's buffer must hold
    // kExpressionBytes.
    const size_t n = std::min(out.size(), kExpressionBytes - 1);
    std::memcpy(text, out.data(), n);
    text[n] = '\0';
    return 1;
}

// Checks an equation by turning its nodes back into text and parsing that text again; the nodes
// built on the way are dropped and only the checker's code is returned. If no nodes were read, the
// text stays empty and the answer is 37.
int32_t ValidateStoredEquation(int32_t equationKey) {
    std::vector<uint8_t> metrics;
    ParseRequest request;
    request.metricCount = BuildMetricNameList(metrics);
    // The request only points into this vector, which therefore has to outlive the parse.
    request.metrics = metrics.data();
    char text[kExpressionBytes] = {};
    BuildEquationText(equationKey, text);
    request.text = text;
    request.category = 0;
    request.level = -1;
    NodeBlock nodes;
    int32_t count = 0;
    return ParseEquationText(nodes, count, request);
}

}  // namespace measures
