/*
 * Answers the host's questions about codes from a modal picker or from short queries on the host's
 * connection. The two functions that return text empty the shared text first and fill it only on
 * success, so an early exit yields an empty string. The statements go through one small query
 * wrapper, whose single dataset is reused from look-up to look-up.
 */
#include "hostdata/Itemcaptions.h"

#include <memory>
#include <utility>
#include <vector>

#include "accounts/Codetexts.h"
#include "accounts/Iteminterfaces.h"
#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "rtl/CodePage.h"
#include "rtl/Strings.h"
#include "shared/Ledgerkinds.h"

namespace {

// The text the two code exports hand back; it lives as long as the module is loaded.
AnsiString ReturnText;

const char* ReturnedText() { return ReturnText.IsEmpty() ? "" : ReturnText.c_str(); }

// A query of the host form's, on the host's connection, freed when the call ends.
class THostQuery {
 public:
  explicit THostQuery(TUserForm* host) : Host(host), Query(Create<TADOQuery>(host)) {
    Query->SetConnectionString(Host->OnGetConnection());
  }
  // Runs the lines with the named values bound; true when the host opened it and it has a row.
  bool Open(const std::vector<AnsiString>& lines, const std::vector<std::pair<AnsiString, Variant>>& values) {
    // The same object serves one statement after another, so the previous row is gone from here
    // on; callers must have taken its fields before.
    Query->Close();
    Query->SQL()->BeginUpdate();
    Query->SQL()->Clear();
    for (const AnsiString& line : lines) Query->SQL()->Add(line);
    Query->SQL()->EndUpdate();
    for (const auto& [name, value] : values) Query->Parameters()->ParamByName(name)->Value = value;
    return Host->OnOpenDataSet(Query.get()) && !Query->IsEmpty();
  }
  TADOQuery* operator->() const { return Query.get(); }

 private:
  TUserForm* Host;
  std::unique_ptr<TADOQuery> Query;
};

}  // namespace

extern "C" const char* GetItemCoding(TUserForm* Owner, AnsiString Code, bool PostingOnly) {
  ReturnText.clear();
  // The smart pointer frees the picker on cancel and also when the dialog raises.
  std::unique_ptr<TItemInterface> picker(Create<TItemInterface>(Owner));
  picker->PostingOnly = PostingOnly;
  picker->SetCoding(Code);
  if (picker->ShowModal() == mrOk) ReturnText = picker->GetCoding();
  return ReturnedText();
}

extern "C" const char* GetItemCaptions(TUserForm* Host, AnsiString Code) {
  ReturnText.clear();
  // Drops everything through the first comma: for "3,1001" the comma is at 2, two characters go
  // and "1001" is left. Without a comma the text stays whole.
  if (int comma = Code.Pos(","); comma > 0) Code.Delete(1, comma);
  accounts::TPostingCode code = accounts::ReadPostingCode(Code);
  AnsiString inc = "WHERE Inc = " + IntToStr(Host->OnGetInc());

  THostQuery query(Host);
  if (!query.Open({"SELECT Id, Name, Ledger, IsSub, IsSec FROM QM_A_ITEM", inc, "AND Id = :Id"}, {{"Id", code.Item}}))
    return ReturnedText();
  ReturnText = query->FieldByName("Name")->AsString();
  // Ledger and both flags are read now because the look-ups below replace this row.
  int ledger = query->FieldByName("Ledger")->AsInteger();
  bool isSub = Host->OnFieldAsBool(query->FieldByName("IsSub"));
  bool isSec = Host->OnFieldAsBool(query->FieldByName("IsSec"));

  // An entry that is not found adds nothing, not even a slash, so the position of a name in the
  // result does not tell which part it belongs to.
  auto append = [&](const char* table, const AnsiString& id) {
    if (query.Open({AnsiString("SELECT Id, Name FROM ") + table, inc, "AND Item = :Item", "AND Id = :Id"},
                   {{"Item", code.Item}, {"Id", id}}))
      ReturnText += "/" + query->FieldByName("Name")->AsString();
  };
  if (isSub && !code.Sub_Id.IsEmpty()) append("QM_A_SUBITEM", code.Sub_Id);
  if (isSec && !code.Sec_Id.IsEmpty()) append("QM_A_SECTION", code.Sec_Id);
  // Currencies are looked up by set and code alone, without the account condition that append
  // adds.
  if (KeepsCurrency(ledger) && !code.Curr_Id.IsEmpty() &&
      query.Open({"SELECT Id, Name FROM QM_A_CURRENCY", inc, "AND Id = :Id"}, {{"Id", code.Curr_Id}}))
    ReturnText += "/" + query->FieldByName("Name")->AsString();
  query->Close();
  return ReturnedText();
}

extern "C" void GetVoucherCodes(TUserForm* Host, TStrings* List, bool ShortNames) {
  // Emptied before the try block, so a failed query leaves an empty list and not the old lines.
  List->Clear();
  try {
    THostQuery query(Host);
    if (!query.Open(
            {"SELECT Id, Name, ForShort FROM QM_A_VOUCHER", "WHERE Inc = " + IntToStr(Host->OnGetInc()), "ORDER BY Id"},
            {}))
      return;
    for (query->First(); !query->Eof(); query->Next()) {
      AnsiString name = query->FieldByName("Name")->AsString();
      if (ShortNames) {
        // A short name of blanks counts as none; a real one is used whole, even when wider than 4.
        AnsiString shortName = query->FieldByName("ForShort")->AsString().Trim();
        if (!shortName.IsEmpty())
          name = shortName;
        else if (AnsiWidth(name) > 4)
          name = AnsiCut(name, 4);
      }
      List->Add(query->FieldByName("Id")->AsString() + "=" + name);
    }
    query->Close();
  } catch (...) {
    // The lines added so far stay; the host hears nothing.
  }
}
