// Reads ".xlsx" workbooks over libzip and libxml2: the sheets named in the workbook part, their
// cells (shared and inline strings, numbers, booleans, errors, formulas) and the number formats of
// the cell styles. Anything else in the archive is ignored. A file that is not such a workbook, or
// one with a damaged or out-of-range part, is refused and the workbook stays as it was.
#include "platform/formgrid/workbook.h"

#include "platform/win32/files.h"
#include "platform/win32/strings.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace {

constexpr size_t kMaxWorkbookFile = size_t{256} << 20;
constexpr zip_uint64_t kMaxPart = zip_uint64_t{128} << 20;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct DocumentFreer {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, DocumentFreer>;

// The part's bytes; false when it is missing (`*missing` set) or cannot be read.
bool ReadPart(zip_t* archive, const std::string& name, std::string* bytes, bool* missing) {
    *missing = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), ZIP_FL_NOCASE, &stat) != 0) {
        *missing = true;
        return false;
    }
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxPart) return false;
    zip_file_t* file = zip_fopen(archive, name.c_str(), ZIP_FL_NOCASE);
    if (!file) return false;
    bytes->assign(static_cast<size_t>(stat.size), '\0');
    zip_int64_t got = stat.size == 0 ? 0 : zip_fread(file, bytes->data(), stat.size);
    zip_fclose(file);
    return got == static_cast<zip_int64_t>(stat.size);
}

XmlDocument ParsePart(const std::string& bytes) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    XmlDocument document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Document type declarations have no place in a workbook part (and could expand entities).
    if (document && document->intSubset) return nullptr;
    return document;
}

bool Named(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlNode* Child(const xmlNode* node, const char* name) {
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (Named(child, name)) return child;
    }
    return nullptr;
}

std::string Attribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0 && attr->children &&
            attr->children->content) {
            return reinterpret_cast<const char*>(attr->children->content);
        }
    }
    return {};
}

bool HasAttribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0) return true;
    }
    return false;
}

std::string Content(const xmlNode* node) {
    if (!node) return {};
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

// The file format's escape of a character that XML cannot hold ("_x000D_" for a carriage return)
// decoded; "_x005F_" stands for the underscore of a text that looks like an escape itself.
std::string DecodeEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) && std::isxdigit(static_cast<unsigned char>(text[i + 3])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 4])) && std::isxdigit(static_cast<unsigned char>(text[i + 5]))) {
            const unsigned long code = std::strtoul(text.substr(i + 2, 4).c_str(), nullptr, 16);
            if (code < 0x80) {
                out += static_cast<char>(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A string item: its own <t>, or the <t> of each run.
std::string StringItem(const xmlNode* item) {
    std::string out;
    for (const xmlNode* child = item->children; child; child = child->next) {
        if (Named(child, "t")) {
            out += Content(child);
        } else if (Named(child, "r")) {
            out += Content(Child(child, "t"));
        }
    }
    return DecodeEscapes(out);
}

bool ReadNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// "B4" -> row 4, column 2.
bool ReadCellName(const std::string& name, int32_t* row, int32_t* column) {
    size_t i = 0;
    int64_t c = 0;
    while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z' && i < 3) c = c * 26 + (name[i++] - 'A' + 1);
    if (i == 0) return false;
    size_t digits = i;
    int64_t r = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 8) r = r * 10 + (name[i++] - '0');
    if (i == digits || i != name.size()) return false;
    if (r < 1 || r > kWorkbookMaxRow || c < 1 || c > kWorkbookMaxColumn) return false;
    *row = static_cast<int32_t>(r);
    *column = static_cast<int32_t>(c);
    return true;
}

std::string BuiltInFormat(int32_t id) {
    static const std::map<int32_t, std::string> formats = {
        {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"},
        {14, "m/d/yyyy"}, {49, "@"}};
    auto it = formats.find(id);
    return it == formats.end() ? std::string() : it->second;
}

struct Parts {
    std::vector<std::string> sharedStrings;
    std::vector<std::string> styleFormats;  // by cell style index
    std::vector<int32_t> styleFonts;        // by cell style index: the font's index
    std::vector<WorkbookFont> fonts;
};

// "FF0000FF" (alpha, red, green, blue) -> 0x0000FF.
uint32_t ReadRgb(const std::string& argb) {
    if (argb.size() != 8) return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(argb.c_str(), &end, 16);
    return end && *end == '\0' ? static_cast<uint32_t>(value & 0xFFFFFF) : 0;
}

WorkbookFont ReadFont(const xmlNode* font) {
    WorkbookFont out;
    out.name = Utf8ToCodePage(Attribute(Child(font, "name") ? Child(font, "name") : font, "val"));
    if (const xmlNode* size = Child(font, "sz")) {
        double points = 0;
        if (ReadNumber(Attribute(size, "val"), &points) && points > 0 && points < 1000) out.points = points;
    }
    out.bold = Child(font, "b") != nullptr;
    out.italic = Child(font, "i") != nullptr;
    out.underline = Child(font, "u") != nullptr;
    if (const xmlNode* colour = Child(font, "color")) out.rgb = ReadRgb(Attribute(colour, "rgb"));
    return out;
}

int32_t ReadSharedStrings(zip_t* archive, Parts* parts) {
    std::string bytes;
    bool missing = false;
    if (!ReadPart(archive, "xl/sharedStrings.xml", &bytes, &missing)) {
        return missing ? workbook_error::None : workbook_error::Damaged;
    }
    XmlDocument document = ParsePart(bytes);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!Named(root, "sst")) return workbook_error::Damaged;
    for (const xmlNode* item = root->children; item; item = item->next) {
        if (Named(item, "si")) parts->sharedStrings.push_back(Utf8ToCodePage(StringItem(item)));
    }
    return workbook_error::None;
}

int32_t ReadStyles(zip_t* archive, Parts* parts) {
    std::string bytes;
    bool missing = false;
    if (!ReadPart(archive, "xl/styles.xml", &bytes, &missing)) {
        return missing ? workbook_error::None : workbook_error::Damaged;
    }
    XmlDocument document = ParsePart(bytes);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!Named(root, "styleSheet")) return workbook_error::Damaged;
    std::map<int32_t, std::string> custom;
    if (const xmlNode* numFmts = Child(root, "numFmts")) {
        for (const xmlNode* f = numFmts->children; f; f = f->next) {
            if (Named(f, "numFmt")) custom[std::atoi(Attribute(f, "numFmtId").c_str())] = Utf8ToCodePage(Attribute(f, "formatCode"));
        }
    }
    if (const xmlNode* fonts = Child(root, "fonts")) {
        for (const xmlNode* font = fonts->children; font; font = font->next)
            if (Named(font, "font")) parts->fonts.push_back(ReadFont(font));
    }
    if (const xmlNode* xfs = Child(root, "cellXfs")) {
        for (const xmlNode* xf = xfs->children; xf; xf = xf->next) {
            if (!Named(xf, "xf")) continue;
            int32_t id = std::atoi(Attribute(xf, "numFmtId").c_str());
            auto it = custom.find(id);
            parts->styleFormats.push_back(it != custom.end() ? it->second : BuiltInFormat(id));
            const long font = std::strtol(Attribute(xf, "fontId").c_str(), nullptr, 10);
            if (font < 0 || static_cast<size_t>(font) >= std::max<size_t>(parts->fonts.size(), 1))
                return workbook_error::Damaged;
            parts->styleFonts.push_back(static_cast<int32_t>(font));
        }
    }
    return workbook_error::None;
}

int32_t ReadSheet(zip_t* archive, const std::string& partName, const Parts& parts, Workbook::Sheet* sheet) {
    std::string bytes;
    bool missing = false;
    if (!ReadPart(archive, partName, &bytes, &missing)) return workbook_error::Damaged;
    XmlDocument document = ParsePart(bytes);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!Named(root, "worksheet")) return workbook_error::Damaged;
    if (const xmlNode* columns = Child(root, "cols")) {
        for (const xmlNode* col = columns->children; col; col = col->next) {
            if (!Named(col, "col")) continue;
            const long first = std::strtol(Attribute(col, "min").c_str(), nullptr, 10);
            const long last = std::strtol(Attribute(col, "max").c_str(), nullptr, 10);
            double width = 0;
            if (first < 1 || last < first || last > kWorkbookMaxColumn) return workbook_error::Damaged;
            if (!ReadNumber(Attribute(col, "width"), &width) || width < 0 || width > 255) continue;
            for (long c = first; c <= last; ++c) sheet->columnWidths[static_cast<int32_t>(c)] = width;
        }
    }
    const xmlNode* data = Child(root, "sheetData");
    int32_t rowNumber = 0;
    for (const xmlNode* row = data ? data->children : nullptr; row; row = row->next) {
        if (!Named(row, "row")) continue;
        if (HasAttribute(row, "r")) {
            int32_t r = std::atoi(Attribute(row, "r").c_str());
            if (r < 1 || r > kWorkbookMaxRow) return workbook_error::Damaged;
            rowNumber = r;
        } else {
            ++rowNumber;
        }
        if (rowNumber > kWorkbookMaxRow) return workbook_error::Damaged;
        int32_t columnNumber = 0;
        for (const xmlNode* c = row->children; c; c = c->next) {
            if (!Named(c, "c")) continue;
            int32_t r = rowNumber, col = columnNumber + 1;
            if (HasAttribute(c, "r") && !ReadCellName(Attribute(c, "r"), &r, &col)) return workbook_error::Damaged;
            if (col > kWorkbookMaxColumn) return workbook_error::Damaged;
            columnNumber = col;
            WorkbookCell cell;
            if (HasAttribute(c, "s")) {
                long style = std::strtol(Attribute(c, "s").c_str(), nullptr, 10);
                if (style < 0 || static_cast<size_t>(style) > parts.styleFormats.size() + 1) return workbook_error::Damaged;
                if (static_cast<size_t>(style) < parts.styleFormats.size()) cell.format = parts.styleFormats[static_cast<size_t>(style)];
                // Font 0 is the workbook's default: only other fonts belong to the cell.
                if (static_cast<size_t>(style) < parts.styleFonts.size() && parts.styleFonts[static_cast<size_t>(style)] > 0 &&
                    static_cast<size_t>(parts.styleFonts[static_cast<size_t>(style)]) < parts.fonts.size()) {
                    cell.hasFont = true;
                    cell.font = parts.fonts[static_cast<size_t>(parts.styleFonts[static_cast<size_t>(style)])];
                }
            }
            const std::string type = Attribute(c, "t");
            const xmlNode* formula = Child(c, "f");
            const std::string value = Content(Child(c, "v"));
            double number = 0;
            if (formula && !Content(formula).empty()) {
                cell.entry = "=" + Utf8ToCodePage(Content(formula));
                if (ReadNumber(value, &number)) cell.number = number;
            } else if (type == "s") {
                char* end = nullptr;
                long index = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || index < 0 || static_cast<size_t>(index) >= parts.sharedStrings.size()) {
                    return workbook_error::Damaged;
                }
                cell.entry = parts.sharedStrings[static_cast<size_t>(index)];
            } else if (type == "inlineStr") {
                const xmlNode* inlineString = Child(c, "is");
                cell.entry = inlineString ? Utf8ToCodePage(StringItem(inlineString)) : std::string();
            } else if (type == "str" || type == "e") {
                cell.entry = Utf8ToCodePage(value);
            } else if (!value.empty()) {
                if (!ReadNumber(value, &number)) return workbook_error::Damaged;
                cell.isNumber = true;
                cell.number = number;
                cell.entry = WorkbookNumberText(number);
            }
            if (cell.entry.empty() && cell.format.empty() && !cell.hasFont) continue;
            sheet->rows[r][col] = std::move(cell);
        }
    }
    return workbook_error::None;
}

// "worksheets/sheet1.xml" or "/xl/worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml".
std::string SheetPartName(const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    return "xl/" + target;
}

}  // namespace

int32_t Workbook::readBytes(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return workbook_error::CannotOpen;
    }
    zip_t* opened = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!opened) {
        int code = zip_error_code_zip(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return code == ZIP_ER_NOZIP ? workbook_error::NotAWorkbook : workbook_error::Damaged;
    }
    zip_error_fini(&error);
    std::unique_ptr<zip_t, ZipCloser> archive(opened);

    std::string workbookBytes;
    bool missing = false;
    if (!ReadPart(archive.get(), "xl/workbook.xml", &workbookBytes, &missing)) {
        return missing ? workbook_error::NotAWorkbook : workbook_error::Damaged;
    }
    XmlDocument workbookDocument = ParsePart(workbookBytes);
    const xmlNode* root = workbookDocument ? xmlDocGetRootElement(workbookDocument.get()) : nullptr;
    if (!Named(root, "workbook")) return workbook_error::NotAWorkbook;

    std::map<std::string, std::string> targets;  // relationship id -> part
    std::string relsBytes;
    if (!ReadPart(archive.get(), "xl/_rels/workbook.xml.rels", &relsBytes, &missing)) return workbook_error::Damaged;
    XmlDocument relsDocument = ParsePart(relsBytes);
    const xmlNode* relsRoot = relsDocument ? xmlDocGetRootElement(relsDocument.get()) : nullptr;
    if (!Named(relsRoot, "Relationships")) return workbook_error::Damaged;
    for (const xmlNode* rel = relsRoot->children; rel; rel = rel->next) {
        if (Named(rel, "Relationship")) targets[Attribute(rel, "Id")] = SheetPartName(Attribute(rel, "Target"));
    }

    Parts parts;
    if (int32_t code = ReadSharedStrings(archive.get(), &parts)) return code;
    if (int32_t code = ReadStyles(archive.get(), &parts)) return code;

    std::vector<Sheet> read;
    const xmlNode* sheetList = Child(root, "sheets");
    for (const xmlNode* entry = sheetList ? sheetList->children : nullptr; entry; entry = entry->next) {
        if (!Named(entry, "sheet")) continue;
        if (read.size() >= 255) return workbook_error::Damaged;
        std::string relation;
        for (const xmlAttr* attr = entry->properties; attr; attr = attr->next) {
            if (std::strcmp(reinterpret_cast<const char*>(attr->name), "id") == 0 && attr->children && attr->children->content) {
                relation = reinterpret_cast<const char*>(attr->children->content);
            }
        }
        auto target = targets.find(relation);
        if (target == targets.end()) return workbook_error::Damaged;
        Sheet sheet;
        sheet.name = Utf8ToCodePage(Attribute(entry, "name"));
        if (int32_t code = ReadSheet(archive.get(), target->second, parts, &sheet)) return code;
        read.push_back(std::move(sheet));
    }
    if (read.empty()) return workbook_error::Damaged;
    int32_t active = 1;
    if (const xmlNode* views = Child(root, "bookViews")) {
        if (const xmlNode* view = Child(views, "workbookView")) {
            int32_t tab = std::atoi(Attribute(view, "activeTab").c_str());
            if (tab >= 0 && tab < static_cast<int32_t>(read.size())) active = tab + 1;
        }
    }
    sheets_ = std::move(read);
    current_ = active;
    changed();
    return workbook_error::None;
}

int32_t Workbook::read(const std::string& path) {
    if (path.empty()) return workbook_error::BadArgument;
    std::ifstream file(MapWindowsPath(path), std::ios::binary);
    if (!file) return workbook_error::CannotOpen;
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    if (size < 0 || static_cast<size_t>(size) > kMaxWorkbookFile) return workbook_error::CannotOpen;
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !file.read(bytes.data(), size)) return workbook_error::CannotOpen;
    return readBytes(bytes);
}
