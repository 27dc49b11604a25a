// The test host's own answers, which every screen test relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "ado/ADODB.h"
#include "rtl/Strings.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"
#include "vcl/Dialogs.h"
#include "vcl/Threads.h"

namespace {

class TestHostServices : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    if (IsSkipped()) return;
    host = std::make_unique<zeltest::TestHost>(db);
    form = host->NewHostForm();
  }
  std::unique_ptr<zeltest::TestHost> host;
  TUserForm* form = nullptr;
};

TEST_P(TestHostServices, SelectIncConnectsTheQueryOnlyWhenASetIsChosen) {
  // Answers are taken from the front, one for each call: 2, then 0. Once the list is used up the
  // host answers 0, the same as a cancelled choice.
  host->Script.SelectIncAnswers = {2, 0};
  auto* query = Create<TADOQuery>(form);
  EXPECT_EQ(form->OnSelectInc(query, "QM_A_CURRENCY", "Inc", "货币代码"), 2);
  // The test never gives this query a connection. That it opens, and reads the name of set 2,
  // shows that OnSelectInc connected it.
  query->SQL()->Add("SELECT Name FROM SYS_INC WHERE Inc = 2");
  query->Open();
  EXPECT_EQ(query->FieldByName("Name")->AsString(), "测试帐套二");

  auto* cancelled = Create<TADOQuery>(form);
  EXPECT_EQ(form->OnSelectInc(cancelled, "QM_A_VOUCHER", "Inc", "凭证类型"), 0);
  EXPECT_TRUE(cancelled->ConnectionString().IsEmpty());
  EXPECT_EQ(form->OnSelectInc(cancelled, "QM_A_VOUCHER", "Inc", "凭证类型"), 0);  // answers used up
  // Cancelled calls are recorded as well as the successful one.
  ASSERT_EQ(host->SelectIncCalls.size(), 3u);
  EXPECT_EQ(host->SelectIncCalls[0].TableName, "QM_A_CURRENCY");
  EXPECT_EQ(host->SelectIncCalls[0].Caption, "货币代码");
}

TEST_P(TestHostServices, OpenDataSetRunsStatementsThatGiveNoRows) {
  auto* query = Create<TADOQuery>(form);
  // An INSERT yields no result set, so the service has to execute it where it would open a SELECT;
  // true means that it ran.
  query->SQL()->Add("INSERT INTO SYS_INC (Inc, Name) VALUES (3, 'three')");
  EXPECT_TRUE(form->OnOpenDataSet(query));
  query->SQL()->Clear();
  // Leading blanks and lower case must not keep the text from being recognised as one that returns
  // rows.
  query->SQL()->Add("  select Inc, Name FROM SYS_INC ORDER BY Inc");
  EXPECT_TRUE(form->OnOpenDataSet(query));
  // The host's two sets and the one inserted above.
  EXPECT_EQ(query->RecordCount(), 3);
  EXPECT_EQ(query->FieldByName("Inc")->AsInteger(), 1);  // on the first row

  host->Script.FailStatement = [](const AnsiString& s) { return s.Pos("SYS_INC") > 0; };
  EXPECT_FALSE(form->OnOpenDataSet(query));
  EXPECT_FALSE(host->Statements.back().Ok);
  // A scripted refusal is recorded as not Ok but without an error text, which tells it from a
  // refusal by the server.
  EXPECT_TRUE(host->Statements.back().Error.IsEmpty());
}

TEST_P(TestHostServices, FlagsReadAsBooleansWhateverTheServerStores) {
  auto* query = Create<TADOQuery>(form);
  // For set 1 the expressions give the integers 0 and 1, so the flags are read from numeric fields
  // and not from a Boolean type.
  query->SQL()->Add("SELECT Inc - 1 AS IsClass, Inc AS IsSub FROM SYS_INC WHERE Inc = 1");
  ASSERT_TRUE(form->OnOpenDataSet(query));
  EXPECT_FALSE(form->OnFieldAsBool(query->FieldByName("IsClass")));
  EXPECT_TRUE(form->OnFieldAsBool(query->FieldByName("IsSub")));
}

ZEL_INSTANTIATE_BOTH_SERVERS(TestHostServices);

class TestHostLocal : public ::testing::Test {
 protected:
  // The three members are built in the order they are declared: the host needs the database and
  // the form needs the host, so they must not be reordered.
  zeltest::TestDatabase db{zeltest::Server::SQLite};
  zeltest::TestHost host{db};
  TUserForm* form = host.NewHostForm();
};

TEST_F(TestHostLocal, ListFilesMatchesTheMaskWithoutRegardToCase) {
  // The part of the file's path before the last slash is its folder, and the sample files are put
  // beside the database there.
  std::string folder = db.Location().substr(0, db.Location().rfind('/'));
  for (const char* name : {"b.xls", "A.XLS", "c.Xls", "d.xlsx", "e.txt"}) std::ofstream(folder + "/" + name) << "x";
  host.Script.FilesFolder = folder;
  TStringList list;
  form->OnListFiles(&list, "*.XLS");
  // "d.xlsx" stays out because the mask has to cover the whole name, not just its beginning.
  ASSERT_EQ(list.Count(), 3);
  // The list comes sorted by name, although b.xls was created before A.XLS.
  EXPECT_EQ(list[0], "A.XLS");
  EXPECT_EQ(list[1], "b.xls");
  EXPECT_EQ(list[2], "c.Xls");
}

TEST_F(TestHostLocal, SettingsAreKeptAndEveryAccessRecorded) {
  // A setting that was not written yet reads as empty text, and this read is counted too, hence
  // the two reads below.
  EXPECT_EQ(form->OnReadSetting("ZELModule.LedgerFormat", true), "");
  form->OnWriteSetting("ZELModule.LedgerFormat", "A=a.xls\r\n", true);
  EXPECT_EQ(form->OnReadSetting("ZELModule.LedgerFormat", true), "A=a.xls\r\n");
  ASSERT_EQ(host.SettingWrites.size(), 1u);
  EXPECT_TRUE(host.SettingWrites[0].Flag);
  EXPECT_EQ(host.SettingReads.size(), 2u);
}

TEST_F(TestHostLocal, RunThreadStartsTheProcedureOnAWorkerAndReturnsAtOnce) {
  std::atomic<bool> release{false};
  std::thread::id worker;
  int marker = 0;
  void* seen = nullptr;
  TThread* thread = nullptr;
  form->OnRunThread(form, &marker, [&](TThread* AThread, void* APointer) {
    while (!release) std::this_thread::yield();
    worker = std::this_thread::get_id();
    seen = APointer;
    thread = AThread;
  });
  EXPECT_EQ(host.ThreadsStarted, 1);  // back before the procedure could end
  release = true;
  // worker, seen and thread are plain variables written by the worker, so they may be read only
  // after this wait. The atomic flag covers nothing but the start signal.
  host.WaitForThreads();
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(seen, &marker);
  EXPECT_NE(thread, nullptr);
}

TEST_F(TestHostLocal, ToolStatesAndRightsFollowTheCalls) {
  host.Script.DeniedRights = {"Keep"};
  form->OnToolButton(form, tbSave, true);
  form->OnToolButton(form, tbSave, false);
  // The last call for a button decides its state. A button that was not touched has no state at
  // all, which differs from false.
  EXPECT_EQ(host.ToolState(form, tbSave), false);
  EXPECT_EQ(host.ToolState(form, tbOpen), std::nullopt);
  EXPECT_EQ(host.ToolCalls.size(), 2u);
  EXPECT_TRUE(form->OnCheckRight(form, "Edit", "编辑"));
  EXPECT_FALSE(form->OnCheckRight(form, "Keep", "记帐"));
}

TEST_F(TestHostLocal, MessageBoxesTakeScriptedAnswersThenTheirDefault) {
  host.Script.MessageAnswers = {IDNO};
  // The first box uses up the scripted IDNO. The other two fall back on their default button: the
  // second one, No, with MB_DEFBUTTON2, and the first one, Yes, without it.
  EXPECT_EQ(Application->MessageBox("删除?", "提示", MB_YESNO), IDNO);
  EXPECT_EQ(Application->MessageBox("删除?", "提示", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(Application->MessageBox("删除?", "提示", MB_YESNO), IDYES);
  ASSERT_EQ(host.Messages.size(), 3u);
  EXPECT_EQ(host.Messages[0].Text, "删除?");
  EXPECT_EQ(host.Messages[2].Answer, IDYES);
}

TEST_F(TestHostLocal, EntriesImagesAndColoursComeFromTheHost) {
  TUserEntry* entry = form->OnGetEntry(form);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Title, host.Script.EntryTitle);
  // The same object comes back on each call, so a screen may keep the pointer between calls. With
  // NullEntry set, a caller gets null and must be ready for it.
  EXPECT_EQ(form->OnGetEntry(form), entry);
  host.Script.NullEntry = true;
  EXPECT_EQ(form->OnGetEntry(form), nullptr);
  EXPECT_EQ(form->OnGetImageIndex("Printer"), 3);
  EXPECT_EQ(form->OnGetImages()->Count(), 4);
  EXPECT_EQ(form->OnGetColor(ucTotalBack), host.Script.Colors[ucTotalBack]);
}

}  // namespace
