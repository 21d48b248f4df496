// The database engine on Jet 3 and Jet 4 ".mdb" files, read only: header,
// catalog, table definitions, rows, indexes, usage maps, long values and
// text are all read here, every page checked (the jet_*.h files). Sources are table names or the SQL subset of sql_query.h,
// evaluated with the engine's own text rules (text_compare.h,
// like_pattern.h). Recordsets are lazy: opening one finds its first row only,
// and the values read from a table stay cached per open database, so several
// queries over the same column read its pages once. "WHERE <column> =
// <number>" on a column with a unique index goes through the index, and
// only a row that holds the number counts.
#pragma once

#include <memory>
#include <string>

#include "launcher/components/jet/database_engine.h"

namespace launcher {

class JetDatabaseEngine : public DatabaseEngine {
 public:
  // 3024 when the file does not exist, 3343 when it is not a readable Jet
  // database.
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override;
};

}  // namespace launcher
