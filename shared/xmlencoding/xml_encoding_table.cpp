// The code page to encoding table, searched in its order; 1252 names ISO-8859-15, which has the euro
// sign.
#include "shared/xmlencoding/xml_encoding_table.h"

namespace {

struct EncodingRow {
    int codePage;
    const char* name;
};

constexpr EncodingRow kEncodingRows[] = {
    {1252, "ISO-8859-15"}, {1250, "ISO-8859-2"}, {1251, "ISO-8859-5"},  {1253, "ISO-8859-7"},
    {1254, "ISO-8859-9"},  {1255, "ISO-8859-8"}, {1256, "ISO-8859-6"},  {874, "ISO-8859-11"},
    {932, "Shift-JIS"},    {936, "GB2312"},      {949, "EUC-KR"},       {950, "Big5"},
};

}  // namespace

const char* XmlEncodingOfCodePage(int codePage) {
    for (const EncodingRow& row : kEncodingRows)
        if (row.codePage == codePage) return row.name;
    return nullptr;
}
