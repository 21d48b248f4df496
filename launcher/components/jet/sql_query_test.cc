// Tests of the SQL subset parser: the forms it takes and what it refuses.
#include "launcher/components/jet/sql_query.h"

#include <gtest/gtest.h>

#include "launcher/runtime_error.h"

namespace launcher {
namespace {

// Leaves where unset. As SqlQuery equality compares that member too, a case built from this alone
// also demands that the parser report no condition.
SqlQuery Query(std::vector<std::string> columns, std::string table) {
  SqlQuery q;
  q.columns = std::move(columns);
  q.table = std::move(table);
  return q;
}

// Takes the query by value, so each case adds its condition to its own copy and the shared
// games_id stays without one.
SqlQuery Where(SqlQuery q, std::string column, SqlOperator op, SqlLiteral value) {
  q.where = SqlCondition{std::move(column), op, std::move(value)};
  return q;
}

// SqlLiteral equality compares all three members, whichever kind it is. The member not in use
// therefore holds its default here, 0 for a text and an empty string for a number, and the parser
// has to leave it so as well.
SqlLiteral Text(std::string text) { return SqlLiteral{true, std::move(text), 0}; }
SqlLiteral Number(int64_t n) { return SqlLiteral{false, "", n}; }

// Names are compared byte for byte, so these cases also pin that the parser keeps their spelling:
// "select ga_id from games" must give ga_id, not GA_Id. Only keywords are free in their case.
TEST(SqlQueryTest, ParsesTheSubset) {
  const SqlQuery games_id = Query({"GA_Id"}, "Games");
  const struct {
    const char* sql;
    SqlQuery expected;
  } cases[] = {
      {"SELECT GA_Id FROM Games", games_id},
      {"select ga_id from games", Query({"ga_id"}, "games")},
      {"  SeLeCt\tGA_Id\r\nFROM   Games ;  ", games_id},
      {"SELECT * FROM Config", Query({}, "Config")},
      {"SELECT MajorVersion,MinorVersion , OfficialUpdate FROM Config",
       Query({"MajorVersion", "MinorVersion", "OfficialUpdate"}, "Config")},
      {"SELECT Größe FROM Spiele", Query({"Größe"}, "Spiele")},
      {"SELECT GA_Id FROM Games WHERE Filename = \"Haystack.adf\"",
       Where(games_id, "Filename", SqlOperator::kEquals, Text("Haystack.adf"))},
      {"SELECT GA_Id FROM Games WHERE Filename like \"*\\Haystack.adf\";",
       Where(games_id, "Filename", SqlOperator::kLike, Text("*\\Haystack.adf"))},
      {"SELECT GA_Id FROM Games WHERE Filename=\"\"", Where(games_id, "Filename", SqlOperator::kEquals, Text(""))},
      // No escapes: the next quote ends the text, whatever precedes it.
      {"SELECT GA_Id FROM Games WHERE Filename = \"a\\\"",
       Where(games_id, "Filename", SqlOperator::kEquals, Text("a\\"))},
      {"SELECT GA_Id FROM Games WHERE Name = \"it's; WHERE\"",
       Where(games_id, "Name", SqlOperator::kEquals, Text("it's; WHERE"))},
      {"SELECT GA_Id FROM Games WHERE GA_Id = 2147483647",
       Where(games_id, "GA_Id", SqlOperator::kEquals, Number(2147483647))},
      {"SELECT GA_Id FROM Games WHERE GA_Id=-1", Where(games_id, "GA_Id", SqlOperator::kEquals, Number(-1))},
      {"SELECT GA_Id FROM Games WHERE GA_Id = -9223372036854775808",
       Where(games_id, "GA_Id", SqlOperator::kEquals, Number(INT64_MIN))},
      {"SELECT GA_Id FROM Games WHERE GA_Id = 9223372036854775807",
       Where(games_id, "GA_Id", SqlOperator::kEquals, Number(INT64_MAX))},
      {"SELECT GA_Id FROM Games WHERE GA_Id LIKE 1", Where(games_id, "GA_Id", SqlOperator::kLike, Number(1))},
  };
  // The rows have no names of their own, so the SQL text is added to the failure message to tell
  // which one broke.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSqlQuery(c.sql), c.expected) << c.sql;
  }
}

// The number follows the clause being read when parsing stops, not the kind of mistake: 3129 for
// the opening keyword, 3141 up to FROM, 3131 for the table and what trails it, 3075 from WHERE on.
// "SELECT GA_Id Games" thus gives 3141, since FROM is still awaited, while a second statement
// after the semicolon gives 3131.
TEST(SqlQueryTest, RefusesWhatItDoesNotUnderstand) {
  const struct {
    const char* sql;
    int32_t number;
    // Names the token where parsing stopped, which may lie after a valid prefix. For "= 1.5" the 1
    // is a complete literal and '.' is left over; for "==" the first sign is the operator and the
    // second is refused as a value. A minus must touch its digits, so "- 1" stops at '-'.
    const char* quoted;  // in the description
  } cases[] = {
      {"DELETE FROM Games", 3129, "'DELETE'"},
      {"", 3129, "the end of the statement"},
      {"SELECT", 3141, "the end of the statement"},
      {"SELECT FROM Games", 3141, "'FROM'"},
      {"SELECT GA_Id Games", 3141, "'Games'"},
      {"SELECT GA_Id, FROM Games", 3141, "'FROM'"},
      {"SELECT [GA_Id] FROM Games", 3141, "'['"},
      {"SELECT Games.GA_Id FROM Games", 3141, "'.'"},
      {"SELECT COUNT(*) FROM Games", 3141, "'('"},
      {"SELECT *, GA_Id FROM Games", 3141, "','"},
      {"SELECT GA_Id FROM", 3131, "the end of the statement"},
      {"SELECT GA_Id FROM Games, Config", 3131, "','"},
      {"SELECT GA_Id FROM Games ORDER BY GA_Id", 3131, "'ORDER'"},
      {"SELECT GA_Id FROM Games; SELECT 1", 3131, "'SELECT'"},
      {"SELECT GA_Id FROM Games WHERE", 3075, "the end of the statement"},
      {"SELECT GA_Id FROM Games WHERE Filename", 3075, "the end of the statement"},
      {"SELECT GA_Id FROM Games WHERE Filename <> \"x\"", 3075, "'<'"},
      {"SELECT GA_Id FROM Games WHERE Filename == \"x\"", 3075, "'='"},
      {"SELECT GA_Id FROM Games WHERE Filename = 'x'", 3075, "'''"},
      {"SELECT GA_Id FROM Games WHERE Filename = \"x", 3075, "unterminated text \"x"},
      {"SELECT GA_Id FROM Games WHERE Filename = Name", 3075, "'Name'"},
      {"SELECT GA_Id FROM Games WHERE GA_Id = 1.5", 3075, "'.'"},
      {"SELECT GA_Id FROM Games WHERE GA_Id = - 1", 3075, "'-'"},
      {"SELECT GA_Id FROM Games WHERE GA_Id = 9223372036854775808", 3075, "out-of-range number 9223372036854775808"},
      {"SELECT GA_Id FROM Games WHERE Filename = \"x\" AND GA_Id = 1", 3075, "'AND'"},
      {"SELECT GA_Id FROM Games WHERE Filename IS NULL", 3075, "'IS'"},
      {"SELECT GA_Id FROM Games WHERE \"x\" = Filename", 3075, "'\"x\"'"},
  };
  for (const auto& c : cases) {
    try {
      ParseSqlQuery(c.sql);
      // Records the failure without leaving the loop, so one wrongly accepted statement does not
      // hide the results of the later rows.
      ADD_FAILURE() << "accepted: " << c.sql;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << c.sql << ": " << e.what();
      // A substring is enough here, which leaves the rest of the wording free to change; the full
      // text of one message is pinned in the next test.
      EXPECT_NE(e.description().find(c.quoted), std::string::npos) << c.sql << ": " << e.what();
    }
  }
}

// The quoted expression starts after WHERE and runs to the end of the condition, past the 'OR'
// where parsing stopped, but without the closing space and semicolon.
TEST(SqlQueryTest, QueryExpressionErrorsQuoteTheCondition) {
  try {
    ParseSqlQuery("SELECT GA_Id FROM Games WHERE Filename LIKE \"*.adf\" OR 1 ;");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(),
              "Syntax error in query expression 'Filename LIKE \"*.adf\" OR 1': expected the end of the statement, "
              "found 'OR'.");
  }
}

}  // namespace
}  // namespace launcher
