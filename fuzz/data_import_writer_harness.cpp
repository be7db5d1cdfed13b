// The source fields are mapped as the wizard maps them (its type rules refuse a pair that does not
// fit, and read the others as their destination fields take them). Properties: the writer writes no
// more records than the source has rows; a unique column holds no name twice within the
// destination's scope afterwards; and the organisation it wrote into, closed and opened again, opens.
#include "fuzz/data_import_writer_harness.h"

#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_inputs.h"
#include "libs/dataimport/dataimport.h"
#include "libs/dataimport/destination_writer.h"
#include "libs/dataimport/text_source.h"
#include "libs/typedvalues/typedvalues.h"

#include "app/documents/organisation_files.h"
#include "app/frame/host_services.h"
#include "platform/win32/window.h"

#include <filesystem>
#include <set>

namespace {

constexpr size_t kOptionBytes = 6;
constexpr const char* kOrganisation = "BASE.ORG";

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The library reaches the organisation's tables through the program's host-services window, as at
// run time. Made for each input and ended with it: the services it answers from are gone by the
// time the platform would free a window left at exit.
class HostWindow {
public:
    HostWindow() {
        // Registered again after a clean start removed the classes (a second registration fails).
        WNDCLASSA frameClass{};
        frameClass.lpfnWndProc = FrameProc;
        frameClass.lpszClassName = "DataImportFuzzFrame";
        RegisterClassA(&frameClass);
        RegisterHostServicesClass(0);
        frame_ = CreateWindowExA(0, "DataImportFuzzFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        const HWND host = CreateHostServicesWindow(0, frame_);
        FuzzRequire(host != 0, "the host-services window is made");
        SETCOMMWIN(host);
        SetCommWndIngestor(host);
    }
    ~HostWindow() {
        SETCOMMWIN(0);
        SetCommWndIngestor(0);
        DestroyWindow(frame_);
    }

private:
    HWND frame_ = 0;
};

// The input's file as the wizard sets it up for the writer: comma-delimited, a header row, quotes.
void SetUpSource(CTextSource& source, const std::string& folder) {
    source.organisationCodePage = [] { return 1252; };
    source.SetFile(folder, "import.txt");
    source.SetDelimiterKind(kCommaDelimited);
    source.SetQualifier('"');
    source.SetHeaderRow(true);
}

int32_t RowsOf(const std::string& folder) {
    CTextSource source;
    SetUpSource(source, folder);
    if (!source.OpenChosenFile() || !source.FirstRecord()) return 0;
    int32_t rows = 1;
    while (source.NextRecord()) ++rows;
    source.Close();
    return rows;
}

// The names of the destination's records in its scope, each column with the unique flag: none twice.
void RequireUniqueNames(int32_t destination) {
    CDestinationWriter writer(destination, ImportDefaults{});
    if (!writer.OpenDestination()) return;
    writer.CloseDestination();
    const DestinationTable& d = Destination(destination);
    for (int32_t entry = d.firstEntry; entry < d.firstEntry + d.described; ++entry) {
        const DestinationField& field = DestinationFieldAt(entry);
        if (!(field.flags & kUnique) || field.kind != kDestText) continue;
        File file(d.table, d.recordColumns, d.secondValue, d.kindValue);
        FuzzRequire(file.Open() != 0, "the destination opens again");
        std::set<std::string> names;
        for (int32_t ok = file.FirstRecord(); ok; ok = file.NextRecord()) {
            bool inScope = true;
            for (const auto& [column, value] : {std::pair{d.kindColumn, d.kindValue}, std::pair{d.secondColumn, d.secondValue}}) {
                if (column < 0) continue;
                char* stored = file.GetFieldAsString(column);
                inScope = inScope && stored && static_cast<uint8_t>(stored[0]) == static_cast<uint8_t>(value);
                ReleaseTypedOutput(stored);
            }
            char* name = file.GetFieldAsString(field.column);
            std::string text = name ? name : "";
            ReleaseTypedOutput(name);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (inScope && !text.empty()) FuzzRequire(names.insert(text).second, "a unique column holds no name twice");
        }
        file.Close();
    }
}

}  // namespace

int RunDataImportWriterInput(const std::string& folder, const uint8_t* data, size_t size) {
    if (size < kOptionBytes) return 1;
    static const std::string sample = FuzzFileBytes(FuzzSampleFolder() + FuzzSampleOrganisation());
    static const std::string organisation = FuzzSampleCopy("dataimportwriter");
    FuzzWriteFile(organisation + kOrganisation, reinterpret_cast<const uint8_t*>(sample.data()), sample.size());
    FuzzWriteFile(folder + "import.txt", data + kOptionBytes, size - kOptionBytes);
    const int32_t destination = data[0] % kDestinationCount;
    const int32_t answer = data[1] % 3 == 0 ? kSkipYes : data[1] % 3 == 1 ? kSkipYesToAll : kSkipCancel;
    const int32_t rows = RowsOf(folder);

    FuzzWarmServer();
    // What the first host window makes for good (its class's resources) is no input's own.
    static uint64_t warmed = 0;
    if (warmed != FuzzWarmStart()) {
        { const HostWindow first; }
        FuzzRecountWarmHandles();
        warmed = FuzzWarmStart();
    }
    int result = 1;
    {
        const HostWindow host;
        FuzzRequire(OpenOrganization(organisation, kOrganisation, true) == 0, "the sample organisation opens");
        CTextSource source;
        SetUpSource(source, folder);
        if (source.OpenChosenFile()) {
            CDestinationWriter writer(destination, ImportDefaults{});
            std::vector<MappingPair> pairs;
            const auto offered = static_cast<int32_t>(writer.Offered().size());
            for (int32_t field = 0; field < 4 && field < source.FieldCount(); ++field)
                if (data[2 + field] < offered) pairs.push_back({field, data[2 + field]});
            // The wizard's type rules: a pair whose types do not fit is refused, the others are read
            // as their destination fields take them (a number as text for a name).
            const MappedReads reads = MappedReadTypes(source, writer.Offered(), pairs);
            for (const auto& [field, type] : reads.reads) source.ReadFieldAs(field, type);
            if (reads.misfit) {
                // Nothing is written.
            } else if (destination == kChoicesDestination) {
                result = WriteChoices(source, pairs) == 1 ? 0 : 1;
            } else if (writer.OpenDestination()) {
                const int32_t written = writer.WriteRecords(
                    source, pairs, [&](const std::string&) { return answer; }, [](const std::string&) {});
                FuzzRequire(written == (rows > 0 ? 1 : 0), "the writer writes a source that has a row");
                FuzzRequire(writer.RecordsWritten() <= rows, "no more records than rows");
                result = written == 1 ? 0 : 1;
            }
        }
        RequireUniqueNames(destination);
        FuzzRequire(CloseOrganization() == 0, "the organisation closes");
        FuzzRequire(OpenOrganization(organisation, kOrganisation, false) == 0, "the organisation written into opens again");
        CloseOrganization();
    }
    FuzzEndWarmInput();
    return result;
}

std::vector<std::pair<std::string, std::string>> DataImportWriterSeeds() {
    auto input = [](int destination, int answer, std::string fields, const std::string& text) {
        return std::string(1, static_cast<char>(destination)) + static_cast<char>(answer) + fields + text;
    };
    // Bytes 2 to 5: the offered field of each source field, 9 for none.
    return {
        {"locations", input(1, 0, std::string("\0\2\x09\x09", 4), "Name,City\r\nDepot,Ulm\r\nStore,Bonn\r\nDepot,Kiel\r\n")},
        {"tasks-with-units", input(5, 1, std::string("\0\1\4\x09", 4), "Name,Unit,Time\nCheck order,Logistics,2.5h\nShip,Logistics,h\n")},
        {"resources", input(7, 0, std::string("\0\1\2\x09", 4), "Name,Cost,Count,Note\n\"Press, big\",(12.5),3,yes\nLathe,4,1,no\n")},
        {"choices", input(10, 0, std::string("\1\3\2\0", 4), "Decision,Type,Percent,Choice\nOk,Boolean,40,Approve\nOk,Boolean,60,Reject\n")},
        {"phis", input(8, 2, std::string("\0\x09\x09\x09", 4), "Name\nOrder\nOrder\nInvoice\n")},
    };
}
