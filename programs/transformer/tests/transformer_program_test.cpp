// The transformer as its callers start it: a process of its own from an argument vector, whose
// exit code tells what happened and which reads its schema from its own folder, never from the
// working folder it inherits.
#include "transformer_fixture.h"

#include "platform/testing/beside_program.h"
#include "platform/win32/process.h"

#include <filesystem>

namespace {

class TransformerProgram : public TransformerTest {
protected:
    // The program copied into the test's program folder, run there with these arguments from the
    // working folder `cwd`; its exit code (-1 when it did not end in time).
    int start(const std::vector<std::string>& arguments, const std::string& cwd) {
        const std::string program = programs_.file("transformer");
        if (!std::filesystem::exists(program))
            std::filesystem::copy_file(BesideTestProgram("transformer"), program);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        HANDLE process = SpawnProcess(argv, cwd);
        if (!process) return -1;
        DWORD code = 0;
        const DWORD waited = WaitForSingleObject(process, 60000);
        GetExitCodeProcess(process, &code);
        if (waited != WAIT_OBJECT_0) TerminateProcess(process, 9);
        CloseHandle(process);
        return waited == WAIT_OBJECT_0 ? static_cast<int>(code) : -1;
    }
};

TEST_F(TransformerProgram, RefusalsEndWithTheirCodeAndNoOutput) {
    write("bad.xml", "<?xml version=\"1.0\"?><Model/>");
    write("in.xml", ValidInput());
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {{"1", "1", file("bad.xml"), file("out.xml")}, 1},
        {{"1", "1", file("missing.xml"), file("out.xml")}, 1},
        {{"1", "1", file("in.xml")}, 1},
        {{"1 1 \"" + file("bad.xml") + "\" \"" + file("out.xml") + "\""}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(start(c.arguments, files_.path()), c.exitCode) << ::testing::PrintToString(c.arguments);
        EXPECT_FALSE(exists("out.xml"));
    }
}

TEST_F(TransformerProgram, TheSchemaOfTheWorkingFolderIsNotTheProgramsOwn) {
    write("in.xml", ValidInput());
    std::filesystem::remove(programs_.file("UmlaraSchema.xml"));
    files_.write("UmlaraSchema.xml", programs_.read("Schema.xml"));
    EXPECT_EQ(start({"1", "1", file("in.xml"), file("out.xml")}, files_.path()), 1);
    EXPECT_FALSE(exists("out.xml"));
}

}  // namespace
