/*
 * Runs three voucher commands without a display by lending the module a logged-on host.
 * RunVoucherCommand picks a handler by the first word; each handler checks its words, opens a
 * Session, fetches module functions through it and exchanges XML documents with them. A Session
 * must exist before any module call, because its constructor logs on and installs the user
 * interface, module and main form those calls work with. Failures are raised as exceptions and
 * pass up through RunCommandReporting, while refusals the module reports are taken from the
 * Session's Ui.
 */
#include "VoucherCommands.h"

#include <iostream>
#include <memory>

#include "CommandSteps.h"
#include "CommandUi.h"
#include "FirstStart.h"
#include "Host.h"
#include "MainForm.h"
#include "Passwords.h"
#include "db/DataSet.h"
#include "hostdata/Voucherdatalists.h"
#include "hostdata/Voucherinterfaces.h"
#include "rtl/Strings.h"
#include "vcl/Application.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "xmldoc/XMLDoc.h"

namespace zelhost {

namespace {

using UsageError = CommandUsageError;

const char* const UsageLine =
    "export-vouchers 年度 起始月 终止月 [文件] [--code 科目代码...] | import-voucher 文件 | show-voucher 文件\n"
    "  [--inc 帐套号] [--user 用户名]";

// The range is tested only after the word has parsed, so `value` is never judged on a failed
// conversion. Both ends are allowed: for 终止月 with 1 to 12, "12" gives 12, while "13" and "x" raise
// the usage error that quotes the word.
int Number(const std::string& word, const char* what, int low, int high) {
  int value = 0;
  if (!TryStrToInt(word, value) || value < low || value > high)
    throw UsageError{AnsiString(what) + " 应为 " + IntToStr(low) + " 到 " + IntToStr(high) +
                     " 之间的整数: " + AnsiString(word)};
  return value;
}

// A session of the host without a display: logged on, the module loaded, the main form installed.
class Session {
 public:
  Session(const CommandLine& line, VoucherCommandContext& c)
      : FDb(ResolveConnectionString(line)), FHost(FDb, HostOptions{}) {
    // Tested before the account set is resolved and the password asked for, so nobody types a
    // password for a database that has not been set up.
    if (!DatabaseReady(FDb)) throw Exception("数据库还没有初始化: 请先运行 zelhost init");
    int inc = CommandAccountSet(line, FDb);
    AnsiString user = line.User.IsEmpty() ? AnsiString(DefaultAdminName) : line.User;
    AnsiString password = c.Passwords.Read("用户 " + user + " 的口令: ", false);
    LogonResult logon = FHost.Logon(user, password, inc);
    // The password is wiped before the result is looked at, so a refused logon does not keep it
    // either.
    WipeSecret(password);
    if (logon != LogonResult::Ok) throw Exception(LogonMessage(logon));
    // From here on the host is complete for module calls. The main form comes last, since it is
    // installed on a host that already has its user interface and module.
    FHost.SetUi(&Ui);
    FHost.SetModule(&FModule);
    FForm = InstallMainForm(FHost);
  }
  // Takes the form out of the global Application before deleting it, so no pointer to it stays
  // behind. The modal runner goes too, because ShowVoucherCommand's runner refers to that
  // command's context.
  ~Session() {
    Application->ModalRunner = nullptr;
    Application->SetMainForm(nullptr);
    delete FForm;
    FHost.SetUi(nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  template <class F>
  F Export(const char* name) const {
    return FModule.Library().Require<F>(name);
  }
  HostMainForm* Form() const { return FForm; }

  CommandUi Ui;  // the host's own failures are not shown

 private:
  // The order of these members matters: they are destroyed from the bottom up, so the host goes
  // before the module and the database it was given.
  HostDatabase FDb;
  Module FModule;
  Host FHost;
  HostMainForm* FForm = nullptr;
};

int ExportVouchers(const CommandLine& line, VoucherCommandContext& c) {
  const auto& w = line.Words;
  if (w.size() < 4 || w.size() > 5) throw UsageError{"export-vouchers 年度 起始月 终止月 [文件] [--code 科目代码...]"};
  int year = Number(w[1], "年度", 1900, 9999);
  int first = Number(w[2], "起始月", 1, 12);
  int last = Number(w[3], "终止月", 1, 12);
  Session session(line, c);
  auto list = session.Export<TGetVoucherDataListFunc>("GetVoucherDataList");
  auto newForm = session.Export<TNewUserFormFunc>("NewUserForm");
  // Declared after the session, so the form and the document are destroyed while the module and
  // the main form still exist.
  std::unique_ptr<TUserForm> form(newForm(session.Form()));
  std::unique_ptr<TXMLDocument> document(Create<TXMLDocument>(nullptr));
  TStringList codes;
  for (const AnsiString& code : line.Codes) codes.Add(code);
  list(form.get(), document.get(), year, first, last, &codes);
  TXMLNode* root = document->DocumentElement();
  // A document without a root means that no list was made. The reason is whatever the module
  // reported through the Ui, with a general text when it reported nothing.
  if (!root) {
    AnsiString reason = session.Ui.TakeErrors();
    c.Err << (reason.IsEmpty() ? AnsiString("凭证数据没有导出") : reason) << "\n";
    return 1;
  }
  if (w.size() == 5) {
    document->SaveToFile(w[4]);
    // The count goes to the error stream, as the messages do, which leaves standard output to the
    // XML alone.
    c.Err << "已导出 " << root->ChildNodes()->Count() << " 张凭证到 " << w[4] << "\n";
  } else {
    c.Out << document->XML();
  }
  return 0;
}

// The single-voucher documents of a file: the file's document itself, or each Voucher element of
// a list.
std::vector<std::unique_ptr<TXMLDocument>> VoucherDocuments(const std::string& file) {
  std::vector<std::unique_ptr<TXMLDocument>> documents;
  std::unique_ptr<TXMLDocument> document(Create<TXMLDocument>(nullptr));
  document->LoadFromFile(file);
  TXMLNode* root = document->DocumentElement();
  if (!root) throw Exception("XML 文档没有根元素: " + file);
  // A root with a Records child is itself one voucher, and a root with neither child is passed on
  // whole for the import to judge. Only a root that has Voucher children and no Records is split.
  if (root->ChildNodes()->FindNode("Records") || !root->ChildNodes()->FindNode("Voucher")) {
    document->SetActive(false);
    documents.push_back(std::move(document));
    return documents;
  }
  TXMLNodeList* children = root->ChildNodes();
  for (int i = 0; i < children->Count(); ++i) {
    TXMLNode* voucher = children->Nodes(i);
    // Other children of the list are skipped: three Voucher elements and one of another name give
    // three documents.
    if (voucher->NodeName() != "Voucher") continue;
    std::unique_ptr<TXMLDocument> single(Create<TXMLDocument>(nullptr));
    single->SetXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + voucher->XML());
    documents.push_back(std::move(single));
  }
  return documents;
}

// Names a voucher for the result line, such as "第 2 张凭证 (2024年3月 类别 1)", with "?" for a missing
// part. If reading throws, the bracketed part is left out, since it is appended only once
// complete.
AnsiString Described(TXMLDocument* document, int index) {
  AnsiString text = "第 " + IntToStr(index) + " 张凭证";
  try {
    document->SetActive(true);
    TXMLNodeList* h = document->DocumentElement()->ChildNodes();
    auto part = [h](const char* name) {
      TXMLNode* node = h->FindNode(name);
      return node ? node->Text() : AnsiString("?");
    };
    text += " (" + part("Year") + "年" + part("Month") + "月 类别 " + part("Code") + ")";
  } catch (const Exception&) {
    // Unreadable: the import reports why.
  }
  // Reading the header activated the document, so its text is set again before the import receives
  // it.
  document->SetXML(document->XML());
  return text;
}

int ImportVoucher(const CommandLine& line, VoucherCommandContext& c) {
  if (line.Words.size() != 2) throw UsageError{"import-voucher 文件"};
  Session session(line, c);
  auto import = session.Export<TVoucherInterfaceFunc>("VoucherInterface");
  auto documents = VoucherDocuments(line.Words[1]);
  if (documents.empty()) throw Exception("文档里没有凭证: " + AnsiString(line.Words[1]));
  int refused = 0;
  // Vouchers are imported one at a time, and a refusal does not stop the later ones or undo the
  // earlier ones. With five documents and two refusals, three stay imported and the status is 1.
  for (size_t i = 0; i < documents.size(); ++i) {
    AnsiString what = Described(documents[i].get(), static_cast<int>(i) + 1);
    int number = import(session.Form(), documents[i].get(), true);
    if (number > 0) {
      c.Out << what << ": 已导入, 凭证号 " << number << "\n";
    } else {
      ++refused;
      c.Out << what << ": 没有导入: " << session.Ui.TakeErrors() << "\n";
    }
  }
  if (refused > 0) c.Err << refused << " 张凭证没有导入\n";
  return refused > 0 ? 1 : 0;
}

// A component that is missing or of another class gives an empty text, so a differing view still
// prints.
AnsiString Caption(TComponent* form, const char* name) {
  auto* label = dynamic_cast<TLabel*>(form->FindComponent(name));
  return label ? label->Caption() : AnsiString();
}

AnsiString Text(TComponent* form, const char* name) {
  auto* edit = dynamic_cast<TCustomEdit*>(form->FindComponent(name));
  return edit ? edit->Text() : AnsiString();
}

// What the voucher view shows, as text.
void PrintView(TCustomForm* form, std::ostream& out) {
  auto* title = dynamic_cast<TPanel*>(form->FindComponent("PanelTitle"));
  out << (title ? title->Caption() : AnsiString()) << "  " << Caption(form, "V_Year") << "年"
      << Caption(form, "V_Month") << "月" << Caption(form, "V_Day") << "日  " << Caption(form, "ForShort") << "字第 "
      << Caption(form, "V_VouNumber") << " 号\n";
  out << "摘要: " << Text(form, "V_Excerpta") << "  经手人: " << Text(form, "V_Transactor") << "\n";
  auto* lines = dynamic_cast<TDataSet*>(form->FindComponent("GridDataSet"));
  // Without an open data set the view consists of its heading alone.
  if (!lines || !lines->Active()) return;
  for (lines->First(); !lines->Eof(); lines->Next()) {
    auto f = [lines](const char* name) { return lines->FieldByName(name)->AsString(); };
    out << f("Rec_No") << "\t" << f("Item");
    // Empty levels are left out of the account code: Item 1002 with Sub_Id 01 and no Sec_Id prints
    // 1002.01.
    for (const char* code : {"Sub_Id", "Sec_Id"})
      if (!f(code).IsEmpty()) out << "." << f(code);
    out << "\t" << f("ItemName") << "\t" << f("SubName") << "\t" << f("CurrName") << "\t数量 "
        << lines->FieldByName("Quantity")->AsCurrency().ToString() << "\t借 "
        << lines->FieldByName("DBAmount")->AsCurrency().ToString() << "\t贷 "
        << lines->FieldByName("CRAmount")->AsCurrency().ToString() << "\n";
  }
}

int ShowVoucherCommand(const CommandLine& line, VoucherCommandContext& c) {
  if (line.Words.size() != 2) throw UsageError{"show-voucher 文件"};
  Session session(line, c);
  auto preview = session.Export<TVoucherInterfaceFunc>("VoucherInterface");
  std::unique_ptr<TXMLDocument> document(Create<TXMLDocument>(nullptr));
  document->LoadFromFile(line.Words[1]);
  // Stands in for the user: when a form is run modally, its contents are printed and it is
  // answered as cancelled, so nothing waits for input.
  Application->ModalRunner = [&c](TCustomForm* form) {
    PrintView(form, c.Out);
    return static_cast<int>(mrCancel);
  };
  // The last argument is false here and true in ImportVoucher, which is what separates showing
  // from importing.
  int number = preview(session.Form(), document.get(), false);
  if (number == 0) {
    c.Err << "XML 凭证无法读取\n";
    return 1;
  }
  return 0;
}

}  // namespace

bool IsVoucherCommand(const CommandLine& line) {
  if (line.Words.empty()) return false;
  const std::string& w = line.Words[0];
  return w == "export-vouchers" || w == "import-voucher" || w == "show-voucher";
}

// Call it only when IsVoucherCommand is true: the first word is read without a test for an empty
// line, and a word that is neither export-vouchers nor import-voucher runs as show-voucher.
int RunVoucherCommand(const CommandLine& line, VoucherCommandContext& c) {
  if (!line.Error.empty()) {
    c.Err << line.Error << "\n" << UsageLine << "\n";
    return 2;
  }
  return RunCommandReporting(c.Err, AnsiString(UsageLine) + "\n", [&] {
    const std::string& command = line.Words[0];
    if (command == "export-vouchers") return ExportVouchers(line, c);
    if (command == "import-voucher") return ImportVoucher(line, c);
    return ShowVoucherCommand(line, c);
  });
}

}  // namespace zelhost
