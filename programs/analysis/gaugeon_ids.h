// Resource and command numbers of the analysis program.
#pragma once

#include "platform/win32/types.h"

namespace gaugeon_id {
constexpr UINT MainFrame = 128;     // menu without a document, accelerators, frame title
constexpr UINT DocTemplate = 129;   // menu with a document open, the template's strings
constexpr UINT AboutDialog = 100;
constexpr UINT FileNew = 57600;
constexpr UINT FileOpen = 57601;
constexpr UINT FileClose = 57602;
constexpr UINT SaveAsRtf = 57603;
constexpr UINT SaveAs = 57604;
constexpr UINT PageSetup = 57605;
constexpr UINT Print = 57607;
constexpr UINT RecentFile1 = 57616;
constexpr UINT Copy = 57634;
constexpr UINT Cut = 57635;
constexpr UINT Paste = 57637;
constexpr UINT Undo = 57643;
constexpr UINT NewWindow = 57648;
constexpr UINT ArrangeIcons = 57649;
constexpr UINT Cascade = 57650;
constexpr UINT Tile = 57651;
constexpr UINT About = 57664;
constexpr UINT Exit = 57665;
constexpr UINT Debug = 57667;
constexpr UINT NextPane = 57680;
constexpr UINT PreviousPane = 57681;
constexpr UINT InsertRow = 32771;
constexpr UINT DeleteRow = 32772;
constexpr int WorkbookControl = 1;
constexpr int SheetTabs = 3;
}  // namespace gaugeon_id

namespace gaugeon_text {
constexpr const char* AppName = "Process Cases Report";
constexpr const char* FrameTitle = "Gaugeon";
constexpr const char* RegistryKey = "Gaugeon Reports";
constexpr const char* DialogTitle = "Gaugeon Reports";
constexpr const char* OldTypeRefused = "WorkBook is not supported by Excel 4.0 and Formula One Ver 2.0";
}  // namespace gaugeon_text

// Registers the menus, accelerators, strings and the About box.
void RegisterGaugeonResources();
