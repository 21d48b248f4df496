// The small SQL subset the database engine understands:
//   SELECT <col>[, <col>...] | * FROM <table>
//     [WHERE <col> = <literal> | <col> LIKE <literal>] [;]
// Keywords in any case; a literal is a text in double quotes (no escapes: the
// next quote ends it) or a decimal integer, optionally negative. Anything else
// is refused with a DAO-style error rather than guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct SqlLiteral {
  bool is_text = false;
  std::string text;    // when is_text
  int64_t number = 0;  // otherwise
  bool operator==(const SqlLiteral&) const = default;
};

enum class SqlOperator { kEquals, kLike };

struct SqlCondition {
  std::string column;
  SqlOperator op = SqlOperator::kEquals;
  SqlLiteral value;
  bool operator==(const SqlCondition&) const = default;
};

struct SqlQuery {
  std::vector<std::string> columns;  // empty for "*"
  std::string table;
  std::optional<SqlCondition> where;
  bool operator==(const SqlQuery&) const = default;
};

// Raises RuntimeError (3129, 3141, 3131 or 3075, after the clause
// at fault) for text outside the subset; the description quotes the part
// that was not understood.
SqlQuery ParseSqlQuery(std::string_view sql);

}  // namespace launcher
