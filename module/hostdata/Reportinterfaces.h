#pragma once
// The report designer's cell definitions: the DataDefinition text line that names one book value,
// and the five exports that turn a grid of the host's into the editor of such lines (columns, pick
// lists, the account picker in report mode), move the lines between the grid's rows and a string
// list, keep the picker columns in step with the current row, and take the editor down again.
//
// A DataDefinition line is the data code in decimal, ",", and a posting code. The data code is
// Symbol + 2 × Limit + 6 × DataName + 12 × DataType and is read modulo 120.
#include "accounts/Codetexts.h"
#include "rtl/AnsiString.h"

class TADODataSet;
class TDataSet;
class TDBGridEh;
class TStrings;
class TUserForm;

namespace hostdata {

// One line taken apart.
struct TDataDefinition {
  int Symbol = 0;    // 0 "借" adds the value, 1 "贷" subtracts it
  int Limit = 0;     // 0 "全部", 1 "借方" (positive rows only), 2 "贷方" (negative rows only)
  int DataName = 0;  // 0 "本位币" home-currency amount, 1 "原币/数量" foreign amount or quantity
  int DataType = 0;  // 0 to 9, the pick texts of DataTypeTexts
  accounts::TPostingCode Code;
};

// The data code of a line's text before its first ",": a decimal number modulo 120; anything else
// (a sign, a letter, nothing) counts as 0.
int ReadDataCode(const AnsiString& text);
// A line as the grid and the value reader read it: without "," the whole line is the posting code
// and the data code is 0. Codes are not trimmed.
TDataDefinition ReadDataDefinition(const AnsiString& line);
// The line of a definition: every field taken modulo its range, codes trimmed, trailing dots cut.
AnsiString DataDefinitionText(const TDataDefinition& definition);

// The pick texts of DataType 0 to 9.
extern const char* const DataTypeTexts[10];

}  // namespace hostdata

extern "C" {

// Makes the grid (whose data source's data set must be exactly a TADODataSet) the definition
// editor, with the report picker owned by Host. False, leaving the grid as it was and creating no
// picker, when the grid has no data source, no data set or one of another class.
bool OpenReportInterface(TUserForm* Host, TDBGridEh* Grid);
// Replaces the data set's rows by one row per line, names filled by the picker while it is open.
void SetReadDataList(TADODataSet* DataSet, TStrings* Lines);
// Replaces the list by one line per row that has an account; the current row stays current.
void GetReadDataList(TDataSet* DataSet, TStrings* List);
// The edit buttons and read-only state of the code columns for the current row (picker open only).
void SetColumnsState(TDBGridEh* Grid);
// Takes the editor down (Grid may be null) and deletes the picker.
void CloseReportInterface(TDBGridEh* Grid);

typedef bool (*TOpenReportInterfaceFunc)(TUserForm*, TDBGridEh*);
typedef void (*TSetReadDataListFunc)(TADODataSet*, TStrings*);
typedef void (*TGetReadDataListFunc)(TDataSet*, TStrings*);
typedef void (*TSetColumnsStateFunc)(TDBGridEh*);
typedef void (*TCloseReportInterfaceFunc)(TDBGridEh*);

}  // extern "C"
