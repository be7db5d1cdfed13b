// The modal "Process Exceptions" dialog of the current process: the exception rows in a five-column
// table (task, type, choice, cause, with "X" marking an incomplete row), the decisions with their
// choices and the exception causes as trees to pick from, and the failure task. OK validates the
// rows and stores them; a failed store keeps the dialog open with the stored exceptions unchanged.
#pragma once

#include "libs/exceptions/exception_store.h"

#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <vector>

namespace deviara {

namespace exceptions_id {
constexpr int Template = 113;
constexpr int Choices = 1041;
constexpr int Causes = 1042;
constexpr int ProcessFlag = 16007;
constexpr int Failure = 16005;
constexpr int FailureType = 16006;
constexpr int Table = 16000;
constexpr int DeleteRow = 16002;
constexpr int Print = 16003;
constexpr int EditCauses = 16004;
}  // namespace exceptions_id

constexpr int kExceptionRows = 50;

class CProcessExceptionsDlg {
public:
    explicit CProcessExceptionsDlg(const HostServiceClient& host) : store_(host), host_(host) {}
    ~CProcessExceptionsDlg();
    // Runs the dialog modally over the owner; IDOK or IDCANCEL.
    INT_PTR Run(HWND owner);

    HWND Window() const { return window_; }
    ExceptionTreeList& Table() { return table_; }
    ExceptionTreeList& Choices() { return choices_; }
    ExceptionTreeList& Causes() { return causes_; }
    const std::vector<ElementEntry>& TaskChoices() const { return tasks_; }
    bool ExceptionProcess() const { return processFlag_ != 0; }

    // The user's steps.
    void ClickRow(HTLITEM row);
    // The Task cell's list ended with entry `choice` of the task list (-1: none chosen).
    void EndTaskEdit(HTLITEM row, int choice);
    void PickChoice(HTLITEM choiceItem);  // a double click in the choices tree
    void PickCause(HTLITEM causeItem);    // a double click in the causes tree
    void DeleteSelectedRow();
    void PrintRows();
    void EditCauses();
    void FailureChanged();
    // OK: validates, stores, and ends the dialog; false when it stays open.
    bool OnOK();

    INT_PTR Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnInitDialog(HWND window);
    void SetUpChoices();
    void SetUpCauses();
    void SetUpTable();
    void AppendEmptyRow();
    void MarkRow(HTLITEM row);
    void UpdateExceptionProcessFlag();
    HTLITEM SelectedRow() const;
    const ElementEntry* SelectedFailure() const;
    void Say(const char* text) const;

    CExceptionStore store_;
    const HostServiceClient& host_;
    HWND window_ = 0;
    int changed_ = 0;
    std::vector<std::unique_ptr<ElementEntry>> failureEntries_;
    ExceptionTreeList table_;
    ExceptionTreeList causes_;
    ExceptionTreeList choices_;
    HIMAGELIST images_ = 0;
    int32_t processFlag_ = 0;
    std::string typeText_;
    std::vector<ElementEntry> tasks_;
    std::vector<int32_t> causeChildKeys_;
    int32_t causeLocks_[4] = {-1, -1, -1, -1};
};

// The dialog object behind a dialog window (for the tests that drive it); null for another window.
CProcessExceptionsDlg* ExceptionsDialogOf(HWND window);

}  // namespace deviara
