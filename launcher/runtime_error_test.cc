/*
 * Checks the description that RuntimeError builds from number, detail and further words, and the
 * system error code it stores. The table compares whole descriptions, covering texts with and
 * without a '|', an empty detail, and details that hold a '|' themselves.
 */
#include "launcher/runtime_error.h"

#include <gtest/gtest.h>

#include "platform/last_error.h"

namespace launcher {
namespace {

TEST(RuntimeError, DescriptionIsTheNumbersTextWithTheDetailInIt) {
  struct Case {
    ErrorNumber number;
    const char* detail;
    const char* more;
    const char* description;
  };
  const Case cases[] = {
      {kErrOverflow, "", "", "Overflow"},
      {kErrPathFileAccess, "", "", "Path/File access error"},
      {kErrCouldNotFindFile, "C:\\Db\\a|b.mdb", "", "Could not find file 'C:\\Db\\a|b.mdb'."},
      {kErrCannotFindTable, "", "",
       "Cannot find the input table or query ''. Make sure it exists and that its name is spelled correctly."},
      {kErrTooFewParameters, "2", "", "Too few parameters. Expected 2."},
      {kErrFromClause, "", ": expected a table name, found ';'.",
       "Syntax error in FROM clause: expected a table name, found ';'."},
      {kErrQueryExpression, "A = '|'", ": expected the end of the statement, found 'x'.",
       "Syntax error in query expression 'A = '|'': expected the end of the statement, found 'x'."},
  };
  for (const Case& c : cases) {
    const RuntimeError e(c.number, c.detail, c.more);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.description(), c.description);
  }
}

TEST(RuntimeError, KeepsTheSystemErrorOfTheMomentItWasRaised) {
  platform::SetLastError(5);
  const RuntimeError e(kErrPermissionDenied);
  // The code was 5 while e was built and is 0 from here on: e must go on reporting 5, and an error
  // built after this reset must report 0.
  platform::SetLastError(0);
  EXPECT_EQ(e.last_error(), 5);
  EXPECT_EQ(RuntimeError(kErrPermissionDenied).last_error(), 0);
}

}  // namespace
}  // namespace launcher
