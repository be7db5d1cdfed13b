// pxtable_writer <table.db> [password]: writes a Paradox table through pxlib, a writer of the format
// that is not ours, for the import's tests to read. One column of each type the library writes
// without a blob file; three rows: values, every value blank, and zeros and falses (which are not
// blanks in the format). With a password the table is written encrypted.
// pxtable_writer --blobs <table.db> <table.mb>: a table of memo, formatted memo, binary object,
// graphic and BCD columns with its blob file: a memo held whole in its leader, one in a shared block
// of the blob file, one of a block of its own, and a blank row. pxlib's record insertion gives a BCD
// column the wrong count of decimals, so these rows are made with its field writers and put whole.
// The library's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

int WriteBlobTable(const char* table, const char* blobFile) {
    struct Spec {
        const char* name;
        char type;
        int length;
    };
    constexpr Spec kBlobColumns[] = {
        {"Memo", pxfMemoBLOb, 20}, {"Styled", pxfFmtMemoBLOb, 11}, {"Blob", pxfBLOb, 10},
        {"Picture", pxfGraphic, 10}, {"Amount", pxfBCD, 17},
    };
    constexpr int kCount = static_cast<int>(sizeof kBlobColumns / sizeof kBlobColumns[0]);
    PX_boot();
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(std::calloc(kCount, sizeof(pxfield_t)));
    int recordLength = 0;
    for (int i = 0; i < kCount; ++i) {
        fields[i].px_fname = strdup(kBlobColumns[i].name);
        fields[i].px_ftype = kBlobColumns[i].type;
        fields[i].px_flen = kBlobColumns[i].length;
        recordLength += kBlobColumns[i].length;
    }
    fields[kCount - 1].px_fdc = 2;
    if (PX_create_file(doc, fields, kCount, table, pxfFileTypNonIndexDB) < 0 || PX_set_blob_file(doc, blobFile) < 0) {
        std::fprintf(stderr, "pxtable_writer: cannot create %s and %s\n", table, blobFile);
        return 1;
    }
    struct Row {
        std::string memo, styled, blob, amount;
    };
    std::string ownBlock(5000, 'y');
    ownBlock.front() = 'L';
    ownBlock.back() = 'z';
    const Row rows[] = {
        {"short", "fm", std::string("\x01\x02z", 3), "123.45"},
        {"This memo is longer than its leader and goes to the blob file.", "formatted text", "pic", "-7.5"},
        {ownBlock, "x", std::string(1, '\x7f'), "0"},
    };
    int status = 0;
    for (const Row& row : rows) {
        std::vector<char> record(static_cast<size_t>(recordLength), 0);
        char* at = record.data();
        const std::string* blobs[] = {&row.memo, &row.styled, &row.blob, &row.blob};
        for (int i = 0; i < 4; ++i) {
            if (PX_put_data_blob(doc, at, kBlobColumns[i].length, const_cast<char*>(blobs[i]->data()),
                                 static_cast<int>(blobs[i]->size())) < 0)
                status = 1;
            at += kBlobColumns[i].length;
        }
        PX_put_data_bcd(doc, at, 2, const_cast<char*>(row.amount.c_str()));
        if (PX_put_record(doc, record.data()) < 0) status = 1;
    }
    std::vector<char> blank(static_cast<size_t>(recordLength), 0);
    if (PX_put_record(doc, blank.data()) < 0) status = 1;
    PX_close(doc);
    PX_delete(doc);
    PX_shutdown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--blobs") == 0) return WriteBlobTable(argv[2], argv[3]);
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
