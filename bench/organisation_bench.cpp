// Opening and saving an organisation of 1,000 processes, each with 100 diagram element records, made
// and handled through the program's own organisation and process file routines, beside a plain copy
// of the same files in the same run (the limit the disk sets). Open is the organisation file and then
// every process opened and closed, which reads every byte; save is Save Organization As into a new
// folder, which writes every byte. The repository runs on the generated system data file beside the
// program.
#include "bench_repository.h"
#include "bench_sides.h"
#include "bench_support.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "shared/records/process_records.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int32_t kOrgProcesses = 1000;
constexpr int32_t kOrgElementsPerProcess = 100;
constexpr const char* kOrgFileName = "BENCH.ORG";

struct OrganisationBench {
    BenchRepository repository{"organisation"};  // its folder holds the organisation and its copies
    std::string folder;     // the organisation folder, with a trailing separator
    int64_t bytes = 0;      // bytes of all its files
    int32_t files = 0;
};

OrganisationBench& Org() {
    static OrganisationBench bench;
    return bench;
}

[[noreturn]] void Fail(const char* what) { Org().repository.fail(what); }

std::string NewFolder(const char* name) {
    std::string path = Org().repository.root() + "/" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path + "/";
}

// Makes the organisation once: its processes are new processes of the program, each given its
// diagram elements through the record server, saved and closed.
void EnsureOrganisation() {
    OrganisationBench& org = Org();
    if (!org.folder.empty()) return;
    org.repository.start();

    org.folder = NewFolder("organisation");
    if (CreateOrganization(org.folder, kOrgFileName) != 0) Fail("CreateOrganization");
    namespace ph = records::process_header;
    namespace de = records::diagram_element_array;
    for (int32_t p = 0; p < kOrgProcesses; ++p) {
        records::RecordBuffer header(ph::size);
        header.set(ph::name, "Process " + std::to_string(p + 1));
        header.set(ph::process_kind, static_cast<uint8_t>(3));
        if (AddProcessSlot(header.data()) != 0) Fail("AddProcessSlot");
        const int32_t id = header.get(ph::id);
        for (int32_t e = 0; e < kOrgElementsPerProcess; ++e) {
            records::RecordBuffer shape(de::size);
            shape.set(de::x1, 100 * (e + 1));
            shape.set(de::element_kind, static_cast<uint8_t>(1 + e % 4));
            shape.set(de::object_id, static_cast<int16_t>(e + 1));
            if (RunRepoRequest(repo_op::Add, de::table.number, 1, 0, shape.data()).status != 0) Fail("adding a diagram element");
        }
        if (SaveProcess(id, true) != 0) Fail("SaveProcess");
        if (CloseProcess(id) != 0) Fail("CloseProcess");
    }
    if (CloseOrganization() != 0) Fail("CloseOrganization");
    for (const auto& entry : std::filesystem::directory_iterator(org.folder)) {
        org.bytes += static_cast<int64_t>(entry.file_size());
        ++org.files;
    }
}

void OpenOrganisationOnly() {
    if (OpenOrganization(Org().folder, kOrgFileName, true) != 0) Fail("OpenOrganization");
}

enum class CopyFlush { None, EachFile, OnceAtEnd };

// Every file of the organisation folder copied into `target` by reading and writing it; flushed to
// the disk file by file, or once for the whole file system at the end (as a batched save is), or not.
void PlainCopy(const std::string& target, CopyFlush flush) {
    const bool synced = flush == CopyFlush::EachFile;
    std::vector<char> buffer(1 << 20);
    for (const auto& entry : std::filesystem::directory_iterator(Org().folder)) {
        FILE* in = std::fopen(entry.path().c_str(), "rb");
        FILE* out = std::fopen((target + entry.path().filename().string()).c_str(), "wb");
        if (!in || !out) Fail("plain copy");
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            if (std::fwrite(buffer.data(), 1, n, out) != n) Fail("plain copy");
        std::fclose(in);
        if (synced && (std::fflush(out) != 0 || fsync(fileno(out)) != 0)) Fail("plain copy");
        if (std::fclose(out) != 0) Fail("plain copy");
    }
    if (flush == CopyFlush::OnceAtEnd) {
        const int folder = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || syncfs(folder) != 0) Fail("plain copy");
        close(folder);
    }
}

void ReportOrganisation(benchmark::State& state) {
    state.counters["files"] = Org().files;
    state.counters["MB"] = static_cast<double>(Org().bytes) / 1e6;
    state.counters["boxes"] = Org().repository.boxes();
}

void RunPlainCopy(benchmark::State& state, CopyFlush flush) {
    EnsureOrganisation();
    for (auto _ : state) {
        const std::string target = NewFolder("plain-copy");
        auto start = std::chrono::steady_clock::now();
        PlainCopy(target, flush);
        state.SetIterationTime(SecondsSince(start));
    }
    ReportOrganisation(state);
}

void OrgPlainCopy(benchmark::State& state) { RunPlainCopy(state, CopyFlush::None); }
void OrgPlainCopySynced(benchmark::State& state) { RunPlainCopy(state, CopyFlush::EachFile); }
void OrgPlainCopySyncedOnce(benchmark::State& state) { RunPlainCopy(state, CopyFlush::OnceAtEnd); }

void OrgOpen(benchmark::State& state) {
    EnsureOrganisation();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        OpenOrganisationOnly();
        std::vector<ProcessRecordImage> processes;
        if (!ReadAllProcessRecords(processes) || processes.size() != static_cast<size_t>(kOrgProcesses)) Fail("reading the process list");
        for (const ProcessRecordImage& record : processes) {
            const int32_t id = bytes::load_i32(record.data(), 0);
            if (OpenProcess(id, nullptr, true, false) != 0) Fail("OpenProcess");
            if (CloseProcess(id) != 0) Fail("CloseProcess");
        }
        if (CloseOrganization() != 0) Fail("CloseOrganization");
        state.SetIterationTime(SecondsSince(start));
    }
    ReportOrganisation(state);
}

void OrgOpenFileOnly(benchmark::State& state) {
    EnsureOrganisation();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        OpenOrganisationOnly();
        if (CloseOrganization() != 0) Fail("CloseOrganization");
        state.SetIterationTime(SecondsSince(start));
    }
    ReportOrganisation(state);
}

void OrgSaveAs(benchmark::State& state) {
    EnsureOrganisation();
    for (auto _ : state) {
        const std::string target = NewFolder("saved");
        OpenOrganisationOnly();
        auto start = std::chrono::steady_clock::now();
        if (SaveOrganizationAs(target, kOrgFileName) != 0) Fail("SaveOrganizationAs");
        state.SetIterationTime(SecondsSince(start));
        if (CloseOrganization() != 0) Fail("CloseOrganization");
    }
    ReportOrganisation(state);
}

}  // namespace

void RegisterOrganisationBenchmarks() {
    auto each = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    each("organisation/plain copy", OrgPlainCopy);
    each("organisation/open", OrgOpen);
    each("organisation/save as", OrgSaveAs);
    each("organisation/plain copy again", OrgPlainCopy);
    each("organisation/open file only", OrgOpenFileOnly);
    each("organisation/plain copy, each file synced", OrgPlainCopySynced);
    each("organisation/plain copy, synced once", OrgPlainCopySyncedOnce);
}

void EndOrganisationBenchmarks() {
    OrganisationBench& org = Org();
    org.repository.stop();
    org.folder.clear();
    org.bytes = 0;
    org.files = 0;
}
