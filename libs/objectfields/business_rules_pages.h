// The "Business Rules" pages of the procedure sheet and the goal sheet (page template
// "TABGOALORGU"): every business rule of the organisation in an "Available" list, the rules
// associated with the sheet's object in a "Selected" list, moved with " >>" and " <<". The two
// pages differ only in the link table and a few details of their lists; both keep their links in a
// rule-link list that the sheet loads with its object and the page stores when the sheet saves.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules associated with one object: link records of 38 bytes {key 0, owner 4, rule 8, kind 16},
// kind 1 only. `links` grows with the selection (no 200-entry bound).
struct RuleLinkList {
    int32_t table = 0;  // 81 procedure links, 79 goal rule links
    int32_t ownerKey = 0;
    std::string ownerName;
    HWND sheet = 0;  // messages are shown over it; the page's common buttons go to it
    std::vector<std::vector<uint8_t>> links;
    int32_t addFlag = 0;
};

// The procedure sheet's list (table 81) and the goal sheet's (table 79).
RuleLinkList& ProcedureRuleLinks();
RuleLinkList& GoalRuleLinks();

// Empties the list and forgets its object (a sheet's clear, and the tests' reset).
void ResetRuleLinks(RuleLinkList& list);
// Sets the list's object and loads its stored kind-1 links in index order; returns the repository
// status (23, nothing stored, loads an empty list and answers 0).
int32_t LoadRuleLinks(RuleLinkList& list, int32_t ownerKey, const std::string& ownerName);
// Replaces the object's stored kind-1 links by the list: the stored ones are deleted and the list
// added, reusing the deleted keys (the last deleted first), then new keys. A failing write puts the
// stored links back as they were and returns its status; 0 when all were written.
int32_t SaveRuleLinks(RuleLinkList& list);

// Registers the page template "TABGOALORGU" (call before a sheet with a rules page is run).
void RegisterBusinessRulesPageTemplate();
// The page procedures: the procedure sheet's page over ProcedureRuleLinks(), the goal sheet's over
// GoalRuleLinks(). Give either to CreatePropertySheetPage with "TABGOALORGU" and init value 0.
INT_PTR ProcedureRulesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GoalRulesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
