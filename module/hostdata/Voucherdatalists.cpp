#include "hostdata/Voucherdatalists.h"

#include <memory>

#include "accounts/Codetexts.h"
#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "rtl/Currency.h"
#include "xmldoc/XMLDoc.h"

namespace {

// The account condition, one line per posting code, its codes bound as values.
void AddAccountCondition(TADOQuery* query, TStrings* accounts) {
  std::vector<std::pair<AnsiString, AnsiString>> values;
  std::vector<AnsiString> conditions;
  for (int i = 0; accounts && i < accounts->Count(); ++i) {
    const accounts::TPostingCode code = accounts::ReadPostingCode(accounts->Strings(i));
    if (code.Item.IsEmpty()) continue;
    AnsiString condition;
    for (const auto& [column, part] : {std::pair{"A.Item", &code.Item}, std::pair{"A.Sub_Id", &code.Sub_Id},
                                       std::pair{"A.Sec_Id", &code.Sec_Id}, std::pair{"A.Curr_Id", &code.Curr_Id}}) {
      if (part->IsEmpty()) continue;
      AnsiString name = "P" + IntToStr(static_cast<int>(values.size()) + 1);
      if (!condition.IsEmpty()) condition += " AND ";
      condition += AnsiString(column) + " = :" + name;
      values.emplace_back(name, *part);
    }
    conditions.push_back(condition);
  }
  if (conditions.size() == 1) {
    query->SQL()->Add("AND " + conditions[0]);
  } else {
    for (size_t i = 0; i < conditions.size(); ++i) {
      AnsiString line = (i == 0 ? "AND ((" : "OR (") + conditions[i] + ")";
      if (i + 1 == conditions.size()) line += ")";
      query->SQL()->Add(line);
    }
  }
  for (const auto& [name, value] : values) query->Parameters()->ParamByName(name)->Value = Variant(value);
}

// The line's posting code as the format fixes it, trailing dots cut.
AnsiString ExportedPostingCode(TDataSet* rows, bool isSub, bool isSec, int ledger) {
  accounts::TPostingCode code;
  code.Item = rows->FieldByName("Item")->AsString();
  if (isSub) code.Sub_Id = rows->FieldByName("Sub_Id")->AsString();
  if (isSub && isSec) code.Sec_Id = rows->FieldByName("Sec_Id")->AsString();
  if (ledger == 2) code.Curr_Id = rows->FieldByName("Curr_Id")->AsString();
  return accounts::PostingCodeText(code);
}

// Adds no element, which the error paths below depend on to leave an empty document.
void StartDocument(TXMLDocument* document) {
  document->ClearXML();
  document->SetActive(true);
  document->SetVersion("1.0");
  document->SetEncoding("GB2312");
}

void AddText(TXMLNode* parent, const char* name, const AnsiString& text) { parent->AddChild(name)->SetText(text); }

// A stored text no XML document can carry (written by other means than the screens) would make
// the whole list unreadable for its receiver: the export names where it lies instead.
void AddStoredText(TXMLNode* parent, const char* name, const AnsiString& text, const AnsiString& voucher,
                   const AnsiString& field) {
  if (HasControlCharacter(text))
    throw Exception("凭证 " + voucher + " 的" + field + " \"" + CutForMessage(text) + "\" 中含有控制字符");
  AddText(parent, name, text);
}

}  // namespace

void GetVoucherDataList(TUserForm* host, TXMLDocument* document, int year, int firstMonth, int lastMonth,
                        TStrings* accounts) {
  // 1. A fresh document with its root.
  StartDocument(document);
  TXMLNode* root = document->AddChild("RootElement");
  // 2. The statement, owned here.
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(host));
  try {
    // 3. The book lines of the period.
    query->SetConnectionString(host->OnGetConnection());
    TStrings* sql = query->SQL();
    sql->Add("SELECT A.*, B.Ledger, B.IsSub, B.IsSec FROM QM_A_BOOKS A, QM_A_ITEM B");
    sql->Add("WHERE B.Inc = A.Inc AND B.Id = A.Item");
    sql->Add("AND A.Inc = " + IntToStr(host->OnGetInc()));
    sql->Add("AND A.IsYear = " + IntToStr(year));
    if (firstMonth < lastMonth)
      sql->Add("AND A.IsMonth BETWEEN " + IntToStr(firstMonth) + " AND " + IntToStr(lastMonth));
    else
      sql->Add("AND A.IsMonth = " + IntToStr(lastMonth));
    // 4. Only the accounts asked for, in voucher order.
    AddAccountCondition(query.get(), accounts);
    sql->Add("ORDER BY IsMonth, Vou_Id, Vou_No, Rec_No");
    // 5. A read that fails leaves no list.
    if (!host->OnOpenDataSet(query.get())) throw Exception("凭证数据无法读取");
    // 6. One pass over the ordered rows: a voucher is a run of rows of one period, kind and number.
    int number = 0;
    query->First();
    while (!query->Eof()) {
      const int isYear = query->FieldByName("IsYear")->AsInteger();
      const int isMonth = query->FieldByName("IsMonth")->AsInteger();
      const AnsiString vouId = query->FieldByName("Vou_Id")->AsString();
      const int vouNo = query->FieldByName("Vou_No")->AsInteger();
      const AnsiString where =
          IntToStr(isYear) + "年" + IntToStr(isMonth) + "月 " + vouId + " 第 " + IntToStr(vouNo) + " 号";
      TXMLNode* voucher = root->AddChild("Voucher");
      voucher->SetAttribute("Id", IntToStr(++number));
      AddText(voucher, "Year", IntToStr(isYear));
      AddText(voucher, "Month", IntToStr(isMonth));
      AddText(voucher, "Day", IntToStr(query->FieldByName("IsDay")->AsInteger()));
      AddStoredText(voucher, "Code", vouId, where, "凭证类别");
      AddText(voucher, "Number", IntToStr(vouNo));
      AddStoredText(voucher, "Excerpta", query->FieldByName("Excerpta")->AsString(), where, "摘要");
      TXMLNode* records = voucher->AddChild("Records");
      for (; !query->Eof() && query->FieldByName("IsYear")->AsInteger() == isYear &&
             query->FieldByName("IsMonth")->AsInteger() == isMonth &&
             query->FieldByName("Vou_Id")->AsString() == vouId && query->FieldByName("Vou_No")->AsInteger() == vouNo;
           query->Next()) {
        const int ledger = query->FieldByName("Ledger")->AsInteger();
        const bool isSub = host->OnFieldAsBool(query->FieldByName("IsSub"));
        const bool isSec = host->OnFieldAsBool(query->FieldByName("IsSec"));
        const bool credit = query->FieldByName("Credit")->AsInteger() != 0;
        Currency quantity = ledger == 2 || ledger == 6 ? query->FieldByName("Quantity")->AsCurrency() : Currency();
        Currency amount = query->FieldByName("Amount")->AsCurrency();
        if (credit) {
          quantity = -quantity;
          amount = -amount;
        }
        TXMLNode* row = records->AddChild("Rows");
        row->SetAttribute("RecNo", IntToStr(query->FieldByName("Rec_No")->AsInteger()));
        AddStoredText(row, "Item", ExportedPostingCode(query.get(), isSub, isSec, ledger), where,
                      "第 " + IntToStr(query->FieldByName("Rec_No")->AsInteger()) + " 行的科目代码");
        AddText(row, "Symbol", credit ? "1" : "0");
        if (!quantity.IsZero()) AddText(row, "Quantity", quantity.ToString());
        AddText(row, "Amount", amount.ToString());
      }
    }
    // 7. The statement closed.
    query->Close();
  } catch (const Exception& e) {
    // No partial list: the caller tells a failure (no document element) from an empty period.
    StartDocument(document);
    host->OnShowError(host, "凭证数据没有导出: " + e.Message);
  } catch (...) {
    StartDocument(document);
    host->OnShowError(host, "凭证数据没有导出");
  }
  // 8. The query goes with the unique_ptr.
}
