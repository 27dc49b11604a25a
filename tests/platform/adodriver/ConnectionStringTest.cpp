/*
 * Checks how a connection string is split into keys and values, how its passwords are kept out of
 * texts that people see, and how each server names its column types. Parsing, masking and the
 * search for unknown keys all read the same syntax, so quoting and stray semicolons are tried on
 * each of them. An unquoted password may itself contain ";" and "=", and the tests settle where it
 * ends: at the next key that a driver reads. The Connect tests expect an EDatabaseError and need
 * no running server.
 */
#include <gtest/gtest.h>

#include "ado/Driver.h"
#include "rtl/Exceptions.h"

using adodriver::MaskSecrets;
using adodriver::ParseConnectionString;

TEST(ConnectionString, ReadsPairsWithoutRegardToCaseOfKeys) {
  auto p = ParseConnectionString(
      " provider = PostgreSQL ;HOST=db.local;Port=5433;Database=ledger;USER ID=clerk;"
      "Password=\"a;b=\"\"c\"\"\";Schema='it''s';;Flag");
  // Keys are stored in lower case, so they are looked up that way whatever the text used.
  EXPECT_EQ(p["provider"], "PostgreSQL");
  EXPECT_EQ(p["host"], "db.local");
  EXPECT_EQ(p["port"], "5433");
  EXPECT_EQ(p["database"], "ledger");
  EXPECT_EQ(p["user id"], "clerk");
  // Quotes keep ";" and "=" inside the value, and a doubled quote stands for one.
  EXPECT_EQ(p["password"], "a;b=\"c\"");
  EXPECT_EQ(p["schema"], "it's");
  // count() is used because operator[] would itself add the missing key. A part without "=" makes
  // no entry.
  EXPECT_EQ(p.count("flag"), 0u);
}

TEST(ConnectionString, LaterKeyWinsAndValuesKeepInnerBlanks) {
  auto p = ParseConnectionString("Data Source=/tmp/a b.db;data source = /tmp/c d.db ");
  EXPECT_EQ(p["data source"], "/tmp/c d.db");
}

TEST(ConnectionString, UnterminatedQuoteIsAnErrorWithoutTheText) {
  try {
    ParseConnectionString("Provider=PostgreSQL;Password=\"s3cret");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // Pos counts from 1, so 0 means that the password is absent from the message.
    EXPECT_EQ(AnsiString(e.Message).Pos("s3cret"), 0);
  }
}

TEST(ConnectionString, MaskSecretsHidesEveryPasswordValue) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {"Provider=PostgreSQL;Host=h;Password=s3cret;User ID=u", "Provider=PostgreSQL;Host=h;Password=***;User ID=u"},
      {"pwd = 's;3''cret' ;Host=h", "pwd = ***;Host=h"},
      {"Password=\"a\"\"b\";PASSWORD=c", "Password=***;PASSWORD=***"},
      {"Jet OLEDB:Database Password=x1", "Jet OLEDB:Database Password=***"},
      {"Provider=SQLite;Data Source=/tmp/x.db", "Provider=SQLite;Data Source=/tmp/x.db"},
      // An unterminated quote may swallow a password: everything after it goes.
      {"Database=\"abc;Password=s3cret", "Database=***"},
      {"Password=", "Password=***"},
      // An unquoted ';' in a password: what follows up to the next key a driver reads is the secret.
      {"Host=h;Password=ab;cd=ef;gh;Port=5432", "Host=h;Password=***;Port=5432"},
      {"Password=ab;cd=ef", "Password=***"},
      {"Password=ab;cd=ef;gh", "Password=***"},
      {"Password=ab;cd;User ID=u", "Password=***;User ID=u"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.In), c.Out) << c.In;
}

TEST(ConnectionString, KeysNoDriverReadsAreNamed) {
  // Unknown keys come back in lower case and in the order of the text.
  EXPECT_EQ(adodriver::UnknownConnectionKeys("Provider=PostgreSQL;Hots=h;User ID=u;Databse=d;Password=p"),
            (std::vector<AnsiString>{"hots", "databse"}));
  EXPECT_TRUE(adodriver::UnknownConnectionKeys("Provider=SQLite;Data Source=\"a;b.db\"").empty());
}

TEST(ConnectionString, AnUnquotedPasswordWithSeparatorsShowsNoPartOfItself) {
  const AnsiString text = "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Password=p;a\"ss'w=rd x";
  EXPECT_TRUE(adodriver::UnknownConnectionKeys(text).empty()) << "the password's tail reads as a key";
  EXPECT_EQ(MaskSecrets(text), "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Password=***");
  // Here "a=b" and "Hots=h" still belong to the password, as no known key has come yet. Port ends
  // it, so "Databse" is the one key reported.
  EXPECT_EQ(adodriver::UnknownConnectionKeys("Password=p;a=b;Hots=h;Port=1;Databse=d"),
            (std::vector<AnsiString>{"databse"}))
      << "keys after the next known key are the user's again";
}

TEST(ConnectionString, ServerMessagesAreNotSearchedForThePassword) {
  // Nothing listens on port 1: libpq's refusal names the port, whose "p" is also the password.
  try {
    adodriver::Connect("Provider=PostgreSQL;Host=127.0.0.1;Port=1;Pooling=false;Connect Timeout=2;Password=p");
    FAIL() << "connected";
  } catch (const EDatabaseError& e) {
    // Blindly replacing the password "p" in the message would turn "port 1" into "***ort 1" and
    // hide the cause.
    EXPECT_GT(AnsiString(e.Message).Pos("port 1"), 0) << e.Message;
    EXPECT_EQ(AnsiString(e.Message).Pos("***"), 0) << e.Message;
  }
}

TEST(ConnectionString, UnknownOrMissingProviderIsAClearError) {
  // Three separate faults: a provider that is not known, no provider at all, and SQLite without a
  // Data Source.
  EXPECT_THROW(adodriver::Connect("Provider=Oracle;Password=x"), EDatabaseError);
  EXPECT_THROW(adodriver::Connect("Data Source=/tmp/x.db"), EDatabaseError);
  EXPECT_THROW(adodriver::Connect("Provider=SQLite"), EDatabaseError);
}

TEST(TypeText, NamesTheHostTypesOfEachServer) {
  struct Case {
    const char* FieldType;
    const char* Sqlite;
    const char* Postgres;
  };
  const Case cases[] = {
      {"ftString", "VARCHAR", "VARCHAR"},       {"ftInteger", "INTEGER", "INTEGER"},
      {"ftSmallint", "SMALLINT", "SMALLINT"},   {"ftWord", "INTEGER", "INTEGER"},
      {"ftBoolean", "SMALLINT", "SMALLINT"},    {"ftCurrency", "MONEY", "NUMERIC(19,4)"},
      {"ftDateTime", "TIMESTAMP", "TIMESTAMP"}, {"ftMemo", "TEXT", "TEXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adodriver::TypeText("SQLITE", c.FieldType), c.Sqlite) << c.FieldType;
    EXPECT_EQ(adodriver::TypeText("POSTGRESQL", c.FieldType), c.Postgres) << c.FieldType;
  }
  // A type without a mapping gives an empty text and does not throw, so a caller has to check for
  // it before building SQL.
  EXPECT_EQ(adodriver::TypeText("SQLITE", "ftBlob"), "");
}
