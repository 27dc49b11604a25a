// Reading SQL texts: which `:Name` are parameters, and which SELECTs can be written back.
#include <gtest/gtest.h>

#include "ado/ADODB.h"
#include "ado/StatementText.h"

namespace {

// Each parameter outside quotes, comments and dollar quoting turns into one "?". Names holds them
// in the order of the "?", repeats included, so a value can be bound to each place: "X = :X OR Y =
// :X" yields two "?" and {"X", "X"}.
struct ParamCase {
  const char* Sql;
  const char* Replaced;
  std::vector<AnsiString> Names;
};

class ParameterText : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParameterText, ReplacesParametersOutsideLiteralsAndComments) {
  adosql::ParameterText p = adosql::ReplaceParameters(GetParam().Sql);
  EXPECT_EQ(p.Sql, GetParam().Replaced);
  EXPECT_EQ(p.Names, GetParam().Names);
}

// The texts aim at colons that start no parameter: the cast "1::integer", the time '12:30', and
// 'it''s :no', where the doubled quote must not end the literal or ":no" would be taken for a
// name.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParameterText,
    ::testing::Values(
        ParamCase{
            "SELECT * FROM T WHERE Id = :Id AND Inc = :Inc", "SELECT * FROM T WHERE Id = ? AND Inc = ?", {"Id", "Inc"}},
        ParamCase{"SELECT ':x', \"a:b\" FROM T WHERE A = :A", "SELECT ':x', \"a:b\" FROM T WHERE A = ?", {"A"}},
        ParamCase{"SELECT 'it''s :no' WHERE A=:A", "SELECT 'it''s :no' WHERE A=?", {"A"}},
        ParamCase{
            "SELECT 1::integer -- :c\n/* :d */ WHERE B = :B", "SELECT 1::integer -- :c\n/* :d */ WHERE B = ?", {"B"}},
        ParamCase{"SELECT $$ :e $$ WHERE X = :X OR Y = :X", "SELECT $$ :e $$ WHERE X = ? OR Y = ?", {"X", "X"}},
        ParamCase{
            "UPDATE T SET A = :Value1 WHERE Time = '12:30'", "UPDATE T SET A = ? WHERE Time = '12:30'", {"Value1"}}));

TEST(ParameterNames, DistinctInOrderOfFirstUse) {
  // Unlike Names above, this list folds repeats without regard to case and keeps the first
  // spelling: ":b" adds nothing after ":B".
  EXPECT_EQ(adosql::ParameterNames("WHERE a = :B OR b = :a OR c = :b"), (std::vector<AnsiString>{"B", "a"}));
  TParameters params;
  params.ParseSQL("WHERE a = :B OR b = :A", true);
  ASSERT_EQ(params.Count(), 2);
  // The look-up ignores case too, but the parameter keeps the spelling of the text. An unknown
  // name throws and yields no null pointer.
  EXPECT_EQ(params.ParamByName("b")->Name, "B");
  EXPECT_THROW(params.ParamByName("C"), EDatabaseError);
}

// Table is the name as the statement spells it, schema included, or "" when the result cannot be
// written back.
struct TableCase {
  const char* Sql;
  const char* Table;
};

class UpdatableTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(UpdatableTable, OnlyASelectOfOneTable) { EXPECT_EQ(adosql::UpdatableTable(GetParam().Sql), GetParam().Table); }

// A comma inside a subquery does not count as a second table, and FROM or JOIN inside a literal is
// no keyword. DISTINCT, GROUP BY and UNION give "" even over one table, because a result row then
// need not stand for one stored row.
INSTANTIATE_TEST_SUITE_P(
    Texts, UpdatableTable,
    ::testing::Values(TableCase{"SELECT * FROM QM_A_ITEM", "QM_A_ITEM"},
                      TableCase{"select Id, Name from qm_a_item where Inc = ? order by Id", "qm_a_item"},
                      TableCase{"SELECT * FROM QM_A_ITEM a WHERE a.Id IN (SELECT Item FROM B, C)", "QM_A_ITEM"},
                      TableCase{"SELECT * FROM public.T AS x;", "public.T"}, TableCase{"SELECT * FROM A, B", ""},
                      TableCase{"SELECT * FROM A JOIN B ON A.x = B.x", ""},
                      TableCase{"SELECT * FROM A LEFT OUTER JOIN B ON 1 = 1", ""},
                      TableCase{"SELECT DISTINCT Item FROM A", ""}, TableCase{"SELECT Item FROM A GROUP BY Item", ""},
                      TableCase{"SELECT Id FROM A UNION SELECT Id FROM B", ""},
                      TableCase{"SELECT * FROM (SELECT * FROM A) s", ""}, TableCase{"SELECT * FROM \"A\"", ""},
                      TableCase{"UPDATE A SET x = 1", ""}, TableCase{"SELECT 1", ""},
                      TableCase{"SELECT 'FROM X JOIN' AS t FROM A", "A"}));

}  // namespace
