// The game database: opening it and checking its version, finding a game's
// ID from its file name, and loading the game's record.
#include <algorithm>

#include "launcher/conversions.h"
#include "launcher/launcher.h"
#include "launcher/runtime_error.h"
#include "platform/host_path.h"

namespace launcher {

namespace {

// A float, so it is compared with DatabaseVersion at the same precision; 2.5 is exact in binary.
const float kMinimumVersion = 2.5f;

// The search resumes behind the inserted text. With "[" replaced by "[[]" it would otherwise find
// its own bracket again and never end. from must not be empty.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// FA = True, And the usable-path flag, on variants: Null stays Null until the
// final conversion.
Truth ComputeLaunchFlag(const Variant& fa, Truth valid_game_path_found) {
  // Null And False is False, so a Null flag is harmless without a usable path; with one, it raises
  // the error.
  if (fa.IsNull()) {
    if (valid_game_path_found == kFalse) return kFalse;
    throw RuntimeError(kErrInvalidUseOfNull);
  }
  bool is_true;
  if (fa.IsBoolean()) {
    is_true = fa.AsBoolean() == kTrue;
  } else if (fa.IsInteger()) {
    // Only -1 equals True here, so a stored 1 does not set the flag.
    is_true = fa.AsInteger() == -1;
  } else if (fa.IsDouble()) {
    is_true = fa.AsDouble() == -1.0;
  } else if (fa.IsSingle()) {
    is_true = fa.AsSingle() == -1.0f;
  } else if (fa.IsDate()) {
    is_true = fa.AsDate() == -1.0;
  } else if (fa.IsEmpty()) {
    is_true = false;
  } else {
    // Text has to be a number: "-1" sets the flag, while "True" raises a type mismatch.
    is_true = TextToLong(fa.AsText()) == -1;
  }
  return ToTruth(is_true && valid_game_path_found != kFalse);
}

// The name as the database stores it: a whole host path (what a file
// manager's "Open with" passes) by its file name, and "/" typed for "\".
std::string StoredFormOf(const std::string& given) {
  std::string name = platform::FileNameOfFullHostPath(given).value_or(given);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace

// Puts each wildcard character in brackets so that LIKE takes it literally: "Game[1]#2" becomes
// "Game[[]1][#]2". The "[" must be replaced first, or the brackets added for the other characters
// would be escaped as well.
std::string EscapeLikeText(const std::string& text) {
  std::string out = text;
  ReplaceAll(out, "[", "[[]");
  ReplaceAll(out, "?", "[?]");
  ReplaceAll(out, "*", "[*]");
  ReplaceAll(out, "!", "[!]");
  ReplaceAll(out, "#", "[#]");
  return out;
}

// Needs DatabaseFile to be set. It leaves the database open for the later queries and accepts it
// only when its version is high enough.
void Launcher::OpenGameDatabase() {
  if (!engine_) engine_ = services_.create_database_engine();
  s_.Database = engine_->OpenDatabase(s_.DatabaseFile);
  s_.DatabaseOpened = kTrue;
  WriteLog("Opened Database", 1);

  s_.Recordset = s_.Database->OpenRecordset("Config", kOpenSnapshot);
  // Closed and marked as closed before Fail, because Fail ends the run.
  if (s_.Recordset->Eof()) {
    s_.Recordset->Close();
    s_.Database->Close();
    s_.DatabaseOpened = kFalse;
    Fail("Missing Version/Update info in Config Table!");
  }
  s_.Recordset->MoveFirst();
  s_.ConfigMajorVersion = VariantToLong(s_.Recordset->Field("MajorVersion"));
  s_.ConfigMinorVersion = VariantToLong(s_.Recordset->Field("MinorVersion"));
  // The version check does not use this value, but a Config table without the column still fails
  // here.
  s_.ConfigOfficialUpdate = VariantToLong(s_.Recordset->Field("OfficialUpdate"));
  s_.Recordset->Close();
  s_.Recordset.reset();

  // The minor number counts in tenths and may carry over: 1 and 15 give 2.5, 2 and 12 give 3.2.
  // Narrowing the sum to float lets SingleToText print it without stray digits.
  const float fraction = static_cast<float>(s_.ConfigMinorVersion / 10.0);
  s_.DatabaseVersion = static_cast<float>(static_cast<double>(s_.ConfigMajorVersion) + fraction);
  if (s_.DatabaseVersion < kMinimumVersion) {
    Fail("Minimum required Vantorra database version: [" + SingleToText(kMinimumVersion) + "], you have: [" +
         SingleToText(s_.DatabaseVersion) + "]");
  }
  WriteLog("Database version validated [" + SingleToText(s_.DatabaseVersion) + "]", 1);
}

// Tries the strictest query first: the exact name, the name below some folder, the name without
// its extension, then both together. The first query with a row wins, so "Delta" stored in a
// folder with an extension is found by the fourth. The ID lands in Params.Id, where a command-line
// ID would be.
void Launcher::FindGameIdByFilename() {
  const std::string fn = StoredFormOf(s_.Params.Fn);
  const std::string escaped = EscapeLikeText(fn);
  // Brackets mean nothing to "=", so the exact query takes the name as given;
  // escaped, a stored name holding "[" could never be found by it.
  const std::string queries[] = {
      "SELECT GA_Id FROM Games WHERE Filename = \"" + fn + "\"",
      "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\" + escaped + "\"",
      "SELECT GA_Id FROM Games WHERE Filename LIKE \"" + escaped + ".*\"",
      "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\" + escaped + ".*\"",
  };
  const std::string* used = nullptr;
  for (const std::string& query : queries) {
    s_.Recordset = s_.Database->OpenRecordset(query, kOpenSnapshot);
    // The matching recordset stays open, as the ID is read from it after the loop.
    if (!s_.Recordset->Eof()) {
      used = &query;
      break;
    }
    s_.Recordset->Close();
    s_.Recordset.reset();
    WriteLog("SQL [" + query + "] returned no rows", 1);
  }
  // Must not return, since used is dereferenced below.
  if (!used) Fail("Game ID unable to be determined from Game Filename [" + fn + "] or sql SELECT error");

  s_.Recordset->MoveFirst();
  // If several games match, the first row decides.
  s_.Params.Id = VariantToText(s_.Recordset->Field("GA_Id"));
  s_.Recordset->Close();
  s_.Recordset.reset();
  WriteLog("Game ID determined [" + s_.Params.Id + "] from Game Filename [" + fn + "]", 1);
  WriteLog("SQL used to determine Game ID [" + *used + "]", 1);
}

// The ID goes through a number before it enters the query, so "0010" asks for 10, and a text that
// is no number raises an error before the database is touched.
void Launcher::LoadGameRecord(const std::string& game_id) {
  const int32_t id = TextToLong(game_id);
  const std::string query =
      "SELECT GA_Id, Comment, Control, Filename, FileToRun, FilenameIndex, FA, V_Comment, "
      "PlayersTo, PlayersFrom, V_PalNTSC, Zandrel, V_TrueDriveEmu "
      "FROM Games WHERE GA_Id = " +
      std::to_string(id);
  s_.Recordset = s_.Database->OpenRecordset(query, kOpenSnapshot);
  if (s_.Recordset->Eof()) {
    s_.Recordset.reset();
    Fail("Game ID [" + std::to_string(id) + "] not found or sql SELECT error [" + query + "]");
  }
  s_.Recordset->MoveFirst();
  GameRecord& g = s_.Game;
  g.GA_Id = id;
  Recordset& rs = *s_.Recordset;
  g.Zandrel = VariantToText(rs.Field("Zandrel"));
  // The query selects this column as Filename, so the lookup by name has to ignore case.
  g.FileName = VariantToText(rs.Field("FileName"));
  // Depends on ValidGamePathFound, which must be settled before the record is loaded.
  g.LaunchFlag = ComputeLaunchFlag(rs.Field("FA"), s_.ValidGamePathFound);
  g.FileToRun = VariantToText(rs.Field("FileToRun"));
  g.FilenameIndex = VariantToLong(rs.Field("FilenameIndex"));
  g.Comment = VariantToText(rs.Field("Comment"));
  // Null in a column converted this way raises error 94 and ends the load with the record partly
  // filled.
  g.PlayersFrom = VariantToLong(rs.Field("PlayersFrom"));
  g.PlayersTo = VariantToLong(rs.Field("PlayersTo"));
  g.V_PalNTSC = VariantToLong(rs.Field("V_PalNTSC"));
  g.Control = VariantToLong(rs.Field("Control"));
  g.V_TrueDriveEmu = VariantToTruth(rs.Field("V_TrueDriveEmu"));
  g.V_Comment = VariantToText(rs.Field("V_Comment"));
  s_.Recordset->Close();
  s_.Recordset.reset();
  WriteLog("SQL used to read game information [" + query + "]", 1);
  WriteLog("Game information loaded for game ID [" + std::to_string(id) + "]", 1);
}

}  // namespace launcher
