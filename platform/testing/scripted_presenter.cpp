#include "platform/testing/scripted_presenter.h"

#include "platform/win32/dialog.h"

ScriptedPresenter::ScriptedPresenter() : previous_(SetPresenter(this)) {}

ScriptedPresenter::~ScriptedPresenter() { SetPresenter(previous_); }

int ScriptedPresenter::messageBox(const MessageBoxRequest& request) {
    boxes_.push_back(request);
    if (answers_.empty()) return MessageBoxDefaultButton(request.style);
    int id = answers_.front();
    answers_.pop_front();
    return id;
}

int ScriptedPresenter::trackPopupMenu(HMENU menu, int x, int y) {
    popupMenus_.push_back(PopupMenuShown{menu, x, y});
    if (popupAnswers_.empty()) return 0;
    int command = popupAnswers_.front();
    popupAnswers_.pop_front();
    return command;
}

// ---- Dialogs and common dialogs ----

namespace {

template <class T>
std::optional<T> takeAnswer(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

}  // namespace

void ScriptedPresenter::dialogShown(HWND dialog, const char* templateName) {
    std::string name = templateName ? templateName : "";
    dialogsShown_.push_back(name);
    auto it = dialogDrivers_.find(name);
    if (it == dialogDrivers_.end()) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    std::function<void(HWND)> drive = it->second;
    drive(dialog);
}

void ScriptedPresenter::answerFile(const std::string& path, int filterIndex, bool readOnly) {
    FileDialogAnswer answer;
    answer.path = path;
    answer.filterIndex = filterIndex;
    answer.readOnly = readOnly;
    fileAnswers_.push_back(answer);
}

bool ScriptedPresenter::chooseFile(const FileDialogRequest& request, FileDialogAnswer* answer) {
    fileRequests_.push_back(request);
    std::optional<FileDialogAnswer> next = takeAnswer(fileAnswers_);
    if (!next) return false;
    *answer = *next;
    return true;
}

bool ScriptedPresenter::chooseColor(const ColorDialogRequest& request, ColorDialogAnswer* answer) {
    colorRequests_.push_back(request);
    std::optional<COLORREF> next = takeAnswer(colorAnswers_);
    if (!next) return false;
    answer->color = *next;
    for (int i = 0; i < 16; ++i) answer->custom[i] = request.custom[i];
    return true;
}

bool ScriptedPresenter::chooseFont(const FontDialogRequest& request, FontChoice* answer) {
    fontRequests_.push_back(request);
    std::optional<FontChoice> next = takeAnswer(fontAnswers_);
    if (!next) return false;
    *answer = *next;
    return true;
}

bool ScriptedPresenter::chooseFolder(const FolderDialogRequest& request, std::string* folder) {
    folderRequests_.push_back(request);
    std::optional<std::string> next = takeAnswer(folderAnswers_);
    if (!next) return false;
    *folder = *next;
    return true;
}

bool ScriptedPresenter::choosePrint(const PrintDialogRequest& request, PrintDialogAnswer* answer) {
    printRequests_.push_back(request);
    std::optional<PrintDialogAnswer> next = takeAnswer(printAnswers_);
    if (!next) return false;
    *answer = *next;
    return true;
}

bool ScriptedPresenter::choosePageSetup(const PageSetupRequest& request, PageSetupAnswer* answer) {
    pageSetupRequests_.push_back(request);
    std::optional<PageSetupAnswer> next = takeAnswer(pageSetupAnswers_);
    if (!next) return false;
    *answer = *next;
    return true;
}
