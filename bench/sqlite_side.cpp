// SQLite's side of the repository benchmark: an in-memory database with one table of the same
// records (the int32 key, the 35-byte name, the 61 bytes after them), an index on the key and one
// on the name without regard to case, and prepared statements for the five operations. Each
// statement runs on its own, committed as it ends, as each of our requests stands alone.
#include "bench_sides.h"
#include "bench_support.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Each benchmark first asks for a table of its size, and the load runs only when that size differs
// from the one held, so the five operations on one size share a single database. That database,
// its prepared statements and the probe lists live in one static object. Adds and deletes leave
// the row count as they found it, and the index build puts back the index it dropped, so the order
// of the benchmarks does not change the table's size. Only the operation under test lies inside
// the manual timings; the lookups are timed whole by the library.
constexpr size_t kSqliteProbes = 1 << 14;

// The statements belong to `db` and must be finalized before it closes. A `records` of 0 means
// nothing is loaded. `nextKey` and `random` move on with each batch and start over only when the
// table is rebuilt.
struct SqliteTable {
    int64_t records = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* findByName = nullptr;
    sqlite3_stmt* findByKey = nullptr;
    sqlite3_stmt* deleteRecord = nullptr;
    sqlite3_stmt* deleteRow = nullptr;
    std::vector<std::string> nameProbes;
    std::vector<int32_t> keyProbes;
    int32_t nextKey = kBenchFreshKeys;
    std::mt19937 random{7};
};

SqliteTable& Sqlite() {
    static SqliteTable table;
    return table;
}

void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(Sqlite().db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "");
        std::abort();
    }
}

// The -1 makes SQLite read up to the terminating null. The caller stores the statement in the
// shared table, where CloseSqlite finalizes it.
sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(Sqlite().db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
    return statement;
}

void CloseSqlite() {
    SqliteTable& t = Sqlite();
    // Finalizing comes first because sqlite3_close refuses to close a connection that still has
    // statements. Null statements are ignored, so this also works before the first load.
    for (sqlite3_stmt* s : {t.insert, t.findByName, t.findByKey, t.deleteRecord, t.deleteRow}) sqlite3_finalize(s);
    if (t.db) sqlite3_close(t.db);
    t = SqliteTable{};
}

// Binds a record's three columns to parameters 1 to 3.
void BindRecord(sqlite3_stmt* s, const std::string& r) {
    int32_t key;
    std::memcpy(&key, r.data(), 4);
    sqlite3_bind_int(s, 1, key);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the record must stay
    // alive and unchanged until the statement has run. The same holds for the blob below.
    sqlite3_bind_text(s, 2, r.data() + kBenchNameOffset, kBenchNameLength, SQLITE_STATIC);
    sqlite3_bind_blob(s, 3, r.data() + kBenchRestOffset, kBenchRestLength, SQLITE_STATIC);
}

// Runs a statement that returns no rows and makes it ready for the next run.
bool RunOnce(sqlite3_stmt* s) {
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    // Without the reset the next bind would fail with SQLITE_MISUSE. The old bindings stay in
    // place until BindRecord replaces them.
    sqlite3_reset(s);
    return done;
}

// `n` must be above zero, since 0 equals the unloaded state and would return with no database
// open.
void EnsureSqliteTable(int64_t n) {
    SqliteTable& t = Sqlite();
    if (t.records == n) return;
    CloseSqlite();
    // Both baselines are read after the old database is closed, so memory it gave back is not
    // counted against the new one.
    const size_t heapBefore = HeapBytesInUse();
    const sqlite3_int64 before = sqlite3_memory_used();
    if (sqlite3_open(":memory:", &t.db) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE people(k INTEGER, name TEXT COLLATE NOCASE, rest BLOB)");
    t.insert = Prepare("INSERT INTO people(k, name, rest) VALUES(?1, ?2, ?3)");
    // One transaction spans the load; otherwise each insert would commit on its own. The indexes
    // are built after it, over the finished rows.
    Exec("BEGIN");
    for (int32_t k = 0; k < n; ++k) {
        const std::string record = BenchRecord(k, static_cast<uint32_t>(k));
        BindRecord(t.insert, record);
        if (!RunOnce(t.insert)) std::abort();
    }
    Exec("COMMIT");
    Exec("CREATE INDEX people_k ON people(k)");
    Exec("CREATE INDEX people_name ON people(name COLLATE NOCASE)");
    BenchMemory memory;
    memory.records = n;
    // Bytes gained divided by rows: 150,000,000 bytes over 1,000,000 records would be noted as
    // 150. The reading precedes the lookup statements and probe lists, which therefore stay out of
    // it.
    memory.structureBytes = static_cast<double>(sqlite3_memory_used() - before) / static_cast<double>(n);
    memory.heapBytes = static_cast<double>(HeapBytesInUse() - heapBefore) / static_cast<double>(n);
    NoteBenchMemory("sqlite", memory);

    // The comparison takes the column's NOCASE collation, which matches that of people_name, so
    // the index can serve it.
    t.findByName = Prepare("SELECT k, name, rest FROM people WHERE name = ?1");
    t.findByKey = Prepare("SELECT rowid FROM people WHERE k = ?1 LIMIT 1");
    // The parameters follow BindRecord's order, so the same binding serves insert and delete. The
    // rowid form below serves the untimed clean-up.
    t.deleteRecord = Prepare("DELETE FROM people WHERE k = ?1 AND name = ?2 AND rest = ?3");
    t.deleteRow = Prepare("DELETE FROM people WHERE rowid = ?1");
    t.records = n;
    t.keyProbes = BenchPicks(n, kSqliteProbes, 13);
    for (int32_t pick : BenchPicks(n, kSqliteProbes, 11)) t.nameProbes.push_back(BenchName(static_cast<uint32_t>(pick)));
}

std::vector<std::string> FreshRows() {
    SqliteTable& t = Sqlite();
    std::vector<std::string> batch;
    for (int32_t i = 0; i < kBenchWriteBatch; ++i) batch.push_back(BenchRecord(t.nextKey++, t.random()));
    return batch;
}

void SqliteAdd(benchmark::State& state) {
    EnsureSqliteTable(state.range(0));
    SqliteTable& t = Sqlite();
    std::vector<sqlite3_int64> rows;
    // One batch first, untimed, as on our side.
    for (const std::string& r : FreshRows()) {
        BindRecord(t.insert, r);
        RunOnce(t.insert);
        // The rowid has to be read before the next insert replaces it.
        rows.push_back(sqlite3_last_insert_rowid(t.db));
    }
    for (sqlite3_int64 row : rows) {
        sqlite3_bind_int64(t.deleteRow, 1, row);
        RunOnce(t.deleteRow);
    }
    // The list already has its full length here, so the timed loop stores rowids by position
    // without growing it.
    rows.assign(kBenchWriteBatch, 0);
    for (auto _ : state) {
        std::vector<std::string> batch = FreshRows();
        auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kBenchWriteBatch; ++i) {
            BindRecord(t.insert, batch[static_cast<size_t>(i)]);
            if (!RunOnce(t.insert)) state.SkipWithError("insert failed");
            rows[static_cast<size_t>(i)] = sqlite3_last_insert_rowid(t.db);
        }
        state.SetIterationTime(SecondsSince(start));
        // Untimed: the batch is removed again so that each iteration starts from the same row
        // count.
        for (sqlite3_int64 row : rows) {
            sqlite3_bind_int64(t.deleteRow, 1, row);
            RunOnce(t.deleteRow);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchWriteBatch);
}

void SqliteFindByName(benchmark::State& state) {
    EnsureSqliteTable(state.range(0));
    SqliteTable& t = Sqlite();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& name = t.nameProbes[i++ % t.nameProbes.size()];
        sqlite3_bind_text(t.findByName, 1, name.data(), kBenchNameLength, SQLITE_STATIC);
        // Each row found is copied out whole, as our search copies each record found.
        std::vector<std::string> found;
        while (sqlite3_step(t.findByName) == SQLITE_ROW) {
            std::string r(kBenchRecordSize, '\0');
            int32_t key = sqlite3_column_int(t.findByName, 0);
            std::memcpy(r.data(), &key, 4);
            // Column pointers are valid only until the next step or reset, so the bytes are copied
            // out at once.
            std::memcpy(r.data() + kBenchNameOffset, sqlite3_column_text(t.findByName, 1), kBenchNameLength);
            std::memcpy(r.data() + kBenchRestOffset, sqlite3_column_blob(t.findByName, 2), kBenchRestLength);
            found.push_back(std::move(r));
        }
        sqlite3_reset(t.findByName);
        if (found.size() != 1) state.SkipWithError("find failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void SqliteFindByKey(benchmark::State& state) {
    EnsureSqliteTable(state.range(0));
    SqliteTable& t = Sqlite();
    size_t i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(t.findByKey, 1, t.keyProbes[i++ % t.keyProbes.size()]);
        if (sqlite3_step(t.findByKey) != SQLITE_ROW) state.SkipWithError("find failed");
        // The value is read before the reset, while the row is still current, and DoNotOptimize
        // keeps the read from being dropped.
        benchmark::DoNotOptimize(sqlite3_column_int64(t.findByKey, 0));
        sqlite3_reset(t.findByKey);
    }
    state.SetItemsProcessed(state.iterations());
}

void SqliteBuildNameIndex(benchmark::State& state) {
    EnsureSqliteTable(state.range(0));
    for (auto _ : state) {
        Exec("DROP INDEX people_name");
        auto start = std::chrono::steady_clock::now();
        // The name must stay people_name, because the next iteration drops it by that name.
        Exec("CREATE INDEX people_name ON people(name COLLATE NOCASE)");
        state.SetIterationTime(SecondsSince(start));
    }
    // One item is one build, so the summary gets the build time as 1 / rate: 4 items per second is
    // 250 ms.
    state.SetItemsProcessed(state.iterations());
}

void SqliteDelete(benchmark::State& state) {
    EnsureSqliteTable(state.range(0));
    SqliteTable& t = Sqlite();
    for (auto _ : state) {
        std::vector<std::string> batch = FreshRows();
        for (const std::string& r : batch) {
            BindRecord(t.insert, r);
            if (!RunOnce(t.insert)) state.SkipWithError("insert failed");
        }
        auto start = std::chrono::steady_clock::now();
        for (const std::string& r : batch) {
            BindRecord(t.deleteRecord, r);
            // A delete that matches no row also ends in SQLITE_DONE, so the change count is what
            // proves that one row went.
            if (!RunOnce(t.deleteRecord) || sqlite3_changes(t.db) != 1) state.SkipWithError("delete failed");
        }
        state.SetIterationTime(SecondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * kBenchWriteBatch);
}

}  // namespace

const BenchSide& SqliteSide() {
    // The order is fixed: main picks the name, the manual timing and the unit by position, with
    // add at 0, build at 3 and delete at 4.
    static const BenchSide side{"sqlite", {SqliteAdd, SqliteFindByName, SqliteFindByKey, SqliteBuildNameIndex, SqliteDelete}};
    return side;
}

void EndSqliteSide() { CloseSqlite(); }
