// The chart of accounts' code changes: an account re-pointed in every table, a sub-item or section
// moved to another code of its account (merged where balance rows meet), the switches of an account
// with records, and the propagation to templates and sibling modules. Each change is one transaction
// on the screen's own connection ADOTrans: it is complete or it left nothing behind.
#include "accounts/Changeitems.h"
#include "accounts/Codetexts.h"
#include "accounts/Itemedits.h"
#include "frame/Transactions.h"
#include "rtl/Exceptions.h"
#include "shared/Macrotexts.h"
#include "shared/Querylines.h"
#include "vcl/Application.h"
#include "winapi/Library.h"

namespace {

const char* const ChangeCaption = "更改编码";

// The money columns of a balance row: opening, then per month balance, quantity and debit turnovers.
std::vector<AnsiString> BalanceMoneyFields() {
  std::vector<AnsiString> fields = {"Amt_0", "Qty_0"};
  for (int m = 1; m <= 12; ++m)
    for (const char* name : {"Amt_", "Qty_", "DBAmt_", "DBQty_"}) fields.push_back(name + IntToStr(m));
  return fields;
}

AnsiString AllZeros(size_t length) { return AnsiString(std::string(length, '0')); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Statements and the transaction

void TItemEdit::SetStatement(std::initializer_list<AnsiString> lines, std::initializer_list<Variant> values) {
  ADOQuery->Close();
  SetLines(ADOQuery, lines);
  int i = 0;
  for (const Variant& value : values) ADOQuery->Parameters()->ParamByName("P" + IntToStr(++i))->Value = value;
}

bool TItemEdit::InChangeTransaction(const std::function<void()>& work) {
  if (!ADOTrans->Connected()) return false;
  CodeChangeRefusal = AnsiString();
  // The statement's rows go before the transaction ends, whichever way it ends.
  auto write = [&] {
    try {
      work();
    } catch (...) {
      ADOQuery->Close();
      throw;
    }
    ADOQuery->Close();
  };
  TTransactionRules rules;
  // Only what another user did meanwhile gets a sentence of its own.
  rules.Reason = [](const TWriteFailure& failure) -> AnsiString {
    if (EndedForAnotherWriter(failure)) return AnotherWriterReason(failure);
    if (failure.State == "23503") return failure.Text;
    return AnsiString();
  };
  // A voucher posted or un-posted meanwhile may wait on the change's rows.
  rules.RetryOnDeadlock = true;
  try {
    return RunInTransaction(ADOTrans, write, rules, CodeChangeRefusal);
  } catch (const std::exception&) {
    // The transaction could not even begin.
    ADOQuery->Close();
    return false;
  }
}

AnsiString TItemEdit::TableHoldingOldCode() {
  for (const char* table :
       {"QM_A_SUBITEM", "QM_A_SECTION", "QM_A_BOOKS", "QM_A_BALANCE", "QM_A_GENERAL", "QM_A_PAGES"}) {
    SetStatement({AnsiString("SELECT Item FROM ") + table, "WHERE Inc = :P1", "AND Item = :P2"},
                 {Variant(OnGetInc()), Variant(OldCode)});
    ADOQuery->Open();
    bool holds = !ADOQuery->IsEmpty();
    ADOQuery->Close();
    if (holds) return table;
  }
  return AnsiString();
}

// ---------------------------------------------------------------------------------------------
// The dialog and the handler

bool TItemEdit::CheckNewCode(const AnsiString& Code) {
  if (Code.Pos(" ") > 0) return false;
  if (Code.IsEmpty() || Code == AllZeros(Code.size())) return false;
  TTreeNode* selected = ItemTree->Selected();
  if (selected && selected != RootNode) return true;
  AnsiString head = Code + " ";
  for (TTreeNode* node = ItemTree->Items()->GetFirstNode(); node; node = node->GetNext())
    if (node->Text().compare(0, head.size(), head) == 0) return false;
  return true;
}

void TItemEdit::BtnChangeClick(TObject*) {
  // 1. The change dialog, made once and checking each code typed.
  if (!ChangeDialog) {
    ChangeDialog = Create<TChangeItemDialog>(this);
    ChangeDialog->OnCheckCode = [this](const AnsiString& code) { return CheckNewCode(code); };
    OnApplyStyle(ChangeDialog);
    ChangeDialog->SetCaption(ChangeCaption);
  }
  // 2. The table whose code changes: the account's, or the chosen sub-item's or section's.
  TTreeNode* node = ItemTree->Selected();
  TDataSet* table = nullptr;
  AnsiString field;
  if (!node || node == RootNode) {
    ChangeDialog->SetCaption(ChangeCaption);
    table = ItemTable;
  } else {
    ChangeDialog->SetCaption(AnsiString(ChangeCaption) + " " + node->Text());
    if (PageControl->ActivePage() == SubItem) {
      table = SubItemTable;
      field = "Sub_Id";
    } else if (PageControl->ActivePage() == Section) {
      table = SectionTable;
      field = "Sec_Id";
    } else {
      return;
    }
  }
  // 3. Only a row the user may change.
  if (!table || !table->Active() || table->IsEmpty() || !MayChange(table)) return;
  // 4. The dialog shows the row; nothing happens unless it is confirmed.
  ChangeDialog->ItemName->SetText(table->FieldByName("Name")->AsString());
  ChangeDialog->OldItem->SetText(table->FieldByName("Id")->AsString());
  ChangeDialog->NewItem->SetText(AnsiString());
  ChangeDialog->BtnOk->SetEnabled(false);
  if (ChangeDialog->ShowModal() != mrOk) return;
  // 5. The change needs the connection.
  if (!ADOTrans->Connected()) return;
  // 6. The account's code, or the entry's.
  if (table == ItemTable)
    ChangeAccountCode(ChangeDialog);
  else
    ChangeEntryCode(table, field);
}

// ---------------------------------------------------------------------------------------------
// An account

void TItemEdit::ChangeAccountCode(TChangeItemDialog* dialog) {
  // 1. The change remembered; a code refused or unchanged goes no further.
  ChangeKind = 0;
  ChangeItem = AnsiString();
  OldCode = dialog->OldItem->Text();
  NewCode = dialog->NewItem->Text();
  // The dialog's check ran on the tree; a code the grid would refuse never gets this far either.
  if (!CheckNewCode(NewCode) || !accounts::CodeFault(NewCode, 4).IsEmpty() || NewCode == OldCode) {
    Application->MessageBox("代码更新不成功，已经回滚!", ChangeCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  AnsiString n = IntToStr(OnGetInc());
  bool ok = InChangeTransaction([&] {
    // 3. The row under the new code first, so that every table can be re-pointed to it.
    SetStatement({"SELECT * FROM QM_A_ITEM", "WHERE Inc = " + n, "AND Id = :P1"}, {Variant(NewCode)});
    ADOQuery->Open();
    ADOQuery->Append();
    for (int i = 0; i < ADOQuery->FieldCount(); ++i) {
      TField* target = ADOQuery->Fields()->Fields(i);
      if (target->FieldName().UpperCase() == "ID")
        target->SetAsString(NewCode);
      else if (TField* source = ItemTable->FindField(target->FieldName()))
        target->SetValue(source->Value());
    }
    ADOQuery->Post();
    ADOQuery->Close();
    // 4. Every table re-pointed to the new code.
    for (const char* table :
         {"QM_A_SUBITEM", "QM_A_SECTION", "QM_A_BOOKS", "QM_A_BALANCE", "QM_A_GENERAL", "QM_A_PAGES"})
      RenameItemInTable(table);
    // 5. to 7. The voucher kinds' account lists and the linked codes follow; the old row goes.
    RewriteVoucherLists();
    UpdateLinkedCodes(ADOQuery);
    SetStatement({"DELETE FROM QM_A_ITEM", "WHERE Inc = " + n, "AND Id = :P1"}, {Variant(OldCode)});
    try {
      if (ADOQuery->ExecSQL() != 1) throw EDatabaseError("the account " + OldCode + " was not found");
    } catch (const EDatabaseError& e) {
      // Rows that name the old code came in after their table was re-pointed: another user's
      // voucher saved meanwhile.
      AnsiString table = e.State == "23503" ? TableHoldingOldCode() : AnsiString();
      if (table.IsEmpty()) throw;
      throw EDatabaseError("表 " + table + " 中仍有使用原编码 " + OldCode +
                               " 的记录 (其他用户刚刚存入), 请稍后再更改编码 (" + e.Message + ")",
                           e.State);
    }
  });
  if (!ok) {
    Application->MessageBox(
        "代码更新不成功，已经回滚!" + (CodeChangeRefusal.IsEmpty() ? AnsiString() : "\r\n" + CodeChangeRefusal),
        ChangeCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // 9. to 11. The used codes, the table and the tree follow the new code.
  int used = UsedItems->IndexOf(OldCode);
  if (used >= 0) UsedItems->SetString(used, NewCode);
  ItemTable->Close();
  ItemTable->Open();
  if (ItemTable->Locate("Id", Variant(NewCode))) ReplaceItemNode(RootNode, OldCode, NewCode);
  ItemTable->Locate("Id", Variant(NewCode));
  Application->MessageBox("代码更新已经成功!", ChangeCaption, MB_OK | MB_ICONINFORMATION);
}

void TItemEdit::RenameItemInTable(const AnsiString& TableName) {
  AnsiString n = IntToStr(OnGetInc());
  if (TableName == "QM_A_BALANCE")
    SetStatement({"UPDATE QM_A_BALANCE", "SET Item = :P1,",
                  "ItemList = :P2 || '.' || COALESCE(Sub_Id, '') || '.' || COALESCE(Sec_Id, '')", "WHERE Inc = " + n,
                  "AND Item = :P3"},
                 {Variant(NewCode), Variant(NewCode), Variant(OldCode)});
  else
    SetStatement({"UPDATE " + TableName, "SET Item = :P1", "WHERE Inc = " + n, "AND Item = :P2"},
                 {Variant(NewCode), Variant(OldCode)});
  ADOQuery->ExecSQL();
}

void TItemEdit::RewriteVoucherLists() {
  SetStatement({"SELECT * FROM QM_A_VOUCHER", "WHERE Inc = " + IntToStr(OnGetInc())});
  ADOQuery->Open();
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
    std::vector<AnsiString> codes = accounts::ItemListCodes(ADOQuery->FieldByName("ItemList")->AsString());
    bool named = false;
    AnsiString list;
    for (AnsiString& code : codes) {
      if (code == OldCode) {
        code = NewCode;
        named = true;
      }
      list += (list.IsEmpty() ? "" : ";") + code;
    }
    if (!named) continue;
    ADOQuery->Edit();
    ADOQuery->FieldByName("ItemList")->SetAsString(list);
    ADOQuery->Post();
  }
  ADOQuery->Close();
}

// ---------------------------------------------------------------------------------------------
// A sub-item or section

void TItemEdit::ChangeEntryCode(TDataSet* table, const AnsiString& field) {
  // 1. The account of the chosen entry, the two codes and the entry's table.
  _ZELItemStruct* record = ItemRecord(ItemTree->Selected());
  if (!record) return;
  AnsiString account = record->Id;
  AnsiString oldCode = ChangeDialog->OldItem->Text();
  AnsiString newCode = ChangeDialog->NewItem->Text();
  const char* tableName = table == SubItemTable ? "QM_A_SUBITEM" : "QM_A_SECTION";
  if (!CheckNewCode(newCode) || !accounts::CodeFault(newCode, table == SubItemTable ? 8 : 4).IsEmpty()) return;
  // 2. to 4. An existing code is merged into, when the user agrees; a look-up that fails ends the
  // change, as nothing can be said about the code.
  bool merge = false;
  AnsiString n = IntToStr(OnGetInc());
  SetStatement(
      {AnsiString("SELECT Id, IsClass, Name FROM ") + tableName, "WHERE Inc = " + n, "AND Item = :P1", "AND Id = :P2"},
      {Variant(account), Variant(newCode)});
  if (!OnOpenDataSet(ADOQuery)) return;
  bool goOn = true;
  if (!ADOQuery->IsEmpty()) {
    AnsiString entry = "新编码 [" + newCode + " " + ADOQuery->FieldByName("Name")->AsString() + "] 已经存在!";
    if (OnFieldAsBool(ADOQuery->FieldByName("IsClass"))) {
      Application->MessageBox(entry + "\r\n\r\n数据不能合并到一个类中", "编码不能合并", MB_OK | MB_ICONWARNING);
      goOn = false;
    } else {
      merge = true;
      goOn = Application->MessageBox(entry + "\r\n数据合并后将无法还原!\r\n\r\n是否还要进行数据合并?!", "编码合并",
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
  }
  ADOQuery->Close();
  if (!goOn) return;
  // 5. The entry's own row is renamed, or on a merge deleted, in the move's transaction.
  bool moved = MoveSubCodeWith(field, account, oldCode, newCode, [&] {
    if (merge)
      SetStatement({AnsiString("DELETE FROM ") + tableName, "WHERE Inc = " + n, "AND Item = :P1", "AND Id = :P2"},
                   {Variant(account), Variant(oldCode)});
    else
      SetStatement(
          {AnsiString("UPDATE ") + tableName, "SET Id = :P1", "WHERE Inc = " + n, "AND Item = :P2", "AND Id = :P3"},
          {Variant(newCode), Variant(account), Variant(oldCode)});
    if (ADOQuery->ExecSQL() != 1) throw EDatabaseError("the entry " + oldCode + " was not found");
  });
  if (!moved) {
    Application->MessageBox("代码更新不成功，已经回滚!", ChangeCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // 6. and 7. The used codes and the table follow the new code.
  TStringList* used = UsedListOf(table);
  int i = used->IndexOf(oldCode);
  if (i >= 0) used->Delete(i);
  if (used->IndexOf(newCode) < 0) used->Add(newCode);
  table->Close();
  table->Open();
  table->Locate("Id", Variant(newCode));
}

// The plain move, for a caller that has no entry row to write in the same transaction.
bool TItemEdit::MoveSubCode(const AnsiString& Field, const AnsiString& Account, const AnsiString& OldCode,
                            const AnsiString& NewCode) {
  return MoveSubCodeWith(Field, Account, OldCode, NewCode, nullptr);
}

// Moves the records of one account from OldCode to NewCode in the column Field, and runs inside in
// the same transaction. Either code may be empty: SwitchUsedAccount moves records from the empty
// code to a new entry and back. The parameters hide the members of the same name, hence this->
// below.
bool TItemEdit::MoveSubCodeWith(const AnsiString& Field, const AnsiString& Account, const AnsiString& OldCode,
                                const AnsiString& NewCode, const std::function<void()>& inside) {
  // 1. and 2. An entry is never merged into itself.
  ChangeKind = Field == "Sub_Id" ? 1 : 2;
  ChangeItem = Account;
  this->OldCode = OldCode;
  this->NewCode = NewCode;
  // Field becomes part of the SQL text, so just the two known column names pass. Equal codes must
  // stop here: the loop below ends only when no row with the old code is left.
  if (OldCode == NewCode || (Field != "Sub_Id" && Field != "Sec_Id")) return false;
  AnsiString n = IntToStr(OnGetInc());
  // 3. to 10. All in one transaction.
  return InChangeTransaction([&] {
    // 4. The book lines move to the new code.
    SetStatement({"UPDATE QM_A_BOOKS", "SET " + Field + " = :P1", "WHERE Inc = " + n, "AND Item = :P2",
                  "AND COALESCE(" + Field + ", '') = :P3"},
                 {Variant(NewCode), Variant(Account), Variant(OldCode)});
    ADOQuery->ExecSQL();
    // 5. and 6. The balance rows move, added into a row of the new code where one exists.
    SetStatement({"SELECT * FROM QM_A_BALANCE", "WHERE Inc = " + n, "AND Item = :P1",
                  "AND (COALESCE(" + Field + ", '') = :P2 OR COALESCE(" + Field + ", '') = :P3)"},
                 {Variant(Account), Variant(OldCode), Variant(NewCode)});
    ADOQuery->Open();
    // Built on the first call and shared by later ones, as the list never changes.
    static const std::vector<AnsiString> money = BalanceMoneyFields();
    // Each pass removes one row from the old code, either by merging and deleting it or by
    // renaming it, so the loop comes to an end.
    while (ADOQuery->Locate(Field, Variant(OldCode))) {
      // The position and all values are kept now, because the Locate for a partner row moves the
      // cursor away from this one.
      int recNo = ADOQuery->RecNo();
      AnsiString sub = Field == "Sub_Id" ? NewCode : ADOQuery->FieldByName("Sub_Id")->AsString();
      AnsiString sec = Field == "Sec_Id" ? NewCode : ADOQuery->FieldByName("Sec_Id")->AsString();
      // The key this row would have after the move. A row with the same year, sub-item, section
      // and currency already holds balances for it, and the two must become one.
      std::vector<Variant> key = {ADOQuery->FieldByName("IsYear")->Value(), Variant(sub), Variant(sec),
                                  ADOQuery->FieldByName("Curr_Id")->Value()};
      int recCount = ADOQuery->FieldByName("RecCount")->AsInteger();
      std::vector<Currency> values;
      for (const AnsiString& name : money) values.push_back(ADOQuery->FieldByName(name)->AsCurrency());
      if (ADOQuery->Locate("IsYear;Sub_Id;Sec_Id;Curr_Id", key)) {
        // The partner takes the sums, field by field. With Amt_1 of 50 there and 100 in the old
        // row it ends with 150, and the record counts are added as well. Only then is the old row
        // deleted.
        ADOQuery->Edit();
        for (size_t k = 0; k < money.size(); ++k) {
          TField* f = ADOQuery->FieldByName(money[k]);
          f->SetAsCurrency(f->AsCurrency() + values[k]);
        }
        TField* count = ADOQuery->FieldByName("RecCount");
        count->SetAsInteger(count->AsInteger() + recCount);
        ADOQuery->Post();
        // Back to the old row, or the delete would hit the partner that has just been posted.
        ADOQuery->SetRecNo(recNo);
        ADOQuery->Delete();
      } else {
        ADOQuery->SetRecNo(recNo);
        ADOQuery->Edit();
        ADOQuery->FieldByName(Field)->SetAsString(NewCode);
        // ItemList repeats the codes of the row and has to change with them, in the same form that
        // RenameItemInTable writes.
        ADOQuery->FieldByName("ItemList")->SetAsString(Account + "." + sub + "." + sec);
        ADOQuery->Post();
      }
    }
    ADOQuery->Close();
    // 8. The kept pages of both codes are dropped.
    SetStatement({"DELETE FROM QM_A_PAGES", "WHERE Inc = " + n, "AND Item = :P1",
                  "AND (COALESCE(" + Field + ", '') = :P2 OR COALESCE(" + Field + ", '') = :P3)"},
                 {Variant(Account), Variant(OldCode), Variant(NewCode)});
    ADOQuery->ExecSQL();
    // The caller's own writes come before the templates and sibling modules; an exception here
    // undoes the moved records too.
    if (inside) inside();
    // 9. The linked codes follow.
    UpdateLinkedCodes(ADOQuery);
  });
}

// ---------------------------------------------------------------------------------------------
// Templates and sibling modules

void TItemEdit::UpdateLinkedCodes(TADOQuery* Query) {
  RewriteTemplates(Query);
  CallSiblingModules(Query);
}

AnsiString* TItemEdit::ChangingCode(AnsiString& Item, AnsiString& Sub_Id, AnsiString& Sec_Id) {
  if (ChangeKind == 0) return &Item;
  if (Item != ChangeItem) return nullptr;
  if (ChangeKind == 1) return &Sub_Id;
  if (ChangeKind == 2) return &Sec_Id;
  return nullptr;
}

void TItemEdit::RewriteTemplates(TADOQuery* Query) {
  Query->Close();
  Query->SQL()->Clear();
  Query->SQL()->Add("SELECT * FROM QM_A_MACRO");
  Query->SQL()->Add("WHERE Inc = " + IntToStr(OnGetInc()));
  Query->Open();
  for (Query->First(); !Query->Eof(); Query->Next()) {
    std::vector<TMacroRow> rows = ReadMacroDataRows(Query->FieldByName("DataRows")->AsString());
    bool changed = false;
    for (TMacroRow& row : rows) {
      AnsiString* code = ChangingCode(row.Item, row.Sub_Id, row.Sec_Id);
      if (code && *code == OldCode) {
        *code = NewCode;
        changed = true;
      }
    }
    if (!changed) continue;
    Query->Edit();
    Query->FieldByName("DataRows")->SetAsString(WriteMacroDataRows(rows));
    Query->Post();
  }
  Query->Close();
}

// Offers the change to each listed module that exports UpdateInterfaceCode. The modules write
// through Query, and so within the running transaction, and translate their own code texts through
// the callback.
void TItemEdit::CallSiblingModules(TADOQuery* Query) {
  TTranslateCodeEvent translate = [this](const AnsiString& text) { return TranslateCode(text); };
  for (int i = 0; i < InterfaceModules->Count(); ++i) {
    InterfaceCodeProc = nullptr;
    // A line without "=" has no name part; then the whole line is the file.
    AnsiString file = InterfaceModules->Names(i);
    if (file.IsEmpty()) file = InterfaceModules->Strings(i);
    HMODULE module = OnLoadLibrary(file);
    if (module) InterfaceCodeProc = reinterpret_cast<void*>(GetProcAddress(module, "UpdateInterfaceCode"));
    // Null when the library did not load or has no such function; the module is then skipped
    // without an error.
    if (InterfaceCodeProc) {
      // A sibling's failure undoes its own writes only; the change goes on without them.
      ADOTrans->Savepoint("zel_sibling");
      try {
        // The query is handed over closed and closed again afterwards, so no result set of one
        // module reaches the next or stays open across the rollback.
        Query->Close();
        reinterpret_cast<TUpdateInterfaceCode>(InterfaceCodeProc)(this, Query, translate);
        Query->Close();
        ADOTrans->ReleaseSavepoint("zel_sibling");
      } catch (...) {
        Query->Close();
        ADOTrans->RollbackToSavepoint("zel_sibling");
      }
    }
    // Pairs with the load above, also after a failed call. From here the function pointer is
    // invalid, which is why it is cleared on each pass and after the loop.
    if (module) FreeLibrary(module);
  }
  InterfaceCodeProc = nullptr;
}

AnsiString TItemEdit::TranslateCode(const AnsiString& Text) {
  if (Text.IsEmpty()) return Text;
  WorkList->SetText(Text);
  bool changed = false;
  for (int k = 0; k < WorkList->Count(); ++k) {
    // What stands up to a line's first comma is kept as it is; the posting code follows.
    AnsiString line = WorkList->Strings(k);
    AnsiString prefix;
    if (int comma = line.Pos(",")) {
      prefix = line.SubString(1, comma);
      line.Delete(1, comma);
    }
    accounts::TPostingCode code = accounts::ReadPostingCode(line);
    AnsiString* part = ChangingCode(code.Item, code.Sub_Id, code.Sec_Id);
    if (!part || *part != OldCode) continue;
    *part = NewCode;
    WorkList->SetString(k, prefix + accounts::PostingCodeText(code));
    changed = true;
  }
  if (!changed) return Text;
  if (WorkList->Count() == 1) return WorkList->Strings(0);
  AnsiString out;
  for (int k = 0; k < WorkList->Count(); ++k) out += WorkList->Strings(k) + "\r\n";
  return out;
}

// ---------------------------------------------------------------------------------------------
// The switches of an account

bool TItemEdit::AccountHasBalances(const AnsiString& account) {
  SetStatement({"SELECT COUNT(*) AS rCount FROM QM_A_BALANCE", "WHERE Inc = " + IntToStr(OnGetInc()), "AND Item = :P1"},
               {Variant(account)});
  ADOQuery->Open();
  bool has = ADOQuery->FieldByName("rCount")->AsInteger() > 0;
  ADOQuery->Close();
  return has;
}

void TItemEdit::ReloadAccountRow() {
  _ZELItemStruct* record = ItemRecord(ItemTree->Selected());
  // An edit still pending on the row is dropped, as the row is about to be read again from the
  // database.
  if (accounts::Editing(ItemTable)) ItemTable->Cancel();
  ItemTable->Close();
  ItemTable->Open();
  if (record) ItemTable->Locate("Id", Variant(record->Id));
}

bool TItemEdit::SwitchUsedAccount(TCheckBox* box) {
  _ZELItemStruct* record = ItemRecord(ItemTree->Selected());
  bool subItems = box == UseSubItem;
  TDBGridEh* grid = subItems ? SubItemGrid : SectionGrid;
  TDataSet* table = subItems ? SubItemTable : SectionTable;
  TTabSheet* page = subItems ? SubItem : Section;
  const AnsiString field = subItems ? "Sub_Id" : "Sec_Id";
  const AnsiString flag = subItems ? "IsSub" : "IsSec";
  const AnsiString tableName = subItems ? "QM_A_SUBITEM" : "QM_A_SECTION";
  bool on = box->Checked();
  // Switching needs the account's right and the entries' own.
  if (record && (!MayChange(ItemTable) || !MayChange(table))) return false;
  if (!record || !Editable(ItemGrid) || !Editable(grid) || !ADOTrans->Connected()) return false;
  AnsiString account = record->Id;
  AnsiString n = IntToStr(OnGetInc());
  auto writeFlag = [&] {
    SetStatement({"UPDATE QM_A_ITEM", "SET " + flag + " = " + (on ? "1" : "0"), "WHERE Inc = " + n, "AND Id = :P1"},
                 {Variant(account)});
    if (ADOQuery->ExecSQL() != 1) throw EDatabaseError("the account " + account + " was not found");
  };

  bool hasBalances = false;
  try {
    hasBalances = AccountHasBalances(account);
  } catch (const std::exception&) {
    return false;
  }
  bool ok = false;
  if (!hasBalances) {
    // Only the flag; should balance rows have come meanwhile, the switch is refused.
    ok = InChangeTransaction([&] {
      if (AccountHasBalances(account)) throw EDatabaseError("the account has balances now");
      writeFlag();
    });
  } else if (on) {
    // 2. The records written without an entry move to the one named in the dialog.
    if (!UpgradeDialog) {
      UpgradeDialog = Create<TUpgradeDialog>(this);
      OnApplyStyle(UpgradeDialog);
    }
    UpgradeDialog->SetCaption("会计科目已经使用 " + ItemTree->Selected()->Text());
    UpgradeDialog->LabelNote->SetCaption("原有记录更改为以下" + page->Caption() + ":");
    UpgradeDialog->ItemId->EditLabel()->SetCaption(grid->FieldColumns("Id")->Title()->Caption() + ":");
    UpgradeDialog->ItemName->EditLabel()->SetCaption(grid->FieldColumns("Name")->Title()->Caption() + ":");
    UpgradeDialog->ItemNotes->EditLabel()->SetCaption(grid->FieldColumns("Notes")->Title()->Caption() + ":");
    for (TLabeledEdit* edit : {UpgradeDialog->ItemId, UpgradeDialog->ItemName, UpgradeDialog->ItemNotes})
      edit->SetText(AnsiString());
    UpgradeDialog->ItemId->SetMaxLength(subItems ? 8 : 4);
    UpgradeDialog->BtnOk->SetEnabled(false);
    if (UpgradeDialog->ShowModal() != mrOk) return false;
    AnsiString code = UpgradeDialog->ItemId->Text();
    AnsiString name = UpgradeDialog->ItemName->Text();
    AnsiString notes = UpgradeDialog->ItemNotes->Text();
    AnsiString fault = accounts::CodeFault(code, subItems ? 8 : 4);
    if (fault.IsEmpty() && name.Trim().IsEmpty()) fault = "名称不能为空";
    if (!fault.IsEmpty()) {
      Application->MessageBox(fault, UpgradeDialog->Caption(), MB_OK | MB_ICONWARNING);
      return false;
    }
    // An entry of that code may be left from an earlier switch off: it receives the records, as
    // long as it is no class (which holds no records).
    SetStatement({"SELECT Id, Name, IsClass FROM " + tableName, "WHERE Inc = " + n, "AND Item = :P1", "AND Id = :P2"},
                 {Variant(account), Variant(code)});
    if (!OnOpenDataSet(ADOQuery)) return false;
    const bool exists = !ADOQuery->IsEmpty();
    const bool isClass = exists && OnFieldAsBool(ADOQuery->FieldByName("IsClass"));
    AnsiString existing = exists ? ADOQuery->FieldByName("Name")->AsString() : AnsiString();
    ADOQuery->Close();
    if (isClass) {
      Application->MessageBox("编码 [" + code + " " + existing + "] 已经存在, 是一个类!\r\n\r\n数据不能合并到一个类中",
                              UpgradeDialog->Caption(), MB_OK | MB_ICONWARNING);
      return false;
    }
    ok = MoveSubCodeWith(field, account, AnsiString(), code, [&] {
      if (exists)
        SetStatement({"UPDATE " + tableName, "SET Name = :P1, Notes = :P2", "WHERE Inc = " + n, "AND Item = :P3",
                      "AND Id = :P4"},
                     {Variant(name), Variant(notes), Variant(account), Variant(code)});
      else if (subItems)
        SetStatement({"INSERT INTO QM_A_SUBITEM (Inc, Item, Id, Name, IsClass, BookCol, Notes)",
                      "VALUES (" + n + ", :P1, :P2, :P3, 0, 0, :P4)"},
                     {Variant(account), Variant(code), Variant(name), Variant(notes)});
      else
        SetStatement({"INSERT INTO QM_A_SECTION (Inc, Item, Id, Name, IsClass, Notes)",
                      "VALUES (" + n + ", :P1, :P2, :P3, 0, :P4)"},
                     {Variant(account), Variant(code), Variant(name), Variant(notes)});
      if (ADOQuery->ExecSQL() != 1) throw EDatabaseError("the entry " + code + " was not written");
      writeFlag();
    });
    if (ok && UsedListOf(table)->IndexOf(code) < 0) UsedListOf(table)->Add(code);
  } else {
    // 3. The one entry's records fold back into the empty code and the entry goes.
    if (Application->MessageBox("取消应用将会删除" + page->Caption() + "!\n\r确定?!", "取消 " + page->Caption(),
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    if (!table->Active()) table->Open();
    AnsiString code = table->IsEmpty() ? AnsiString() : table->FieldByName("Id")->AsString();
    auto removeEntry = [&] {
      if (!table->IsEmpty()) {
        SetStatement({"DELETE FROM " + tableName, "WHERE Inc = " + n, "AND Item = :P1", "AND Id = :P2"},
                     {Variant(account), Variant(code)});
        ADOQuery->ExecSQL();
      }
      writeFlag();
    };
    ok = code.IsEmpty() ? InChangeTransaction(removeEntry)
                        : MoveSubCodeWith(field, account, code, AnsiString(), removeEntry);
    if (ok) UsedListOf(table)->Clear();
  }
  if (!ok) {
    Application->MessageBox(
        page->Caption() + (on ? "没有启用" : "没有取消") + ", 记录没有更改!\r\n\r\n更改不成功，已经回滚!",
        (on ? "启用 " : "取消 ") + page->Caption(), MB_OK | MB_ICONWARNING);
    return false;
  }
  // The written rows are read again: the entry table by the closing steps, the account's row here.
  if (table->Active()) table->Close();
  ReloadAccountRow();
  return true;
}
