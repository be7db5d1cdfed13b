// The library's only channel to the integration server: its command-line tools program, started
// from the tools folder with an argument list, handed a request in a named shared-memory block and
// read back from it once it has ended. Requests and answers are Projects and Results XML.
//
// States of one run: no block -> block made (a name used by nobody else, else the run is refused and
// nothing starts) -> program running (messages pumped, Cancel offered, ended at the wait limit) ->
// answer read (never beyond the block's end) -> block closed. Whatever happens, no block stays made
// and no program stays running after the run.
#pragma once

#include "libs/integration/jy_components.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CJyToolsExchange {
public:
    virtual ~CJyToolsExchange() = default;

    // 0 and the list (the caller then owns it), or the error flag 1 with `out` untouched.
    int32_t GetProjects(CJyComponentList** out);
    // LastError when it is not 0; else 0 and the project's own list.
    int32_t GetCollaborations(CJyComponentList** out, CJyProject* project);
    int32_t GetBusinessObjects(CJyComponentList** out, CJyProject* project);
    int32_t GetUsableBusinessObjects(CJyComponentList** out, CJyProject* project);
    int32_t GetBusinessModels(CJyComponentList** out, CJyProject* project);
    // 1 when the tools are not ready or the request run failed, else 0.
    int32_t SaveBusinessObjects(CJyProject* project, CJyComponentList* objects);
    int32_t SaveBusinessModel(CJyProject* project, CJyBusinessModel* model);
    int32_t SaveCollaborations(CJyProject* project, CJyComponentList* collaborations);
    int32_t EditCollaboration(CJyProject* project, CJyCollaboration* collaboration);
    // The results read from LastAnswer (owned by the caller), or none.
    CJyComponentList* GetSaveResults();
    std::string GetToolsInfo();
    bool IsToolsReady();
    // Runs the program with the arguments and "-f" + the block's name; 0 when it ran to its end, 1
    // when the block could not be made, the program not started, or it was cancelled or ended at the
    // wait limit (LastAnswer is then empty).
    int32_t RunToolsWithRequest(const std::string& request, const std::vector<std::string>& arguments);
    // The folder the environment names; where it names none, the stand-in tools folder beside the
    // programs when it holds the tools program; else empty.
    std::string GetToolsFolder();
    bool CheckToolsVersion();

    std::string LastAnswer;
    int32_t LastError = 0;
    CJyComponentList* ProjectList = nullptr;  // never freed here

private:
    // Makes the block, runs the program and reads the answer; false when the run failed.
    bool RunTools(const std::string& blockBase, size_t blockSize, const std::string& request,
                  const std::vector<std::string>& arguments, std::string* answer);
};

// The size of the information block and the least size of a request block.
inline constexpr size_t kToolsAnswerBlockBytes = 2097152;

// Called on every round of a wait with the wait window (for tests: to press Cancel).
void SetToolsWaitObserverForTests(std::function<void(HWND waitWindow)> observer);
// Where the stand-in tools folder is looked for instead of "jytools/" beside the programs (for
// tests; empty text puts it back).
void SetStandInToolsFolderForTests(const std::string& folder);
// The names of the blocks of the last run (for tests).
std::string LastToolsBlockNameForTests();
