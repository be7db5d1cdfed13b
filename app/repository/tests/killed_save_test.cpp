// A process save killed part way: in a forked child the save is stopped after its backups were
// written, while the new file is being written (a file-size limit), just before the new file is
// renamed over the old one, and after that rename but before the clean-up. The organisation is
// then opened again with the recovery question: every process must be its old or its new version,
// whole, and the question must be the one the program asks for a left-over temporary copy.
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/temp_org_recovery.h"
#include "app/repository/tests/recovery_fixture.h"
#include "app/store/repo_state.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKilled = 77;
constexpr int kRanToTheEnd = 3;

// Set in the child only: the rename that replaces this file ends the child instead.
std::string g_dieOnRenameTo;

}  // namespace

// The file system's rename, stopped in the child at the armed target. The platform layer renames
// a completely written temporary file over its target with it.
extern "C" int rename(const char* from, const char* to) noexcept {
    if (!g_dieOnRenameTo.empty() && to) {
        const std::string target(to);
        if (target.size() >= g_dieOnRenameTo.size() &&
            target.compare(target.size() - g_dieOnRenameTo.size(), g_dieOnRenameTo.size(), g_dieOnRenameTo) == 0)
            _exit(kKilled);
    }
    using RealRename = int (*)(const char*, const char*);
    static const RealRename real = reinterpret_cast<RealRename>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace {

enum class KillPoint { AfterBackups, DuringWrite, BeforeRename, AfterRename };

struct KillCase {
    const char* label;
    KillPoint point;
    bool chooseTemporary;   // the answer to the recovery question
    bool newVersion;        // the version the process must have afterwards
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.label; }

struct ChildPlan {
    KillPoint point = KillPoint::AfterBackups;
    std::string fileName;
    rlim_t sizeLimit = 0;
};
ChildPlan g_plan;

void StopTheSave(int32_t step, int32_t) {
    switch (g_plan.point) {
    case KillPoint::AfterBackups:
        if (step == save_step::BackupsWritten) _exit(kKilled);
        break;
    case KillPoint::DuringWrite:
        if (step == save_step::BackupsWritten) {
            // The new file is larger than the old one: writing it goes past the limit.
            signal(SIGXFSZ, SIG_DFL);
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            rlimit limit{g_plan.sizeLimit, g_plan.sizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        break;
    case KillPoint::BeforeRename:
        if (step == save_step::BackupsWritten) g_dieOnRenameTo = "/" + g_plan.fileName;
        break;
    case KillPoint::AfterRename:
        if (step == save_step::FileWritten) _exit(kKilled);
        break;
    }
}

class KilledSaveTest : public RecoveryFixture, public testing::WithParamInterface<KillCase> {};

TEST_P(KilledSaveTest, ReopenAfterAKilledSave_EveryProcessIsItsOldOrNewVersionWhole) {
    const KillCase& c = GetParam();
    const SmallProcess& saved = small_.processes[0];
    const SmallProcess& untouched = small_.processes[1];
    const std::string file = path(saved.fileName);
    const std::string oldBytes = FileBytes(file);
    const std::string otherBytes = FileBytes(path(untouched.fileName));
    const int32_t oldCount = storedElementCount(file);
    constexpr int32_t kAdded = 60;
    openAndGrow(saved.id, kAdded);

    g_plan = ChildPlan{c.point, saved.fileName, static_cast<rlim_t>(oldBytes.size())};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetSaveStepObserver(StopTheSave);
        SaveProcess(saved.id, true);
        _exit(kRanToTheEnd);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.point == KillPoint::DuringWrite) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "the write went past the size limit";
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kKilled) << "the save was stopped where the case says";
    }
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_TRUE(Exists(path("TEMP.OR~"))) << "the interrupted save left its temporary copy";

    std::string caption;
    std::vector<std::string> choices;
    presenter_->onDialog(kTempOrgTemplate, [&](HWND d) {
        char text[200] = {};
        GetWindowTextA(d, text, sizeof text);
        caption = text;
        for (int id : {kOpenNormalOrgButton, kOpenTemporaryOrgButton}) {
            GetDlgItemTextA(d, id, text, sizeof text);
            choices.push_back(text);
        }
        if (c.chooseTemporary)
            CheckRadioButton(d, kOpenNormalOrgButton, kOpenTemporaryOrgButton, kOpenTemporaryOrgButton);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(OpenOrganizationWithRecovery(0, orgFolder(), small_.fileName, 1), 0);

    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre(kTempOrgTemplate));
    EXPECT_EQ(caption, "Temp file found");
    EXPECT_THAT(choices, testing::ElementsAre("Open Normal Organization", "Open Temporary Saved Organization"));
    EXPECT_TRUE(boxTexts().empty());
    // Either answer keeps the file it did not open as "SAVE.OR~", so the question is not asked again.
    EXPECT_TRUE(Exists(path(kReplacedOrgName)));
    EXPECT_FALSE(Exists(path("TEMP.OR~")));

    EXPECT_TRUE(IsWholeProcessFile(file));
    if (c.newVersion) {
        EXPECT_EQ(storedElementCount(file), oldCount + kAdded);
    } else {
        EXPECT_EQ(FileBytes(file), oldBytes);
    }
    EXPECT_FALSE(Exists(path("PTEMP" + saved.fileName.substr(5)))) << "no backup is left to undo a later save";
    EXPECT_EQ(FileBytes(path(untouched.fileName)), otherBytes);
    // Both processes open whole from what is on disk.
    for (const SmallProcess& p : small_.processes) {
        ASSERT_EQ(OpenProcess(p.id, nullptr, true, false), 0) << p.name;
        const int32_t expected = p.id == saved.id ? (c.newVersion ? oldCount + kAdded : oldCount)
                                                  : static_cast<int32_t>(p.elementKeys.size());
        EXPECT_EQ(FindRepoTable(records::element_record::table.number)->liveCount, expected) << p.name;
        ASSERT_EQ(CloseProcess(p.id), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledSaveTest,
    testing::Values(KillCase{"AfterTheBackups", KillPoint::AfterBackups, false, false},
                    KillCase{"AfterTheBackupsTemporaryChosen", KillPoint::AfterBackups, true, false},
                    KillCase{"DuringTheWrite", KillPoint::DuringWrite, false, false},
                    KillCase{"BeforeTheRename", KillPoint::BeforeRename, false, false},
                    KillCase{"AfterTheRename", KillPoint::AfterRename, false, true}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.label); });

}  // namespace
