// The tables as the server keeps them after TableMaintenance: every column's name, type, NOT NULL
// and default, every constraint and index, read back from the database's own catalogue on both
// servers and compared with the schema as written down here, column by column.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frame/ModuleExports.h"
#include "frame/Userforms.h"
#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace {

// ExpectedType turns these kinds into server type names. Int and Word both come back as integer,
// Small and Bool both as smallint, so those pairs look alike in the catalogue.
enum TType { Str, Int, Small, Word, Bool, Money, Time, Memo };
// A column has exactly one clause. Default0 and Default1 expect a default without NOT NULL, and
// Nullable expects neither.
enum TClause { NotNull, Default0, Default1, Nullable };

// Name keeps the mixed case of the CREATE statement, because ColumnText lowers it before the
// comparison. Size is 0 for the other types, and ExpectedType reads it for Str alone.
struct TColumnSpec {
  std::string Name;
  TType Type;
  int Size;  // strings only
  TClause Clause;
};

// Columns is a vector because the column order is part of the comparison. The two maps sort by
// name, so their entries may be listed in any order, but a name can stand only once in each map.
struct TTableSpec {
  std::string Name;
  std::vector<TColumnSpec> Columns;
  // Constraints as "KIND (columns)" or "KIND (columns) REFERENCES table (columns)", by name.
  std::map<std::string, std::string> Constraints;
  std::map<std::string, std::string> Indexes;  // name: "(columns)"
};

// Gives 58 columns: 9 fixed ones, 12 months of 4 amounts, and RecCount. The order must match the
// order in the table, since the lists are compared position by position.
std::vector<TColumnSpec> BalanceColumns() {
  std::vector<TColumnSpec> c = {
      {"Inc", Int, 0, NotNull},     {"IsYear", Small, 0, NotNull}, {"ItemList", Str, 18, NotNull},
      {"Item", Str, 4, NotNull},    {"Sub_Id", Str, 8, Nullable},  {"Sec_Id", Str, 4, Nullable},
      {"Curr_Id", Str, 3, NotNull}, {"Amt_0", Money, 0, Default0}, {"Qty_0", Money, 0, Default0}};
  // The month is the outer loop, so the columns run DBAmt_1, DBQty_1, Amt_1, Qty_1, DBAmt_2 and so
  // on, not twelve of one prefix in a row.
  for (int m = 1; m <= 12; ++m)
    for (const char* prefix : {"DBAmt_", "DBQty_", "Amt_", "Qty_"})
      c.push_back({prefix + std::to_string(m), Money, 0, Default0});
  c.push_back({"RecCount", Int, 0, Default0});
  return c;
}

// Gives 35 columns: 13 fixed ones, ten pairs of Month and Total, then LogonName and PrintTime.
std::vector<TColumnSpec> PageColumns() {
  std::vector<TColumnSpec> c = {
      {"Inc", Int, 0, NotNull},       {"IsYear", Small, 0, Default0}, {"Item", Str, 4, NotNull},
      {"Sub_Id", Str, 8, Nullable},   {"Sec_Id", Str, 4, Nullable},   {"Curr_Id", Str, 3, NotNull},
      {"IsMonth", Word, 0, Default1}, {"IsDay", Word, 0, Default1},   {"Vou_Id", Str, 2, NotNull},
      {"Vou_No", Small, 0, Default0}, {"Rec_No", Small, 0, Default0}, {"Page_No", Int, 0, Default0},
      {"IsTotal", Bool, 0, Default0}};
  // Counts from 0 to 9, unlike the months of the balance table, and alternates the two names:
  // Month0, Total0, Month1, Total1.
  for (int i = 0; i <= 9; ++i) {
    c.push_back({"Month" + std::to_string(i), Money, 0, Default0});
    c.push_back({"Total" + std::to_string(i), Money, 0, Default0});
  }
  c.push_back({"LogonName", Str, 16, Nullable});
  c.push_back({"PrintTime", Time, 0, Nullable});
  return c;
}

// Built on the first call and then shared through the reference. Nothing in it is derived from
// ModuleTables, so a change to a module table has to be entered here by hand as well.
const std::vector<TTableSpec>& Schema() {
  // The name's prefix does not decide the map: IX_QM_A_BOOKS is a UNIQUE constraint and stands
  // under Constraints, while IX_QM_A_BOOKS_YEAR comes from CREATE INDEX and stands under Indexes.
  static const std::vector<TTableSpec> schema = {
      {"QM_A_ITEM",
       {{"Inc", Int, 0, NotNull},
        {"Id", Str, 4, NotNull},
        {"Name", Str, 64, NotNull},
        {"IsClass", Bool, 0, Default0},
        {"IsSub", Bool, 0, Default0},
        {"IsSec", Bool, 0, Default0},
        {"Ledger", Word, 0, Default0},
        {"Kind", Str, 20, Nullable},
        {"Caption", Str, 20, Nullable},
        {"EnableUser", Memo, 0, Nullable},
        {"Notes", Memo, 0, Nullable}},
       {{"FK_QM_A_ITEM", "FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)"}, {"PK_QM_A_ITEM", "PRIMARY KEY (Inc, Id)"}},
       {}},
      {"QM_A_SUBITEM",
       {{"Inc", Int, 0, NotNull},
        {"Item", Str, 4, NotNull},
        {"Id", Str, 8, NotNull},
        {"Name", Str, 64, NotNull},
        {"IsClass", Bool, 0, Default0},
        {"BookCol", Small, 0, Default0},
        {"Notes", Memo, 0, Nullable}},
       {{"FK_QM_A_SUBITEM", "FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)"},
        {"PK_QM_A_SUBITEM", "PRIMARY KEY (Inc, Item, Id)"}},
       {}},
      {"QM_A_SECTION",
       {{"Inc", Int, 0, NotNull},
        {"Item", Str, 4, NotNull},
        {"Id", Str, 4, NotNull},
        {"Name", Str, 64, NotNull},
        {"IsClass", Bool, 0, Default0},
        {"Notes", Memo, 0, Nullable}},
       {{"FK_QM_A_SECTION", "FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)"},
        {"PK_QM_A_SECTION", "PRIMARY KEY (Inc, Item, Id)"}},
       {}},
      {"QM_A_CURRENCY",
       {{"Inc", Int, 0, NotNull},
        {"Id", Str, 3, NotNull},
        {"Name", Str, 32, NotNull},
        {"IsClass", Bool, 0, Default0},
        {"IsBasic", Bool, 0, Default0},
        {"Notes", Memo, 0, Nullable}},
       {{"FK_QM_A_CURRENCY", "FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)"},
        {"PK_QM_A_CURRENCY", "PRIMARY KEY (Inc, Id)"}},
       {}},
      {"QM_A_CURRRATE",
       {{"Inc", Int, 0, NotNull},
        {"Id", Str, 3, NotNull},
        {"IsYear", Small, 0, NotNull},
        {"IsMonth", Word, 0, NotNull},
        {"ExRate", Money, 0, Default1}},
       {{"FK_QM_A_CURRRATE", "FOREIGN KEY (Inc, Id) REFERENCES QM_A_CURRENCY (Inc, Id)"},
        {"PK_QM_A_CURRRATE", "PRIMARY KEY (Inc, Id, IsYear, IsMonth)"}},
       {}},
      {"QM_A_VOUCHER",
       {{"Inc", Int, 0, NotNull},
        {"Id", Str, 2, NotNull},
        {"Name", Str, 32, NotNull},
        {"ForShort", Str, 4, Nullable},
        {"ItemRule", Word, 0, Default0},
        {"ItemList", Str, 64, Nullable},
        {"LockYear", Small, 0, Default0},
        {"LockMonth", Word, 0, Default0},
        {"FormatFile", Str, 64, Nullable},
        {"FormatSheet", Str, 32, Nullable},
        {"Excerpta", Memo, 0, Nullable}},
       {{"FK_QM_A_VOUCHER", "FOREIGN KEY (Inc) REFERENCES SYS_INC (Inc)"},
        {"PK_QM_A_VOUCHER", "PRIMARY KEY (Inc, Id)"}},
       {}},
      {"QM_A_NUMBER",
       {{"Inc", Int, 0, NotNull},
        {"Id", Str, 2, NotNull},
        {"IsYear", Small, 0, NotNull},
        {"IsMonth", Word, 0, NotNull},
        {"EditCount", Int, 0, Default0},
        {"KeepCount", Int, 0, Default0},
        {"SumCount", Int, 0, Default0}},
       {{"FK_QM_A_NUMBER", "FOREIGN KEY (Inc, Id) REFERENCES QM_A_VOUCHER (Inc, Id)"},
        {"PK_QM_A_NUMBER", "PRIMARY KEY (Inc, Id, IsYear, IsMonth)"}},
       {}},
      {"QM_A_BOOKS",
       {{"Inc", Int, 0, NotNull},         {"IsYear", Small, 0, NotNull},   {"IsMonth", Word, 0, NotNull},
        {"IsDay", Word, 0, Default1},     {"Vou_Id", Str, 2, NotNull},     {"Vou_No", Small, 0, NotNull},
        {"Vou_Sign", Str, 12, NotNull},   {"Rec_No", Small, 0, NotNull},   {"Handlers", Str, 16, Nullable},
        {"Excerpta", Str, 40, NotNull},   {"Item", Str, 4, NotNull},       {"Sub_Id", Str, 8, Nullable},
        {"Sec_Id", Str, 4, Nullable},     {"Curr_Id", Str, 3, NotNull},    {"Credit", Word, 0, Default0},
        {"Quantity", Money, 0, Default0}, {"Amount", Money, 0, NotNull},   {"Original", Small, 0, Default0},
        {"Keeped", Bool, 0, Default0},    {"Edit_Man", Str, 16, Nullable}, {"Keep_Man", Str, 16, Nullable}},
       {{"FK_QM_A_BOOKS_VOU", "FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)"},
        {"FK_QM_A_BOOKS_ITEM", "FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)"},
        {"FK_QM_A_BOOKS_CURR", "FOREIGN KEY (Inc, Curr_Id) REFERENCES QM_A_CURRENCY (Inc, Id)"},
        {"IX_QM_A_BOOKS", "UNIQUE (Inc, IsYear, IsMonth, Vou_Id, Vou_No, Rec_No)"}},
       {{"IX_QM_A_BOOKS_YEAR", "(Inc, IsYear)"}, {"IX_QM_A_BOOKS_ITEM", "(Inc, Item)"}}},
      {"QM_A_BALANCE",
       BalanceColumns(),
       {{"FK_QM_A_BALAN_ITEM", "FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)"},
        {"FK_QM_A_BALAN_CURR", "FOREIGN KEY (Inc, Curr_Id) REFERENCES QM_A_CURRENCY (Inc, Id)"},
        {"IX_QM_A_BALANCE", "UNIQUE (Inc, IsYear, ItemList, Curr_Id)"}},
       {{"IX_QM_A_BALAN_YEAR", "(Inc, IsYear)"}, {"IX_QM_A_BALAN_ITEM", "(Inc, Item)"}}},
      {"QM_A_GENERAL",
       {{"Inc", Int, 0, NotNull},
        {"IsYear", Small, 0, NotNull},
        {"IsMonth", Word, 0, NotNull},
        {"Sum_No", Small, 0, NotNull},
        {"IsDay", Word, 0, Default1},
        {"Begin_Day", Word, 0, Default1},
        {"Vou_Id", Str, 2, NotNull},
        {"Begin_No", Small, 0, NotNull},
        {"End_No", Small, 0, NotNull},
        {"Item", Str, 4, NotNull},
        {"DBAmount", Money, 0, Default0},
        {"CRAmount", Money, 0, Default0},
        {"Original", Small, 0, Default0},
        {"Keep_Man", Str, 16, Nullable}},
       {{"FK_QM_A_GENER_ITEM", "FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)"},
        {"FK_QM_A_GENER_VOU", "FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)"},
        {"UN_QM_A_GENERAL", "UNIQUE (Inc, IsYear, IsMonth, Sum_No, Item)"}},
       {{"IX_QM_A_GENERAL_ITEM", "(Inc, Item)"}}},
      {"QM_A_MACRO",
       {{"Inc", Int, 0, NotNull},
        {"Vou_Id", Str, 2, NotNull},
        {"Id", Str, 4, NotNull},
        {"Excerpta", Str, 36, NotNull},
        {"DataRows", Memo, 0, Nullable},
        {"ChangeMan", Str, 16, Nullable},
        {"ReadMonth", Int, 0, Default0}},
       {{"FK_QM_A_MACRO", "FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)"},
        {"PK_QM_A_MACRO", "PRIMARY KEY (Inc, Vou_Id, Id)"}},
       {}},
      {"QM_A_PAGES",
       PageColumns(),
       {{"FK_QM_A_PAGES_VOU", "FOREIGN KEY (Inc, Vou_Id) REFERENCES QM_A_VOUCHER (Inc, Id)"},
        {"FK_QM_A_PAGES_ITEM", "FOREIGN KEY (Inc, Item) REFERENCES QM_A_ITEM (Inc, Id)"}},
       {}},
  };
  return schema;
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One column as compared: "name type [not null] [default v]", in lower case.
std::string ColumnText(const std::string& name, const std::string& type, bool notNull, const std::string& def) {
  // Expected and stored columns both pass through here, so they differ only if the facts differ.
  // Ledger of type integer with default 0 becomes "ledger integer default 0".
  std::string text = Lower(name) + " " + Lower(type);
  if (notNull) text += " not null";
  // An empty def stands for "no default"; the callers turn a NULL from the catalogue into an empty
  // string for this.
  if (!def.empty()) text += " default " + def;
  return text;
}

// The type texts the host gives each field type, as each server reports them back.
std::string ExpectedType(zeltest::Server server, const TColumnSpec& c) {
  // Any server other than PostgreSQL takes the SQLite names. SQLite reports the type as it was
  // declared, while PostgreSQL's format_type gives its own canonical spelling.
  const bool pg = server == zeltest::Server::PostgreSQL;
  switch (c.Type) {
    case Str: return (pg ? "character varying(" : "varchar(") + std::to_string(c.Size) + ")";
    case Int:
    case Word: return "integer";
    case Small:
    case Bool: return "smallint";
    case Money: return pg ? "numeric(19,4)" : "money";
    case Time: return pg ? "timestamp without time zone" : "timestamp";
    case Memo: return "text";
  }
  // Reached only by a value outside the enum; no catalogue type reads "?", so the comparison would
  // then fail.
  return "?";
}

// Curr_Id with Str, 3 and NotNull gives "curr_id varchar(3) not null" on SQLite and "curr_id
// character varying(3) not null" on PostgreSQL.
std::string ExpectedColumn(zeltest::Server server, const TColumnSpec& c) {
  return ColumnText(c.Name, ExpectedType(server, c), c.Clause == NotNull,
                    c.Clause == Default0   ? "0"
                    : c.Clause == Default1 ? "1"
                                           : "");
}

// "a, b" of a constraint or index, in lower case without quotes.
std::string Columns(const std::vector<std::string>& names) {
  std::string text;
  // The separator goes in front of every name but the first, so Inc and Id give "(inc, id)". The
  // order of the names is kept, as it is significant in a key.
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + Lower(n);
  return "(" + text + ")";
}

// Creates the module's tables through the exported function, then offers readers that bring both
// catalogues into one text form. StoredColumns, StoredConstraints and StoredIndexes each choose
// their query by server, and the tests compare the results with Schema().
class SchemaCatalogTest : public zeltest::BothServers {
 protected:
  void SetUp() override {
    BothServers::SetUp();
    // A skip in the base SetUp only leaves that function, so without this check the host would
    // still be built for a server that is not being tested.
    if (IsSkipped()) return;
    host = std::make_unique<zeltest::TestHost>(db);
    TUserForm* form = host->NewHostForm();
    // Looks the function up by its plain exported name, as a loader would, so this also checks the
    // export. The cast is unchecked: TTableMaintenanceFunc must match the real signature.
    auto maintain = reinterpret_cast<TTableMaintenanceFunc>(dlsym(RTLD_DEFAULT, "TableMaintenance"));
    // A fatal failure leaves SetUp before the null pointer is called, and gtest then does not run
    // the test body.
    ASSERT_NE(maintain, nullptr);
    ASSERT_TRUE(maintain(form));
  }

  bool Postgres() const { return db.Server() == zeltest::Server::PostgreSQL; }

  std::vector<std::string> StoredColumns(const std::string& table) {
    std::vector<std::string> out;
    if (!Postgres()) {
      // cid is the column's position, so the rows come in declaration order. The column notnull is
      // quoted because NOTNULL is a keyword in SQLite, and dflt_value is NULL for a column without
      // a default.
      for (auto& row : host->Sql("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?) ORDER BY cid",
                                 {Variant(AnsiString(table))})
                           .Rows)
        out.push_back(ColumnText(row[0].AsString(), row[1].AsString(), row[2].AsInteger() != 0,
                                 row[3].IsNull() ? "" : std::string(row[3].AsString())));
      return out;
    }
    // Unquoted names are stored in lower case by PostgreSQL, hence Lower(table). Positive attnum
    // leaves out system columns, and attisdropped leaves out removed ones. The LEFT JOIN keeps
    // columns without a default. An unknown table makes to_regclass NULL, so the result is empty
    // and the comparison fails.
    for (auto& row : host->Sql("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull::int, "
                               "pg_get_expr(d.adbin, d.adrelid) FROM pg_attribute a "
                               "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                               "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped "
                               "ORDER BY a.attnum",
                               {Variant(AnsiString(Lower(table)))})
                         .Rows)
      out.push_back(ColumnText(row[0].AsString(), row[1].AsString(), row[2].AsInteger() != 0,
                               row[3].IsNull() ? "" : std::string(row[3].AsString())));
    return out;
  }

  // Constraint name to "KIND (columns) [REFERENCES table (columns)]", lower case.
  std::map<std::string, std::string> StoredConstraints(const std::string& table) {
    std::map<std::string, std::string> out;
    if (Postgres()) {
      for (auto& row : host->Sql("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                                 "WHERE conrelid = to_regclass(?)",
                                 {Variant(AnsiString(Lower(table)))})
                           .Rows) {
        std::string def = Lower(row[1].AsString());
        // "... REFERENCES sys_inc(inc)": the same blank before the list as written here.
        size_t at = def.find("references ");
        // Only foreign keys contain this word; primary key and unique texts go on unchanged.
        if (at != std::string::npos) {
          size_t paren = def.find('(', at);
          // Turns "references sys_inc(inc)" into "references sys_inc (inc)". The search starts at
          // "references", so the parenthesis of the key's own column list is not touched.
          if (paren != std::string::npos && def[paren - 1] != ' ') def.insert(paren, " ");
        }
        out[Lower(row[0].AsString())] = def;
      }
      return out;
    }
    // SQLite keeps constraint names only in the table's text; the columns come from its catalogue.
    std::string sql =
        Lower(host->Sql("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {Variant(AnsiString(table))})
                  .Rows.at(0)
                  .at(0)
                  .AsString());
    // Returns the names in the order in which they stand in the statement, which the foreign key
    // and unique steps rely on. kindWords must be in lower case because sql has been lowered.
    auto named = [&](const std::string& kindWords) {
      // The name of the constraint whose text follows it, found by the kind words after the name.
      std::vector<std::string> names;
      for (size_t at = sql.find("constraint "); at != std::string::npos; at = sql.find("constraint ", at + 1)) {
        // 11 is the length of "constraint " with its blank. In "constraint pk_qm_a_item primary
        // key (inc, id)" the name runs from there to the next blank, and the kind words are
        // compared right after that blank.
        size_t begin = at + 11, end = sql.find(' ', begin);
        if (sql.compare(end + 1, kindWords.size(), kindWords) == 0) names.push_back(sql.substr(begin, end - begin));
      }
      return names;
    };
    std::vector<std::string> pk;
    for (auto& row :
         host->Sql("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {Variant(AnsiString(table))}).Rows)
      pk.push_back(row[0].AsString());
    std::vector<std::string> pkNames = named("primary key");
    // Without a matching name the entry goes under "?". Schema() has no such name, so the map
    // comparison reports it instead of the entry being dropped.
    if (!pk.empty()) out[pkNames.empty() ? "?" : pkNames[0]] = "primary key " + Columns(pk);

    // A key over several columns comes as one row per column pair, all with the same id.
    // Collecting by id joins them again, and seq keeps the pairs in order.
    std::map<int, std::vector<std::string>> from, to;
    std::map<int, std::string> target;
    for (auto& row :
         host->Sql("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) ORDER BY id, seq",
                   {Variant(AnsiString(table))})
             .Rows) {
      int id = row[0].AsInteger();
      target[id] = row[1].AsString();
      from[id].push_back(row[2].AsString());
      to[id].push_back(row[3].AsString());
    }
    // pragma_foreign_key_list numbers the keys from the last declared one.
    std::vector<std::string> fkNames = named("foreign key");
    size_t n = 0;
    // Walking the ids downwards gives the declaration order, which pairs names and keys by
    // position. In QM_A_BOOKS the ids are 2, 1, 0 for voucher, item and currency, so id 2 takes
    // the first name, fk_qm_a_books_vou.
    for (auto it = target.rbegin(); it != target.rend(); ++it, ++n)
      out[n < fkNames.size() ? fkNames[n] : "?"] =
          "foreign key " + Columns(from[it->first]) + " references " + Lower(it->second) + " " + Columns(to[it->first]);

    std::vector<std::string> uniqueNames = named("unique");
    n = 0;
    // Origin 'u' selects indexes made by a UNIQUE constraint. SQLite lists the newest index first,
    // so descending seq restores the declaration order that uniqueNames has.
    for (auto& index : host->Sql("SELECT name FROM pragma_index_list(?) WHERE origin = 'u' ORDER BY seq DESC",
                                 {Variant(AnsiString(table))})
                           .Rows)
      out[n < uniqueNames.size() ? uniqueNames[n++] : "?"] = "unique " + IndexColumns(index[0].AsString());
    return out;
  }

  // Returns the columns in index order, not table order, since (Inc, Item) and (Item, Inc) are
  // different indexes.
  std::vector<std::string> IndexColumnNames(const std::string& index) {
    std::vector<std::string> names;
    if (Postgres()) {
      // indkey holds the table's column numbers in index order. WITH ORDINALITY numbers the
      // unnested entries, and sorting by that number keeps the order through the join.
      for (auto& row : host->Sql("SELECT a.attname FROM pg_index i, unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) "
                                 "JOIN pg_attribute a ON a.attnum = k.attnum "
                                 "WHERE i.indexrelid = to_regclass(?) AND a.attrelid = i.indrelid ORDER BY k.n",
                                 {Variant(AnsiString(Lower(index)))})
                           .Rows)
        names.push_back(row[0].AsString());
    } else {
      for (auto& row :
           host->Sql("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {Variant(AnsiString(index))}).Rows)
        names.push_back(row[0].AsString());
    }
    return names;
  }
  std::string IndexColumns(const std::string& index) { return Columns(IndexColumnNames(index)); }

  // The table's indexes that no constraint made, by name.
  std::map<std::string, std::string> StoredIndexes(const std::string& table) {
    // The index behind a primary key or UNIQUE constraint is left out here, because
    // StoredConstraints already accounts for it. Otherwise IX_QM_A_BOOKS would turn up as an
    // unexpected index.
    std::map<std::string, std::string> out;
    // PostgreSQL links a constraint to its index through conindid, so the NOT EXISTS drops those.
    // SQLite marks indexes from CREATE INDEX with origin 'c'.
    AnsiString statement = Postgres() ? "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                        "WHERE i.indrelid = to_regclass(?) AND NOT EXISTS "
                                        "(SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)"
                                      : "SELECT name FROM pragma_index_list(?) WHERE origin = 'c'";
    // The same table name serves both servers, but to_regclass compares it with names already
    // folded to lower case.
    for (auto& row : host->Sql(statement, {Variant(AnsiString(Postgres() ? Lower(table) : table))}).Rows)
      out[Lower(row[0].AsString())] = IndexColumns(row[0].AsString());
    return out;
  }

  // Created in SetUp from db; it stays null when the server is skipped.
  std::unique_ptr<zeltest::TestHost> host;
};

// Brings the expected texts into the readers' form: "PRIMARY KEY (Inc, Id)" becomes "primary key
// (inc, id)". Keys are lowered too, since the stored names are.
std::map<std::string, std::string> Lowered(const std::map<std::string, std::string>& m) {
  std::map<std::string, std::string> out;
  for (auto& [k, v] : m) out[Lower(k)] = Lower(v);
  return out;
}

TEST_P(SchemaCatalogTest, EveryColumnHasItsTypeSizeNullabilityAndDefault) {
  for (const TTableSpec& table : Schema()) {
    std::vector<std::string> expected;
    for (const TColumnSpec& c : table.Columns) expected.push_back(ExpectedColumn(GetParam(), c));
    // Compares whole lists, so a missing, extra or moved column fails as well as a wrong type.
    // EXPECT lets the remaining tables be checked after a mismatch.
    EXPECT_EQ(StoredColumns(table.Name), expected) << table.Name;
  }
}

TEST_P(SchemaCatalogTest, EveryConstraintAndIndexStandsUnderItsName) {
  for (const TTableSpec& table : Schema()) {
    // Equality of maps works both ways: a constraint absent from the database and one absent from
    // Schema() both fail.
    EXPECT_EQ(StoredConstraints(table.Name), Lowered(table.Constraints)) << table.Name;
    EXPECT_EQ(StoredIndexes(table.Name), Lowered(table.Indexes)) << table.Name;
  }
}

ZEL_INSTANTIATE_BOTH_SERVERS(SchemaCatalogTest);

}  // namespace
