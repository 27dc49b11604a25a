/*
 * Turns the argument list into a CommandLine and settles which database it means. ParseCommandLine
 * makes a single pass and touches neither files nor environment; it stops at the first usage
 * error, leaving the rest unread, so callers must look at Error before they use the other fields.
 * ResolveConnectionString then picks the connection string, and the SQLite helpers work on the
 * file that string names. They all go through SqliteFileOf, whose empty result makes them leave
 * server databases alone.
 */
#include "CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Paths.h"
#include "ado/Driver.h"

namespace zelhost {

const char* const UsageText =
    "用法:\n"
    "  zelhost [--database 连接串] [--templates 文件夹]      打开桌面窗口\n"
    "          [--print-to-pdf 文件夹]                      凭证、帐簿和表格打印成 PDF 文件, 放在该文件夹\n"
    "  zelhost init [管理员] [--name 帐套名称]              建立新数据库 (口令在终端输入)\n"
    "       --other-tables                               数据库里已有别的程序的数据表时也建立\n"
    "  zelhost user add 用户名 [--admin]                   增加用户 (口令在终端输入)\n"
    "  zelhost user passwd 用户名                          修改口令\n"
    "  zelhost user list                                   列出用户\n"
    "  zelhost grant 用户名 权限... [--inc 帐套号]          授予权限\n"
    "  zelhost revoke 用户名 权限... [--inc 帐套号]         收回权限\n"
    "  zelhost incs                                        列出帐套\n"
    "  zelhost incs add 名称                               增加帐套\n"
    "    user、grant、revoke 和 incs add 先要管理员登录: [--user 管理员] (默认 admin), 口令在终端输入\n"
    "  zelhost export-vouchers 年度 起始月 终止月 [文件] [--code 科目代码...] [--inc 帐套号] [--user 用户名]\n"
    "                                                      把凭证导出为 XML (没有文件时写到标准输出)\n"
    "  zelhost import-voucher 文件 [--inc 帐套号] [--user 用户名]\n"
    "                                                      从 XML 导入凭证 (单张凭证或凭证清单)\n"
    "  zelhost show-voucher 文件 [--inc 帐套号] [--user 用户名]  显示 XML 凭证, 不保存\n"
    "  zelhost report-value --year 年度 --months 起-止 (定义行... | --file 文件) [--counter 对方科目] [--all-incs] "
    "[--inc 帐套号]\n"
    "                                                      报表单元取数\n"
    "  zelhost voucher-kinds [--short] [--inc 帐套号]       列出凭证类型\n"
    "  zelhost captions 科目编码 [--inc 帐套号]              科目编码的名称\n"
    "权限: Edit ExRate Keep Delete Item SubItem Section\n"
    "连接串: Provider=SQLite;Data Source=文件 或 Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...\n"
    "服务器口令可放在环境变量 ZELHOST_DATABASE 的连接串里, 不必写在命令行上。\n"
    "口令从不从命令行读取: 在终端输入, 或者在标准输入的一行里。\n";

namespace {

bool IsDataOption(const std::string& option) {
  return option == "--year" || option == "--months" || option == "--counter" || option == "--file";
}

// An option missing from this list does not consume the word after it, so a new option with a
// value must be named here as well as in the assignments of ParseCommandLine.
bool TakesValue(const std::string& option) {
  return option == "--database" || option == "--templates" || option == "--inc" || option == "--name" ||
         option == "--user" || option == "--print-to-pdf" || IsDataOption(option);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string a = arguments[i];
    std::string value;
    bool inlineValue = false;
    if (a.rfind("--", 0) == 0) {
      // Only the first "=" separates name and value, since connection strings contain more of
      // them: "--database=Provider=SQLite;Data Source=a.db" gives the value "Provider=SQLite;Data
      // Source=a.db".
      size_t eq = a.find('=');
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        inlineValue = true;
      }
    }
    if (TakesValue(a)) {
      if (!inlineValue) {
        if (i + 1 >= arguments.size()) {
          line.Error = a + " 需要一个值";
          return line;
        }
        // The next argument is taken whatever it looks like, even when it starts with "--". "--inc
        // --admin" therefore reads "--admin" as the number and ends in the error for --inc.
        value = arguments[++i];
      }
      if (a == "--database")
        line.Database = value;
      else if (a == "--templates")
        line.TemplatesFolder = value;
      else if (a == "--print-to-pdf")
        line.PrintToPdfFolder = value;
      else if (a == "--name")
        line.AccountSetName = value;
      else if (a == "--user")
        line.User = value;
      else if (IsDataOption(a))
        line.DataOptions[a] = value;
      else if (a == "--inc") {
        int inc = 0;
        if (!TryStrToInt(value, inc) || inc <= 0) {
          line.Error = "--inc 需要一个正整数";
          return line;
        }
        line.Inc = inc;
      }
    } else if (a == "--code") {
      // The codes run up to the next argument starting with "--": "--code 1001 1002 --inc 2"
      // collects 1001 and 1002. Ordinary command words must therefore come before --code, or they
      // are taken for codes.
      if (inlineValue) line.Codes.push_back(value);
      while (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) line.Codes.push_back(arguments[++i]);
    } else if (a == "--all-incs" || a == "--short") {
      line.DataOptions[a] = "1";
    } else if (a == "--admin") {
      line.Admin = true;
    } else if (a == "--other-tables") {
      line.OtherTables = true;
    } else if (a == "--help" || a == "-h") {
      line.Help = true;
    } else if (a.rfind("--password", 0) == 0 || a == "-p") {
      // This branch has to stand before the general one for unknown options, so that the user
      // learns where passwords are entered. The message does not repeat what was typed.
      line.Error = "口令不从命令行读取: 请在提示时输入, 或者从标准输入传入";
      return line;
    } else if (a == "-platform" || a == "-style" || a == "-display") {
      // These options keep their single dash and are passed on unread together with the following
      // argument, which would otherwise end up in Words and look like an administration command.
      line.FrontEndArguments.push_back(a);
      if (i + 1 < arguments.size()) line.FrontEndArguments.push_back(arguments[++i]);
    } else if (a.rfind("--", 0) == 0) {
      line.Error = "未知的选项 " + a;
      return line;
    } else {
      line.Words.push_back(a);
    }
  }
  return line;
}

AnsiString ResolveConnectionString(const CommandLine& line) {
  if (!line.Database.IsEmpty()) return line.Database;
  // A variable that is set but empty counts as not set. The data folder is created only when
  // neither source names a database.
  if (const char* fromEnvironment = std::getenv("ZELHOST_DATABASE"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  // The folder holds the database with its journal files: its owner's only, like the file.
  MakePrivateFolder(DataFolder());
  return SqliteConnectionString(DefaultDatabaseFile());
}

std::string SqliteFileOf(const AnsiString& connectionString) {
  // The keys are looked up in lower case, while the provider's name matches in any case. A string
  // without a provider gives an empty result, as a server does.
  auto values = adodriver::ParseConnectionString(connectionString);
  auto provider = values.find("provider");
  if (provider == values.end() || !(SameText(provider->second, "SQLite") || SameText(provider->second, "SQLite3")))
    return std::string();
  auto file = values.find("data source");
  return file == values.end() ? std::string() : std::string(file->second);
}

bool NewSqliteFile(const AnsiString& connectionString) {
  std::string file = SqliteFileOf(connectionString);
  struct stat st {};
  // ":memory:" is not a path and never counts as new, so init neither protects nor removes a file
  // for it.
  return !file.empty() && file != ":memory:" && stat(file.c_str(), &st) != 0;
}

void ProtectSqliteFile(const AnsiString& connectionString) {
  std::string file = SqliteFileOf(connectionString);
  if (!file.empty() && file != ":memory:") chmod(file.c_str(), 0600);
}

void RemoveSqliteFile(const AnsiString& connectionString) {
  std::string file = SqliteFileOf(connectionString);
  if (file.empty() || file == ":memory:") return;
  // The empty suffix stands for the database itself; the others are SQLite's companion files,
  // which must not be left for a later database of the same name. Files that do not exist are
  // passed over, as the result of unlink is not examined.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((file + suffix).c_str());
}

}  // namespace zelhost
