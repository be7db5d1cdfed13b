// pxtable_writer <table.db> [password]: writes a Paradox table through pxlib, a writer of the format
// that is not ours, for the import's tests to read. One column of each type the library writes
// without a blob file; three rows: values, every value blank, and zeros and falses (which are not
// blanks in the format). With a password the table is written encrypted.
// The library's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct ColumnSpec {
    const char* name;
    char type;
    int length;
};

constexpr ColumnSpec kColumns[] = {
    {"Name", pxfAlpha, 12},     {"Day", pxfDate, 4},          {"Small", pxfShort, 2}, {"Count", pxfLong, 4},
    {"Cost", pxfCurrency, 8},   {"Rate", pxfNumber, 8},       {"Done", pxfLogical, 1}, {"At", pxfTime, 4},
    {"Stamp", pxfTimestamp, 8}, {"Id", pxfAutoInc, 4},        {"Raw", pxfBytes, 6},
};
constexpr int kColumnCount = static_cast<int>(sizeof kColumns / sizeof kColumns[0]);

pxval_t* Text(char* text) {
    auto* v = new pxval_t{};
    v->type = pxfAlpha;
    v->value.str.val = text;
    v->value.str.len = static_cast<int>(std::strlen(text));
    return v;
}
pxval_t* Whole(char type, long n) {
    auto* v = new pxval_t{};
    v->type = type;
    v->value.lval = n;
    return v;
}
pxval_t* Real(char type, double d) {
    auto* v = new pxval_t{};
    v->type = type;
    v->value.dval = d;
    return v;
}
pxval_t* Blank(char type) {
    auto* v = new pxval_t{};
    v->isnull = 1;
    v->type = type;
    return v;
}
// pxlib's own makers give dates, times and time stamps as the format counts them; copied out so
// that every value of a row is freed alike.
pxval_t* Made(pxdoc_t* doc, pxval_t* made) {
    auto* v = new pxval_t(*made);
    doc->free(doc, made);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pxtable_writer table.db [password]\n");
        return 2;
    }
    PX_boot();
    pxdoc_t* doc = PX_new();
    // pxlib takes the field list and frees it with the document.
    auto* fields = static_cast<pxfield_t*>(std::calloc(kColumnCount, sizeof(pxfield_t)));
    for (int i = 0; i < kColumnCount; ++i) {
        fields[i].px_fname = strdup(kColumns[i].name);
        fields[i].px_ftype = kColumns[i].type;
        fields[i].px_flen = kColumns[i].length;
    }
    if (PX_create_file(doc, fields, kColumnCount, argv[1], pxfFileTypNonIndexDB) < 0) {
        std::fprintf(stderr, "pxtable_writer: cannot create %s\n", argv[1]);
        return 1;
    }
    if (argc > 2 && PX_set_parameter(doc, "password", argv[2]) < 0) return 1;
    char check[] = "Check", zero[] = "Zero", raw[] = "ab";
    std::vector<std::vector<pxval_t*>> rows = {
        {Text(check), Made(doc, PX_make_date(doc, 2024, 1, 31)), Whole(pxfShort, -3), Whole(pxfLong, 70000),
         Real(pxfCurrency, 19.99), Real(pxfNumber, -2.75), Whole(pxfLogical, 1), Made(doc, PX_make_time(doc, 1, 2, 3)),
         Made(doc, PX_make_timestamp(doc, 2024, 1, 31, 1, 2, 3)), Whole(pxfAutoInc, 5), Text(raw)},
        {},
        {Text(zero), Made(doc, PX_make_date(doc, 1999, 12, 31)), Whole(pxfShort, 0), Whole(pxfLong, 0),
         Real(pxfCurrency, 0.0), Real(pxfNumber, 0.0), Whole(pxfLogical, 0), Made(doc, PX_make_time(doc, 0, 0, 0)),
         Made(doc, PX_make_timestamp(doc, 1999, 12, 31, 23, 59, 59)), Whole(pxfAutoInc, 6), Text(raw)},
    };
    for (int i = 0; i < kColumnCount; ++i) rows[1].push_back(Blank(kColumns[i].type));
    rows[0][10]->type = rows[2][10]->type = pxfBytes;
    int status = 0;
    for (auto& row : rows) {
        if (PX_insert_record(doc, row.data()) < 0) status = 1;
        for (pxval_t* v : row) delete v;
    }
    PX_close(doc);
    PX_delete(doc);
    PX_shutdown();
    return status;
}
