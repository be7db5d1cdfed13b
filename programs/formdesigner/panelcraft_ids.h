// Resource and command ids of the form designer, and the texts that more than one file shows.
#pragma once

#include "platform/win32/types.h"

namespace panelcraft_id {
// Resources.
constexpr UINT MainFrame = 128;      // menu, accelerators, tool bar and title of the main frame
constexpr UINT FormTemplate = 129;   // menu, accelerators and document strings of a form
constexpr UINT AboutDialog = 100;
constexpr UINT LocaleDialog = 138;
constexpr UINT ObsTab = 136;         // "Obs", then 137 "Ctls", 138 "AX"
constexpr UINT FrameObName = 10000;  // "PanelcraftN"
constexpr UINT DummyStringName = 103;
constexpr UINT AppTitle = 57344;
constexpr UINT HelpMissing = 61446;
constexpr UINT OleFailed = 100;
// Commands of the class library.
constexpr UINT FileNew = 57600;
constexpr UINT FileOpen = 57601;
constexpr UINT FileClose = 57602;
constexpr UINT FileSave = 57603;
constexpr UINT FileSaveAs = 57604;
constexpr UINT PrintSetup = 57606;
constexpr UINT Print = 57607;
constexpr UINT PrintPreview = 57609;
constexpr UINT RecentFirst = 57616;
constexpr UINT Exit = 57665;
constexpr UINT About = 57664;
constexpr UINT Help = 57666;
constexpr UINT Undo = 57643;
constexpr UINT Redo = 57644;
constexpr UINT Cut = 57635;
constexpr UINT Copy = 57634;
constexpr UINT Paste = 57637;
constexpr UINT Delete = 57632;
constexpr UINT Cascade = 57650;
constexpr UINT Tile = 57651;
constexpr UINT ArrangeIcons = 57649;
constexpr UINT ViewToolbar = 59392;
constexpr UINT ViewStatusBar = 59393;
// Bars.
constexpr UINT FormatBar = 28561;
constexpr UINT LayoutBar = 28545;
constexpr UINT ScriptBar = 28548;
constexpr UINT StatusBar = 59393;
// Kit commands the program handles or names.
constexpr UINT RunMode = 60415;
constexpr UINT ScriptWindow = 60599;
constexpr UINT Properties = 60416;
constexpr UINT Select = 60447;
constexpr UINT ViewHolderTool = 32779;
// Locale dialog.
constexpr int LocaleLatin = 1002;
constexpr int LocaleSystem = 1003;
constexpr int LocaleDescription = 1006;
}  // namespace panelcraft_id

namespace panelcraft_text {
inline constexpr const char* AppTitle = "Norvik Velmora Kestrelle Panelcraft Designer";
inline constexpr const char* HelpFile = "Panelcraft.chm";
// Said instead of serving when the designer is started for embedding or automation.
inline constexpr const char* NoAutomationServer =
    "Panelcraft Designer cannot be started for embedding or automation: this system offers no automation "
    "through which other programs could use it.";
inline constexpr const char* MiniEditorCaption = "VBS Mini-Editor";
}  // namespace panelcraft_text
