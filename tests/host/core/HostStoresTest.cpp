// The host's own tables on both servers: setting up a database, users with hashed passwords, the
// logon check, rights per account set, settings and colours.
#include <gtest/gtest.h>

#include "core/AccountSets.h"
#include "core/ColorScheme.h"
#include "core/DatabaseFiles.h"
#include "core/FirstStart.h"
#include "core/HostDatabase.h"
#include "core/Logon.h"
#include "core/Passwords.h"
#include "core/Settings.h"
#include "core/SpreadsheetServices.h"
#include "core/Users.h"
#include "oleauto/Spreadsheet.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "support/db/TestDatabase.h"

namespace {

using namespace zelhost;

// Runs the host's stores over a real connection to each server the fixture is instantiated for.
// SetUp opens a HostDatabase and nothing more, so a case chooses whether to start on a bare
// database or to call Initialise first. Users, AccountSets, SettingsStore and ColorScheme are then
// built on that one connection and work on what InitialiseDatabase wrote. Results are read back
// through the stores and, where rows must be absent or unreadable, by plain SQL on the SYS_
// tables. The Passwords cases at the end need no database.
const char* const AdminPassword = "correct horse 1";

class HostStores : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one must leave too, or it
    // would go on to connect for a test that is not to run.
    if (IsSkipped()) return;
    host = std::make_unique<HostDatabase>(db.ConnectionString());
  }
  // A database with the administrator and a second account set.
  void Initialise() {
    // This call makes account set 1, so the set added next gets number 2. The cases below count on
    // both numbers.
    InitialiseDatabase(*host, "admin", AdminPassword);
    AccountSets(*host).Add("第二帐套");
  }
  // A table name cannot be a bound parameter, so it is joined into the SQL as it stands; pass
  // literals.
  long long Count(const char* table) {
    return host->Execute(AnsiString("SELECT COUNT(*) FROM ") + table).Rows[0][0].AsInt64();
  }
  // Stays null when the test is skipped.
  std::unique_ptr<HostDatabase> host;
};

// Tables of another program are told apart from the host's and the module's, on the connection's
// own schema of a server.
TEST_P(HostStores, TablesOfOtherProgramsAreFound) {
  // The module names its tables; a table of the suite's prefix that it does not name is another
  // program's.
  const std::vector<AnsiString> moduleTables{"QM_A_ITEM"};
  EXPECT_TRUE(ForeignTables(*host, moduleTables).empty());
  Initialise();
  // Created in lower case while the module's list says QM_A_ITEM: the names must match without
  // regard to case.
  host->Execute("CREATE TABLE qm_a_item (Inc INTEGER)");
  EXPECT_TRUE(ForeignTables(*host, moduleTables).empty()) << "the system's own tables";
  host->Execute("CREATE TABLE invoices (id INTEGER)");
  host->Execute("CREATE TABLE QM_B_ORDER (id INTEGER)");
  std::vector<AnsiString> foreign = ForeignTables(*host, moduleTables);
  // Sorting by the upper-cased name gives one order, INVOICES before QM_B_ORDER, whatever order
  // and letter case the server answers in.
  std::sort(foreign.begin(), foreign.end(),
            [](const AnsiString& a, const AnsiString& b) { return UpperCase(a) < UpperCase(b); });
  ASSERT_EQ(foreign.size(), 2u);
  EXPECT_TRUE(SameText(foreign[0], "invoices") && SameText(foreign[1], "QM_B_ORDER"))
      << foreign[0] << " " << foreign[1];
  // Pos counts from 1 and gives 0 when the text is not found, unlike find with its npos.
  EXPECT_NE(ForeignTablesProblem({"invoices"}).Pos("invoices"), 0);
}

TEST_P(HostStores, InitialiseCreatesTablesFirstAccountSetAndAdministrator) {
  // Asking must also work on a bare database, where the host's tables do not exist yet.
  EXPECT_FALSE(DatabaseReady(*host));
  AccountSet first = InitialiseDatabase(*host, "admin", AdminPassword);
  EXPECT_EQ(first.Inc, 1);
  EXPECT_EQ(first.Name, DefaultAccountSetName);
  EXPECT_TRUE(DatabaseReady(*host));
  for (const char* table : HostTableNames) EXPECT_TRUE(host->TableExists(table)) << table;
  Users users(*host);
  EXPECT_TRUE(users.IsAdmin("admin"));
  // The password is kept only as a salted slow hash.
  AnsiString stored = host->Execute("SELECT Password FROM SYS_USER").Rows[0][0].AsString();
  // rfind with start 0 can match at the very beginning only, so this reads "starts with".
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
  EXPECT_EQ(stored.find(AdminPassword), AnsiString::npos);
}

TEST_P(HostStores, InitialiseTwiceIsRefusedAndWritesNothing) {
  InitialiseDatabase(*host, "admin", AdminPassword);
  // Name and password would both pass on a fresh database, so the refusal comes from the set-up
  // already done. A half-finished second run would show as a count of 2 below.
  EXPECT_THROW(InitialiseDatabase(*host, "other", "another password", "新帐套"), Exception);
  EXPECT_EQ(Count("SYS_USER"), 1);
  EXPECT_EQ(Count("SYS_INC"), 1);
}

TEST_P(HostStores, InitialiseWithBadPasswordWritesNothing) {
  // "short" has five characters, below the minimum of eight. The refusal must leave not even an
  // empty table behind.
  EXPECT_THROW(InitialiseDatabase(*host, "admin", "short"), Exception);
  EXPECT_FALSE(host->TableExists("SYS_USER"));
}

TEST_P(HostStores, SameSaltNeverRepeats) {
  Initialise();
  Users users(*host);
  users.Add("a", "same password", false);
  users.Add("b", "same password", false);
  // The rows may come in either order; the comparison below is the same both ways.
  auto rows = host->Execute("SELECT Password FROM SYS_USER WHERE Name IN ('a', 'b')").Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0][0].AsString(), rows[1][0].AsString());
}

TEST_P(HostStores, LogonChecksNamePasswordAndAccountSet) {
  Initialise();
  Users users(*host);
  AccountSets sets(*host);
  users.Add("张三", "zhangsan pass", false);
  // The one right 张三 gets, in set 1. It decides between Ok for set 1 and NoAccess for set 2. Set 9
  // gives him no right either, yet UnknownAccountSet is expected, so a missing set is reported
  // ahead of a missing right.
  users.Grant("张三", 1, "Edit");

  struct Case {
    const char* Name;
    const char* Password;
    int Inc;
    LogonResult Expected;
  } cases[] = {
      {"admin", AdminPassword, 1, LogonResult::Ok},
      {"admin", AdminPassword, 2, LogonResult::Ok},  // an administrator uses every set
      {"admin", "correct horse 2", 1, LogonResult::WrongPassword},
      {"admin", "", 1, LogonResult::WrongPassword},
      {"Admin", AdminPassword, 1, LogonResult::UnknownUser},  // names are exact
      {"nobody", AdminPassword, 1, LogonResult::UnknownUser},
      {"张三", "zhangsan pass", 1, LogonResult::Ok},
      {"张三", "zhangsan pass", 2, LogonResult::NoAccess},  // no right granted there
      {"张三", "zhangsan pass", 9, LogonResult::UnknownAccountSet},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckLogon(users, sets, c.Name, c.Password, c.Inc), c.Expected)
        << c.Name << " " << c.Password << " " << c.Inc;
  // Unknown names and wrong passwords read alike.
  EXPECT_EQ(LogonMessage(LogonResult::UnknownUser), LogonMessage(LogonResult::WrongPassword));
}

TEST_P(HostStores, RightsArePerUserAndAccountSet) {
  Initialise();
  Users users(*host);
  users.Add("clerk", "clerk password", false);
  users.Grant("clerk", 1, "edit");  // known rights are matched without regard to case
  users.Grant("clerk", 1, "Edit");  // a second grant changes nothing
  users.Grant("clerk", 2, "Keep");
  EXPECT_TRUE(users.HasRight("clerk", 1, "Edit"));
  EXPECT_FALSE(users.HasRight("clerk", 1, "Keep"));
  EXPECT_TRUE(users.HasRight("clerk", 2, "Keep"));
  EXPECT_FALSE(users.HasRight("clerk", 2, "Edit"));
  // One element, spelled "Edit": the grant written "edit" is kept under the known spelling, and
  // the second grant added no duplicate.
  EXPECT_EQ(users.Rights("clerk", 1), std::vector<AnsiString>{"Edit"});
  // No right was granted to admin; an administrator has them all the same.
  EXPECT_TRUE(users.HasRight("admin", 2, "Delete"));

  users.Revoke("clerk", 1, "Edit");
  EXPECT_FALSE(users.HasRight("clerk", 1, "Edit"));
  // With its last right in set 1 gone the clerk may not use that set, although "Keep" in set 2
  // remains.
  EXPECT_FALSE(users.MayUse("clerk", 1));

  EXPECT_THROW(users.Grant("clerk", 1, "Everything"), Exception);
  EXPECT_THROW(users.Grant("ghost", 1, "Edit"), Exception);
  EXPECT_THROW(users.Grant("clerk", 7, "Edit"), Exception);
  // The row left is the clerk's "Keep" in set 2. "Edit" was revoked, the three refused grants
  // wrote nothing, and the administrator's rights take no rows.
  EXPECT_EQ(Count("SYS_RIGHT"), 1);
}

TEST_P(HostStores, UserNamesAndPasswordsAreChecked) {
  Initialise();
  Users users(*host);
  EXPECT_THROW(users.Add("admin", "another password", false), Exception);
  EXPECT_THROW(users.Add("", "long enough pw", false), Exception);
  EXPECT_THROW(users.Add("一二三四五六七八九", "long enough pw", false), Exception);  // 18 wide
  EXPECT_THROW(users.Add("x", "short", false), Exception);
  users.Add("一二三四五六七八", "long enough pw", false);  // exactly 16 wide
  // The administrator and the name of eight characters (8 x 2 = 16 wide); the four refused calls
  // left no user behind.
  EXPECT_EQ(users.List().size(), 2u);

  users.SetPassword("一二三四五六七八", "a new password");
  EXPECT_FALSE(users.CheckPassword("一二三四五六七八", "long enough pw"));
  EXPECT_TRUE(users.CheckPassword("一二三四五六七八", "a new password"));
  EXPECT_THROW(users.SetPassword("ghost", "a new password"), Exception);
}

TEST_P(HostStores, AccountSetsNumberUpwards) {
  Initialise();
  AccountSets sets(*host);
  // The blanks around the name are cut off before it is stored, which is also why a name of blanks
  // alone is refused below as empty.
  AccountSet third = sets.Add("  第三  ");
  EXPECT_EQ(third.Inc, 3);
  EXPECT_EQ(third.Name, "第三");
  EXPECT_EQ(sets.List().size(), 3u);
  EXPECT_EQ(sets.Find(2)->Name, "第二帐套");
  // An unknown number gives an empty result, not an exception, so callers must test it before
  // using ->.
  EXPECT_FALSE(sets.Find(4));
  EXPECT_THROW(sets.Add("   "), Exception);
}

TEST_P(HostStores, SettingsAreSharedOrPersonalPerAccountSet) {
  Initialise();
  SettingsStore settings(*host);
  settings.Write(1, "admin", "ZELModule.Shared", "A=a.xls\r\nB=b.xls\r\n", true);
  settings.Write(1, "admin", "Window", "max", false);
  // Written by admin and read as clerk, who is not even a user here: for a shared setting the user
  // name does not count, but the account set does.
  EXPECT_EQ(settings.Read(1, "clerk", "ZELModule.Shared", true), "A=a.xls\r\nB=b.xls\r\n");
  EXPECT_EQ(settings.Read(2, "admin", "ZELModule.Shared", true), "");
  EXPECT_EQ(settings.Read(1, "admin", "Window", false), "max");
  EXPECT_EQ(settings.Read(1, "clerk", "Window", false), "");
  settings.Write(1, "admin", "ZELModule.Shared", "C=c.xls", true);
  EXPECT_EQ(settings.Read(1, "admin", "ZELModule.Shared", true), "C=c.xls");
  // Writing an empty text removes the row. Were it kept, the count below would be 4 instead of 3.
  settings.Write(1, "admin", "ZELModule.Shared", "", true);
  EXPECT_EQ(Count("SYS_SETTING"), 3) << "the window, and the templates of the two account sets";
}

// Every account set starts with the ledgers' templates the system ships, each naming a sheet that
// its workbook has, so that the books print before anyone visits the settings.
TEST_P(HostStores, NewAccountSetsNameTheShippedTemplatesAndTheirSheets) {
  Initialise();
  AccountSet added = AccountSets(*host).Add("分公司");
  SetSpreadsheetTemplateFolder(ZEL_TEMPLATE_DIR);
  // Sets 1 and 2 come from Initialise and the third from the Add above, so both ways of making a
  // set must store the templates.
  for (int inc : {1, 2, added.Inc}) {
    SCOPED_TRACE(inc);
    TStringList format;
    format.SetText(SettingsStore(*host).Read(inc, "clerk", LedgerFormatSettingKey, true));
    for (const char* ledger : {"DetailedLedger", "StockLedger", "ColumnarLedger", "GeneralLedger"}) {
      AnsiString file = format.Values(AnsiString(ledger) + ".FileName");
      AnsiString sheet = format.Values(AnsiString(ledger) + ".Sheet");
      // Leaves the test before a workbook is opened, so none stays open on failure.
      ASSERT_FALSE(file.IsEmpty() || sheet.IsEmpty()) << ledger;
      Variant app = OpenSpreadsheet(std::string(ZEL_TEMPLATE_DIR) + "/" + std::string(file), sheet);
      EXPECT_EQ(app.OlePropertyGet("ActiveSheet").OlePropertyGet("Name").AsString(), sheet) << ledger;
      CloseSpreadsheet(app);
    }
  }
}

TEST_P(HostStores, ColoursFallBackToDefaults) {
  Initialise();
  ColorScheme colors(*host);
  EXPECT_EQ(colors.Color("admin", 3), ColorScheme::DefaultColor(3));
  colors.SetColor("admin", 3, 0x00FF00);
  EXPECT_EQ(colors.Color("admin", 3), 0x00FF00);
  EXPECT_EQ(colors.Color("clerk", 3), ColorScheme::DefaultColor(3));
  colors.Reset("admin");
  EXPECT_EQ(colors.Color("admin", 3), ColorScheme::DefaultColor(3));
  // A number out of range throws; it does not fall back to a default as an unset colour does.
  EXPECT_THROW(colors.Color("admin", 11), Exception);
}

// Without this line the TEST_P cases above would not run on either server.
ZEL_INSTANTIATE_BOTH_SERVERS(HostStores);

TEST(Passwords, VerifyMatchesOnlyTheHashedPassword) {
  AnsiString hash = HashPassword("口令口令口令口令");
  EXPECT_TRUE(VerifyPassword(hash, "口令口令口令口令"));
  // Seven of the eight characters: a prefix of the password must not pass.
  EXPECT_FALSE(VerifyPassword(hash, "口令口令口令口"));
  // An empty or malformed stored hash means "no match" and must not throw, so a damaged row
  // refuses the logon.
  EXPECT_FALSE(VerifyPassword("", "x"));
  EXPECT_FALSE(VerifyPassword("$argon2id$garbage", "x"));
  EXPECT_FALSE(PasswordNeedsRehash(hash));
}

TEST(Passwords, NewPasswordRules) {
  // The result is the text of the complaint, so empty means the password is accepted.
  EXPECT_FALSE(PasswordProblem("1234567").IsEmpty());
  EXPECT_TRUE(PasswordProblem("12345678").IsEmpty());
  EXPECT_TRUE(PasswordProblem("八个汉字八个汉字").IsEmpty());  // characters, not bytes
  // Four characters take 12 bytes in UTF-8, so a check that counted bytes would wrongly accept
  // them.
  EXPECT_FALSE(PasswordProblem("四个汉字").IsEmpty());
  // Ten characters long, so it is the tab that is refused, not the length.
  EXPECT_FALSE(PasswordProblem("tab\tinside").IsEmpty());
}

}  // namespace
