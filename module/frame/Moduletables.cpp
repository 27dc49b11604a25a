/*
 * Describes the module's twelve tables as SQL text and creates those the host reports as missing.
 * One builder function per table fills a TTableText, ModuleTables runs the builders in order, and
 * MaintainModuleTables executes the results through the host's services. The order matters: a
 * table comes after the module tables its foreign keys refer to. The name list and the builder
 * list are matched by position. Once all tables are there, the planner statistics of an SQLite
 * database are refreshed where they are out of date.
 */
#include "frame/Moduletables.h"

#include "ado/ADODB.h"
#include "frame/ModuleExports.h"
#include "frame/Userforms.h"

namespace {

// Builds one CREATE TABLE statement: the first column line opens the list with "(", every later
// line starts with ","; the last constraint closes it.
class TTableText {
 public:
  // Types is kept as a reference, so the caller's type names must outlive this object; the null
  // mark is copied.
  TTableText(const AnsiString& name, const TFieldTypeTexts& types, const AnsiString& nullMark)
      : Types(types), NullMark(nullMark) {
    Table.Name = name;
    // Has to be the first entry in Lines: Column recognises the first column by finding just this
    // one there.
    Table.Lines.push_back("CREATE TABLE " + name);
  }

  // A text type with its length: if the host's name for strings is VARCHAR, Str(4) gives
  // VARCHAR(4).
  AnsiString Str(int length) const { return Types.String + "(" + AnsiString(length) + ")"; }

  // The clauses here and below begin with a space because Column appends them directly to the type
  // name.
  void NotNull(const AnsiString& column, const AnsiString& type) { Column(column, type, " NOT NULL"); }
  void Default0(const AnsiString& column, const AnsiString& type) { Column(column, type, " DEFAULT 0"); }
  void Default1(const AnsiString& column, const AnsiString& type) { Column(column, type, " DEFAULT 1"); }
  // A column that may stay empty. The null mark is empty text except on Sybase, so elsewhere the
  // line ends after the type and the server's default applies.
  void Optional(const AnsiString& column, const AnsiString& type) { Column(column, type, NullMark); }
  void Bare(const AnsiString& column, const AnsiString& type) { Column(column, type, ""); }

  // Takes the line as written: the caller supplies the leading comma, and in a table's last
  // constraint also the second closing parenthesis that ends the column list. Columns must
  // therefore all be added before the first constraint.
  void Constraint(const AnsiString& line) { Table.Lines.push_back(line); }
  // A complete statement of its own, run after the table has been created and not as part of its
  // text.
  void Index(const AnsiString& statement) { Table.Indexes.push_back(statement); }

  const TFieldTypeTexts& Types;
  TModuleTable Table;

 private:
  void Column(const AnsiString& column, const AnsiString& type, const AnsiString& clause) {
    // A size of 1 means that only the CREATE TABLE line is present. For the account table the
    // first two columns thus start with "(Inc " and ",Id ".
    AnsiString line = Table.Lines.size() == 1 ? "(" : ",";
    Table.Lines.push_back(line + column + " " + type + clause);
  }

  AnsiString NullMark;
};

// The builders take TTableText by value, so each one fills its own copy and returns the finished
// table from it. The four-character Id here is the target of the Item columns in the tables below;
// its length and theirs have to change together.
TModuleTable ItemTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Id", t.Str(4));
  t.NotNull("Name", t.Str(64));
  t.Default0("IsClass", ty.Boolean);
  t.Default0("IsSub", ty.Boolean);
  t.Default0("IsSec", ty.Boolean);
  t.Default0("Ledger", ty.Word);
  t.Optional("Kind", t.Str(20));
  t.Optional("Caption", t.Str(20));
  t.Optional("EnableUser", ty.Memo);
  t.Optional("Notes", ty.Memo);
  // SYS_INC is not among the tables created here. A database that checks references at creation
  // needs it to exist beforehand.
  t.Constraint(",CONSTRAINT FK_QM_A_ITEM FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)");
  t.Constraint(",CONSTRAINT PK_QM_A_ITEM PRIMARY KEY (Inc, Id))");
  return t.Table;
}

// The key extends the account's key by Id, so the same Id can occur under different accounts.
TModuleTable SubItemTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Item", t.Str(4));
  t.NotNull("Id", t.Str(8));
  t.NotNull("Name", t.Str(64));
  t.Default0("IsClass", ty.Boolean);
  t.Default0("BookCol", ty.Smallint);
  t.Optional("Notes", ty.Memo);
  t.Constraint(",CONSTRAINT FK_QM_A_SUBITEM FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)");
  t.Constraint(",CONSTRAINT PK_QM_A_SUBITEM PRIMARY KEY (Inc, Item, Id))");
  return t.Table;
}

// Keyed like the sub-item table, but with an Id of four characters instead of eight.
TModuleTable SectionTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Item", t.Str(4));
  t.NotNull("Id", t.Str(4));
  t.NotNull("Name", t.Str(64));
  t.Default0("IsClass", ty.Boolean);
  t.Optional("Notes", ty.Memo);
  t.Constraint(",CONSTRAINT FK_QM_A_SECTION FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)");
  t.Constraint(",CONSTRAINT PK_QM_A_SECTION PRIMARY KEY (Inc, Item, Id))");
  return t.Table;
}

// The three-character Id is what the Curr_Id columns of the later tables refer to.
TModuleTable CurrencyTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Id", t.Str(3));
  t.NotNull("Name", t.Str(32));
  t.Default0("IsClass", ty.Boolean);
  t.Default0("IsBasic", ty.Boolean);
  t.Optional("Notes", ty.Memo);
  t.Constraint(",CONSTRAINT FK_QM_A_CURRENCY FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)");
  t.Constraint(",CONSTRAINT PK_QM_A_CURRENCY PRIMARY KEY (Inc, Id))");
  return t.Table;
}

// Holds one rate for each currency, year and month. A row inserted without a rate gets 1, which
// leaves amounts unchanged when multiplied or divided by it.
TModuleTable CurrRateTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Id", t.Str(3));
  t.NotNull("IsYear", ty.Smallint);
  t.NotNull("IsMonth", ty.Word);
  t.Default1("ExRate", ty.Currency);
  t.Constraint(",CONSTRAINT FK_QM_A_CURRRATE FOREIGN KEY (Inc, Id) REFERENCES QM_A_CURRENCY (Inc, Id)");
  t.Constraint(",CONSTRAINT PK_QM_A_CURRRATE PRIMARY KEY (Inc, Id, IsYear, IsMonth))");
  return t.Table;
}

// Must be created before the number, books, general, macro and page tables, which all refer to its
// two-character Id.
TModuleTable VoucherTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Id", t.Str(2));
  t.NotNull("Name", t.Str(32));
  t.Optional("ForShort", t.Str(4));
  t.Default0("ItemRule", ty.Word);
  t.Optional("ItemList", t.Str(64));
  t.Default0("LockYear", ty.Smallint);
  t.Default0("LockMonth", ty.Word);
  t.Optional("FormatFile", t.Str(64));
  t.Optional("FormatSheet", t.Str(32));
  t.Optional("Excerpta", ty.Memo);
  t.Constraint(",CONSTRAINT FK_QM_A_VOUCHER FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)");
  t.Constraint(",CONSTRAINT PK_QM_A_VOUCHER PRIMARY KEY (Inc, Id))");
  return t.Table;
}

// One row per voucher type, year and month, with three counters that start at 0.
TModuleTable NumberTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Id", t.Str(2));
  t.NotNull("IsYear", ty.Smallint);
  t.NotNull("IsMonth", ty.Word);
  t.Default0("EditCount", ty.Integer);
  t.Default0("KeepCount", ty.Integer);
  t.Default0("SumCount", ty.Integer);
  t.Constraint(",CONSTRAINT FK_QM_A_NUMBER FOREIGN KEY (Inc, Id) REFERENCES QM_A_VOUCHER (Inc, Id)");
  t.Constraint(",CONSTRAINT PK_QM_A_NUMBER PRIMARY KEY (Inc, Id, IsYear, IsMonth))");
  return t.Table;
}

// One row per voucher line. There is no primary key; the unique constraint identifies a line by
// year, month, voucher type, voucher number and record number within Inc. Sub_Id and Sec_Id may be
// null and carry no foreign key, unlike Item, Curr_Id and Vou_Id.
TModuleTable BooksTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("IsYear", ty.Smallint);
  t.NotNull("IsMonth", ty.Word);
  t.Default1("IsDay", ty.Word);
  t.NotNull("Vou_Id", t.Str(2));
  t.NotNull("Vou_No", ty.Smallint);
  t.NotNull("Vou_Sign", t.Str(12));
  t.NotNull("Rec_No", ty.Smallint);
  t.Optional("Handlers", t.Str(16));
  t.NotNull("Excerpta", t.Str(40));
  t.NotNull("Item", t.Str(4));
  t.Optional("Sub_Id", t.Str(8));
  t.Optional("Sec_Id", t.Str(4));
  t.NotNull("Curr_Id", t.Str(3));
  t.Default0("Credit", ty.Word);
  t.Default0("Quantity", ty.Currency);
  t.NotNull("Amount", ty.Currency);
  t.Default0("Original", ty.Smallint);
  t.Default0("Keeped", ty.Boolean);
  t.Optional("Edit_Man", t.Str(16));
  t.Optional("Keep_Man", t.Str(16));
  t.Constraint(",CONSTRAINT FK_QM_A_BOOKS_VOU FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)");
  t.Constraint(",CONSTRAINT FK_QM_A_BOOKS_ITEM FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)");
  t.Constraint(",CONSTRAINT FK_QM_A_BOOKS_CURR FOREIGN KEY (Inc, Curr_Id) REFERENCES QM_A_CURRENCY (Inc, Id)");
  t.Constraint(",CONSTRAINT IX_QM_A_BOOKS UNIQUE (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Rec_No))");
  t.Index("CREATE INDEX IX_QM_A_BOOKS_YEAR ON QM_A_BOOKS (Inc, IsYear)");
  t.Index("CREATE INDEX IX_QM_A_BOOKS_ITEM ON QM_A_BOOKS (Inc, Item)");
  return t.Table;
}

// One row holds a whole year: two opening columns and four columns for each of twelve months, 50
// amounts and quantities in all. The unique constraint uses ItemList, which is never null, and not
// the nullable Sub_Id and Sec_Id.
TModuleTable BalanceTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("IsYear", ty.Smallint);
  t.NotNull("ItemList", t.Str(18));
  t.NotNull("Item", t.Str(4));
  t.Optional("Sub_Id", t.Str(8));
  t.Optional("Sec_Id", t.Str(4));
  t.NotNull("Curr_Id", t.Str(3));
  // No debit turnover before the first month: the opening balance has only Amt_0 and Qty_0.
  for (int i = 0; i <= 12; ++i) {
    // The number is not padded: month 1 gives DBAmt_1, DBQty_1, Amt_1 and Qty_1, month 12 gives
    // DBAmt_12 and so on. Queries that build these column names must do the same.
    AnsiString month(i);
    if (i > 0) {
      t.Default0("DBAmt_" + month, ty.Currency);
      t.Default0("DBQty_" + month, ty.Currency);
    }
    t.Default0("Amt_" + month, ty.Currency);
    t.Default0("Qty_" + month, ty.Currency);
  }
  t.Default0("RecCount", ty.Integer);
  t.Constraint(",CONSTRAINT FK_QM_A_BALAN_ITEM FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)");
  t.Constraint(",CONSTRAINT FK_QM_A_BALAN_CURR FOREIGN KEY (Inc, Curr_Id) REFERENCES QM_A_CURRENCY (Inc, Id)");
  t.Constraint(",CONSTRAINT IX_QM_A_BALANCE UNIQUE (Inc, IsYear, ItemList, Curr_Id))");
  t.Index("CREATE INDEX IX_QM_A_BALAN_YEAR ON QM_A_BALANCE (Inc, IsYear)");
  t.Index("CREATE INDEX IX_QM_A_BALAN_ITEM ON QM_A_BALANCE (Inc, Item)");
  return t.Table;
}

// One row per account within a summary number, as the unique constraint on Inc, year, month,
// Sum_No and Item enforces. Begin_No and End_No are required; the two amounts start at 0.
TModuleTable GeneralTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("IsYear", ty.Smallint);
  t.NotNull("IsMonth", ty.Word);
  t.NotNull("Sum_No", ty.Smallint);
  t.Default1("IsDay", ty.Word);
  t.Default1("Begin_Day", ty.Word);
  t.NotNull("Vou_Id", t.Str(2));
  t.NotNull("Begin_No", ty.Smallint);
  t.NotNull("End_No", ty.Smallint);
  t.NotNull("Item", t.Str(4));
  t.Default0("DBAmount", ty.Currency);
  t.Default0("CRAmount", ty.Currency);
  t.Default0("Original", ty.Smallint);
  t.Optional("Keep_Man", t.Str(16));
  t.Constraint(",CONSTRAINT FK_QM_A_GENER_ITEM FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)");
  t.Constraint(",CONSTRAINT FK_QM_A_GENER_VOU FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)");
  t.Constraint(",CONSTRAINT UN_QM_A_GENERAL UNIQUE (Inc, IsYear, IsMonth, Sum_No, Item))");
  t.Index("CREATE INDEX IX_QM_A_GENERAL_ITEM ON QM_A_GENERAL (Inc, Item)");
  return t.Table;
}

// The key includes Vou_Id, so the same Id may be used again under another voucher type.
TModuleTable MacroTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.NotNull("Vou_Id", t.Str(2));
  t.NotNull("Id", t.Str(4));
  t.NotNull("Excerpta", t.Str(36));
  t.Optional("DataRows", ty.Memo);
  t.Optional("ChangeMan", t.Str(16));
  t.Default0("ReadMonth", ty.Integer);
  t.Constraint(",CONSTRAINT FK_QM_A_MACRO FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)");
  t.Constraint(",CONSTRAINT PK_QM_A_MACRO PRIMARY KEY (Inc, Vou_Id, Id))");
  return t.Table;
}

// Has neither a primary key nor a unique constraint, so the database accepts several rows for the
// same account and page.
TModuleTable PagesTable(TTableText t) {
  const TFieldTypeTexts& ty = t.Types;
  t.NotNull("Inc", ty.Integer);
  t.Default0("IsYear", ty.Smallint);
  t.NotNull("Item", t.Str(4));
  t.Optional("Sub_Id", t.Str(8));
  t.Optional("Sec_Id", t.Str(4));
  t.NotNull("Curr_Id", t.Str(3));
  t.Default1("IsMonth", ty.Word);
  t.Default1("IsDay", ty.Word);
  t.NotNull("Vou_Id", t.Str(2));
  t.Default0("Vou_No", ty.Smallint);
  t.Default0("Rec_No", ty.Smallint);
  t.Default0("Page_No", ty.Integer);
  t.Default0("IsTotal", ty.Boolean);
  // Gives ten pairs, Month0 and Total0 up to Month9 and Total9. The digit is a position from 0 to
  // 9 and not a calendar month, which has its own column IsMonth.
  for (int i = 0; i <= 9; ++i) {
    t.Default0("Month" + AnsiString(i), ty.Currency);
    t.Default0("Total" + AnsiString(i), ty.Currency);
  }
  t.Optional("LogonName", t.Str(16));
  // The one column without a clause, not even the null mark.
  t.Bare("PrintTime", ty.DateTime);
  t.Constraint(",CONSTRAINT FK_QM_A_PAGES_VOU FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)");
  // With no key to follow, this foreign key is the last constraint and carries the parenthesis
  // that closes the list.
  t.Constraint(",CONSTRAINT FK_QM_A_PAGES_ITEM FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id))");
  return t.Table;
}

}  // namespace

// Gives the creation order and the order in which ModuleTableList reports the names. A new table
// goes after every table it refers to, and its builder goes to the same position in Builders.
const char* const ModuleTableNames[ModuleTableCount] = {
    "QM_A_ITEM",   "QM_A_SUBITEM", "QM_A_SECTION", "QM_A_CURRENCY", "QM_A_CURRRATE", "QM_A_VOUCHER",
    "QM_A_NUMBER", "QM_A_BOOKS",   "QM_A_BALANCE", "QM_A_GENERAL",  "QM_A_MACRO",    "QM_A_PAGES",
};

// Only builds text and does not touch the database. Types is needed just for the duration of the
// call, as the result is made of finished lines.
std::vector<TModuleTable> ModuleTables(const TFieldTypeTexts& Types, const AnsiString& NullMark) {
  using TBuild = TModuleTable (*)(TTableText);
  // Entry i must describe the table named at position i of ModuleTableNames. If the two lists
  // drift apart, a table is created with the columns of another one.
  static const TBuild Builders[ModuleTableCount] = {
      ItemTable,   SubItemTable, SectionTable, CurrencyTable, CurrRateTable, VoucherTable,
      NumberTable, BooksTable,   BalanceTable, GeneralTable,  MacroTable,    PagesTable,
  };
  std::vector<TModuleTable> tables;
  for (int i = 0; i < ModuleTableCount; ++i)
    tables.push_back(Builders[i](TTableText(ModuleTableNames[i], Types, NullMark)));
  return tables;
}

namespace {

// On SQLite, statistics for the planner (the server keeps its own): without them SQLite walks the
// account index of a book of millions of lines where one pass over the table is ten times
// quicker. A table is analysed when it has none yet or its rows have halved or doubled since,
// so that a start costs a count per table. A failure here only costs speed, and is not the
// user's concern.
void KeepStatistics(TUserForm* host) {
  if (host->OnGetDatabaseKind() != "SQLITE") return;
  // Has no owner, so the unique_ptr alone frees it on every way out, exceptions included.
  std::unique_ptr<TADOQuery> query(Create<TADOQuery>(nullptr));
  query->SetConnectionString(host->OnGetConnection());
  // Runs a query for one number and returns -1 when it yields no row. Closing the query lets the
  // same object take the next statement.
  auto number = [&](const AnsiString& sql) {
    query->SQL()->SetText(sql);
    query->Open();
    long long n = query->IsEmpty() ? -1 : static_cast<long long>(query->Fields()->Fields(0)->AsFloat());
    query->Close();
    return n;
  };
  for (const char* table : ModuleTableNames) {
    // Caught per table, so that a failure with one table still leaves the others their turn.
    try {
      long long rows = number(AnsiString("SELECT COUNT(*) FROM ") + table);
      long long known = -1;
      // SQLite creates sqlite_stat1 with the first ANALYZE; before that this query raises. The
      // exception is dropped, known stays -1, and the table counts as not yet analysed.
      try {
        // The first number of a table's statistics is its rows when they were taken.
        known =
            number(AnsiString("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE tbl = '") + table + "' LIMIT 1");
      } catch (const Exception&) {}
      // With statistics taken at 1000 rows, the table is analysed again from 2001 rows upwards or
      // from 499 downwards; 500 and 2000 still pass as current. An empty table is skipped.
      if (rows > 0 && (known <= 0 || rows > 2 * known || 2 * rows < known)) {
        query->SQL()->SetText(AnsiString("ANALYZE ") + table);
        query->ExecSQL();
      }
    } catch (const Exception&) {}
  }
}

}  // namespace

// Creates only what is missing. A table that already exists is left as it is: neither its columns
// nor its indexes are compared with the description. Returns false as soon as one table could not
// be created.
bool MaintainModuleTables(TUserForm* host) {
  bool ok = true;
  int step = 0;
  // The progress calls form a fixed sequence: the negative table count first, then 1 up to the
  // count, and 0 at the end.
  host->OnProgress(host, -ModuleTableCount);

  // Without a clause a Sybase server makes a column NOT NULL.
  AnsiString nullMark = host->OnGetDatabaseKind() == "SYBASE" ? " NULL" : "";
  // Asked once for all tables. The builders refer to this object while they run, so it must be
  // filled before ModuleTables is called.
  TFieldTypeTexts types;
  types.String = host->OnGetFieldTypeName(ftString);
  types.Integer = host->OnGetFieldTypeName(ftInteger);
  types.Smallint = host->OnGetFieldTypeName(ftSmallint);
  types.Word = host->OnGetFieldTypeName(ftWord);
  types.Boolean = host->OnGetFieldTypeName(ftBoolean);
  types.Currency = host->OnGetFieldTypeName(ftCurrency);
  types.DateTime = host->OnGetFieldTypeName(ftDateTime);
  types.Memo = host->OnGetFieldTypeName(ftMemo);

  // Owned by the host form, so that it is freed with it when a service raises.
  TADOQuery* query = Create<TADOQuery>(host);
  query->SetConnectionString(host->OnGetConnection());
  // Keeps the component from searching the SQL text for parameters marked with a colon.
  query->ParamCheck = false;

  for (const TModuleTable& table : ModuleTables(types, nullMark)) {
    // After a failure ok stays false, so the remaining tables are neither looked up nor created;
    // some of them could refer to the table that failed.
    if (ok && !host->OnTableExists(table.Name)) {
      query->SQL()->Clear();
      for (const AnsiString& line : table.Lines) query->SQL()->Add(line);
      // The host's service executes the statement and reports success, which decides whether the
      // loop goes on creating tables.
      ok = host->OnOpenDataSet(query);
      // Indexes come only with their table; a failed one is of no consequence.
      if (ok) {
        for (const AnsiString& index : table.Indexes) {
          query->SQL()->Clear();
          query->SQL()->Add(index);
          // The result is ignored on purpose: ok depends on the tables alone.
          host->OnOpenDataSet(query);
        }
      }
    }
    // Counts every table, including those that existed or were passed over after a failure, so the
    // sequence always reaches the full count.
    host->OnProgress(host, ++step);
  }

  delete query;
  // Runs only when all tables are known to exist, since it counts the rows of each. It cannot
  // change the result.
  if (ok) KeepStatistics(host);
  host->OnProgress(host, 0);
  return ok;
}

extern "C" bool TableMaintenance(TUserForm* host) { return MaintainModuleTables(host); }

extern "C" void ModuleTableList(TTextMethod AddTable) {
  // The names are string literals, so the pointers handed out stay valid while the module is
  // loaded.
  for (const char* name : ModuleTableNames) AddTable.Code(AddTable.Data, name);
}

extern "C" bool DataMaintenance(void*) { return true; }
