// Reads ".xlsx" workbooks over libzip and libxml2: the sheets named in the workbook part, their
// cells (shared and inline strings, numbers, booleans, errors, formulas) and the number formats of
// the cell styles. Anything else in the archive is ignored. A file that is not such a workbook, or
// one with a damaged or out-of-range part, is refused and the workbook stays as it was.
//
// Each part is inflated as it is parsed, through libxml2's streaming reader, so that no part is
// held whole nor built into a document tree; each part is read at most once, and a read that
// passes the bounds below is refused as too large. The start tags of each part are checked against
// the bounds of received XML as they are inflated, before the parser sees them.
#include "platform/formgrid/workbook.h"

#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/xmlbounds/xml_bounds.h"

#include <libxml/xmlreader.h>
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
#include <numeric>
#include <set>
#include <unordered_map>

namespace {

constexpr size_t kMaxWorkbookFile = size_t{256} << 20;
constexpr zip_uint64_t kMaxPart = zip_uint64_t{128} << 20;

// Bounds of one read. The workbooks the suite writes and reads (reports, result tables, the grid's
// files of at most a million rows of few columns) come to a few hundred thousand cells in some tens
// of MB of XML; the bounds lie well above that, and well below what would hold the program for
// minutes or take gigabytes (a small archive can inflate a thousandfold):
// - the bytes of all parts read, as inflated: twice the largest archive the reader opens;
constexpr uint64_t kMaxInflatedBytes = uint64_t{512} << 20;
// - the cell elements of all sheets, each counted (also one that repeats an earlier cell);
constexpr int64_t kMaxCells = 2000000;
// - the nodes of all parts, cells or not, each counted likewise: an element with each of its
//   attributes, a text, a comment, a processing instruction, a CDATA section (an element's end is
//   the element's own). They are counted as each part's text is inflated, before the parser makes
//   them: the streaming parser makes comments and processing instructions far ahead of the node
//   it gives (all of a part of them, and gigabytes), and keeps them (some 160 bytes each) until the
//   part ends, so they count as kRetainedNodeWeight nodes each (each costs it as much as some ten
//   elements). A small archive inflating to a part of millions of nodes that are no cell would
//   otherwise hold the reader for a minute. The bound is what a sound workbook of kMaxCells cells
//   holds at most: a cell of the suite's with its value is four to six nodes, one with a style, a
//   type, a formula and its value eight; a shared string of its own three more; its row's share
//   (a row of its number and span is three nodes, and a sheet has at most 1,048,576 rows) at most
//   two. The worst shapes under it take some seconds (see workbook_reader_bench);
constexpr int64_t kNodesOfASoundCell = 13;
constexpr int64_t kMaxNodes = kMaxCells * kNodesOfASoundCell;  // 26,000,000
constexpr int64_t kRetainedNodeWeight = 16;
// - what the kept cells, strings, styles and widths take, estimated: about 2,000,000 cells of
//   short texts, with room for long ones.
constexpr uint64_t kMaxHeldBytes = uint64_t{1} << 30;
// A sheet list longer than the file format allows is refused at its 256th sheet.
constexpr size_t kMaxSheets = 255;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// What a read has taken so far against the bounds.
struct ReadBudget {
    uint64_t inflated = 0;
    int64_t cells = 0;
    int64_t nodes = 0;
    uint64_t held = 0;
    bool exceeded = false;

    bool node(int64_t count) {
        nodes += count;
        if (nodes > kMaxNodes) exceeded = true;
        return !exceeded;
    }
    bool inflate(uint64_t bytes) {
        inflated += bytes;
        if (inflated > kMaxInflatedBytes) exceeded = true;
        return !exceeded;
    }
    bool cell() {
        if (++cells > kMaxCells) exceeded = true;
        return !exceeded;
    }
    bool hold(uint64_t bytes) {
        held += bytes;
        if (held > kMaxHeldBytes) exceeded = true;
        return !exceeded;
    }
    void release(uint64_t bytes) { held -= std::min(held, bytes); }
};

// The estimated memory of a kept text, map entry or cell.
constexpr uint64_t kEntryOverhead = 64;
uint64_t TextCost(const std::string& text) { return sizeof(std::string) + text.size(); }
uint64_t CellCost(const WorkbookCell& cell) {
    return sizeof(WorkbookCell) + kEntryOverhead + cell.entry.size() + cell.format.size() + cell.font.name.size();
}

// The archive's parts, each read at most once, and the budget of the read.
struct WorkbookArchive {
    zip_t* zip = nullptr;
    ReadBudget budget;
    std::set<zip_uint64_t> partsRead;
    std::unordered_map<std::string, zip_int64_t> entries;  // folded name -> index
    bool listed = false;

    static std::string Folded(std::string name) {
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name;
    }

    // The part's index in the archive, -1 when there is none. Names are compared without regard to
    // the case of ASCII letters, the first entry of a name counting; the names are listed once,
    // since libzip looks such a name up entry by entry.
    zip_int64_t locate(const std::string& name) {
        if (!listed) {
            listed = true;
            const zip_int64_t count = zip_get_num_entries(zip, 0);
            for (zip_int64_t i = 0; i < count; ++i) {
                const char* entry = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
                if (!entry) continue;
                const std::string folded = Folded(entry);
                if (!budget.hold(TextCost(folded) + kEntryOverhead)) break;
                entries.emplace(folded, i);
            }
        }
        auto found = entries.find(Folded(name));
        return found == entries.end() ? -1 : found->second;
    }
    // The inflated size the archive states for the part (0 when it states none).
    zip_uint64_t statedSize(zip_int64_t index) const {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return 0;
        return (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    }
};

// One part parsed as it is inflated. Elements are walked depth first: a step that takes an
// element either leaves the stream on its start, or takes it whole (text, children, skip), ending
// on its last node.
class PartStream {
public:
    enum class Open { Ok, Missing, Unreadable };

    PartStream(WorkbookArchive& archive, const std::string& name) : archive_(archive) {
        const zip_int64_t index = archive.locate(name);
        if (index < 0) {
            open_ = Open::Missing;
            return;
        }
        open_ = Open::Unreadable;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxPart)
            return;
        // A part is read once: two sheets naming one part is not a workbook any writer makes.
        if (!archive.partsRead.insert(static_cast<zip_uint64_t>(index)).second) return;
        stated_ = stat.size;
        file_ = zip_fopen_index(archive.zip, static_cast<zip_uint64_t>(index), 0);
        if (!file_) return;
        reader_ = xmlReaderForIO(ReadChunk, nullptr, this, nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (reader_) open_ = Open::Ok;
    }
    ~PartStream() {
        if (reader_) xmlFreeTextReader(reader_);
        if (file_) zip_fclose(file_);
    }
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    Open opened() const { return open_; }

    // Moves to the root element; false when there is none or the part is not well formed.
    bool root(const char* name) {
        while (next()) {
            if (type_ == XML_READER_TYPE_ELEMENT) return is(name);
        }
        return false;
    }
    // Reads the rest of the part (which must be well formed to its end, as a whole part's parse
    // requires) and answers None, TooLarge past a bound, Damaged when the archive could not give
    // the part as stated, else `malformed` when it was not well formed or `valid` is false.
    int32_t finish(bool valid, int32_t malformed) {
        if (valid)
            while (next()) {
            }
        if (archive_.budget.exceeded) return workbook_error::TooLarge;
        if (broken_) return workbook_error::Damaged;
        if (!valid || failed_) return malformed;
        // The archive gives no more than it states, and must give all of it.
        char rest[4096];
        for (zip_int64_t got; (got = zip_fread(file_, rest, sizeof rest)) != 0;) {
            if (got < 0) return workbook_error::Damaged;
            inflated_ += static_cast<zip_uint64_t>(got);
            if (inflated_ > stated_ || !archive_.budget.inflate(static_cast<uint64_t>(got)))
                return archive_.budget.exceeded ? workbook_error::TooLarge : workbook_error::Damaged;
        }
        return inflated_ == stated_ ? workbook_error::None : workbook_error::Damaged;
    }

    bool is(const char* name) const {
        if (type_ != XML_READER_TYPE_ELEMENT) return false;
        const xmlChar* local = xmlTextReaderConstLocalName(reader_);
        return local && std::strcmp(reinterpret_cast<const char*>(local), name) == 0;
    }
    // The value of the element's first attribute of that local name (the last one with `last`);
    // namespace declarations are not attributes.
    std::string attribute(const char* name, bool last = false) { return findAttribute(name, last).second; }
    bool hasAttribute(const char* name) { return findAttribute(name, false).first; }
    // Calls `take` with the local name and value of each attribute of the element in order.
    template <typename Take>
    void attributes(const Take& take) {
        if (xmlTextReaderHasAttributes(reader_) != 1 || xmlTextReaderMoveToFirstAttribute(reader_) != 1) return;
        do {
            if (xmlTextReaderIsNamespaceDecl(reader_) == 1) continue;
            const xmlChar* local = xmlTextReaderConstLocalName(reader_);
            const xmlChar* value = xmlTextReaderConstValue(reader_);
            if (local) take(reinterpret_cast<const char*>(local), value ? reinterpret_cast<const char*>(value) : "");
        } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
        xmlTextReaderMoveToElement(reader_);
    }

    // The text of the element and of everything in it.
    std::string text() {
        std::string out;
        if (xmlTextReaderIsEmptyElement(reader_) == 1) return out;
        const int depth = depth_;
        while (next()) {
            if (type_ == XML_READER_TYPE_END_ELEMENT && depth_ == depth) break;
            if (type_ == XML_READER_TYPE_TEXT || type_ == XML_READER_TYPE_CDATA ||
                type_ == XML_READER_TYPE_WHITESPACE || type_ == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
                if (const xmlChar* value = xmlTextReaderConstValue(reader_)) out += reinterpret_cast<const char*>(value);
            }
        }
        return out;
    }
    void skip() {
        if (xmlTextReaderIsEmptyElement(reader_) == 1) return;
        const int depth = depth_;
        while (next())
            if (type_ == XML_READER_TYPE_END_ELEMENT && depth_ == depth) break;
    }
    // Calls `child` on each child element, which answers false to stop the walk; false when it
    // stopped or the part ended early.
    template <typename Child>
    bool children(const Child& child) {
        if (xmlTextReaderIsEmptyElement(reader_) == 1) return true;
        const int depth = depth_;
        while (next()) {
            if (type_ == XML_READER_TYPE_END_ELEMENT && depth_ == depth) return true;
            if (type_ != XML_READER_TYPE_ELEMENT) continue;
            const uint64_t before = steps_;
            if (!child()) return false;
            if (steps_ == before) skip();
        }
        return false;
    }

private:
    static int ReadChunk(void* context, char* buffer, int length) {
        auto* stream = static_cast<PartStream*>(context);
        const zip_int64_t got = zip_fread(stream->file_, buffer, static_cast<zip_uint64_t>(std::max(length, 0)));
        if (got < 0) {
            stream->broken_ = true;
            return -1;
        }
        stream->inflated_ += static_cast<zip_uint64_t>(got);
        if (stream->inflated_ > stream->stated_) {
            stream->broken_ = true;
            return -1;
        }
        if (!stream->archive_.budget.inflate(static_cast<uint64_t>(got))) return -1;
        if (!stream->Bounded(buffer, static_cast<size_t>(got))) return -1;
        return static_cast<int>(got);
    }

    // The start tags of what was inflated against their bounds (a passed bound is a part too
    // large); the part's layout is learnt from its first bytes, its declaration among them. A part
    // whose declared encoding reads its bytes otherwise than UTF-8 or UTF-16 is no workbook's.
    bool Bounded(const char* bytes, size_t size) {
        constexpr size_t kStartBytes = 256;
        if (!scanner_) {
            start_.append(bytes, size);
            if (start_.size() < kStartBytes && inflated_ < stated_) return true;
            const xml_bounds::Layout layout = xml_bounds::LayoutOf(start_);
            if (!layout.plain) {
                failed_ = true;
                return false;
            }
            scanner_ = std::make_unique<xml_bounds::StartTagScanner>(layout.unit, layout.bigEndian);
            std::string start;
            start.swap(start_);
            return Feed(start.data(), start.size());
        }
        return Feed(bytes, size);
    }
    bool Feed(const char* bytes, size_t size) {
        if (!scanner_->Feed(bytes, size)) {
            archive_.budget.exceeded = true;
            return false;
        }
        const xml_bounds::StartTagScanner::Nodes& made = scanner_->nodes();
        const int64_t nodes = static_cast<int64_t>(made.elements + made.attributes + made.texts + made.sections) +
                              kRetainedNodeWeight * static_cast<int64_t>(made.comments + made.instructions);
        const int64_t added = nodes - counted_;
        counted_ = nodes;
        return archive_.budget.node(added);
    }

    bool next() {
        // Past a bound nothing more is read: the read is refused as too large.
        if (failed_ || archive_.budget.exceeded) return false;
        const int result = xmlTextReaderRead(reader_);
        if (result != 1) {
            failed_ = result < 0;
            return false;
        }
        ++steps_;
        type_ = xmlTextReaderNodeType(reader_);
        depth_ = xmlTextReaderDepth(reader_);
        // Document type declarations have no place in a workbook part (and could expand entities).
        if (type_ == XML_READER_TYPE_DOCUMENT_TYPE) {
            failed_ = true;
            return false;
        }
        return true;
    }

    std::pair<bool, std::string> findAttribute(const char* name, bool last) {
        std::pair<bool, std::string> found{false, {}};
        attributes([&](const char* attribute, const char* value) {
            if ((last || !found.first) && std::strcmp(attribute, name) == 0) found = {true, value};
        });
        return found;
    }

    WorkbookArchive& archive_;
    Open open_ = Open::Missing;
    zip_file_t* file_ = nullptr;
    xmlTextReaderPtr reader_ = nullptr;
    std::unique_ptr<xml_bounds::StartTagScanner> scanner_;
    std::string start_;  // the first bytes, until they show the part's layout
    int64_t counted_ = 0;  // the part's nodes counted against the budget
    zip_uint64_t stated_ = 0;
    zip_uint64_t inflated_ = 0;
    uint64_t steps_ = 0;
    int type_ = 0;
    int depth_ = 0;
    bool broken_ = false;  // the archive could not give the part as stated
    bool failed_ = false;  // not well formed, or a document type declaration
};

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

// A string item: its own <t>, or the first <t> of each run.
std::string StringItem(PartStream& stream) {
    std::string out;
    stream.children([&] {
        if (stream.is("t")) {
            out += stream.text();
        } else if (stream.is("r")) {
            bool first = true;
            stream.children([&] {
                if (first && stream.is("t")) {
                    out += stream.text();
                    first = false;
                }
                return true;
            });
        }
        return true;
    });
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

// A font: the "val" of its first <name> (else its own), its first <sz> and <color>, and whether
// it is bold, italic or underlined.
WorkbookFont ReadFont(PartStream& stream) {
    WorkbookFont out;
    const std::string ownName = stream.attribute("val");
    bool named = false, sized = false, coloured = false;
    std::string name;
    stream.children([&] {
        if (!named && stream.is("name")) {
            named = true;
            name = stream.attribute("val");
        } else if (!sized && stream.is("sz")) {
            sized = true;
            double points = 0;
            if (ReadNumber(stream.attribute("val"), &points) && points > 0 && points < 1000) out.points = points;
        } else if (stream.is("b")) {
            out.bold = true;
        } else if (stream.is("i")) {
            out.italic = true;
        } else if (stream.is("u")) {
            out.underline = true;
        } else if (!coloured && stream.is("color")) {
            coloured = true;
            out.rgb = ReadRgb(stream.attribute("rgb"));
        }
        return true;
    });
    out.name = Utf8ToCodePage(named ? name : ownName);
    return out;
}

int32_t ReadSharedStrings(WorkbookArchive& archive, Parts* parts) {
    PartStream stream(archive, "xl/sharedStrings.xml");
    if (stream.opened() != PartStream::Open::Ok) {
        return stream.opened() == PartStream::Open::Missing ? workbook_error::None : workbook_error::Damaged;
    }
    const bool valid = stream.root("sst") && stream.children([&] {
        if (!stream.is("si")) return true;
        parts->sharedStrings.push_back(Utf8ToCodePage(StringItem(stream)));
        return archive.budget.hold(TextCost(parts->sharedStrings.back()));
    });
    return stream.finish(valid, workbook_error::Damaged);
}

int32_t ReadStyles(WorkbookArchive& archive, Parts* parts) {
    PartStream stream(archive, "xl/styles.xml");
    if (stream.opened() != PartStream::Open::Ok) {
        return stream.opened() == PartStream::Open::Missing ? workbook_error::None : workbook_error::Damaged;
    }
    // The first <numFmts>, <fonts> and <cellXfs> count, in whatever order; the cell styles are
    // resolved once all three are read.
    std::map<int32_t, std::string> custom;
    std::vector<std::pair<int32_t, long>> styles;  // number format id, font index
    bool formatsSeen = false, fontsSeen = false, stylesSeen = false;
    const bool valid = stream.root("styleSheet") && stream.children([&] {
        if (!formatsSeen && stream.is("numFmts")) {
            formatsSeen = true;
            return stream.children([&] {
                if (!stream.is("numFmt")) return true;
                std::string& format = custom[std::atoi(stream.attribute("numFmtId").c_str())];
                format = Utf8ToCodePage(stream.attribute("formatCode"));
                return archive.budget.hold(TextCost(format) + kEntryOverhead);
            });
        }
        if (!fontsSeen && stream.is("fonts")) {
            fontsSeen = true;
            return stream.children([&] {
                if (!stream.is("font")) return true;
                parts->fonts.push_back(ReadFont(stream));
                return archive.budget.hold(sizeof(WorkbookFont) + parts->fonts.back().name.size());
            });
        }
        if (!stylesSeen && stream.is("cellXfs")) {
            stylesSeen = true;
            return stream.children([&] {
                if (!stream.is("xf")) return true;
                styles.emplace_back(std::atoi(stream.attribute("numFmtId").c_str()),
                                    std::strtol(stream.attribute("fontId").c_str(), nullptr, 10));
                return archive.budget.hold(sizeof(styles.back()));
            });
        }
        return true;
    });
    if (int32_t code = stream.finish(valid, workbook_error::Damaged)) return code;
    for (const auto& [id, font] : styles) {
        auto it = custom.find(id);
        parts->styleFormats.push_back(it != custom.end() ? it->second : BuiltInFormat(id));
        if (font < 0 || static_cast<size_t>(font) >= std::max<size_t>(parts->fonts.size(), 1)) return workbook_error::Damaged;
        parts->styleFonts.push_back(static_cast<int32_t>(font));
        if (!archive.budget.hold(TextCost(parts->styleFormats.back()) + sizeof(int32_t))) return workbook_error::TooLarge;
    }
    return workbook_error::None;
}

// A <col> range of columns and its width; later ranges win where they overlap earlier ones.
struct ColumnRange {
    int32_t first;
    int32_t last;
    double width;
};

// Every column of the ranges gets the width of the last range that covers it, each column set
// once however many ranges cover it.
void SetColumnWidths(const std::vector<ColumnRange>& ranges, std::map<int32_t, double>* widths) {
    if (ranges.empty()) return;
    // nextFree[c]: the first column from c on that no later range has set.
    std::vector<int32_t> nextFree(static_cast<size_t>(kWorkbookMaxColumn) + 2);
    std::iota(nextFree.begin(), nextFree.end(), 0);
    auto freeFrom = [&](int32_t c) {
        int32_t root = c;
        while (nextFree[static_cast<size_t>(root)] != root) root = nextFree[static_cast<size_t>(root)];
        while (nextFree[static_cast<size_t>(c)] != root) {
            const int32_t after = nextFree[static_cast<size_t>(c)];
            nextFree[static_cast<size_t>(c)] = root;
            c = after;
        }
        return root;
    };
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        for (int32_t c = freeFrom(range->first); c <= range->last; c = freeFrom(c)) {
            (*widths)[c] = range->width;
            nextFree[static_cast<size_t>(c)] = c + 1;
        }
    }
}

int32_t ReadSheet(WorkbookArchive& archive, const std::string& partName, const Parts& parts, Workbook::Sheet* sheet) {
    PartStream stream(archive, partName);
    if (stream.opened() != PartStream::Open::Ok) return workbook_error::Damaged;
    ReadBudget& budget = archive.budget;
    bool damaged = false;
    auto refuse = [&] {
        damaged = true;
        return false;
    };
    std::vector<ColumnRange> ranges;
    bool columnsSeen = false, dataSeen = false;
    int32_t rowNumber = 0;
    auto readCell = [&](int32_t columnNumber, int32_t* column) {
        if (!budget.cell()) return false;
        std::string name, styleText, type;
        bool named = false, styled = false, typed = false;
        stream.attributes([&](const char* attribute, const char* value) {
            if (!named && std::strcmp(attribute, "r") == 0) {
                named = true;
                name = value;
            } else if (!styled && std::strcmp(attribute, "s") == 0) {
                styled = true;
                styleText = value;
            } else if (!typed && std::strcmp(attribute, "t") == 0) {
                typed = true;
                type = value;
            }
        });
        int32_t r = rowNumber, col = columnNumber + 1;
        if (named && !ReadCellName(name, &r, &col)) return refuse();
        if (col > kWorkbookMaxColumn) return refuse();
        *column = col;
        WorkbookCell cell;
        if (styled) {
            const long style = std::strtol(styleText.c_str(), nullptr, 10);
            if (style < 0 || static_cast<size_t>(style) > parts.styleFormats.size() + 1) return refuse();
            if (static_cast<size_t>(style) < parts.styleFormats.size()) cell.format = parts.styleFormats[static_cast<size_t>(style)];
            // Font 0 is the workbook's default: only other fonts belong to the cell.
            if (static_cast<size_t>(style) < parts.styleFonts.size() && parts.styleFonts[static_cast<size_t>(style)] > 0 &&
                static_cast<size_t>(parts.styleFonts[static_cast<size_t>(style)]) < parts.fonts.size()) {
                cell.hasFont = true;
                cell.font = parts.fonts[static_cast<size_t>(parts.styleFonts[static_cast<size_t>(style)])];
            }
        }
        // The first <f>, <v> and <is> of the cell.
        bool hasFormula = false, hasValue = false, hasInline = false;
        std::string formula, value, inlineText;
        if (!stream.children([&] {
                if (!hasFormula && stream.is("f")) {
                    hasFormula = true;
                    formula = stream.text();
                } else if (!hasValue && stream.is("v")) {
                    hasValue = true;
                    value = stream.text();
                } else if (!hasInline && stream.is("is")) {
                    hasInline = true;
                    if (type == "inlineStr") inlineText = Utf8ToCodePage(StringItem(stream));
                }
                return true;
            }))
            return false;
        double number = 0;
        if (!formula.empty()) {
            cell.entry = "=" + Utf8ToCodePage(formula);
            if (ReadNumber(value, &number)) cell.number = number;
        } else if (type == "s") {
            char* end = nullptr;
            long index = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || index < 0 || static_cast<size_t>(index) >= parts.sharedStrings.size()) {
                return refuse();
            }
            cell.entry = parts.sharedStrings[static_cast<size_t>(index)];
        } else if (type == "inlineStr") {
            cell.entry = inlineText;
        } else if (type == "str" || type == "e") {
            cell.entry = Utf8ToCodePage(value);
        } else if (!value.empty()) {
            if (!ReadNumber(value, &number)) return refuse();
            cell.isNumber = true;
            cell.number = number;
            cell.entry = WorkbookNumberText(number);
        }
        if (cell.entry.empty() && cell.format.empty() && !cell.hasFont) return true;
        auto row = sheet->rows.find(r);
        if (row == sheet->rows.end()) {
            row = sheet->rows.emplace(r, std::map<int32_t, WorkbookCell>()).first;
            if (!budget.hold(sizeof(*row) + kEntryOverhead)) return false;
        }
        auto [kept, added] = row->second.try_emplace(col);
        if (!added) budget.release(CellCost(kept->second));
        kept->second = std::move(cell);
        return budget.hold(CellCost(kept->second));
    };
    const bool valid = stream.root("worksheet") && stream.children([&] {
        // A break's id names the row (column) after which a new page begins; ids out of the
        // sheet's range are passed over.
        if (stream.is("rowBreaks") || stream.is("colBreaks")) {
            const bool rows = stream.is("rowBreaks");
            std::set<int32_t>& breaks = rows ? sheet->rowBreaks : sheet->columnBreaks;
            const long last = rows ? kWorkbookMaxRow : kWorkbookMaxColumn;
            return stream.children([&] {
                if (!stream.is("brk")) return true;
                const long id = std::strtol(stream.attribute("id").c_str(), nullptr, 10);
                if (id < 1 || id >= last) return true;
                return !breaks.insert(static_cast<int32_t>(id + 1)).second || budget.hold(sizeof(int32_t) + kEntryOverhead);
            });
        }
        if (!columnsSeen && stream.is("cols")) {
            columnsSeen = true;
            return stream.children([&] {
                if (!stream.is("col")) return true;
                const long first = std::strtol(stream.attribute("min").c_str(), nullptr, 10);
                const long last = std::strtol(stream.attribute("max").c_str(), nullptr, 10);
                double width = 0;
                if (first < 1 || last < first || last > kWorkbookMaxColumn) return refuse();
                if (!ReadNumber(stream.attribute("width"), &width) || width < 0 || width > 255) return true;
                ranges.push_back({static_cast<int32_t>(first), static_cast<int32_t>(last), width});
                return budget.hold(sizeof(ColumnRange));
            });
        }
        if (!dataSeen && stream.is("sheetData")) {
            dataSeen = true;
            return stream.children([&] {
                if (!stream.is("row")) return true;
                if (stream.hasAttribute("r")) {
                    int32_t r = std::atoi(stream.attribute("r").c_str());
                    if (r < 1 || r > kWorkbookMaxRow) return refuse();
                    rowNumber = r;
                } else {
                    ++rowNumber;
                }
                if (rowNumber > kWorkbookMaxRow) return refuse();
                int32_t columnNumber = 0;
                return stream.children([&] { return !stream.is("c") || readCell(columnNumber, &columnNumber); });
            });
        }
        return true;
    });
    if (damaged) return workbook_error::Damaged;
    if (int32_t code = stream.finish(valid, workbook_error::Damaged)) return code;
    budget.release(ranges.size() * sizeof(ColumnRange));
    SetColumnWidths(ranges, &sheet->columnWidths);
    if (!budget.hold(sheet->columnWidths.size() * (sizeof(std::pair<int32_t, double>) + kEntryOverhead)))
        return workbook_error::TooLarge;
    return workbook_error::None;
}

// A print area's reference ("Sheet1!$A$2:$C$7", "'My sheet'!$B$3"): the range after the sheet's
// name; a reference of several ranges or one that does not read keeps the sheet without an area.
void ReadPrintArea(const std::string& reference, Workbook::Sheet* sheet) {
    std::string range = reference.substr(reference.rfind('!') == std::string::npos ? 0 : reference.rfind('!') + 1);
    if (range.find(',') != std::string::npos) return;
    range.erase(std::remove(range.begin(), range.end(), '$'), range.end());
    const size_t colon = range.find(':');
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!ReadCellName(range.substr(0, colon), &r1, &c1)) return;
    if (colon == std::string::npos) r2 = r1, c2 = c1;
    else if (!ReadCellName(range.substr(colon + 1), &r2, &c2)) return;
    if (r2 < r1 || c2 < c1 || c1 > kWorkbookMaxColumn || c2 > kWorkbookMaxColumn || r2 > kWorkbookMaxRow) return;
    sheet->printRow1 = r1, sheet->printColumn1 = c1, sheet->printRow2 = r2, sheet->printColumn2 = c2;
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
    WorkbookArchive parts;
    parts.zip = archive.get();
    parts.locate("");  // lists the archive's names
    if (parts.budget.exceeded) return workbook_error::TooLarge;

    // The workbook part: its sheets (name and relationship) and the active tab.
    struct SheetEntry {
        std::string name;
        std::string relation;
    };
    std::vector<SheetEntry> entries;
    std::string activeTab;
    std::map<long, std::string> printAreas;  // sheet index (from 0) -> its print area's reference
    {
        PartStream stream(parts, "xl/workbook.xml");
        if (stream.opened() != PartStream::Open::Ok)
            return stream.opened() == PartStream::Open::Missing ? workbook_error::NotAWorkbook : workbook_error::Damaged;
        bool sheetsSeen = false, viewsSeen = false;
        const bool valid = stream.root("workbook") && stream.children([&] {
            if (!sheetsSeen && stream.is("sheets")) {
                sheetsSeen = true;
                return stream.children([&] {
                    // One past the most a workbook holds is kept, to be refused below.
                    if (stream.is("sheet") && entries.size() <= kMaxSheets)
                        entries.push_back({stream.attribute("name"), stream.attribute("id", true)});
                    return true;
                });
            }
            if (stream.is("definedNames")) {
                return stream.children([&] {
                    if (stream.is("definedName") && stream.attribute("name") == "_xlnm.Print_Area" &&
                        stream.hasAttribute("localSheetId") && printAreas.size() <= kMaxSheets)
                        printAreas[std::strtol(stream.attribute("localSheetId").c_str(), nullptr, 10)] = stream.text();
                    return true;
                });
            }
            if (!viewsSeen && stream.is("bookViews")) {
                viewsSeen = true;
                bool first = true;
                return stream.children([&] {
                    if (first && stream.is("workbookView")) {
                        activeTab = stream.attribute("activeTab");
                        first = false;
                    }
                    return true;
                });
            }
            return true;
        });
        if (int32_t code = stream.finish(valid, workbook_error::NotAWorkbook)) return code;
    }

    // The relationships the sheets name: relationship id -> part.
    std::map<std::string, std::string> targets;
    {
        std::set<std::string> named;
        for (const SheetEntry& entry : entries) named.insert(entry.relation);
        PartStream stream(parts, "xl/_rels/workbook.xml.rels");
        if (stream.opened() != PartStream::Open::Ok) return workbook_error::Damaged;
        const bool valid = stream.root("Relationships") && stream.children([&] {
            if (!stream.is("Relationship")) return true;
            std::string id = stream.attribute("Id");
            if (named.count(id)) targets[id] = SheetPartName(stream.attribute("Target"));
            return true;
        });
        if (int32_t code = stream.finish(valid, workbook_error::Damaged)) return code;
    }

    // What the parts still to read state they inflate to, each sheet's part as often as it is
    // named, against the bound before any is read.
    uint64_t stated = parts.budget.inflated;
    for (const char* name : {"xl/sharedStrings.xml", "xl/styles.xml"}) stated += parts.statedSize(parts.locate(name));
    for (const SheetEntry& entry : entries) {
        auto target = targets.find(entry.relation);
        if (target != targets.end()) stated += parts.statedSize(parts.locate(target->second));
    }
    if (stated > kMaxInflatedBytes) return workbook_error::TooLarge;

    Parts styles;
    if (int32_t code = ReadSharedStrings(parts, &styles)) return code;
    if (int32_t code = ReadStyles(parts, &styles)) return code;

    std::vector<Sheet> read;
    for (const SheetEntry& entry : entries) {
        if (read.size() >= kMaxSheets) return workbook_error::Damaged;
        auto target = targets.find(entry.relation);
        if (target == targets.end()) return workbook_error::Damaged;
        Sheet sheet;
        sheet.name = Utf8ToCodePage(entry.name);
        if (int32_t code = ReadSheet(parts, target->second, styles, &sheet)) return code;
        const auto area = printAreas.find(static_cast<long>(read.size()));
        if (area != printAreas.end()) ReadPrintArea(area->second, &sheet);
        read.push_back(std::move(sheet));
    }
    if (read.empty()) return workbook_error::Damaged;
    int32_t active = 1;
    const int32_t tab = std::atoi(activeTab.c_str());
    if (tab >= 0 && tab < static_cast<int32_t>(read.size())) active = tab + 1;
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
