// Templates and control ids of the modeller's property sheets, pages and the class chooser.
#pragma once

#include "platform/win32/types.h"

namespace sheet_id {
// Templates.
inline constexpr UINT ClassesPage = 101;
inline constexpr UINT GeneralPage = 106;
inline constexpr UINT AttributesPage = 115;
inline constexpr UINT ClassChooser = 182;
inline constexpr UINT DiagramsPage = 183;
inline constexpr UINT GeneralizationDialog = 116;
inline constexpr UINT OperationsPage = 112;
inline constexpr UINT DiagramDialog = 190;
inline constexpr UINT InstancesPage = 191;
inline constexpr UINT SubDiagramsPage = 192;
inline constexpr UINT ImplementsPage = 226;
inline constexpr UINT ClassesDialog = 227;
inline constexpr UINT ArgumentsPage = 113;
inline constexpr UINT AssociationPage = 118;
inline constexpr UINT RolePage = 119;
// Controls.
inline constexpr UINT Stereotype = 1013;
inline constexpr UINT Persistent = 1015;
inline constexpr UINT Transient = 1012;
inline constexpr UINT Documentation = 1018;
inline constexpr UINT Abstract = 1020;
inline constexpr UINT Name = 1022;
inline constexpr UINT Singleton = 1024;
inline constexpr UINT Visible = 1027;
inline constexpr UINT ScopePublic = 1036;
inline constexpr UINT ScopeProtected = 1037;
inline constexpr UINT ScopePrivate = 1038;
inline constexpr UINT ClassList = 1040;
inline constexpr UINT AttributeList = 1041;
inline constexpr UINT NewAttribute = 1042;
inline constexpr UINT Type = 1043;
inline constexpr UINT InitialValue = 1044;
inline constexpr UINT Static = 1045;
inline constexpr UINT Update = 1046;
inline constexpr UINT NewClass = 1050;
inline constexpr UINT Delete = 1053;
inline constexpr UINT Parent = 1072;
inline constexpr UINT ChooserList = 1073;
inline constexpr UINT Add = 1101;
inline constexpr UINT DiagramList = 1103;
inline constexpr UINT NameList = 1104;
inline constexpr UINT View = 1109;
inline constexpr UINT NewOperation = 1030;
inline constexpr UINT Virtual = 1031;
inline constexpr UINT ReturnType = 1032;
inline constexpr UINT PostCondition = 1033;
inline constexpr UINT PreCondition = 1034;
inline constexpr UINT OperationList = 1039;
inline constexpr UINT ArgumentList = 1047;
inline constexpr UINT NewArgument = 1048;
inline constexpr UINT Constant = 1049;
inline constexpr UINT OwnerPackage = 1004;
inline constexpr UINT UseCaseOwner = 1019;
inline constexpr UINT UseCaseOwnerLabel = 1108;
inline constexpr UINT AddStateDiagram = 1111;
inline constexpr UINT AddActivityDiagram = 1112;
inline constexpr UINT ElementList = 1113;
inline constexpr UINT RoleAName = 1026;
inline constexpr UINT RoleBName = 1029;
inline constexpr UINT SuperClass = 1051;
inline constexpr UINT DerivedClass = 1052;
inline constexpr UINT FromClass = 1054;
inline constexpr UINT ToClass = 1056;
inline constexpr UINT Aggregate = 1061;
inline constexpr UINT Navigable = 1062;
inline constexpr UINT ByValue = 1063;
inline constexpr UINT ByReference = 1064;
inline constexpr UINT Unspecified = 1065;
inline constexpr UINT Cardinality = 1066;
inline constexpr UINT RoleClass = 1040;
// The sheet's Apply button.
inline constexpr UINT ApplyNow = 12321;
}  // namespace sheet_id

namespace sheet_text {
inline constexpr const char* SaveChanges = "SaveChanges?";
inline constexpr const char* TooLong = "Sorry,can not accept more than 35 bytes";
inline constexpr const char* NameNotValid = "Name is not valid";
inline constexpr const char* NameTaken = "Name is already exist";
inline constexpr const char* RootRename = "Not Allowed To Rename The Root Package ";
inline constexpr const char* RootDelete = "You can not delete the Root Category";
inline constexpr const char* RemoveUseCase = "Are you sure ? \nThis will remove all components related to this UseCase.";
inline constexpr const char* RemoveCategory = "Are you sure ? \nThis will remove all components related to this Category.";
inline constexpr const char* KeepDiagram = "This diagram can not be deleted";
inline constexpr const char* DeleteDiagram = "This will delete the selected diagram. Are you sure?.";
inline constexpr const char* DeleteClass = "This will Delete the class From model. Are you sure !";
inline constexpr const char* NewClassEntry = "Create New Class ";
}  // namespace sheet_text
