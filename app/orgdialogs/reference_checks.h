// The checks of the organisation's reference data as their dialogs apply them: account codes from
// their main and sub parts, currency symbols and exchange rates, external entity names, the
// organisation's header fields and the numbers of the preference sets. Each answers 0 or the
// number of the catalogue message the dialog shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True when a record of the table has the key on the field (a find on that field's index).
bool IsKeyReferred(int32_t table, int32_t field, int32_t key);

// The account code of 15 characters: 15 - M - S "0", the main part (M digits, filled with "0" on the
// right) and the sub part (S digits, "0" on the left). `main` and `sub` are rewritten as filled.
// 12 an empty or zero main part, 13 a part longer than its digits, 15 one that is not a number.
int32_t BuildAccountCode(char* main, char* sub, int32_t mainDigits, int32_t subDigits, char* code);

// A rate typed with the system locale's separators (or '.' and ','): 0 with the value, 32 a decimal
// point first or twice, 33 another character or a thousands separator first or not followed by
// three digits, 35 more decimals than allowed. An empty text is 0.
int32_t ParseExchangeRate(const char* text, double* value, int32_t maxDecimals);
// The symbol trimmed and padded with blanks to 4: 32 empty or with a digit or a separator of the
// locale, 33 longer than 4.
int32_t CheckCurrencySymbol(char* symbol);
// The rate field: 34 empty or zero, 35 ten characters or more, 37 not a rate, 151 not 1 for the
// reference currency, 36 above 10000; `longText` tells that the valid text is longer than 8
// characters (the precision warning).
int32_t CheckExchangeRate(char* text, bool reference, double* value, bool* longText);
// The rate written as "%.7f" without the trailing zeros after the decimal separator.
std::string ExchangeRateText(double rate);
// 150 the reference currency, 332 a resource and 197 an authorisation uses it, else 0.
int32_t CheckCurrencyDeletion(int32_t key);

// The name trimmed and padded to 35: 2 empty, 3 longer than 35, 161 the reserved name "ALL".
int32_t CheckExternalEntityName(char* name);

// The organisation name trimmed and padded to 34; 1 when it is longer (the error box's text is
// kOrgNameTooLong), 91 when it is empty. The mission statement likewise: 3 when longer. The discount rate: 0 with the
// value (0 for an empty field), 62 eight characters or more, 140 not a number.
extern const char kOrgNameTooLong[];
int32_t CheckOrgName(char* name);
int32_t CheckMissionStatement(char* text);
int32_t CheckDiscountRate(char* text, float* rate);

// The smallest set number from 1 up that none of the used ones is.
int32_t NextPreferenceSetNumber(const std::vector<int32_t>& used);
// The value typed for a numeric preference item (12 main account, 13 sub account, 16 autosave,
// 18 default scale): 0 or 1139.
int32_t CheckPreferenceNumber(int32_t item, double value, int32_t mainDigits, int32_t subDigits);

// The currencies of table 5 in name order, as a caller lists them.
struct CurrencyEntry {
    int32_t key = 0;
    std::string name;    // trimmed
    std::string symbol;  // trimmed
    float rate = 0;
    int32_t locale = 0;
};
std::vector<CurrencyEntry> ListCurrencies();
