#pragma once
// A fresh database with the module's tables, served by the test host, on both servers; helpers to
// put accounts, sub-items, sections, voucher kinds, counters, voucher lines and balances into it,
// and to read the toolbar and the trees of the screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"
#include "vcl/TreeView.h"

namespace acc2 {

class ChartTest : public zeltest::BothServers {
 protected:
  void SetUp() override;
  void TearDown() override { host.reset(); }

  void Account(const char* id, const char* name, bool isClass = false, int ledger = 0, int inc = 1);
  void SubItem(const char* item, const char* id, const char* name, int inc = 1);
  void Section(const char* item, const char* id, const char* name, int inc = 1);
  void Currency(const char* id = "RMB", int inc = 1);
  void Kind(const char* id, const char* name, int inc = 1);
  void Counter(const char* kind, int year, int month, int edit, int keep, int sum, int inc = 1);
  // A voucher line and a balance row of the account (currency RMB, which must exist).
  void BookLine(const char* kind, const char* item, const char* sub = "", const char* sec = "", int inc = 1);
  void Balance(const char* item, const char* sub = "", const char* sec = "", int inc = 1);
  int Count(const AnsiString& sql, const std::vector<Variant>& params = {});

  // Open, Save, Append, Insert, Cancel, Delete, Printer and Preview of the screen, each 1 (on),
  // 0 (off) or - (never sent).
  std::string Toolbar(TObject* screen) const;

  std::unique_ptr<zeltest::TestHost> host;

 private:
  int bookLines_ = 0;
};

// The codes under a node, nested: "1[10[1001] 11]".
std::string Shape(TTreeNode* parent);
// The texts of the node's children, in order.
std::vector<AnsiString> ChildTexts(TTreeNode* parent);

}  // namespace acc2
