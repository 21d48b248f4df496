// An error as the launcher and its components raise and report it: a
// conventional runtime number, a description, and the last system error code
// at the moment it was raised. Every number the launcher reports is named
// here once, with its text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace launcher {

// The numbers users know from the originals' logs.
enum ErrorNumber : int32_t {
  kErrInvalidProcedureCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscriptOutOfRange = 9,
  kErrTypeMismatch = 13,
  kErrInternal = 51,
  kErrFileNotFound = 53,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrInvalidPattern = 93,
  kErrInvalidUseOfNull = 94,
  kErrCannotCreateObject = 429,
  kErrNoSuchOperation = 438,
  kErrAutomation = 440,
  kErrInvalidArgument = 3001,
  kErrNoCurrentRecord = 3021,
  kErrCouldNotFindFile = 3024,
  kErrTooFewParameters = 3061,
  kErrQueryExpression = 3075,
  kErrCannotFindTable = 3078,
  kErrInvalidStatement = 3129,
  kErrFromClause = 3131,
  kErrSelectClause = 3141,
  kErrItemNotFound = 3265,
  kErrUnrecognizedFormat = 3343,
  kErrObjectClosed = 3420,
  kErrCriteriaTypeMismatch = 3464,
  kErrRegExpSyntax = 5017,
};

// The description users know for `number`; `detail` (a file or table name, a
// count) takes the place of the '|' in the texts that name one.
std::string ErrorText(ErrorNumber number, std::string_view detail = {});

class RuntimeError : public std::runtime_error {
 public:
  // The number's text with `detail` in it (see ErrorText), then `more`.
  explicit RuntimeError(ErrorNumber number, std::string_view detail = {}, std::string_view more = {});

  // An error in the words of the component that raised it, not the number's.
  static RuntimeError InOwnWords(ErrorNumber number, std::string_view description);

  int32_t number() const { return number_; }
  std::string description() const { return what(); }
  int32_t last_error() const { return last_error_; }

 private:
  struct OwnWords {};
  RuntimeError(OwnWords, ErrorNumber number, std::string_view description);

  int32_t number_;
  int32_t last_error_;
};

}  // namespace launcher
