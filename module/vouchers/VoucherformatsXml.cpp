// A voucher built from a single-voucher XML document, as another program of the suite hands it
// over: read-only on the screen, numbered as the next voucher of its kind and month, and judged
// whether it may be stored.
//
// A document is outside input, so whatever would make the stored voucher differ from the document
// refuses it (XmlRefusal): a text that does not fit its column or holds a control character, an
// amount or quantity that is no number, has more than four decimals or lies past the money range, a
// negative amount, a line whose codes are not a posting account's or name a sub-item, section or
// currency its account does not keep, a date
// outside its month, a missing or wrong year or month, a kind that does not exist, the kind's
// account rule broken, a user without the right to enter vouchers.
#include <vector>

#include "accounts/Itemdialogs.h"
#include "rtl/CodePage.h"
#include "shared/Calendar.h"
#include "shared/Ledgerkinds.h"
#include "shared/Querylines.h"
#include "vouchers/Lockperiods.h"
#include "vouchers/Voucherformats.h"
#include "xmldoc/XMLDoc.h"

namespace {

// Ends the reading of the document with the reason.
struct TXmlVoucherFailure {
  AnsiString Reason;
};

// The widths of the stored columns (QM_A_BOOKS).
constexpr int ItemWidth = 4, SubIdWidth = 8, SecIdWidth = 4, CurrIdWidth = 3, VouIdWidth = 2;
constexpr int HandlersWidth = 16, ExcerptaWidth = 40;
// Rec_No and Original are small integers.
constexpr int MaxSmallint = 32767;

// The text of the first child of that exact name; false when there is none.
bool ChildText(TXMLNode* node, const char* name, AnsiString& text) {
  TXMLNode* child = node->ChildNodes()->FindNode(name);
  if (!child) return false;
  text = child->Text();
  return true;
}

// The words that name line `lineNo` of the document in a reason.
AnsiString LineWords(int lineNo) { return "第 " + IntToStr(lineNo) + " 行的"; }

// A text goes into the voucher as it stands: it must fit its column and hold nothing that no XML
// document can carry again. `lineNo` names the line it stands on, 0 for the voucher's head.
void RequireText(const AnsiString& text, int width, const char* what, int lineNo = 0) {
  auto named = [&] {
    return (lineNo > 0 ? LineWords(lineNo) : AnsiString()) + what + " \"" + CutForMessage(text) + "\" ";
  };
  if (AnsiWidth(text) > width) throw TXmlVoucherFailure{named() + "太长 (最多 " + IntToStr(width) + " 个字节宽)"};
  if (HasControlCharacter(text)) throw TXmlVoucherFailure{named() + "含有控制字符"};
}

// More decimals than an amount keeps: taking the number would change it.
bool HasMoreThanFourDecimals(const AnsiString& text) {
  AnsiString number = text.Trim();
  int point = number.Pos(".");
  if (point == 0) return false;
  AnsiString decimals = number.SubString(point + 1, number.Length() - point);
  while (!decimals.IsEmpty() && decimals.back() == '0') decimals.pop_back();
  return decimals.Length() > 4;
}

// A decimal number of at most four places; a missing element is 0, any other text fails the reading.
Currency LineNumber(TXMLNode* line, const char* name, const char* what, int lineNo) {
  AnsiString text;
  if (!ChildText(line, name, text)) return Currency();
  Currency value;
  auto where = [&] { return LineWords(lineNo) + what + " \"" + CutForMessage(text) + "\" "; };
  if (!Currency::TryParse(text, value)) throw TXmlVoucherFailure{where() + "不是数字或超出金额范围"};
  if (HasMoreThanFourDecimals(text)) throw TXmlVoucherFailure{where() + "超过四位小数"};
  return value;
}

// Puts a document back to inactive when it was, also when the reading raises.
class TActiveRestore {
 public:
  explicit TActiveRestore(TXMLDocument* document) : FDocument(document), FWasActive(document->Active()) {}
  ~TActiveRestore() {
    if (!FWasActive && FDocument->Active()) {
      try {
        FDocument->SetActive(false);
      } catch (...) {
        // Unchanged by the reading, so its text needs no writing out.
      }
    }
  }
  TActiveRestore(const TActiveRestore&) = delete;
  TActiveRestore& operator=(const TActiveRestore&) = delete;

 private:
  TXMLDocument* FDocument;
  bool FWasActive;
};

}  // namespace

bool TVoucherFormat::LoadXmlVoucher(TXMLDocument* Document) {
  // 1. The document is left as active as it was found.
  TActiveRestore restore(Document);
  XmlRefusal = AnsiString();
  AnsiString refusal;  // the first reason found that the voucher may not be stored
  auto refuse = [&refusal](const AnsiString& reason) {
    if (refusal.IsEmpty()) refusal = reason;
  };
  const AnsiString inc = IntToStr(OnGetInc());

  // 2. Read-only display.
  DataGrid->SetReadOnly(true);
  for (const char* field : {"Item", "Sub_Id", "SecName", "CurrName"})
    DataGrid->FieldColumns(field)->SetButtonStyle(cbsAuto);
  for (TDBComboBoxEh* box : {V_Transactor, V_Excerpta}) {
    box->Items()->Clear();
    box->EditButton()->SetVisible(false);
    box->SetReadOnly(true);
  }
  V_Original->EditButton()->SetVisible(false);
  V_Original->SetReadOnly(true);
  ScrollLocked = true;
  OnApplyStyle(GridPanel);
  OnApplyStyle(V_Original);
  Edit_Man->SetCaption(OnGetLogonName());
  Keep_Man->SetCaption(AnsiString());
  StoredRows.clear();
  Keeped = false;
  Balanced = false;
  Vou_No = 0;
  GridDataSet->Close();
  GridDataSet->CreateDataSet();
  Modified = false;

  bool read = false;
  try {
    // 3. The document's root is the voucher.
    if (!Document->Active()) Document->SetActive(true);
    TXMLNode* voucher = Document->DocumentElement();
    if (!voucher) throw TXmlVoucherFailure{"XML 文档没有根元素"};

    // 4. Header.
    AnsiString text;
    if (!ChildText(voucher, "Year", text)) {
      refuse("缺少 Year (年度)");
    } else {
      int year = 0;
      const bool number = TryStrToInt(text, year);
      if (!number || year < 1900 || year > 9999) {
        refuse("Year (年度) \"" + CutForMessage(text) + "\" 不是有效的年度");
        // The rest of the document is still read for the display; periods are counted from a year
        // that cannot overflow them.
        year = 0;
      }
      Year = year;
    }
    V_Year->SetCaption(IntToStr(Year));
    if (!ChildText(voucher, "Month", text)) {
      refuse("缺少 Month (月份)");
    } else {
      int month = 0;
      if (!TryStrToInt(text, month) || month < 1 || month > 12) {
        refuse("Month (月份) \"" + CutForMessage(text) + "\" 不在 1 到 12 之间");
        month = 1;
      }
      Month = month;
    }
    V_Month->SetCaption(IntToStr(Month));
    MinDay = 1;
    MaxDay = DaysInMonth(Year, Month);
    int day = MaxDay;
    if (ChildText(voucher, "Day", text)) {
      day = StrToIntDef(text, MaxDay);
      if (day < 1 || day > MaxDay) refuse("Day (日) " + IntToStr(day) + " 不在该月之内");
    }
    V_Day->SetCaption(IntToStr(day));
    if (ChildText(voucher, "Code", text)) Vou_Id = text;
    RequireText(Vou_Id, VouIdWidth, "凭证类别");
    if (ChildText(voucher, "Excerpta", text)) {
      RequireText(text.Trim(), ExcerptaWidth, "摘要");
      V_Excerpta->SetText(text);
    }
    if (ChildText(voucher, "Handlers", text)) {
      RequireText(text.Trim(), HandlersWidth, "经手人");
      V_Transactor->SetText(text);
    }
    if (ChildText(voucher, "Original", text)) {
      int original = StrToIntDef(text, 0);
      if (original < 0 || original > MaxSmallint) refuse("附件数 " + CutForMessage(text) + " 超出范围");
      V_Original->SetValue(Variant(original));
    }

    // 5. The rates are read for the voucher's month.
    ItemDialog->RateYear = Year;
    ItemDialog->RateMonth = Month;

    // 6. The kind; without a row no month is open.
    EditCount = 0;
    KeepCount = 0;
    SumCount = 0;
    AutoRow = 0;
    bool kindFound = false;
    AnsiString offeredSummary;
    if (!ReadVoucherKind(kindFound, offeredSummary)) throw TXmlVoucherFailure{"凭证类别无法读取"};
    if (!kindFound) refuse("凭证类别 \"" + Vou_Id + "\" 不存在");

    // 7. The next number of the kind and month.
    Vou_No = 1;
    SetLines(ADOQuery, {"SELECT * FROM QM_A_NUMBER", "WHERE Inc = " + inc, "AND Id = :Id",
                        "AND IsYear = " + IntToStr(Year), "AND IsMonth = " + IntToStr(Month)});
    ADOQuery->Parameters()->ParamByName("Id")->Value = Variant(Vou_Id);
    if (!OnOpenDataSet(ADOQuery)) throw TXmlVoucherFailure{"凭证编号无法读取"};
    if (!ADOQuery->IsEmpty()) {
      EditCount = ADOQuery->FieldByName("EditCount")->AsInteger();
      KeepCount = ADOQuery->FieldByName("KeepCount")->AsInteger();
      SumCount = ADOQuery->FieldByName("SumCount")->AsInteger();
      Vou_No = EditCount + 1;
    }
    ADOQuery->Close();
    V_VouNumber->SetCaption(IntToStr(Vou_No));

    // 8. Whether the voucher's month is open for entry.
    const bool open = PeriodIsOpen();

    // 9. The lines, in document order: their codes read at once, the sums judged once all are in.
    if (TXMLNode* records = voucher->ChildNodes()->FindNode("Records")) {
      TXMLNodeList* lines = records->ChildNodes();
      const int count = lines->Count();
      if (count > MaxSmallint) throw TXmlVoucherFailure{"凭证的行数太多 (" + IntToStr(count) + ")"};
      // The posting code of every line that has one.
      std::vector<AnsiString> codeTexts(static_cast<size_t>(count));
      std::vector<accounts::TPostingCode> parts(static_cast<size_t>(count));
      std::vector<bool> coded(static_cast<size_t>(count));
      std::vector<AnsiString> items, subs, secs;
      for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        coded[k] = ChildText(lines->Nodes(i), "Item", codeTexts[k]);
        if (!coded[k]) continue;
        parts[k] = accounts::ReadPostingCode(codeTexts[k]);
        items.push_back(parts[k].Item);
        subs.push_back(parts[k].Sub_Id);
        secs.push_back(parts[k].Sec_Id);
      }
      TCodesRead codes(ItemDialog, items, subs, secs);
      struct {
        TField *Item, *Sub_Id, *Sec_Id, *Curr_Id, *Ledger, *Quantity, *CRAmount, *DBAmount, *RowDone, *IsSubSec;
      } const field{GridDataSet->FieldByName("Item"),     GridDataSet->FieldByName("Sub_Id"),
                    GridDataSet->FieldByName("Sec_Id"),   GridDataSet->FieldByName("Curr_Id"),
                    GridDataSet->FieldByName("Ledger"),   GridDataSet->FieldByName("Quantity"),
                    GridDataSet->FieldByName("CRAmount"), GridDataSet->FieldByName("DBAmount"),
                    GridDataSet->FieldByName("RowDone"),  GridDataSet->FieldByName("IsSubSec")};
      // Line i into the grid; false when it makes no line.
      auto readLine = [&](int i) {
        const size_t k = static_cast<size_t>(i);
        if (!coded[k]) return false;
        TXMLNode* line = lines->Nodes(i);
        const int lineNo = i + 1;
        const AnsiString& code = codeTexts[k];
        const accounts::TPostingCode& part = parts[k];
        const bool credit = ChildText(line, "Symbol", text) && StrToIntDef(text, 0) % 2 != 0;
        const Currency quantity = LineNumber(line, "Quantity", "数量", lineNo);
        const Currency amount = LineNumber(line, "Amount", "金额", lineNo);
        if (part.Item.IsEmpty() || amount.IsZero()) return false;
        RequireText(part.Item, ItemWidth, "科目代码", lineNo);
        RequireText(part.Sub_Id, SubIdWidth, "明细科目代码", lineNo);
        RequireText(part.Sec_Id, SecIdWidth, "分类代码", lineNo);
        RequireText(part.Curr_Id, CurrIdWidth, "币种代码", lineNo);
        const auto row = [lineNo] { return LineWords(lineNo); };
        // As in the grid: an amount is positive on the side it stands on.
        if (amount < Currency()) refuse(row() + "金额 " + amount.ToString() + " 是负数 (金额按借贷方向填正数)");

        GridDataSet->Append();
        field.Item->SetAsString(part.Item);
        if (!part.Sub_Id.Trim().IsEmpty()) field.Sub_Id->SetAsString(part.Sub_Id);
        if (!part.Sec_Id.Trim().IsEmpty()) field.Sec_Id->SetAsString(part.Sec_Id);
        if (!part.Curr_Id.Trim().IsEmpty()) field.Curr_Id->SetAsString(part.Curr_Id);
        ItemDialog->FillData_Item(GridDataSet);
        // Quantities belong to stock lines and to foreign-currency lines (their foreign amount).
        const int ledger = field.Ledger->AsInteger();
        const bool foreign = field.Curr_Id->AsString() != BaseCurrId;
        if (!quantity.IsZero() && (ledger == lkStock || (KeepsCurrency(ledger) && foreign)))
          field.Quantity->SetAsCurrency(quantity);
        (credit ? field.CRAmount : field.DBAmount)->SetAsCurrency(amount);
        if (field.RowDone->AsInteger() != 0) refuse(row() + "代码 \"" + CutForMessage(code) + "\" 不是有效的记帐科目");
        // A code the account does not keep would be dropped by the row fill: the stored line
        // would not be the document's.
        const int subSec = field.IsSubSec->AsInteger();
        const bool keepsCurrency = KeepsCurrency(ledger);
        if (!part.Sub_Id.Trim().IsEmpty() && subSec == 0)
          refuse(row() + "科目 " + part.Item + " 没有明细科目, 代码 \"" + CutForMessage(code) + "\" 不能使用");
        else if (!part.Sec_Id.Trim().IsEmpty() && subSec < 2)
          refuse(row() + "科目 " + part.Item + " 没有分类, 代码 \"" + CutForMessage(code) + "\" 不能使用");
        else if (!part.Curr_Id.Trim().IsEmpty() && !keepsCurrency && part.Curr_Id != BaseCurrId)
          refuse(row() + "科目 " + part.Item + " 不核算外币, 代码 \"" + CutForMessage(code) + "\" 不能使用");
        GridDataSet->Post();
        return true;
      };
      // A post sums every line again: the lines are judged once, after the last one (or the one
      // where the reading stopped) is in.
      bool posted = false;
      try {
        TControlsHold controls(GridDataSet);
        TFlagHold judgeOnce(PostLocked, true);
        for (int i = 0; i < count; ++i) posted = readLine(i) || posted;
      } catch (...) {
        if (posted && GridDataSet->State() == dsBrowse) GridDataSetAfterPost(GridDataSet);
        throw;
      }
      if (posted) GridDataSetAfterPost(GridDataSet);
    }

    // 10. The screen shows the read voucher as unchanged.
    GridDataSet->First();
    Modified = false;
    BtnSelDate->SetVisible(false);
    SetPrintEnabled(Balanced && !V_Excerpta->Text().IsEmpty() && OnCheckTemplate(FormatFile));
    DataGrid->SetEnabled(GridDataSet->Active());
    UpdateToolButtons();

    // Whether it may be stored.
    if (!open) refuse(IntToStr(Year) + "年" + IntToStr(Month) + "月不是该凭证类别可录入的月份");
    if (!Balanced) refuse("借贷不平衡, 或少于两行");
    if (V_Excerpta->Text().IsEmpty()) refuse("没有摘要");
    if (!MeetsItemRule()) refuse("不符合凭证类别的科目规则");
    if (!OnCheckRight(this, "Edit", "编辑")) refuse("没有录入凭证的权限 (Edit)");
    read = true;
  } catch (const TXmlVoucherFailure& failure) {
    refusal = failure.Reason;
  } catch (const Exception& e) {
    refusal = e.Message;
  } catch (...) {
    refusal = "XML 凭证无法读取";
  }
  ADOQuery->Close();

  // 11., 12. The first reason for refusal is kept; read means storable.
  if (!read && refusal.IsEmpty()) refusal = "XML 凭证无法读取";
  XmlRefusal = refusal;
  return read && refusal.IsEmpty();
}
