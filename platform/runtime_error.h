// An error as both programs raise and report it: a conventional runtime number,
// a description, and the last system error code at the moment it was raised.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// The numbers users know from the originals' logs.
enum ErrorNumber : int32_t {
  kErrOverflow = 6,
  kErrTypeMismatch = 13,
  kErrFileNotFound = 53,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrInvalidUseOfNull = 94,
  kErrCannotCreateObject = 429,
  kErrCouldNotFindFile = 3024,
  kErrCannotFindTable = 3078,
  kErrItemNotFound = 3265,
  kErrUnrecognizedFormat = 3343,
};

// The code the last direct system call left (0 when there is none). Only the
// calls that stand in for Windows API calls set it.
int32_t LastError();
void SetLastError(int32_t code);

// The description users know for each number above.
std::string ErrorDescription(int32_t number);

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number), last_error_(LastError()) {}

  int32_t number() const { return number_; }
  std::string description() const { return what(); }
  int32_t last_error() const { return last_error_; }

 private:
  int32_t number_;
  int32_t last_error_;
};

}  // namespace platform
