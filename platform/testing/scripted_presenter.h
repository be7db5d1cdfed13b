// Test presenter: records every message box and answers from a scripted queue (the box's default
// button when the queue is empty). Installed for its lifetime.
#pragma once

#include "platform/win32/presenter.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ScriptedPresenter : public Presenter {
public:
    ScriptedPresenter();
    ~ScriptedPresenter() override;
    ScriptedPresenter(const ScriptedPresenter&) = delete;
    ScriptedPresenter& operator=(const ScriptedPresenter&) = delete;

    int messageBox(const MessageBoxRequest& request) override;

    // Shortcut menus: each one tracked is recorded and answered with the next scripted command
    // (0, dismissed, when none is left).
    struct PopupMenuShown {
        HMENU menu;
        int x;
        int y;
    };
    int trackPopupMenu(HMENU menu, int x, int y) override;
    void choosePopupCommand(int command) { popupAnswers_.push_back(command); }
    const std::vector<PopupMenuShown>& popupMenus() const { return popupMenus_; }

    // The next boxes are answered with these button ids, in order.
    void answer(int buttonId) { answers_.push_back(buttonId); }
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); answers_.clear(); }


    // ---- Dialogs and common dialogs ----
    // A modal dialog that comes up is recorded by its template name and handed to the function
    // registered for that name, which drives its controls and ends it (EndDialog, or a click on a
    // button whose handler ends it; messages it posts are run by the dialog's loop, which otherwise
    // waits for input). A dialog without a function is ended at once with IDCANCEL.
    void onDialog(const std::string& templateName, std::function<void(HWND)> drive) {
        dialogDrivers_[templateName] = std::move(drive);
    }
    void dialogShown(HWND dialog, const char* templateName) override;
    const std::vector<std::string>& dialogsShown() const { return dialogsShown_; }

    // The common dialogs are recorded and answered from queues, in order; an empty queue cancels.
    void answerFile(const std::string& path, int filterIndex = -1, bool readOnly = false);
    void cancelFile() { fileAnswers_.push_back(std::nullopt); }
    void answerColor(COLORREF color) { colorAnswers_.push_back(color); }
    void cancelColor() { colorAnswers_.push_back(std::nullopt); }
    void answerFont(const FontChoice& font) { fontAnswers_.push_back(font); }
    void cancelFont() { fontAnswers_.push_back(std::nullopt); }
    void answerFolder(const std::string& folder) { folderAnswers_.push_back(folder); }
    void cancelFolder() { folderAnswers_.push_back(std::nullopt); }
    bool chooseFile(const FileDialogRequest& request, FileDialogAnswer* answer) override;
    bool chooseColor(const ColorDialogRequest& request, ColorDialogAnswer* answer) override;
    bool chooseFont(const FontDialogRequest& request, FontChoice* answer) override;
    bool chooseFolder(const FolderDialogRequest& request, std::string* folder) override;
    const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<ColorDialogRequest>& colorRequests() const { return colorRequests_; }
    const std::vector<FontDialogRequest>& fontRequests() const { return fontRequests_; }
    const std::vector<FolderDialogRequest>& folderRequests() const { return folderRequests_; }

    // Print and page-setup dialogs: recorded and answered from queues, in order; an empty queue cancels.
    void answerPrint(const PrintDialogAnswer& answer) { printAnswers_.push_back(answer); }
    void cancelPrint() { printAnswers_.push_back(std::nullopt); }
    void answerPageSetup(const PageSetupAnswer& answer) { pageSetupAnswers_.push_back(answer); }
    void cancelPageSetup() { pageSetupAnswers_.push_back(std::nullopt); }
    bool choosePrint(const PrintDialogRequest& request, PrintDialogAnswer* answer) override;
    bool choosePageSetup(const PageSetupRequest& request, PageSetupAnswer* answer) override;
    const std::vector<PrintDialogRequest>& printRequests() const { return printRequests_; }
    const std::vector<PageSetupRequest>& pageSetupRequests() const { return pageSetupRequests_; }

private:
    Presenter* previous_;
    std::vector<MessageBoxRequest> boxes_;
    std::deque<int> answers_;
    std::vector<PopupMenuShown> popupMenus_;
    std::deque<int> popupAnswers_;
    std::map<std::string, std::function<void(HWND)>> dialogDrivers_;
    std::vector<std::string> dialogsShown_;
    std::deque<std::optional<FileDialogAnswer>> fileAnswers_;
    std::deque<std::optional<COLORREF>> colorAnswers_;
    std::deque<std::optional<FontChoice>> fontAnswers_;
    std::deque<std::optional<std::string>> folderAnswers_;
    std::vector<FileDialogRequest> fileRequests_;
    std::vector<ColorDialogRequest> colorRequests_;
    std::vector<FontDialogRequest> fontRequests_;
    std::vector<FolderDialogRequest> folderRequests_;
    std::deque<std::optional<PrintDialogAnswer>> printAnswers_;
    std::deque<std::optional<PageSetupAnswer>> pageSetupAnswers_;
    std::vector<PrintDialogRequest> printRequests_;
    std::vector<PageSetupRequest> pageSetupRequests_;
};
