// The delimited text source under the fuzzer, through the same open, walk and value reads as the
// import loop.
#include "fuzz/delimited_text_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/dataimport/text_source.h"

#include <fstream>

namespace {

constexpr int kMaxRowsWalked = 2000;

void CheckValue(const CTextSource& source, int32_t field, const std::vector<uint8_t>& value) {
    switch (source.Fields()[static_cast<size_t>(field)].type) {
        case kSourceInteger:
        case kSourceDecimal: FuzzRequire(value.size() == 4, "a number value is four bytes"); break;
        case kSourceYesNo: FuzzRequire(value.size() == 1 && value[0] <= 1, "a yes/no value is one byte 0 or 1"); break;
        default:
            FuzzRequire(!value.empty() && value.back() == 0, "a text value ends with a zero byte");
            FuzzRequire(value.size() <= source.CurrentRow().size() + 1, "a text value lies inside its row");
            break;
    }
}

}  // namespace

int RunDelimitedTextInput(const std::string& folder, const uint8_t* data, size_t size) {
    if (size == 0) return 1;
    const uint8_t options = data[0];
    {
        std::ofstream out(folder + "import.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        FuzzRequire(static_cast<bool>(out), "an input file can be written");
    }
    CTextSource source;
    source.organisationCodePage = [] { return 850; };
    source.SetFile(folder, "import.txt");
    source.SetDelimiterKind(options & 3);
    source.SetCustomDelimiter('|');
    const int qualifier = (options >> 2) & 3;
    source.SetQualifier(qualifier == 0 ? '"' : qualifier == 1 ? '\'' : kNoQualifier);
    source.SetHeaderRow((options & 16) != 0);
    if (!source.OpenChosenFile()) {
        FuzzRequire(source.TakeErrorText().has_value(), "a refused file leaves its error text");
        FuzzRequire(source.FieldCount() == 0 || !source.IsOpened(), "a refused file is not open");
        return 1;
    }
    FuzzRequire(source.FieldCount() >= 1, "an open table has a field");
    FuzzRequire(source.FirstRecord() == 1, "an open table has its first row again");
    for (int row = 0; row < kMaxRowsWalked; ++row) {
        for (int32_t field = 0; field < source.FieldCount(); ++field) {
            const auto value = source.GetFieldValue(field);
            if (value) CheckValue(source, field, *value);
            source.TakeErrorText();
        }
        if (!source.NextRecord()) {
            FuzzRequire(source.TakeErrorText().has_value(), "the end of the rows leaves its error text");
            break;
        }
    }
    FuzzRequire(source.LastRecord() == 0 && source.PreviousRecord() == 0, "a text file is read forwards only");
    FuzzRequire(source.Close() == 1, "an open table closes");
    return 0;
}

std::vector<std::pair<std::string, std::string>> DelimitedTextSeeds() {
    // First byte: delimiter kind | qualifier << 2 | header << 4.
    return {
        {"csv-header", std::string(1, char(1 | 0 << 2 | 16)) + "Name,Cost,Done\r\n\"Check\",(12.5),yes\r\n\"Ship\",3,n\r\n"},
        {"tab-no-header", std::string(1, char(0 | 2 << 2)) + "a\t1\tT\n\nb\t(2)\tfalse\n"},
        {"codepage", std::string(1, char(1 | 16)) + "CODEPAGE 850\r\nA,B\r\n\"x,y\",1\r\n"},
        {"custom-runs", std::string(1, char(3 | 1 << 2 | 16)) + "A||B\n'1'|2\n"},
        {"blank-delimited", std::string(1, char(2 | 2 << 2)) + "1 2.5 y\n3 4 n"},
    };
}
