// The tools exchange. The tools folder comes from the environment variables "JyTools.home420" to
// "...9" (the highest digit wins); where none is set, the stand-in tools folder the build puts beside
// the programs serves, so that a program started by hand reaches it; "jytools.cfg" in it names the installed version, and a 4.2.1.0
// installation needs its server library dated 7 September 2003 or later. Block names carry the
// process id and a run number, so two runs never share a block. The answer block is at least 2 MiB,
// so an answer longer than its request is not cut.
#include "libs/integration/jy_tools_exchange.h"

#include "libs/integration/jy_xml_codec.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/tools_wait.h"

#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/shared_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Hands XML requests to an external program and takes its text answer back. The save and edit
// calls first pass IsToolsReady, which checks the installation and runs an information request,
// then build their XML and give it to RunToolsWithRequest; both kinds of run meet in RunTools,
// which carries the text in a shared block. LastAnswer keeps the text for GetSaveResults, and
// LastError, set by GetProjects, decides whether the list getters hand anything out.
constexpr const char* kToolsProgram = "Tavicord.exe";
constexpr const char* kVersionMessage =
    "please Install Velmora Toolset 4.2.1.1 Fix Pack & Halvent Tolvaran Server 4.2.1.1 Fix Pack First";
constexpr int64_t kFixPackDate = 1062892800;  // 7 September 2003 00:00:00 UTC

std::string& StandInFolderForTests() {
    static std::string folder;
    return folder;
}

std::string StandInToolsFolder() {
    // A folder set for tests is joined to the program name as it stands, so it has to end in a
    // separator.
    const std::string folder = StandInFolderForTests().empty() ? ProgramFolder() + "jytools/" : StandInFolderForTests();
    // The program as it is started: a name with ".exe" finds the file without it too.
    const std::string program(kToolsProgram);
    for (const std::string& name : {program, program.substr(0, program.size() - 4)}) {
        const DWORD attributes = GetFileAttributesA((folder + name).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder;
    }
    return {};
}

std::string& LastBlockName() {
    static std::string name;
    return name;
}

// In process 4120 the third run with base "JY_INFO" gets "JY_INFO_4120_3"; the counter is shared
// by all bases and grows even when the run then fails.
std::string NewBlockName(const std::string& base) {
    static uint32_t runs = 0;
    LastBlockName() = base + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++runs);
    return LastBlockName();
}

// Each call replaces the previous text, so after a save the file holds the request and no longer
// the information answer.
void WriteTrace(const std::string& text) {
    // The current folder may be one received from elsewhere: a link planted at the trace's name is
    // refused, never written through; the trace is only for looking into a run.
    std::FILE* log = CreatePlainFileStream("log.xml", "wb");
    if (!log) return;
    std::fwrite(text.data(), 1, text.size(), log);
    std::fclose(log);
}

int32_t HandOutList(CJyToolsExchange& exchange, CJyComponentList** out, CJyComponentList* list) {
    // An error left by GetProjects blocks the getters and leaves `out` untouched. With no error, a
    // null project gives 0 and a null list, so callers must test the list too. The list is the
    // project's own, not a copy.
    if (exchange.LastError != 0) return exchange.LastError;
    if (out) *out = list;
    return 0;
}

}  // namespace

std::string LastToolsBlockNameForTests() { return LastBlockName(); }

void SetStandInToolsFolderForTests(const std::string& folder) { StandInFolderForTests() = folder; }

std::string CJyToolsExchange::GetToolsFolder() {
    for (int digit = 9; digit >= 0; --digit) {
        const std::string name = "JyTools.home42" + std::to_string(digit);
        const char* value = std::getenv(name.c_str());
        // A variable set to empty text counts as unset, and the search goes on with the next lower
        // digit.
        if (!value || !*value) continue;
        std::string folder = value;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        return folder;
    }
    return StandInToolsFolder();
}

bool CJyToolsExchange::CheckToolsVersion() {
    const std::string folder = GetToolsFolder();
    if (folder.empty()) return false;
    const std::string config = folder + "jytools.cfg";
    const DWORD attributes = GetFileAttributesA(config.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    char version[2048] = {};
    // The default is empty, so a missing section or key returns length 0 and is treated like a
    // missing file.
    if (GetPrivateProfileStringA("system", "ProductVersion", "", version, sizeof version, config.c_str()) == 0)
        return false;
    // Only this one version needs the date test below; any other version text is accepted at once.
    if (strcasecmp(version, "4.2.1.0") != 0) return true;
    // A library file that cannot be read counts as one without the fix pack.
    const char* home = std::getenv("LUMBRANES");
    const std::string jar = MapWindowsPath(std::string(home ? home : "") + "\\lib\\quorvane.jar");
    struct stat info {};
    if (home && *home && stat(jar.c_str(), &info) == 0 && static_cast<int64_t>(info.st_mtime) >= kFixPackDate) return true;
    ShowObjaraInfo(ObjaraHostWindow(), kVersionMessage);
    return false;
}

bool CJyToolsExchange::RunTools(const std::string& blockBase, size_t blockSize, const std::string& request,
                                const std::vector<std::string>& arguments, std::string* answer) {
    // Cleared first, so that each early return and a cancelled run leave the caller with an empty
    // answer.
    answer->clear();
    const std::string name = NewBlockName(blockBase);
    // The block is backed by the paging file, not by a disk file, and starts filled with zeros.
    // Its size is passed as two halves: 2097152 bytes give 0 for the high and 2097152 for the low
    // one.
    HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(blockSize >> 32),
                                      static_cast<DWORD>(blockSize & 0xFFFFFFFFu), name.c_str());
    if (!block) return false;
    auto* view = static_cast<char*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view) {
        CloseHandle(block);
        return false;
    }
    // At most blockSize - 1 bytes are copied, so the zero fill leaves at least one byte that ends
    // the request.
    std::memcpy(view, request.data(), std::min(request.size(), blockSize - 1));
    std::vector<std::string> argv{GetToolsFolder() + kToolsProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("-f" + name);
    const bool ended = RunAndWaitForTools(argv);
    // The program writes its answer over the request in the same block. strnlen stops at the first
    // zero byte or at the block's end, and the text must be copied before the view is unmapped.
    if (ended) *answer = std::string(view, strnlen(view, blockSize));
    UnmapViewOfFile(view);
    CloseHandle(block);
    return ended;
}

std::string CJyToolsExchange::GetToolsInfo() {
    // A failed check returns before LastAnswer is touched, so it still holds the text of an
    // earlier run.
    if (!CheckToolsVersion()) return {};
    std::string answer;
    RunTools("JY_INFO", kToolsAnswerBlockBytes, std::string(), {"-cgetInfo"}, &answer);
    LastAnswer = answer;
    WriteTrace(answer);
    return answer;
}

int32_t CJyToolsExchange::RunToolsWithRequest(const std::string& request, const std::vector<std::string>& arguments) {
    WriteTrace(request);
    std::string answer;
    // The extra byte is for the closing zero: a request of 3000000 bytes gets a block of 3000001,
    // one of 500 bytes gets the minimum of 2097152.
    const bool ran = RunTools("JY_INFO2", std::max(request.size() + 1, kToolsAnswerBlockBytes), request, arguments, &answer);
    LastAnswer = answer;
    return ran ? 0 : 1;
}

bool CJyToolsExchange::IsToolsReady() {
    const std::string answer = GetToolsInfo();
    if (answer.empty()) return false;
    // ReadResults sets the flag to 0 when the text is a Results document. The information request
    // is expected to bring Projects, so a flag still at 1 means ready. The list read on the way is
    // not needed and is freed, null included.
    int32_t flag = 1;
    DeleteComponentList(CJyXmlCodec().ReadResults(answer, &flag));
    return flag != 0;
}

int32_t CJyToolsExchange::SaveBusinessObjects(CJyProject* project, CJyComponentList* objects) {
    // The null tests stand first, so a bad call starts no program. IsToolsReady replaces
    // LastAnswer with the information answer, which the request run below then replaces in turn.
    if (!project || !objects || !IsToolsReady()) return 1;
    const std::string request = CJyXmlCodec().BuildBusinessObjectsRequest(*project, *objects);
    return RunToolsWithRequest(request, {"-o", "-csaveComponents"});
}

int32_t CJyToolsExchange::SaveBusinessModel(CJyProject* project, CJyBusinessModel* model) {
    if (!project || !model || !IsToolsReady()) return 1;
    const std::string request = CJyXmlCodec().BuildBusinessModelRequest(*project, *model);
    return RunToolsWithRequest(request, {"-o", "-csaveComponents"});
}

int32_t CJyToolsExchange::SaveCollaborations(CJyProject* project, CJyComponentList* collaborations) {
    if (!project || !collaborations || !IsToolsReady()) return 1;
    const std::string request = CJyXmlCodec().BuildCollaborationsRequest(*project, *collaborations);
    return RunToolsWithRequest(request, {"-csaveComponents"});
}

int32_t CJyToolsExchange::EditCollaboration(CJyProject* project, CJyCollaboration* collaboration) {
    if (!project || !collaboration || !IsToolsReady()) return 1;
    const std::string request = CJyXmlCodec().BuildCollaborationEditRequest(*project, *collaboration);
    return RunToolsWithRequest(request, {"-ceditComponents"});
}

CJyComponentList* CJyToolsExchange::GetSaveResults() {
    int32_t flag = 1;
    // Has to be called before another run replaces LastAnswer. The flag is dropped because a null
    // list already tells that the text held no Results.
    return CJyXmlCodec().ReadResults(LastAnswer, &flag);
}

int32_t CJyToolsExchange::GetProjects(CJyComponentList** out) {
    const std::string answer = GetToolsInfo();
    int32_t flag = 1;
    // On failure the list is null and the flag 1, which stays in LastError until the next
    // GetProjects. On success ProjectList and the caller hold the same pointer, so ProjectList
    // dangles once the caller deletes the list.
    ProjectList = CJyXmlCodec().ReadProjects(answer, &flag);
    LastError = flag;
    if (LastError != 0) return LastError;
    if (out) *out = ProjectList;
    return 0;
}

int32_t CJyToolsExchange::GetCollaborations(CJyComponentList** out, CJyProject* project) {
    return HandOutList(*this, out, project ? &project->Collaborations : nullptr);
}
int32_t CJyToolsExchange::GetBusinessObjects(CJyComponentList** out, CJyProject* project) {
    return HandOutList(*this, out, project ? &project->BusinessObjects : nullptr);
}
int32_t CJyToolsExchange::GetUsableBusinessObjects(CJyComponentList** out, CJyProject* project) {
    return HandOutList(*this, out, project ? &project->UsableBusinessObjects : nullptr);
}
int32_t CJyToolsExchange::GetBusinessModels(CJyComponentList** out, CJyProject* project) {
    return HandOutList(*this, out, project ? &project->BusinessModels : nullptr);
}
