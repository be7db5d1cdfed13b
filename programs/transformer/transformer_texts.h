// The transformer's texts, ids and file names, each named once.
#pragma once

namespace transformer_text {

constexpr const char* Caption = "Transformer";
constexpr const char* DialogCaption = "Norvik Velmora Kestrelle-Transformer";
constexpr const char* OptionCaption = "Transformation Option";
constexpr const char* AboutCaption = "About Transformer";
constexpr const char* AboutProduct = "Norvik Velmora Kestrelle - Transformer";
constexpr const char* AboutBuild = "Bulid No: 4307";
constexpr const char* AboutMenuItem = "&About Transformer...";

constexpr const char* InputNotFound = " Input File Not Found ";
constexpr const char* OutputNotFound = " Output File Not Found ";
constexpr const char* SchemaNotLoaded = "Error Loading Schema";
constexpr const char* InputNotLoaded = "Error Loading XML File";
constexpr const char* UmlMismatch = "This XML File Doesn't match UML Schema ";
constexpr const char* ProcessMismatch = "This XML File Doesn't match Zelt Schema ";
constexpr const char* Done = " Transformation is Done.";
constexpr const char* BadFileName = "Bad file name.";
// Failures the transformer reports in its own words.
constexpr const char* StyleSheetNotLoaded = "Error Loading Style Sheet: the transformer cannot read ";
constexpr const char* StyleSheetHint = ". The style sheets belong beside the transformer.";
constexpr const char* TransformationFailed = "Error Transforming XML File: ";
constexpr const char* OutputNotWritten = "Error Saving Output File: the transformer cannot write ";
constexpr const char* WrongArguments =
    "The transformer takes four arguments: the kind (1 process and activity, 2 task and use case), the "
    "direction (0 import, 1 export), the input file and the output file.";

constexpr const char* ExportStyleSheet = "\\SAD_To_ADF.xsl";
constexpr const char* ImportStyleSheet = "\\ADF_To_SAD.XSL";
constexpr const char* ExportSchema = "UmlaraSchema.xml";
constexpr const char* ImportSchema = "Schema.xml";
constexpr const char* DefaultOutput = "Output.XML";

constexpr const char* MapAsSwimlane = "Map As Swimlane :";
constexpr const char* MapSwimlaneTo = "Map Swimlane to :";
constexpr const char* MapAsActor = "Map As Actor :";
constexpr const char* MapActorTo = "Map Actor to :";

}  // namespace transformer_text

// Templates, strings and controls.
namespace transformer_id {
constexpr int AboutTemplate = 100;
constexpr int AboutMenuString = 101;
constexpr int MainTemplate = 102;
constexpr int OptionTemplate = 135;
constexpr int AboutCommand = 16;

constexpr int InputEdit = 1000;
constexpr int InputBrowse = 1001;
constexpr int OutputEdit = 1002;
constexpr int OutputBrowse = 1003;
constexpr int Transform = 1007;
constexpr int KindList = 1012;
constexpr int DirectionList = 1013;
constexpr int Role = 1014;
constexpr int OrganizationUnit = 1015;
constexpr int Application = 1016;
constexpr int InputLabel = 1018;
constexpr int OutputLabel = 1019;
constexpr int KindGroup = 1020;
constexpr int DirectionGroup = 1021;
constexpr int MappingGroup = 1022;

constexpr int OptionRole = 1013;
constexpr int OptionOrganizationUnit = 1014;
constexpr int OptionApplication = 1015;
constexpr int OptionMappingGroup = 1023;
}  // namespace transformer_id
