// Older organisations under the fuzzer: the repository's conversion (installed as the open's
// examination) and the upgrade sequence, watched through the files of the folder.
#include "fuzz/old_organisation_harness.h"

#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_inputs.h"
#include "app/documents/org_conversion_hook.h"
#include "app/documents/organisation_files.h"
#include "app/repository/old_org_conversion.h"
#include "app/repository/org_upgrade_sequence.h"
#include "app/repository/progress_window.h"
#include "platform/win32/bytes.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOldOrganisation = "OLD.ORG";

using FolderFiles = std::map<std::string, std::string>;

FolderFiles FilesOf(const std::string& folder) {
    FolderFiles files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = FuzzFileBytes(entry.path().string());
    return files;
}

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FuzzRequire(static_cast<bool>(out), "an input file can be written");
}

// The conversion is the open's examination for one input; the other harnesses open files as they are.
struct ConversionInstalled {
    OrganisationConversionFn previous = SetOrganisationConversionHook(nullptr);
    ConversionInstalled() { InstallOrganisationConversion(); }
    ~ConversionInstalled() { SetOrganisationConversionHook(previous); }
};

int OpenConvertAndUpgrade(const std::string& folder) {
    const FolderFiles before = FilesOf(folder);
    if (OpenOrganization(folder, kOldOrganisation, true) != 0) {
        FuzzRequire(!Organisation().open, "a refused organisation is not open");
        FuzzRequire(FilesOf(folder) == before, "an open that refuses leaves every file as it was");
        return 1;
    }
    const bool converted = !Organisation().workingPath.empty();
    if (RunOrganisationUpgrade(Organisation().dataVersion) != 0) {
        if (Organisation().open) CloseOrganization();
        if (converted) FuzzRequire(FilesOf(folder) == before, "an upgrade that fails leaves every file as it was");
        return 0;
    }
    FuzzRequire(Organisation().workingPath.empty(), "an upgraded copy has taken the file's place");
    FuzzRequire(CloseOrganization() == 0, "a converted organisation closes");
    if (!converted) return 0;
    const int32_t reopened = OpenOrganization(folder, kOldOrganisation, true);
    FuzzRequire(reopened == 0, "a converted organisation reopens");
    FuzzRequire(Organisation().workingPath.empty(), "a converted organisation reopens without a conversion");
    CloseOrganization();
    return 0;
}

}  // namespace

std::string AsOlderFile(std::string file, int32_t version) {
    if (file.size() < 36) return file;
    file.replace(0, 4, std::string("Ver\0", 4));
    bytes::store_i32(file.data(), 4, version);
    return file;
}

void PrepareOlderProcessFiles(const std::string& sample, const std::string& older, int32_t version) {
    fs::create_directories(older);
    for (const auto& entry : fs::directory_iterator(sample)) {
        const std::string name = entry.path().filename().string();
        if (name == FuzzSampleOrganisation() || !entry.is_regular_file()) continue;
        PutFile(older + name, AsOlderFile(FuzzFileBytes(entry.path().string()), version));
    }
}

int RunOldOrganisationInput(const std::string& older, const std::string& folder, const std::string& versionFolder,
                            const uint8_t* data, size_t size) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    // A folder's files are copied only with "recursive" (or no option at all).
    fs::copy(older, folder, fs::copy_options::recursive);
    PutFile(folder + kOldOrganisation, std::string(reinterpret_cast<const char*>(data), size));
    SetVersionFileFolder(versionFolder);
    ConversionInstalled conversion;
    return OpenConvertAndUpgrade(folder);
}

std::string FuzzOlderSampleOrganisation(int32_t version) {
    return AsOlderFile(FuzzFileBytes(FuzzSampleFolder() + FuzzSampleOrganisation()), version);
}

namespace {

// The data version older programs wrote the sample's files as: before the present one, after the
// versions whose conversion asks for the currencies to be mapped.
constexpr int32_t kOlderDataVersion = 46;

}  // namespace

int RunOldOrganisationFuzzInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUp(), "the fuzz environment is set up");
    static const std::string older = [] {
        const std::string folder = FuzzWorkFolder("older-processes");
        PrepareOlderProcessFiles(FuzzSampleFolder(), folder, kOlderDataVersion);
        return folder;
    }();
    // No record-layout steps: the sample's records already have today's layout.
    static const std::string versions = [] {
        const std::string folder = FuzzWorkFolder("versions");
        FuzzWriteFile(folder + "verfile.dat", nullptr, 0);
        return folder;
    }();
    FuzzWarmServer();
    // The first conversion on a server makes what later ones reuse (the progress window's two GDI
    // objects and one other handle; the currency mapping's window), the same after every later one:
    // the sample converted once, and once asked for its currencies, belongs to the warm state. So
    // does the wait window that the steps for versions below 15 show: its first showing loads the
    // shared wait cursor and its fonts.
    static uint64_t conversionWarmed = 0;
    if (conversionWarmed != FuzzWarmStart()) {
        for (int32_t version : {kOlderDataVersion, kOlderDataVersion - 1}) {
            const std::string sample = FuzzOlderSampleOrganisation(version);
            RunOldOrganisationInput(older, FuzzWorkFolder("oldorganisation"), versions,
                                    reinterpret_cast<const uint8_t*>(sample.data()), sample.size());
        }
        CloseProgressWindow(OpenProgressWindow(0, kWaitTemplate));
        FuzzRecountWarmHandles();
        conversionWarmed = FuzzWarmStart();
    }
    const int status = RunOldOrganisationInput(older, FuzzWorkFolder("oldorganisation"), versions, data, size);
    FuzzEndWarmInput();
    return status;
}
