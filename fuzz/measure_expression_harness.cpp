/*
 * Feeds raw bytes to ParseEquationText as an equation text and aborts when the result breaks a
 * property. The checker's questions to its host are answered by four stateless functions and a
 * constant metric table, so the same bytes meet the same answers on every run. The services are
 * installed only around the parse, and the node block is then judged by its count, size and
 * references.
 */
#include "fuzz/measure_expression_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/measures/checker_services.h"
#include "libs/measures/expression_checker.h"
#include "platform/win32/bytes.h"

#include <cctype>
#include <cstring>
#include <set>

namespace {

using namespace measures;

// Returns 0 for an accepted value, 1 for a refused one. "2.5" has two digits and one point: type 2
// or 8 takes it, type 1 or 9 does not. A sign, "1.2.3" or "." alone is refused for every type.
int32_t FixedValueRule(int32_t type, const char* text) {
    size_t digits = 0, points = 0;
    for (const char* p = text; *p; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) ++digits;
        else if (*p == '.') ++points;
        else return 1;
    }
    if (digits == 0) return 1;
    if (type == 1 || type == 9) return points == 0 ? 0 : 1;
    return (type == 2 || type == 8) && points <= 1 ? 0 : 1;
}
int32_t NoProcess() { return 0; }
int32_t NoElement(const char*, const char*, int32_t* element, int32_t* task) {
    *element = 0;
    *task = 0;
    return 0;
}
std::string NoQualifier(int32_t, int32_t, int32_t, const char*) { return ""; }
const CheckerServices kFixedServices{FixedValueRule, NoProcess, NoElement, NoQualifier};

const std::vector<uint8_t>& MetricList() {
    static const std::vector<uint8_t> list = [] {
        std::vector<uint8_t> out;
        const char* names[] = {"a", "b", "c", "x", "y", "s"};
        const uint8_t types[] = {1, 1, 1, 3, 3, 0};
        for (int i = 0; i < 6; ++i) {
            uint8_t entry[45] = {};
            bytes::store_i32(entry, 0, i + 1);
            entry[4] = types[i];
            // The name field is 35 bytes padded with spaces, offsets 9 to 43; byte 44 stays zero.
            std::memset(entry + 9, ' ', 35);
            entry[9] = names[i][0];
            out.insert(out.end(), entry, entry + 45);
        }
        return out;
    }();
    return list;
}

// A code the checker newly returns must be added here, or the first input reaching it aborts.
const std::set<int32_t> kCodes = {0, 2, 4, 5, 7, 9, 10, 11, 13, 14, 16, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 32, 37};

}  // namespace

int RunMeasureExpressionInput(const uint8_t* data, size_t size) {
    SetCheckerServices(&kFixedServices);
    ParseRequest request;
    request.metrics = MetricList().data();
    request.metricCount = 6;
    request.text.assign(reinterpret_cast<const char*>(data), size);
    request.category = 0;
    NodeBlock nodes;
    // Starts at -1 so that a parse leaving it unset fails the count check below.
    int32_t count = -1;
    const int32_t code = ParseEquationText(nodes, count, request);
    SetCheckerServices(nullptr);
    FuzzRequire(kCodes.count(code) == 1, "a check gives one of the checker's codes");
    FuzzRequire(count >= 0 && nodes.size() == static_cast<size_t>(count) * kNodeBytes, "the nodes lie inside their block");
    if (code != 0) return 0;
    // Cut at the first zero byte, so an input starting with one counts as blank and may have no
    // nodes.
    const std::string visible(request.text.c_str());
    FuzzRequire(count > 0 || visible.find_first_not_of(" \r\n") == std::string::npos, "a correct text has nodes");
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = nodes.data() + static_cast<size_t>(i) * kNodeBytes;
        const int32_t number = bytes::load_i32(n, 4);
        // A node has two operand records, at 9 and 59; kind 2 holds a node number 6 bytes in.
        for (size_t side : {size_t{9}, size_t{59}}) {
            if (n[side] != 2) continue;
            FuzzRequire(bytes::load_i32(n, side + 6) < number, "a node refers to an earlier node");
        }
    }
    return 0;
}

std::vector<std::pair<std::string, std::string>> MeasureExpressionSeeds() {
    const char* texts[] = {"a - b - c", "a / b / c", "a + b * c", "5", "(5)", "x and y", "x & y", "1 + (2.5 * a)",
                           "If(x, 1, 2)", "Max (1, 2)", "s = \"text\"", "ACT_COST > 5", "a >= b OR x",
                           "\"a text of more than thirty-five characters\"", "-5", "(-5)", "a + )", "()", "(a",
                           "a +", "a)", "a (b)", "a ! b", "s = 5", "Sum(1)", "Maxim(1, 2)", "Abs(1, 2)", "If(x,, 2)",
                           "If(x, 1)", "Abs(1", "Abs+1", "10:30", "a >", "a AND", "a !", "xand y", "a..b"};
    std::vector<std::pair<std::string, std::string>> seeds;
    int i = 0;
    for (const char* t : texts) seeds.emplace_back("expression-" + std::to_string(i++), t);
    return seeds;
}
