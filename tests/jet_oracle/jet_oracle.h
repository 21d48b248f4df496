// Every table of a Jet file read whole, as text, by libmdb or by our reader,
// in one form both can be compared in: the differential test and the Jet
// fuzz target hold the two side by side. Test code only: libmdb stays out of
// the programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

struct OracleCell {
  bool is_null = false;
  std::string text;
  bool operator==(const OracleCell&) const = default;
};

struct OracleTable {
  std::string name;
  uint32_t page = 0;
  std::vector<std::string> columns;
  std::vector<std::vector<OracleCell>> rows;
  bool operator==(const OracleTable&) const = default;
};

// libmdb's reading, Null flags from the rows' own masks; the tables whose
// definition it cannot read are left out. It may crash on a damaged file.
std::vector<OracleTable> ReadWithLibmdb(const std::string& path);

// Our reader's; raises RuntimeError as the reader does.
std::vector<OracleTable> ReadWithOurReader(const std::string& path);

// One table as lines of text, for a report or a pipe.
std::string DescribeTable(const OracleTable& table);

}  // namespace launcher
