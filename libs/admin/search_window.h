// The modeless "Search" window: an object type, an object of that type, and the tree of every place
// that uses the object, grouped into repository areas and processes. A process that uses the object
// opens at the object's element; the tree prints as a ruled table.
#pragma once

#include "libs/admin/object_list.h"

#include "platform/treelist/tree_list.h"
#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <vector>

namespace search_id {
constexpr int Template = 208;
constexpr int TypeGroup = 19018;
constexpr int TypeCombo = 19000;
constexpr int ObjectList = 19001;
constexpr int ResultGroup = 19017;
constexpr int OpenProcess = 19010;
constexpr int Print = 19012;
constexpr int Close = 19003;
constexpr int Results = 19011;
}  // namespace search_id

// The record of a group node or an entry node of the results tree.
struct ReferenceNode {
    int kind = 0;  // 4 a group, 1 an entry
    int32_t groupId = 0;
    int32_t elementId = 0;
    int32_t level = 0;
};

// The results tree: two columns, "Found Objects" and "Description".
class CReferenceTree {
public:
    CReferenceTree();
    ~CReferenceTree();
    void Attach(HWND listView);
    TreeListCtrl& Tree() { return tree_; }
    // The roots, the groups, the entries and their details of one object, sorted and opened.
    void ShowReferences(const RepoObjectItem& item);
    void Clear();
    const std::string& ObjectName() const { return objectName_; }
    const ReferenceNode* Record(HTLITEM item) const;
    // Prints the tree with the page format "Page %d of %d".
    void PrintReferences(const std::string& header, const std::string& footer);

private:
    TreeListCtrl tree_;
    HIMAGELIST images_ = 0;
    std::string objectName_;
    std::vector<std::unique_ptr<ReferenceNode>> records_;
};

// Image of an entry by its kind id.
int ReferenceImage(int32_t kindId);
// The header and footer of the printed results: "Search Results of search for <name> Object".
std::string SearchPrintTitle(const std::string& objectName);

// The window object behind a search window; null for another window.
class CSearchWnd;
CSearchWnd* SearchWindowOf(HWND window);

class CSearchWnd {
public:
    CSearchWnd(const HostServiceClient& host, HWND parent);
    ~CSearchWnd();
    HWND Window() const { return window_; }
    CRepoObjectList& Objects() { return objects_; }
    CReferenceTree& Results() { return results_; }
    // The user's steps, as the controls report them.
    void ChooseType(int32_t type);
    void ChooseObject(int index);
    void ClickItem(HTLITEM item);
    void OpenProcess();
    void Print();

    void Init(HWND window);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    const HostServiceClient& host_;
    HWND window_ = 0;
    CRepoObjectList objects_;
    CReferenceTree results_;
    AnchorLayout layout_;
};
CSearchWnd* StewardySearchObject();
