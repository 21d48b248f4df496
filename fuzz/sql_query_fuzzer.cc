// Fuzzes the SQL subset parser: any text is parsed or refused with a DAO
// error, and what it accepts reads back the same once written out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/components/jet/sql_query.h"
#include "launcher/runtime_error.h"

namespace {

std::string Render(const launcher::SqlQuery& q) {
  std::string sql = "SELECT ";
  if (q.columns.empty()) sql += "*";
  for (size_t i = 0; i < q.columns.size(); ++i) sql += (i ? ", " : "") + q.columns[i];
  sql += " FROM " + q.table;
  if (q.where) {
    sql += " WHERE " + q.where->column + (q.where->op == launcher::SqlOperator::kLike ? " LIKE " : " = ");
    sql += q.where->value.is_text ? "\"" + q.where->value.text + "\"" : std::to_string(q.where->value.number);
  }
  return sql;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  launcher::SqlQuery query;
  try {
    query = launcher::ParseSqlQuery(sql);
  } catch (const launcher::RuntimeError&) {
    return 0;
  }
  if (!(launcher::ParseSqlQuery(Render(query)) == query)) std::abort();
  return 0;
}
