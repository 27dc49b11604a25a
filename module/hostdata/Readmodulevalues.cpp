#include "hostdata/Readmodulevalues.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "ado/ADODB.h"
#include "frame/Userforms.h"
#include "hostdata/Reportinterfaces.h"
#include "rtl/Exceptions.h"
#include "vcl/Application.h"
#include "vcl/Threads.h"

namespace {

// A line, or the whole cell, that cannot be read: the cell is then worth nothing.
class ECellUnread : public Exception {
 public:
  using Exception::Exception;
};

// Characters of a UTF-8 text (SQL's SUBSTR counts characters on both servers).
int CharacterCount(const AnsiString& text) {
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The parts of a text separated by any of `separators`, trimmed, empty parts left out.
std::vector<AnsiString> SplitList(const AnsiString& text, const char* separators) {
  std::vector<AnsiString> items;
  AnsiString item;
  auto flush = [&] {
    if (AnsiString trimmed = item.Trim(); !trimmed.IsEmpty()) items.push_back(trimmed);
    item.clear();
  };
  for (char c : text) {
    if (std::string_view(separators).find(c) != std::string_view::npos)
      flush();
    else
      item += c;
  }
  flush();
  return items;
}

// The account sets of the host's list, each a positive number; anything else makes the cell unread.
std::vector<int> ParseIncList(const AnsiString& text) {
  std::vector<int> incs;
  for (const AnsiString& item : SplitList(text, ",")) {
    bool digits = !item.IsEmpty() && item.Length() <= 9;
    for (char c : item) digits = digits && c >= '0' && c <= '9';
    int inc = digits ? item.ToInt() : 0;
    if (inc <= 0) throw ECellUnread("帐套列表 \"" + text + "\" 中的 \"" + item + "\" 不是帐套号");
    incs.push_back(inc);
  }
  if (incs.empty()) throw ECellUnread("帐套列表是空的");
  return incs;
}

AnsiString IncListText(const std::vector<int>& incs) {
  AnsiString text;
  for (int inc : incs) text += (text.IsEmpty() ? "" : ",") + IntToStr(inc);
  return text;
}

// One term of a balance expression: a column of QM_A_BALANCE with its sign.
struct TTerm {
  AnsiString Column;
  int Sign;
};

// The balance expression of a DataType (0 to 8) for months f to l; empty when it adds nothing.
std::vector<TTerm> BalanceTerms(int dataType, int dataName, int f, int l) {
  AnsiString p = dataName == 0 ? "Amt_" : "Qty_";
  auto P = [&](int m) { return p + IntToStr(m); };
  auto DB = [&](int m) { return "DB" + p + IntToStr(m); };
  std::vector<TTerm> terms;
  // The turnovers of a range of months need a range: none without months or with the first after the last.
  bool range = f != 0 && l != 0 && f <= l;
  switch (dataType) {
    case 0: terms = {{P(l), 1}}; break;
    case 1:
      if (range) terms = {{P(l), 1}, {P(f - 1), -1}};
      break;
    case 2:
      if (range)
        for (int m = f; m <= l; ++m) terms.push_back({DB(m), 1});
      break;
    case 3:
      if (range) {
        terms.push_back({P(l), 1});
        for (int m = f; m <= l; ++m) terms.push_back({DB(m), -1});
        terms.push_back({P(f - 1), -1});
      }
      break;
    case 4: terms = {{P(l == 0 ? 0 : l - 1), 1}}; break;
    case 5:
      if (l != 0) terms = {{P(l), 1}, {P(l - 1), -1}};
      break;
    case 6:
      if (l != 0) terms = {{DB(l), 1}};
      break;
    case 7:
      if (l != 0) terms = {{P(l), 1}, {DB(l), -1}, {P(l - 1), -1}};
      break;
    case 8: terms = {{P(0), 1}}; break;
    default: break;
  }
  return terms;
}

// The host names no start and end of a report: it asks for one cell after the other. The reads it
// makes one after another on its user-interface thread, without its message loop turning in
// between (a report it fills cell by cell), share one connection. It goes back to the pool when
// the loop next turns, when the host form goes or names another database, and when the module is
// unloaded; every read runs outside a transaction, so nothing but the idle session is kept.
class TReadSequence : public TComponent {
 public:
  TReadSequence() : TComponent(nullptr) {}
  ~TReadSequence() override {
    TThread::RemoveQueuedEvents(&FKey);
    GiveBack();
  }
  TReadSequence(const TReadSequence&) = delete;
  TReadSequence& operator=(const TReadSequence&) = delete;

  // The connection for a read of `host` on `connectionString`; null off the user-interface thread
  // (a connection serves one thread) and for a read inside another read of another host.
  TADOConnection* Begin(TUserForm* host, const AnsiString& connectionString) {
    if (!Application || !Application->IsUIThread()) return nullptr;
    if (FConnection && (FHost != host || FConnection->ConnectionString() != connectionString)) {
      if (FDepth > 0) return nullptr;
      GiveBack();
    }
    if (!FConnection) {
      FConnection = Create<TADOConnection>(nullptr);
      FConnection->LoginPrompt = false;
      FConnection->SetConnectionString(connectionString);
      FHost = host;
      FHost->FreeNotification(this);
      TThread::ForceQueue(&FKey, [this] { LoopTurned(); });
    }
    ++FDepth;
    return FConnection;
  }

  // The read that Begin gave a connection to is over.
  void End() {
    if (--FDepth == 0 && FTurned) GiveBack();
  }

 protected:
  void Notification(TComponent* component, bool inserted) override {
    TComponent::Notification(component, inserted);
    // The form goes: nothing of it is read any more (a read still running keeps its connection).
    if (!inserted && component == FHost) {
      FHost = nullptr;
      FTurned = true;
      if (FDepth == 0) GiveBack();
    }
  }

 private:
  // Only a key for the queued call, so that an unloaded module leaves none behind.
  class TQueueKey : public TThread {
    void Execute() override {}
  };

  void LoopTurned() {
    FTurned = true;
    if (FDepth == 0) GiveBack();
  }

  void GiveBack() {
    TThread::RemoveQueuedEvents(&FKey);
    if (FHost) RemoveFreeNotification(FHost);
    FHost = nullptr;
    delete FConnection;
    FConnection = nullptr;
    FTurned = false;
  }

  TQueueKey FKey;
  TADOConnection* FConnection = nullptr;
  TUserForm* FHost = nullptr;
  int FDepth = 0;
  bool FTurned = false;  // the loop turned or the form went while a read was running
};

TReadSequence& ReadSequence() {
  static TReadSequence sequence;
  return sequence;
}

// A read's part of the sequence: its connection, or null for a connection of the read's own.
class TSequenceRead {
 public:
  TSequenceRead(TUserForm* host, const AnsiString& connectionString)
      : FConnection(ReadSequence().Begin(host, connectionString)) {}
  ~TSequenceRead() {
    if (FConnection) ReadSequence().End();
  }
  TSequenceRead(const TSequenceRead&) = delete;
  TSequenceRead& operator=(const TSequenceRead&) = delete;
  TADOConnection* Connection() const { return FConnection; }

 private:
  TADOConnection* FConnection;
};

class TCellReader {
 public:
  TCellReader(TUserForm* host, int year, int first, int last, const AnsiString& counters, int incMode)
      : Host(host), Year(year), First(first), Last(last) {
    CurrentInc = Host->OnGetInc();
    Incs = incMode == 0 ? std::vector<int>{CurrentInc} : ParseIncList(Host->OnGetIncList(incMode != 1));
    CounterAccounts = SplitList(counters, ";,");
    // Owned by the host form, so that a service that raises cannot leave it behind there.
    Query.reset(Create<TADOQuery>(Host));
    AnsiString connectionString = Host->OnGetConnection();
    Sequence.emplace(Host, connectionString);
    if (TADOConnection* shared = Sequence->Connection())
      Query->SetConnection(shared);
    else
      Query->SetConnectionString(connectionString);
  }

  Currency LineValue(const AnsiString& line) {
    hostdata::TDataDefinition d = hostdata::ReadDataDefinition(line);
    if (d.Code.Item.IsEmpty()) return Currency();
    for (AnsiString* code : {&d.Code.Sub_Id, &d.Code.Sec_Id, &d.Code.Curr_Id})
      if (*code == "*") code->clear();
    TCodes codes{d.Code.Item, d.Code.Sub_Id, d.Code.Sec_Id, d.Code.Curr_Id, false, false};
    if (!codes.Sub.IsEmpty()) codes.SubByPrefix = MatchedByPrefix("QM_A_SUBITEM", codes.Item, codes.Sub);
    if (!codes.Sec.IsEmpty()) codes.SecByPrefix = MatchedByPrefix("QM_A_SECTION", codes.Item, codes.Sec);
    Currency value = d.DataType == 9 ? FlowValue(d, codes) : BalanceValue(d, codes);
    return d.Symbol == 0 ? value : -value;
  }

 private:
  struct TCodes {
    AnsiString Item, Sub, Sec, Curr;
    bool SubByPrefix, SecByPrefix;
  };

  // Whether a sub-item or section code stands for every code it begins (a class entry, or a
  // code that is not there). A look-up that fails counts as an exact code: the condition stays.
  bool MatchedByPrefix(const char* table, const AnsiString& item, const AnsiString& code) {
    Statement({AnsiString("SELECT IsClass FROM ") + table, "WHERE Inc = " + IntToStr(CurrentInc), "AND Item = :Item",
               "AND Id = :Id"},
              {{"Item", item}, {"Id", code}});
    if (!Host->OnOpenDataSet(Query.get())) return false;
    bool prefix = Query->IsEmpty() || Host->OnFieldAsBool(Query->FieldByName("IsClass"));
    Query->Close();
    return prefix;
  }

  // The conditions on sub-item, section and currency, shared by both kinds of value.
  void AddCodeConditions(std::vector<AnsiString>& lines, std::vector<std::pair<AnsiString, Variant>>& values,
                         const TCodes& c) {
    auto code = [&](const char* column, const AnsiString& value, bool byPrefix) {
      AnsiString stored = AnsiString("COALESCE(") + column + ", '')";
      if (byPrefix)
        lines.push_back("AND SUBSTR(" + stored + ", 1, " + IntToStr(CharacterCount(value)) + ") = :" + column);
      else
        lines.push_back("AND " + stored + " = :" + column);
      values.emplace_back(column, value);
    };
    if (!c.Sub.IsEmpty()) code("Sub_Id", c.Sub, c.SubByPrefix);
    if (!c.Sec.IsEmpty()) code("Sec_Id", c.Sec, c.SecByPrefix);
    if (!c.Curr.IsEmpty()) {
      lines.push_back("AND Curr_Id = :Curr_Id");
      values.emplace_back("Curr_Id", c.Curr);
    }
  }

  // Balances and turnovers, one balance row at a time: the row's value decides whether it counts
  // under Limit 借方 (positive) or 贷方 (negative).
  Currency BalanceValue(const hostdata::TDataDefinition& d, const TCodes& c) {
    std::vector<TTerm> terms = BalanceTerms(d.DataType, d.DataName, First, Last);
    if (terms.empty()) return Currency();
    std::set<AnsiString> columns;
    for (const TTerm& t : terms) columns.insert(t.Column);
    AnsiString select;
    for (const AnsiString& column : columns) select += (select.IsEmpty() ? "" : ", ") + column;
    std::vector<AnsiString> lines{"SELECT " + select + " FROM QM_A_BALANCE", "WHERE Inc IN (" + IncListText(Incs) + ")",
                                  "AND Item = :Item"};
    std::vector<std::pair<AnsiString, Variant>> values{{"Item", c.Item}};
    AddCodeConditions(lines, values, c);
    lines.push_back("AND IsYear = " + IntToStr(Year));
    Statement(lines, values);
    Open();
    Currency sum;
    for (Query->First(); !Query->Eof(); Query->Next()) {
      Currency row;
      for (const TTerm& t : terms) {
        Currency v = Query->FieldByName(t.Column)->AsCurrency();
        row += t.Sign > 0 ? v : -v;
      }
      if ((d.Limit == 1 && row <= Currency()) || (d.Limit == 2 && row >= Currency())) continue;
      sum += row;
    }
    Query->Close();
    return sum;
  }

  // The posted amounts or quantities on the account in the months, in the vouchers (of the same
  // set and year) that have a line on a counter account in those months, set by set. Each set
  // takes two plain statements, the account's sums by voucher and the vouchers with a counter
  // line, matched here: a planner without statistics cannot turn them into a nested scan of the
  // book table as it does with the subquery.
  Currency FlowValue(const hostdata::TDataDefinition& d, const TCodes& c) {
    if (CounterAccounts.empty() || Last == 0 || Last < First) return Currency();
    // The year and the months are compared as expressions, so that such a planner goes by the
    // account index (Inc, Item) and not by the period, which holds far more lines.
    AnsiString months = Last > First ? "AND IsMonth + 0 BETWEEN " + IntToStr(First) + " AND " + IntToStr(Last)
                                     : "AND IsMonth + 0 = " + IntToStr(Last);
    AnsiString counters;
    std::vector<std::pair<AnsiString, Variant>> counterValues;
    for (size_t i = 0; i < CounterAccounts.size(); ++i) {
      AnsiString name = "Counter" + IntToStr(static_cast<int>(i));
      counters += (i == 0 ? ":" : ", :") + name;
      counterValues.emplace_back(name, CounterAccounts[i]);
    }
    Currency sum;
    for (int inc : Incs) {
      AnsiString period[] = {"WHERE Inc = " + IntToStr(inc), "AND IsYear + 0 = " + IntToStr(Year), months};
      std::vector<AnsiString> lines{AnsiString("SELECT Vou_Sign, SUM(") + (d.DataName == 0 ? "Amount" : "Quantity") +
                                        ") AS SumValue FROM QM_A_BOOKS",
                                    period[0],
                                    period[1],
                                    period[2],
                                    "AND Item = :Item",
                                    "AND Keeped <> 0"};
      std::vector<std::pair<AnsiString, Variant>> values{{"Item", c.Item}};
      AddCodeConditions(lines, values, c);
      if (d.Limit == 1) lines.push_back("AND Credit = 0");
      if (d.Limit == 2) lines.push_back("AND Credit <> 0");
      lines.push_back("GROUP BY Vou_Sign");
      Statement(lines, values);
      Open();
      std::map<AnsiString, Currency> byVoucher;
      for (Query->First(); !Query->Eof(); Query->Next())
        byVoucher[Query->FieldByName("Vou_Sign")->AsString()] = Query->FieldByName("SumValue")->AsCurrency();
      Query->Close();
      if (byVoucher.empty()) continue;

      Statement({"SELECT DISTINCT Vou_Sign FROM QM_A_BOOKS", period[0], period[1], period[2],
                 "AND Item IN (" + counters + ")"},
                counterValues);
      Open();
      for (Query->First(); !Query->Eof(); Query->Next()) {
        auto it = byVoucher.find(Query->FieldByName("Vou_Sign")->AsString());
        if (it != byVoucher.end()) sum += it->second;
      }
      Query->Close();
    }
    return sum;
  }

  void Statement(const std::vector<AnsiString>& lines, const std::vector<std::pair<AnsiString, Variant>>& values) {
    Query->Close();
    TStringList* sql = Query->SQL();
    sql->BeginUpdate();
    sql->Clear();
    for (const AnsiString& line : lines) sql->Add(line);
    sql->EndUpdate();
    for (const auto& [name, value] : values) Query->Parameters()->ParamByName(name)->Value = value;
  }

  void Open() {
    if (!Host->OnOpenDataSet(Query.get())) throw ECellUnread("查询无法执行");
  }

  TUserForm* Host;
  int Year, First, Last;
  int CurrentInc = 0;
  std::vector<int> Incs;
  std::vector<AnsiString> CounterAccounts;
  // Declared before the query, which goes first.
  std::optional<TSequenceRead> Sequence;
  std::unique_ptr<TADOQuery> Query;
};

void Report(TUserForm* host, const AnsiString& message) {
  try {
    host->OnShowError(host, "报表取数失败: " + message);
  } catch (...) {
    // The value is 0 all the same.
  }
}

}  // namespace

namespace hostdata {

Currency ReadCellValue(TUserForm* Host, int Year, int FirstMonth, int LastMonth, const AnsiString& Definitions,
                       const AnsiString& Counters, int IncMode) {
  if (FirstMonth < 0 || FirstMonth > 12 || LastMonth < 0 || LastMonth > 12) {
    Report(Host, "月份必须在 0 到 12 之间 (起 " + IntToStr(FirstMonth) + ", 止 " + IntToStr(LastMonth) + ")");
    return Currency();
  }
  TStringList lines;
  lines.SetText(Definitions);
  int lineNo = 0;
  try {
    TCellReader reader(Host, Year, FirstMonth, LastMonth, Counters, IncMode);
    Currency total;
    for (lineNo = 1; lineNo <= lines.Count(); ++lineNo) total += reader.LineValue(lines.Strings(lineNo - 1));
    return total;
  } catch (const std::exception& e) {
    AnsiString where = lineNo > 0 && lineNo <= lines.Count()
                           ? "第 " + IntToStr(lineNo) + " 行 \"" + CutForMessage(lines.Strings(lineNo - 1)) + "\": "
                           : AnsiString();
    Report(Host, where + e.what());
  } catch (...) {
    Report(Host, "读数时出错");
  }
  return Currency();
}

}  // namespace hostdata

extern "C" double ReadModuleValue(TUserForm* Host, int Year, int FirstMonth, int LastMonth, AnsiString Definitions,
                                  AnsiString Counters, int IncMode) {
  Currency value = hostdata::ReadCellValue(Host, Year, FirstMonth, LastMonth, Definitions, Counters, IncMode);
  return static_cast<double>(value.Val);
}
