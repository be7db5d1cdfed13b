// Debug Exported File: a design-flow file written out as tab-separated text. The file comes from
// outside, so its header must agree with its size before anything is read, and every text is
// taken only within its own field.
#include "app/wfvalidation/design_flow_file.h"
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/base/message_boxes.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace adf = design_flow_file;

namespace {

// Turns a design-flow file back into readable text. DumpDesignFlowFile asks for the file, lets
// WriteDesignFlowDump do the work and turns its result code into a message or opens the finished
// text. WriteDesignFlowDump reads the whole file into memory, checks the header, then walks the
// shape, line and multi-shape records with one moving pointer in the order they are stored. The
// text is collected in a single string and reaches the disk in one call at the end.
constexpr size_t kDumpedMultiChars = 2960;

std::string DumpedText(const uint8_t* at, size_t width) {
    // A field filled to its last byte has no terminating zero, so strnlen stops at the width
    // instead of running into the next field.
    return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), width));
}

int DumpedShort(const uint8_t* at, size_t offset) { return bytes::load_i16(at, offset); }

// printf-style text added to the dump.
void DumpLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DumpLine(std::string& out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second pass that does the writing
    // needs its own copy.
    va_copy(again, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (needed > 0) {
        const size_t at = out.size();
        // vsnprintf also writes a terminating zero; the string grows by one extra byte for it and
        // is then trimmed back.
        out.resize(at + static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data() + at, static_cast<size_t>(needed) + 1, format, again);
        out.resize(at + static_cast<size_t>(needed));
    }
    va_end(again);
}

}  // namespace

// Returns 0 when the text was written, 1 when the input cannot be opened, 2 when its header and
// size do not fit together, and 3 when the output cannot be written.
int32_t WriteDesignFlowDump(const std::string& adfPath, const std::string& textPath) {
    FILE* in = std::fopen(adfPath.c_str(), "rb");
    if (!in) return 1;
    std::vector<uint8_t> data;
    {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.insert(data.end(), buffer, buffer + n);
        std::fclose(in);
    }
    if (data.size() < static_cast<size_t>(adf::kHeaderBytes)) return 2;
    int header[7];
    for (size_t i = 0; i < 7; ++i) header[i] = DumpedShort(data.data(), 2 * i);
    const int shapes = header[1], lines = header[2], multis = header[3];
    // The layout is fixed: a header of other record sizes, a negative count or a size that the
    // counts do not explain is not a design-flow file (or a damaged one).
    if (header[0] != adf::kHeaderBytes || header[4] != adf::kShapeBytes || header[5] != adf::kLineBytes ||
        header[6] != adf::kMultiBytes || shapes < 0 || lines < 0 || multis < 0)
        return 2;
    // This equality is what keeps the three loops below inside the data. Counts and record sizes
    // both came from 16-bit fields, so one product is at most 32767 * 32767, about 1.07 billion,
    // and the sum of all three still fits in 32 bits.
    const size_t expected = static_cast<size_t>(adf::kHeaderBytes) + static_cast<size_t>(shapes) * adf::kShapeBytes +
                            static_cast<size_t>(lines) * adf::kLineBytes + static_cast<size_t>(multis) * adf::kMultiBytes;
    if (expected != data.size()) return 2;

    // Made whole, then put in place through a fresh file: the temporary folder is shared, and a
    // link planted at the name is replaced rather than written through.
    std::string out;
    out += "\t\t\tHeader\r\nSize\tNoOfShapes\tNoOfLines\tNoOfMultiShapes\tShapeSize\tLineSize\tMultiShapeSize\r\n";
    DumpLine(out, "%d \t\t %d \t\t %d \t\t %d \t\t %d \t\t %d \t\t %d \n", header[0], header[1], header[2], header[3], header[4],
             header[5], header[6]);
    // The pointer carries on from one loop to the next, so the loops must keep the file's order:
    // shapes, lines, multi-shapes.
    const uint8_t* at = data.data() + adf::kHeaderBytes;
    out += "\n\n\t\t\tShapes\r\nType\tID\tRow\tCol\tEnd Row\tEnd Col\tMult index\tEntries\tPos\ttext\r\n";
    for (int i = 0; i < shapes; ++i, at += adf::kShapeBytes)
        DumpLine(out, "%d\t%d\t%d\t%d\t%d\t%d\t%d\t\t%d\t\t%d\t%s\n", DumpedShort(at, 0), DumpedShort(at, 2), DumpedShort(at, 4),
                 DumpedShort(at, 6), DumpedShort(at, 8), DumpedShort(at, 10), DumpedShort(at, 12), DumpedShort(at, 14), DumpedShort(at, 28),
                 DumpedText(at + 30, adf::kTextBytes).c_str());
    out += "\n\n\t\t\tLines\r\nType\tID\tSource\tDest\tSource Side\tSource Point\tDet Side\tDest Point\t\tPen\r\n";
    for (int i = 0; i < lines; ++i, at += adf::kLineBytes)
        DumpLine(out, "%d\t%d\t%d\t\t%d\t\t%d\t\t%d\t\t%d\t\t%d\t\t%d\n", DumpedShort(at, 0), DumpedShort(at, 2), DumpedShort(at, 4),
                 DumpedShort(at, 6), DumpedShort(at, 8), DumpedShort(at, 10), DumpedShort(at, 12), DumpedShort(at, 14), DumpedShort(at, 16));
    out += "\n\n\t\t\tMulti Shapes\r\nType\ttext\t\t\t\tID\tMultiShapeNextIndex\r\n";
    for (int i = 0; i < multis; ++i, at += adf::kMultiBytes) {
        std::string text = DumpedText(at + adf::multi::kText, adf::kMultiTextBytes);
        // Keeps a multi-line text on one row of the dump: "Choose 2\r\nA" becomes "Choose 2", two
        // spaces, "A". Comparing k + 1 with the size, rather than k with size - 1, avoids wrapping
        // round when the text is empty.
        for (size_t k = 0; k + 1 < text.size() && k + 1 < kDumpedMultiChars; ++k)
            if (text[k] == '\r' && text[k + 1] == '\n') text[k] = text[k + 1] = ' ';
        DumpLine(out, "%d \t %s \t\t\t %d \t\t %d \n", DumpedShort(at, 0), text.c_str(), DumpedShort(at, 2), DumpedShort(at, 4));
    }
    return WriteNativeFileAtomically(textPath, out.data(), out.size()) ? 0 : 3;
}

void DumpDesignFlowFile() {
    std::string chosen;
    if (AskAdfFileName(0, &chosen, false) != 0) return;
    char temp[MAX_PATH + 1] = {};
    std::string folder = GetTempPathA(MAX_PATH, temp) ? MapWindowsPath(temp) : std::string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string text = folder + adf::kDumpFile;
    const int32_t result = WriteDesignFlowDump(MapWindowsPath(chosen), text);
    if (result == 1) return;
    if (result == 2) {
        ShowErrorBox(0, ("The file " + chosen + " is not a design flow file, or it is damaged. Nothing was written.").c_str(),
                     0, MB_OK | MB_ICONSTOP);
        return;
    }
    if (result == 3) {
        ShowErrorBox(0, ("The file " + text + " could not be written.").c_str(), 0, MB_OK | MB_ICONSTOP);
        return;
    }
    // A value of 32 or less counts as a failure to open; the user is then told where the text
    // lies.
    if (OpenDocumentA(0, text.c_str()) <= 32)
        ShowInfoBox(0, ("The dump was written to " + text + ".").c_str(), 0, MB_OK | MB_ICONINFORMATION);
}
