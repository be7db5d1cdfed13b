// Tavicord, the stand-in tools program: "-c<command>" (getInfo, saveComponents, editComponents),
// "-o" (overwrite), "-f<block>" (the named shared-memory block it reads the request from and writes
// its answer to, zero-terminated and cut to the block). "tavicord.ini" [Behaviour] Mode in the
// settings folder makes it answer errors ("errors"), never end ("hang"), end without an answer
// ("silent") or fill the whole block without a terminator ("fill"). Ends with 0, or 2 for bad
// arguments or a block it cannot open.
#include "project_store.h"

#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/shared_memory.h"

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string command;
    std::string block;
    bool overwrite = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("-c", 0) == 0) command = argument.substr(2);
        else if (argument.rfind("-f", 0) == 0) block = argument.substr(2);
        else if (argument == "-o") overwrite = true;
    }
    if (command.empty() || block.empty()) return 2;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, block.c_str());
    if (!mapping) return 2;
    const size_t size = FileMappingSize(mapping);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view || size == 0) return 2;

    char mode[32] = {};
    GetPrivateProfileStringA("Behaviour", "Mode", "normal", mode, sizeof mode, "tavicord.ini");
    const std::string behaviour = mode;
    if (behaviour == "hang")
        for (;;) Sleep(1000);
    if (behaviour == "silent") return 0;
    if (behaviour == "fill") {
        std::memset(view, 'x', size);
        return 0;
    }

    const std::string request(view, strnlen(view, size));
    std::string answer;
    if (behaviour == "errors") answer = ErrorAnswer("The server is not running.");
    else if (command == "getInfo") answer = ReadProjectStore();
    else if (command == "saveComponents") answer = SaveComponents(request, overwrite);
    else if (command == "editComponents") answer = EditComponents(request);
    else answer = ErrorAnswer("Unknown command " + command + ".");
    const size_t n = std::min(answer.size(), size - 1);
    std::memcpy(view, answer.data(), n);
    view[n] = 0;
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}
