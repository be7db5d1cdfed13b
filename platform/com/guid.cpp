// GUIDs: comparison, the braced text form, and the interface ids of the dispatch layer.
#include "platform/com/dispatch.h"
#include "platform/com/oleauto.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Compares GUIDs field by field and converts them to and from the 38-character braced text.
// Parsing checks length and punctuation first, then readHexRun collects each group of digits,
// stopping at the first character hexDigitValue rejects. Printing is a single snprintf format. The
// constants are the definitions behind the extern declarations of the headers.
const GUID GUID_NULL{};
const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPointContainer{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// The platform's own interface of hosted controls.
const IID IID_IControlWindow{0x5E1C7A10, 0x2B6D, 0x4F31, {0x9A, 0x44, 0x0C, 0x71, 0x5D, 0x2E, 0x83, 0x16}};

bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace {

// Gives -1 for a character that is no hex digit; 'b' becomes 'B' and yields 11. The unsigned char
// cast matters because toupper is undefined for negative values.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on anything else.
bool readHexRun(const char* text, size_t pos, int digits, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = hexDigitValue(text[pos + static_cast<size_t>(i)]);
        if (d < 0) return false;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 31. Eight digits just
        // fill the 32 bits.
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

}  // namespace

HRESULT CLSIDFromString(const char* text, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (!text || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-') {
        return E_INVALIDARG;
    }
    // Parsed into a local, so a bad digit halfway leaves *clsid at GUID_NULL, not half filled.
    GUID g;
    uint32_t v = 0;
    if (!readHexRun(text, 1, 8, &v)) return E_INVALIDARG;
    g.Data1 = v;
    if (!readHexRun(text, 10, 4, &v)) return E_INVALIDARG;
    g.Data2 = static_cast<uint16_t>(v);
    if (!readHexRun(text, 15, 4, &v)) return E_INVALIDARG;
    g.Data3 = static_cast<uint16_t>(v);
    // Offsets of the byte pairs; the step from 22 to 25 skips the dash at 24.
    const size_t bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHexRun(text, bytePositions[i], 2, &v)) return E_INVALIDARG;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    *clsid = g;
    return S_OK;
}

std::string StringFromGUID(REFGUID g) {
    // Needs 39 bytes: 38 characters and the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}
