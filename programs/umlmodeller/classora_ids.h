// The modeller's resource and command ids and the texts it shows.
#pragma once

#include "platform/win32/types.h"

namespace classora_id {
// Resources.
inline constexpr UINT MainFrame = 102;  // menu, accelerators, tool bar, frame title
inline constexpr UINT AppTitle = 57344;
inline constexpr UINT ClassTemplate = 109;
inline constexpr UINT CollaborationTemplate = 106;
inline constexpr UINT SequenceTemplate = 107;
inline constexpr UINT SharedTemplate = 1;  // use case, state and activity, component
inline constexpr UINT NewDiagramDialog = 108;
inline constexpr UINT LocaleOptionDialog = 228;
inline constexpr UINT AboutDialog = 100;
inline constexpr UINT ModelTreeBar = 500;
inline constexpr UINT TabBar = 510;
inline constexpr UINT FlowControl = 412;

// Commands.
inline constexpr UINT NewModel = 1069;
inline constexpr UINT NewModelAccelerator = 57600;
inline constexpr UINT OpenModel = 57601;
inline constexpr UINT CloseDiagram = 57602;
inline constexpr UINT SaveModel = 57603;
inline constexpr UINT SaveModelAs = 57604;
inline constexpr UINT NewDiagram = 32790;
inline constexpr UINT ExportModelXml = 32814;
inline constexpr UINT ImportModelXml = 32816;
inline constexpr UINT ExportActivityProcess = 32802;
inline constexpr UINT ExportUseCaseProcess = 32823;
inline constexpr UINT ImportActivityProcess = 32804;
inline constexpr UINT ImportUseCaseProcess = 32824;
inline constexpr UINT ExportToMirrow = 32785;
inline constexpr UINT ExportToPlim = 32829;
inline constexpr UINT ImportFromMirrow = 32783;
inline constexpr UINT RulesXml = 32817;
inline constexpr UINT RulesTovex = 32818;
inline constexpr UINT Exit = 57665;
inline constexpr UINT Browser = 1067;
inline constexpr UINT Help = 57670;
inline constexpr UINT HelpButton = 32821;
inline constexpr UINT About = 57664;
inline constexpr UINT Cut = 57635;
inline constexpr UINT Copy = 57634;
inline constexpr UINT Paste = 57637;
inline constexpr UINT Undo = 57643;
inline constexpr UINT Redo = 57644;
inline constexpr UINT Delete = 32787;
inline constexpr UINT Print = 57607;
inline constexpr UINT PrintPreview = 57609;
inline constexpr UINT PrintSetup = 57606;
inline constexpr UINT ToolBar = 59392;
inline constexpr UINT StatusBar = 59393;
inline constexpr UINT ShapeStyleBar = 32791;
inline constexpr UINT FormattingBar = 32793;
inline constexpr UINT DiagramViewBar = 32794;
inline constexpr UINT ConstructionBar = 32795;
inline constexpr UINT Layout = 32822;
inline constexpr UINT Options = 32820;

// Controls of the New Diagram dialog.
inline constexpr UINT NewDiagramName = 1003;
inline constexpr UINT NewDiagramClass = 1006;
inline constexpr UINT NewDiagramCollaboration = 1007;
inline constexpr UINT NewDiagramSequence = 1008;
inline constexpr UINT NewDiagramUseCase = 1009;
inline constexpr UINT NewDiagramEnhanced = 1016;
// Controls of the Locales Option dialog.
inline constexpr UINT LocaleLatin = 1006;
inline constexpr UINT LocaleSystem = 1007;
inline constexpr UINT LocaleExplanation = 1132;
}  // namespace classora_id

namespace classora_text {
inline constexpr const char* FrameTitle = "Norvik Velmora Kestrelle - Classora";
inline constexpr const char* AppTitle = "Classora";
inline constexpr const char* ModelFilter = "Classora Files(*.kmd)|*.kmd||";
// The model file's document type as the desktop knows it.
inline constexpr const char* ModelExtension = "kmd";
inline constexpr const char* ModelTypeId = "Classora.Model";
inline constexpr const char* ModelTypeName = "Classora Model";
inline constexpr const char* XmlFilter = "XML Files|*.xml||";
inline constexpr const char* InvalidContents = "Invalid File's conetents";
inline constexpr const char* ReadOnlyFile = "Can not save read-only file";
inline constexpr const char* BadExtension = "Invalide file Extension";
inline constexpr const char* NeedsConversion = "Your Model Data needs to be converted to a new format";
inline constexpr const char* ConversionCaption = "Classora Error";
inline constexpr const char* SaveChanges = "Save changes";
inline constexpr const char* NameExists = "Name already exist !";
inline constexpr const char* NameAndType = "You must specify name and type";
inline constexpr const char* TransformerNotFound = "Transformer File Not Found";
inline constexpr const char* Failed = "failed";
inline constexpr const char* BadFileName = "Bad file name.";
inline constexpr const char* ErrorLoadingSchema = "Error Loading Schema";
inline constexpr const char* ErrorLoadingXml = "Error Loading XML File";
inline constexpr const char* SchemaMismatch = "This XML File Doesn't Match UML Schema1";
inline constexpr const char* ExportDone = "Export is Done";
inline constexpr const char* WarningCaption = "Warning";
inline constexpr const char* RemovePackage = "Are you sure ? \nThis will remove all components related to this Package.";
}  // namespace classora_text
