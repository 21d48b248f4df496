// The database engine as the launcher sees it: the few DAO-shaped operations it
// calls on a Jet ".mdb" game database. Failures raise RuntimeError
// with the conventional numbers (3024, 3078, 3265, 3343, ...).
#pragma once

#include <memory>
#include <string>

#include "launcher/components/jet/variant.h"

namespace launcher {

constexpr int kOpenSnapshot = 4;  // dbOpenSnapshot

class Recordset {
 public:
  virtual ~Recordset() = default;
  // True exactly when the recordset holds no row (read right after opening).
  virtual bool Eof() const = 0;
  virtual void MoveFirst() = 0;
  // The current row's value of a column, name matched ignoring case; an
  // unknown name raises 3265.
  virtual Variant Field(const std::string& name) const = 0;
  virtual void Close() = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  // A table name, or SQL text of the small subset the launcher sends.
  virtual std::unique_ptr<Recordset> OpenRecordset(const std::string& source, int type) = 0;
  virtual void Close() = 0;
};

class DatabaseEngine {
 public:
  virtual ~DatabaseEngine() = default;
  // `path` is a Windows path (through the drive map) or a host path.
  virtual std::unique_ptr<Database> OpenDatabase(const std::string& path) = 0;
};

}  // namespace launcher
