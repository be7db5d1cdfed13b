// The table of the one-message host services as the libraries call them: one row per routine, giving
// its result type, name and arguments, the message number, how the arguments are packed into the
// caller's argument block (byte offsets of the packed layout), what is copied back after the message
// and what the routine answers. host_client.h declares a member of HostServiceClient per row and
// host_requests.cpp defines it; nothing else expands the table.
//
// Row: R(result type, name, (arguments), message, packing, copying back, answer). Packing and copying
// back are chains of steps on the exchange of the call:
//   .i32(at, v)  32-bit value or handle       .b8(at, v)   one byte        .chr(at, v)  a character,
//   .f64(at, v)  a double                     .addr(at, p) an address       sign-extended to 32 bits
//   .text(at, width, s)  a text, cut to width - 1 characters and terminated inside its field
//   .rect(at, l, t, r, b)  the address of a rectangle of the four values
//   .ref(at, v)  the address of a 32-bit copy of v      .record(at, p, n)  n bytes passed by value
//   .unanswered(at, v)  what the field says when no host serves the message
//   .textOut(at, width, buffer)  .bytesOut(at, width, buffer, n)  .f64Out(at, p)  .i32Out(at, p)
// Answers: .field(at) the 32-bit field, .handle(at) a handle field, .message() the message's own
// value, .zero(), .buffer(b) the caller's buffer, .nothing().
#pragma once

// clang-format off
#define PROCYRA_HOST_REQUESTS(R) \
/* ---- Repository access ---- */ \
R(int32_t, RequestLockRepoTable, (int32_t table, int32_t indexField), 2061, \
  .i32(0, table).i32(4, indexField).unanswered(8, -1), , .field(8)) \
R(int32_t, RequestReleaseRepoTable, (int32_t lockCode, int32_t table, int32_t indexField), 2062, \
  .i32(0, table).i32(4, indexField).i32(8, lockCode), , .message()) \
R(int32_t, RequestWriteRepoRecord, (int32_t mode, int32_t table, const void* record), 2077, \
  .i32(0, mode).i32(4, table).addr(12, record).unanswered(8, 99), , .field(8)) \
R(int32_t, RequestWriteRepoTable, (int32_t table), 2076, \
  .i32(0, table).unanswered(4, 99), , .field(4)) \
R(int32_t, RequestNextRepoKey, (int32_t table), 2075, \
  .i32(0, table), , .field(4)) \
R(int32_t, RequestRepoKeyExists, (int32_t table, int32_t key, int32_t indexField), 2127, \
  .i32(0, table).i32(4, key).i32(8, indexField).unanswered(12, 1), , .field(12)) \
R(int32_t, RequestGetRepoItemName, (int32_t table, int32_t key, char* buffer, int32_t option), 2092, \
  .i32(0, table).i32(4, key).i32(8, option).addr(16, buffer), , .field(12)) \
R(int32_t, RequestFindDefaultStructureKey, (), 2108, , , .field(0)) \
R(int32_t, RequestFindMarkedTable90Record, (int32_t kind), 2160, \
  .b8(4, kind), , .field(0)) \
R(int32_t, RequestAddNamedRecordTable2, (void* record), 2116, \
  .i32(0, 0).addr(4, record), , .field(0)) \
R(int32_t, RequestAddNamedRecordTable3, (void* record), 2115, \
  .i32(0, 0).addr(4, record), , .field(0)) \
R(int32_t, RequestAddNamedRecordTable11, (void* record), 2122, \
  .i32(0, 0).addr(4, record), , .field(0)) \
R(int32_t, RequestAddNamedRecordTable12, (void* record), 2153, \
  .i32(0, 0).addr(4, record), , .field(0)) \
R(int32_t, RequestAddNamedRecordTable39, (void* record), 2154, \
  .i32(0, 0).addr(4, record), , .field(0)) \
R(int32_t, RequestAddTable78Record, (const void* record, int32_t id), 2145, \
  .i32(0, id).record(4, record, 85), , .field(89)) \
R(int32_t, RequestDeleteTable39Record, (int32_t key), 2120, \
  .i32(0, key), , .field(4)) \
R(int32_t, RequestAddYesNoChoices, (int32_t decision, int32_t yesValue, int32_t noValue), 2155, \
  .i32(0, yesValue).i32(4, noValue).i32(8, decision), , .zero()) \
R(int32_t, RequestSaveOrgTextsTable, (), 2089, , , .zero()) \
R(int32_t, RequestReadOrgSettings, (void* buffer), 2106, \
  .addr(12, buffer), , .message()) \
/* ---- Messages, settings and notices ---- */ \
R(int32_t, RequestShowCatalogError, (HWND window, int32_t number, int32_t argument), 2036, \
  .i32(0, window).i32(4, number).i32(8, argument), , .message()) \
R(int32_t, RequestShowCatalogWarning, (HWND window, int32_t number, int32_t argument), 2098, \
  .i32(0, window).i32(4, number).i32(8, argument), , .zero()) \
R(int32_t, RequestAskCatalogOkCancel, (HWND window, int32_t number, int32_t argument), 2059, \
  .i32(0, window).i32(4, number).i32(8, argument), , .field(16)) \
R(int32_t, RequestGetHostValue, (int32_t index), 2067, \
  .i32(0, index).unanswered(4, -1), , .field(4)) \
R(int32_t, RequestSetHostValue, (int32_t index, int32_t value), 2068, \
  .i32(0, index).i32(4, value), , .zero()) \
R(int32_t, RequestBroadcastChangeNotice, (char scopeLetter), 2069, \
  .b8(4, scopeLetter), , .message()) \
R(char*, RequestLoadShortString, (int32_t id, char* buffer), 2041, \
  .i32(0, id), .textOut(4, 32, buffer), .buffer(buffer)) \
R(int32_t, RequestGetNoteRtfPath, (char* buffer), 2157, \
  .addr(12, buffer), , .message()) \
R(int32_t, RequestSetDialogChanged, (), 2166, , , .message()) \
R(int32_t, RequestCallRegisteredCallback, (int32_t operation, const void* first, const void* second, void* result), \
  2044, .i32(0, operation).addr(4, first).addr(8, second).addr(12, result), , .message()) \
/* ---- List dialog support ---- */ \
R(int32_t, RequestUpdateListDialogButtons, (HWND dialog, int32_t enable, int32_t* addFlag, int32_t editingMode), \
  2056, .i32(0, dialog).addr(4, addFlag).i32(48, enable).b8(52, editingMode), , .message()) \
R(int32_t, RequestToggleListAddMode, (HWND dialog, int32_t* addFlag, const char* objectName, int32_t editingMode), \
  2054, .i32(0, dialog).addr(4, addFlag).text(8, 44, objectName).b8(52, editingMode), , .message()) \
R(int32_t, RequestToggleListAddModeKeepCaption, (HWND dialog, int32_t* addFlag, int32_t editingMode), 2085, \
  .i32(0, dialog).addr(4, addFlag).b8(52, editingMode), , .message()) \
R(int32_t, RequestGetListSelKey, (HWND dialog, int32_t control), 2053, \
  .i32(0, dialog).i32(4, control), , .field(8)) \
R(int32_t, RequestGetComboSelKey, (HWND dialog, int32_t control), 2039, \
  .i32(0, dialog).i32(4, control), , .field(8)) \
R(int32_t, RequestTrimName, (char* text, int32_t length), 2026, \
  .addr(0, text).i32(4, length), , .field(8)) \
R(char*, RequestPadWithBlanks, (char* text, int32_t width), 2049, \
  .text(0, 270, text).i32(270, width), .textOut(0, 270, text), .buffer(text)) \
R(void, RequestClearTextTailBytes, (char* text, int32_t size), 2093, \
  .text(0, 270, text).i32(270, size), .bytesOut(0, 270, text, size), .nothing()) \
R(char*, RequestTrimTrailingBlanks, (char* text, int32_t count), 2158, \
  .text(0, 256, text).i32(256, count), .textOut(0, 256, text), .buffer(text)) \
R(int32_t, RequestSanitizeIdentifier, (char* text, int32_t maximum), 2103, \
  .text(0, 270, text).i32(270, maximum), .textOut(0, 270, text), .field(282)) \
R(int32_t, RequestDefaultNameFrom, (const char* source, char* name), 2146, \
  .addr(12, source).addr(16, name), , .message()) \
R(int32_t, RequestDefaultIdentifierFrom, (const char* name, const char* suffix, char* identifier), 2183, \
  .addr(4, name).addr(8, suffix).addr(12, identifier), , .message()) \
/* ---- Combo boxes and lists filled by the host ---- */ \
R(int32_t, RequestLoadRoleComboOrList, \
  (HWND dialog, char kindLetter, int32_t extras, int32_t control, int32_t applicationFilter), 2052, \
  .i32(0, dialog).i32(4, control).i32(8, extras).b8(12, kindLetter).i32(13, applicationFilter), , .message()) \
R(int32_t, RequestLoadOrgUnitCombo, (HWND dialog, int32_t parentKey, int32_t extras, int32_t control), 2079, \
  .i32(0, dialog).i32(4, control).i32(8, extras).b8(12, parentKey), , .message()) \
R(int32_t, RequestLoadEmployeeCombo, (HWND dialog, int32_t extras, int32_t excludedKey, int32_t control), 2084, \
  .i32(0, dialog).i32(4, excludedKey).i32(8, control).b8(12, extras), , .message()) \
R(int32_t, RequestLoadDataFieldCombo, (HWND dialog, int32_t extras, int32_t control, char kindLetter), 2074, \
  .i32(0, dialog).i32(4, control).i32(8, extras).b8(12, kindLetter), , .message()) \
R(int32_t, RequestLoadTable6ComboByKey, (HWND dialog, int32_t linkKey, int32_t control, int32_t extras), 2091, \
  .i32(0, dialog).i32(4, control).i32(8, extras).b8(12, linkKey), , .message()) \
R(int32_t, RequestLoadTable6ComboKey2, (HWND dialog, int32_t linkKey, int32_t control, int32_t extras), 2117, \
  .i32(0, dialog).i32(4, control).i32(8, extras).b8(12, linkKey), , .message()) \
R(int32_t, RequestLoadTable6List, (HWND dialog, int32_t linkKey), 2110, \
  .i32(0, dialog).i32(8, linkKey), , .message()) \
R(int32_t, RequestLoadCalendarComboAt, (HWND dialog, int32_t control), 2043, \
  .i32(0, dialog).i32(4, control), , .message()) \
R(int32_t, RequestLoadCurrencyComboPlain, (HWND dialog), 2104, \
  .i32(0, dialog), , .message()) \
R(int32_t, RequestLoadTable11Combo, (HWND dialog, int32_t extras), 2121, \
  .i32(0, dialog).i32(8, extras), , .message()) \
R(int32_t, RequestLoadTable12Combo, (HWND dialog), 2149, \
  .i32(0, dialog), , .message()) \
R(int32_t, RequestLoadDecisionCombo, (HWND dialog, int32_t variant, int32_t kind), 2150, \
  .i32(0, dialog).i32(4, variant).i32(8, kind), , .message()) \
R(int32_t, RequestLoadGoToTargetCombo, (HWND dialog, int32_t kind, int32_t extras), 2148, \
  .i32(0, dialog).i32(4, kind).i32(8, extras), , .message()) \
R(int32_t, RequestLoadLocationCombo, (HWND dialog, int32_t control, int32_t extras), 2139, \
  .i32(0, dialog).i32(4, control).i32(8, extras), , .message()) \
R(int32_t, RequestLoadProcedureCombo, (HWND dialog, int32_t control, int32_t kind), 2136, \
  .i32(0, dialog).i32(4, control).b8(12, kind), , .message()) \
R(int32_t, RequestLoadProcessCombo, \
  (HWND dialog, int32_t key, int32_t append, int32_t control, int32_t flag, int32_t extras), 2134, \
  .i32(0, dialog).i32(4, key).i32(8, append).i32(12, control).i32(16, flag).i32(20, extras), , .message()) \
R(int32_t, RequestLoadTable88Combo, (HWND dialog, int32_t control, int32_t extras), 2156, \
  .i32(0, dialog).i32(4, control).i32(8, extras), , .message()) \
R(int32_t, RequestLoadTable95Combo, (HWND dialog, int32_t control), 2171, \
  .i32(0, dialog).i32(4, control), , .message()) \
/* ---- Values typed in controls and texts ---- */ \
R(int32_t, RequestParseNumberField, (const char* text, double* value, int32_t mode), 2063, \
  .text(0, 36, text).f64(36, value ? *value : 0.0).i32(44, mode).i32(48, 0).i32(52, 0), \
  .f64Out(36, value), .field(52)) \
R(int32_t, RequestParseCurrencyAmount, (const char* text, double* value, int32_t a, int32_t b), 2064, \
  .text(0, 36, text).f64(36, value ? *value : 0.0).i32(44, a).i32(48, b).i32(52, 0), \
  .f64Out(36, value), .field(52)) \
R(int32_t, RequestValidateCurrencyAmount, (const char* text, int32_t a), 2064, \
  .text(0, 36, text).i32(36, 0).i32(40, 0).i32(44, a).i32(48, 0).i32(52, 0), , .field(52)) \
R(int32_t, RequestParseValueByType, (int32_t kind, char* text, void* destination, int32_t length), 2066, \
  .text(0, 36, text).f64(36, length).chr(44, kind).addr(48, destination).i32(52, 0), \
  .textOut(0, 36, text), .field(52)) \
R(int32_t, RequestValidateTypedValueText, (const char* text, int32_t type, int32_t length), 2072, \
  .text(0, 270, text).i32(270, type).f64(274, length), , .field(282)) \
R(int32_t, RequestParseTimeOfDayText, (char* text, int32_t length), 2159, \
  .text(0, 270, text).i32(270, length), .textOut(0, 270, text), .field(282)) \
R(int32_t, RequestFormatTypedValue, (int32_t kind, const void* value, char* buffer, int32_t length), 2078, \
  .b8(4, kind).addr(5, value).addr(9, buffer).i32(13, length), , .message()) \
R(int32_t, RequestFormatTypedValueForOutput, (int32_t kind, const void* value, char* buffer, int32_t length), \
  26909, .b8(4, kind).addr(5, value).addr(9, buffer).i32(13, length), , .message()) \
R(int32_t, RequestReadDurationControls, (HWND dialog, int32_t amountControl, int32_t unitControl, void* result), \
  2038, .i32(0, dialog).i32(4, amountControl).i32(8, unitControl).addr(12, result), , .field(16)) \
R(int32_t, RequestReadAmountField, (HWND dialog, int32_t control, float* result), 2105, \
  .i32(0, dialog).i32(4, control).addr(8, result), , .field(12)) \
R(int32_t, RequestReadPercentControl, (HWND dialog, int32_t control, float* result), 2152, \
  .i32(0, dialog).i32(4, control).addr(8, result), , .field(12)) \
R(char*, RequestMakeTimestampDigits, (char* buffer), 2163, , .textOut(0, 288, buffer), .buffer(buffer)) \
R(char*, RequestGetTodayDateStamp, (char* buffer), 2028, , .textOut(0, 288, buffer), .buffer(buffer)) \
R(char*, RequestGetDefaultStartTime, (char* buffer), 2029, , .textOut(0, 288, buffer), .buffer(buffer)) \
R(int32_t, RequestRunCalendarDialog, (HWND owner), 2086, \
  .i32(0, owner), , .message()) \
/* ---- Notes and long texts ---- */ \
R(int32_t, RequestLoadObjectNotes, (void* notesBlock), 2087, \
  .addr(4, notesBlock), , .message()) \
R(int32_t, RequestSaveObjectNotes, (void* notesBlock), 2088, \
  .addr(4, notesBlock), , .zero()) \
R(int32_t, RequestFreeObjectNotes, (void* notesBlock), 2090, \
  .addr(4, notesBlock), , .message()) \
R(int32_t, RequestLoadSecondaryNotes, (void* notesBlock), 2173, \
  .addr(4, notesBlock), , .message()) \
R(int32_t, RequestSaveSecondaryNotes, (void* notesBlock), 2172, \
  .addr(4, notesBlock), , .zero()) \
R(int32_t, RequestShowNotesDialogPlain, (HWND owner, void* notesBlock), 2109, \
  .i32(0, owner).addr(4, notesBlock), , .zero()) \
R(int32_t, RequestShowNotesDialog, (HWND owner, void* notesBlock), 2131, \
  .i32(0, owner).addr(4, notesBlock), , .zero()) \
R(HGLOBAL, RequestReadLongText, (int32_t textKey, int32_t* length, int32_t processFlag), 2174, \
  .i32(8, textKey).i32(12, processFlag), .i32Out(4, length), .handle(0)) \
R(int32_t, RequestStoreNewLongText, (HGLOBAL text, int32_t length, int32_t processFlag), 2095, \
  .i32(0, text).i32(4, length).i32(12, processFlag), , .field(8)) \
R(int32_t, RequestStoreLongText, (HGLOBAL text, int32_t length, int32_t textKey, int32_t processFlag), 2096, \
  .i32(0, text).i32(4, length).i32(8, textKey).i32(12, processFlag), , .zero()) \
R(int32_t, RequestDeleteLongText, (int32_t textKey, int32_t processFlag), 2097, \
  .i32(8, textKey).i32(12, processFlag), , .zero()) \
R(int32_t, RequestStoreNewNoteText, (const char* text), 2212, \
  .addr(0, text), , .field(8)) \
R(int32_t, RequestUpdateNoteText, (const char* text, int32_t id), 2213, \
  .addr(0, text).i32(4, id), , .field(8)) \
R(int32_t, RequestExtractGeneralNoteText, (char* text, int32_t length), 2112, \
  .i32(0, length).addr(12, text), , .zero()) \
R(int32_t, RequestExtractNoteText, (char* text, int32_t noteNumber), 2113, \
  .i32(0, noteNumber).addr(12, text), , .zero()) \
R(int32_t, RequestExtractNoteTextMsg2162, (char* text, int32_t noteNumber, int32_t b), 2162, \
  .i32(0, noteNumber).i32(4, b).addr(12, text), , .zero()) \
R(int32_t, RequestWrapNoteText, (HGLOBAL* handle, int32_t noteNumber), 2114, \
  .addr(0, handle).i32(4, noteNumber), , .zero()) \
R(int32_t, RequestWrapNoteTextLength, (HGLOBAL* handle, int32_t noteNumber, int32_t c), 2161, \
  .addr(0, handle).i32(4, noteNumber).i32(8, c), , .zero()) \
/* ---- Processes of the organisation ---- */ \
R(int32_t, RequestScanProcessesForObject, (HWND owner, int32_t objectKind, int32_t key), 2060, \
  .i32(0, owner).i32(4, objectKind).i32(8, key), , .field(4)) \
R(int32_t, RequestShowUsedInProcessesDialog, (HWND owner, int32_t objectKind, int32_t key), 2133, \
  .i32(0, owner).i32(4, objectKind).i32(8, key), , .zero()) \
R(HGLOBAL, RequestListProcessesUsingObject, (HWND owner, int32_t objectKind, int32_t key, int32_t* count), 2132, \
  .addr(4, count).i32(8, owner).i32(12, objectKind).i32(16, key), , .handle(0)) \
R(int32_t, RequestPropagateObjectChangeToAllProcesses, (HWND owner, int32_t objectKind, int32_t key), 2111, \
  .i32(0, owner).i32(4, objectKind).i32(8, key), , .field(4)) \
R(int32_t, RequestPropagateObjectChangeToOpenProcesses, (int32_t objectKind, int32_t key), 2118, \
  .i32(4, objectKind).i32(8, key), , .field(4)) \
R(int32_t, RequestRenameDataNameInAllProcesses, (HWND owner, const char* oldName, const char* newName), 2184, \
  .i32(0, owner).addr(5, oldName).addr(9, newName), , .field(13)) \
R(int32_t, RequestIsKeyUsedByOpenProcess, (int32_t key), 2192, \
  .i32(0, key), , .field(8)) \
R(int32_t, RequestReadProcessName, (int32_t processId, char* buffer), 2135, \
  .i32(0, processId).addr(16, buffer), , .message()) \
R(int32_t, RequestSetProcessProcedure, (int32_t processId, int32_t value), 2142, \
  .i32(0, processId).i32(4, value), , .field(8)) \
R(int32_t, RequestGetProcessMultiProcedure, (int32_t processId), 2144, \
  .i32(0, processId), , .field(8)) \
R(int32_t, RequestGetProcessDiagramKind, (int32_t processId), 2214, \
  .i32(0, processId), , .field(4)) \
R(int32_t, RequestGetProcessDate, (int32_t processId, int32_t selector), 2185, \
  .i32(0, processId).i32(4, selector), , .field(8)) \
R(int32_t, RequestCurrentProcessId, (), 2178, , , .field(0)) \
R(int32_t, RequestSelectCurrentProcess, (int32_t processId), 2179, \
  .i32(0, processId), , .message()) \
R(int32_t, RequestOpenProcess, (int32_t processId, void* header, int32_t mode, int32_t showErrors), 2180, \
  .i32(0, processId).b8(8, mode).b8(9, showErrors).addr(10, header), , .field(4)) \
R(int32_t, RequestCloseProcess, (int32_t processId), 2181, \
  .i32(0, processId), , .zero()) \
R(int32_t, RequestCheckProcessSlots, (), 2217, , , .field(12)) \
R(int32_t, RequestReadProcessHeader, (int32_t processId, void* buffer), 2195, \
  .i32(0, processId).addr(10, buffer), , .zero()) \
R(int32_t, RequestGetProcessHeaderWord, (int32_t processId), 2189, \
  .i32(4, processId), , .field(0)) \
R(int32_t, RequestSetProcessHeaderWord, (int32_t processId, int32_t value), 2190, \
  .i32(4, processId).i32(8, value), , .message()) \
R(int32_t, RequestGetProcessHeaderFlag, (int32_t processId), 2197, \
  .i32(4, processId), , .field(0)) \
R(int32_t, RequestSetProcessHeaderValue, (int32_t processId, int32_t value), 2198, \
  .i32(4, processId).i32(8, value), , .message()) \
R(int32_t, RequestReadOpenProcessRecord, (int32_t processId, void* buffer), 2200, \
  .i32(0, processId).addr(4, buffer), , .field(8)) \
R(int32_t, RequestWriteOpenProcessRecord, (int32_t processId, const void* record), 2199, \
  .i32(0, processId).addr(4, record), , .field(8)) \
R(int32_t, RequestAppendProcessChange, (int32_t kind, int32_t key), 2177, \
  .i32(0, kind).i32(4, key), , .message()) \
R(int32_t, RequestOpenProcessList, (HGLOBAL list, int32_t count), 2196, \
  .i32(0, list).i32(4, count), , .message()) \
R(int32_t, RequestRemoveProcessFromOrganization, (int32_t processId), 2211, \
  .i32(4, processId), , .field(8)) \
R(int32_t, RequestCloseOrganisation, (), 2202, , , .field(0)) \
R(int32_t, RequestSendReopenOrganizationCommands, (const char* path), 2203, \
  .addr(0, path), , .message()) \
R(int32_t, RequestWriteProcedureReportFor, (HWND owner, int32_t processId), 2170, \
  .i32(0, owner).i32(48, processId), , .zero()) \
R(HGLOBAL, RequestModelCheckReport, (int32_t* count), 2218, \
  .unanswered(0, -1), .i32Out(0, count), .handle(4)) \
R(int32_t, RequestExpressionToText, (int32_t id, char* buffer, void* rows, int32_t b), 2201, \
  .i32(0, id).addr(4, buffer).addr(8, rows).i32(12, b), , .field(16)) \
R(int32_t, RequestFindExpressionByName, (int32_t dataFieldKey), 2071, \
  .i32(0, dataFieldKey).i32(4, 0), , .field(4)) \
/* ---- Dialogs, windows and programs of the host ---- */ \
R(int32_t, RequestShowCurrencyAddDialog, (HWND owner), 2107, \
  .i32(0, owner), , .message()) \
R(int32_t, RequestShowExternalEntityDialog, (int32_t a, HWND owner, int32_t c), 2080, \
  .i32(0, owner).i32(4, a).i32(8, c), , .message()) \
R(int32_t, RequestOpenBitmapLibrary, (HWND parent, int32_t flag), 2126, \
  .i32(0, parent).i32(4, flag), , .message()) \
R(int32_t, RequestRegisterFieldTreeHostClass, (HINSTANCE instance, const char* className), 2137, \
  .i32(0, instance).addr(4, className), , .message()) \
R(int32_t, RequestShowFieldTreeInHost, (HWND window, int32_t entry, HWND replyWindow), 2138, \
  .i32(0, window).i32(4, entry).i32(8, replyWindow), , .message()) \
R(int32_t, RequestOpenStructureListDialog, (HWND owner, int32_t value, int32_t treeKind), 2130, \
  .i32(0, owner).i32(4, value).i32(8, treeKind), , .message()) \
R(HWND, RequestCreateGeneralPurposeChild, (HWND a, char kindLetter), 2176, \
  .i32(0, kindLetter).i32(4, a), , .handle(8)) \
R(int32_t, RequestShowRolesSheet, (char kindLetter, HWND owner), 2073, \
  .i32(0, owner).chr(4, kindLetter), , .message()) \
R(int32_t, RequestShowResourcePoolDialog, (char kindLetter, HWND owner), 2209, \
  .i32(0, owner).chr(4, kindLetter), , .message()) \
R(int32_t, RequestShowEmployeeSheet, (HWND owner, int32_t value), 2193, \
  .i32(0, owner).chr(4, value), , .message()) \
R(int32_t, RequestShowApplicationsSheet, (HWND owner, int32_t value), 2210, \
  .i32(0, owner).chr(4, value), , .message()) \
R(int32_t, RequestShowOrgUnitSheet, (HWND owner, int32_t id), 2191, \
  .i32(0, owner).i32(4, id), , .message()) \
R(int32_t, RequestShowLocationDialog, (HWND owner, int32_t id), 2140, \
  .i32(0, owner).i32(4, id), , .message()) \
R(int32_t, RequestShowCodeList, (int32_t id, HWND owner, int32_t kind, int32_t extra), 2194, \
  .i32(4, owner).i32(8, id).i32(12, kind).i32(16, extra), , .message()) \
R(int32_t, RequestShowDataFieldsDialog, (HWND owner, int32_t kind, int32_t id), 2175, \
  .i32(0, owner).i32(4, kind).i32(8, id), , .message()) \
R(int32_t, RequestShowDataFieldsDialogMsg2215, (HWND owner, int32_t kind, int32_t id), 2215, \
  .i32(0, owner).i32(4, kind).i32(8, id), , .message()) \
R(int32_t, RequestJyApplicationsDialog, (HWND owner), 2216, \
  .i32(4, owner).i32(8, host_), , .message()) \
R(int32_t, RequestOpenDocumentFile, (HWND owner, const char* path), 2119, \
  .addr(0, path).i32(4, owner), , .message()) \
R(int32_t, RequestStartUmlModeller, (HWND owner, const char* file), 2165, \
  .addr(0, file).i32(4, owner), , .message()) \
R(int32_t, RequestStartFormDesigner, (HWND window, const char* formName), 2169, \
  .i32(0, window).addr(4, formName), , .message()) \
R(int32_t, RequestBrowseAttachmentFile, (HWND owner, char* pathBuffer, int32_t fileKind), 2094, \
  .i32(0, owner).b8(4, fileKind).addr(5, pathBuffer), , .field(13)) \
R(int32_t, RequestAttachDocumentByType, (HWND window, int32_t documentType, int32_t flag), 2128, \
  .i32(0, window).i32(48, documentType).b8(52, flag), , .zero()) \
R(int32_t, RequestShowAttachmentName, (HWND dialog, int32_t attachmentKey, int32_t control), 2057, \
  .i32(0, dialog).i32(4, attachmentKey).i32(8, control), , .message()) \
R(char*, RequestGetOrgFolder, (char* buffer), 2167, , .textOut(0, 288, buffer), .buffer(buffer)) \
R(char*, RequestGetOrgFilePath, (char* buffer), 2204, , .textOut(0, 288, buffer), .buffer(buffer)) \
R(char*, RequestMakeUniqueFileName, (char* path), 2168, \
  .text(0, 288, path), .textOut(0, 288, path), .buffer(path)) \
R(int32_t, RequestUnlockAllLocks, (HGLOBAL handle), 2164, \
  .i32(0, handle), , .message()) \
R(HGLOBAL, RequestTableWindowTexts, (HWND table, int32_t* columns, int32_t* rows), 2241, \
  .i32(0, table).i32(4, 0).i32(8, 0).i32(12, 0), .i32Out(4, columns).i32Out(8, rows), .handle(12)) \
/* ---- Painting and controls ---- */ \
R(int32_t, RequestDrawDialogControlFrames, \
  (HDC paintDevice, HWND dialog, const int32_t* idList, int32_t first, int32_t last, int32_t frameFlag), 2058, \
  .i32(0, paintDevice).i32(4, dialog).addr(8, idList).i32(12, first).i32(16, last).i32(20, frameFlag), , \
  .message()) \
R(int32_t, RequestDrawControlRangeFrames, \
  (HDC paintDevice, HWND dialog, int32_t firstId, int32_t lastId, int32_t flag), 2031, \
  .i32(0, paintDevice).i32(4, dialog).i32(8, firstId).i32(12, lastId).i32(16, flag), , .message()) \
R(int32_t, RequestInvalidateControlArea, (HWND dialog, int32_t control), 2035, \
  .i32(0, dialog).i32(4, control), , .message()) \
R(int32_t, RequestPaintColorSample, (HDC paintDevice, HWND dialog, COLORREF colour, int32_t control), 2033, \
  .i32(0, paintDevice).i32(4, dialog).i32(8, colour).i32(12, control), , .message()) \
R(int32_t, RequestChooseColorDialog, (HWND owner, COLORREF* colour), 2032, \
  .i32(0, owner).addr(4, colour), , .message()) \
R(int32_t, RequestDrawBitmapPreview, (HDC paintDevice, HWND dialog, HBITMAP bitmap), 2123, \
  .i32(0, dialog).i32(4, paintDevice).ref(8, bitmap), , .message()) \
R(HBITMAP, RequestLoadLibraryBitmap, (HWND window, int32_t libraryId), 2124, \
  .i32(0, window).i32(12, libraryId), , .handle(8)) \
R(int32_t, RequestDrawSelectionFrame, \
  (int32_t left, int32_t top, int32_t right, int32_t bottom, HWND window, int32_t eraseFlag), 2125, \
  .i32(4, window).rect(8, left, top, right, bottom).b8(12, eraseFlag), , .message()) \
R(int32_t, RequestDrawBevelLines, (HDC paintDevice, int32_t left, int32_t top, int32_t right, int32_t bottom), \
  2042, .i32(4, paintDevice).rect(8, left, top, right, bottom), , .message()) \
R(int32_t, RequestMapScreenRectToClient, (HWND window, RECT* rectangle), 2034, \
  .i32(0, window).addr(8, rectangle), , .message()) \
R(int32_t, RequestInitFormControlLayout, \
  (HWND controlWindow, void* header, void* rows, void* columns, int32_t rowRecordSize), 2047, \
  .i32(0, controlWindow).addr(4, columns).addr(8, rows).addr(12, header).i32(16, rowRecordSize), , .message()) \
R(int32_t, RequestPointToGridCell, (int32_t* pointX, int32_t* pointY), 2186, \
  .addr(4, pointX).addr(8, pointY), , .message()) \
R(int32_t, RequestGetToolboxOffset, (int32_t* a, int32_t* b), 2187, \
  .addr(4, a).addr(8, b), , .message()) \
R(HBRUSH, GetHostDialogColor, (int32_t controlType, HDC device, HWND dialog), 2055, \
  .i32(0, controlType).i32(4, device).i32(8, dialog), , .handle(12)) \
R(HBRUSH, GetHostControlColor, (int32_t controlType, HDC device, HWND window), 2083, \
  .i32(0, controlType).i32(4, device).i32(8, window), , .handle(12)) \
/* ---- Data-field tree of the host ---- */ \
R(int32_t, RequestBuildFieldTree, (), 2102, , , .message()) \
R(int32_t, RequestDestroyFieldTree, (), 2099, , , .message()) \
R(int32_t, RequestAddTreeLink, (int32_t a, int32_t b), 2100, \
  .i32(0, a).i32(4, b), , .field(8)) \
R(int32_t, RequestSetFieldTreeLink, (int32_t a, int32_t b), 2101, \
  .i32(0, a).i32(4, b), , .message()) \
/* ---- Diagram element navigation ---- */ \
R(int32_t, RequestListConnectedPhiIds, (int32_t element, int32_t* idBuffer), 2070, \
  .addr(8, idBuffer).i32(12, element), , .field(16)) \
R(int32_t, RequestListOutputThenInputPhiIds, (int32_t element, int32_t* idBuffer), 2082, \
  .addr(8, idBuffer).i32(12, element), , .field(16)) \
R(int32_t, RequestListOutputPhiIds, (int32_t element, int32_t* idBuffer), 2205, \
  .addr(8, idBuffer).i32(12, element), , .field(16)) \
R(int32_t, RequestAppendInputPhiIds, (int32_t element, int32_t* idBuffer, int32_t count), 2206, \
  .addr(8, idBuffer).i32(12, element).i32(20, count), , .field(16)) \
R(int32_t, RequestCollectDownstreamPhiElements, (int32_t a, void* b, void* c, int32_t d), 2207, \
  .i32(0, a).addr(4, b).addr(8, c).i32(12, d), , .message()) \
R(int32_t, RequestCollectUpstreamPhiElements, (int32_t a, void* b, void* c, int32_t d), 2208, \
  .i32(0, a).addr(4, b).addr(8, c).i32(12, d), , .message()) \
R(int32_t, RequestFindPairedRecordId, (int32_t a, int32_t key), 2143, \
  .ref(0, a).i32(4, key), , .field(8)) \
R(int32_t, RequestGetRoleKind, (int32_t key), 2147, \
  .i32(0, key), , .field(8)) \
R(int32_t, RequestCheckOrgUnitHead, (int32_t candidateHead, int32_t unit), 2141, \
  .i32(0, candidateHead).i32(4, unit), , .field(8)) \
R(int32_t, RequestGetDecisionClass, (int32_t key), 2151, \
  .i32(0, key), , .field(8)) \
R(int32_t, RequestNoOpService, (int32_t a, int32_t b, int32_t c), 2188, \
  .i32(0, a).i32(8, b).i32(12, c), , .message()) \
/* ---- The window procedures that the library's control classes use ---- */ \
R(uint32_t, RequestGetHostCallback, (int32_t kind), 2046, \
  .i32(4, kind), , .handle(0))
// clang-format on
