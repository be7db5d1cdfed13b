// The template font, the 60-byte fonts inside the band and ruler blocks, and the copy of a
// template that keeps the target's zoom and snapping.
#include "controls/flowdiagram/diagram_template.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Supplies the starting font, moves fonts in and out of the byte blocks and copies templates.
// LoadFont and StoreFont are a pair: what one writes through a field, the other reads back through
// the same field.
LOGFONTA TemplateFont() {
    LOGFONTA system;
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    LOGFONTA font;
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = system.lfCharSet;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = 0x31;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

LOGFONTA LoadFont(records::RecordView block, records::BytesField field) {
    // The field must span the whole stored font, because only a pointer, without a length, goes on
    // to the conversion.
    const std::string raw = block.get(field);
    return LogFontFromBytes(raw.data());
}

void StoreFont(records::RecordSpan block, records::BytesField field, const LOGFONTA& font) {
    char raw[LOGFONT_BYTES];
    LogFontToBytes(font, raw);
    block.set(field, std::string_view(raw, sizeof raw));
}

void CopyTemplate(DiagramTemplate& target, const DiagramTemplate& source) {
    // Copying a template onto itself must stop here, since std::copy does not allow the target to
    // begin inside the source range.
    if (&target == &source) return;
    target.templateValue = source.templateValue;
    target.name = source.name;
    target.backgroundColour = source.backgroundColour;
    std::copy(std::begin(source.bands), std::end(source.bands), std::begin(target.bands));
    std::copy(std::begin(source.ruler), std::end(source.ruler), std::begin(target.ruler));
    std::copy(std::begin(source.shapes), std::end(source.shapes), std::begin(target.shapes));
}
