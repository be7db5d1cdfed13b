// Encoding names of the declaration by code page: twelve rows searched in order, with the system's
// ANSI code page standing in for a code page they lack, so that the name is always one the DOM can
// save in.
#include "shared/xmlencoding/xml_encoding_names.h"

#include "platform/win32/strings.h"

#include <string>

namespace {

struct EncodingRow {
    int codePage;
    const char* name;
};

// Searched in this order; 1252 names ISO-8859-15, which has the euro sign.
constexpr EncodingRow kEncodingRows[] = {
    {1252, "ISO-8859-15"}, {1250, "ISO-8859-2"}, {1251, "ISO-8859-5"},  {1253, "ISO-8859-7"},
    {1254, "ISO-8859-9"},  {1255, "ISO-8859-8"}, {1256, "ISO-8859-6"},  {874, "ISO-8859-11"},
    {932, "Shift-JIS"},    {936, "GB2312"},      {949, "EUC-KR"},       {950, "Big5"},
};

const char* rowName(int codePage) {
    for (const EncodingRow& row : kEncodingRows) {
        if (row.codePage == codePage) return row.name;
    }
    return nullptr;
}

// The name a code page goes by itself, for an ANSI code page that no row has.
std::string ownEncodingName(unsigned codePage) {
    if (codePage == CP_UTF8) return "UTF-8";
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
    if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage == 28603) return "ISO-8859-13";
    if (codePage == 28605) return "ISO-8859-15";
    if (codePage == 20127) return "US-ASCII";
    if (codePage == 20866) return "KOI8-R";
    if (codePage == 21866) return "KOI8-U";
    return "IBM" + std::to_string(codePage);
}

}  // namespace

const char* XMLEncodingRowName(int codePage) { return rowName(codePage); }

CString XMLEncodingName(int codePage) {
    const int ansi = static_cast<int>(GetACP());
    if (codePage == -1) codePage = ansi;
    if (const char* name = rowName(codePage)) return name;
    if (const char* name = rowName(ansi)) return name;
    return CString(std::string_view(ownEncodingName(static_cast<unsigned>(ansi))));
}
