/*
 * Turns an error number into its fixed English text and builds the exception that carries it.
 * ErrorText looks the text up through TextOf and puts the caller's detail where the text has a
 * '|'; the public constructor adds further words behind that, while InOwnWords takes a description
 * as it stands. Both constructors also store the system error code current at that time, so later
 * system calls don't change what the exception reports.
 */
#include "launcher/runtime_error.h"

#include "platform/last_error.h"

namespace launcher {

namespace {

// The views point at string literals, so they stay valid after the return. The switch has no
// default: a number without a case falls through to the general text at the end.
std::string_view TextOf(ErrorNumber number) {
  switch (number) {
    case kErrInvalidProcedureCall: return "Invalid procedure call or argument";
    case kErrOverflow: return "Overflow";
    case kErrOutOfMemory: return "Out of memory";
    case kErrSubscriptOutOfRange: return "Subscript out of range";
    case kErrTypeMismatch: return "Type mismatch";
    case kErrInternal: return "Internal error";
    case kErrFileNotFound: return "File not found";
    case kErrPermissionDenied: return "Permission denied";
    case kErrPathFileAccess: return "Path/File access error";
    case kErrPathNotFound: return "Path not found";
    case kErrInvalidPattern: return "Invalid pattern string '|'.";
    case kErrInvalidUseOfNull: return "Invalid use of Null";
    case kErrCannotCreateObject: return "Cannot create object";
    case kErrNoSuchOperation: return "Object doesn't support this property or method";
    case kErrAutomation: return "Automation error";
    case kErrInvalidArgument: return "Invalid argument.";
    case kErrNoCurrentRecord: return "No current record.";
    case kErrCouldNotFindFile: return "Could not find file '|'.";
    case kErrTooFewParameters: return "Too few parameters. Expected |.";
    case kErrQueryExpression: return "Syntax error in query expression '|'";
    case kErrCannotFindTable:
      return "Cannot find the input table or query '|'. Make sure it exists and that its name is spelled correctly.";
    case kErrInvalidStatement: return "Invalid SQL statement";
    case kErrFromClause: return "Syntax error in FROM clause";
    case kErrSelectClause: return "Syntax error in SELECT clause";
    case kErrItemNotFound: return "Item not found in this collection.";
    case kErrUnrecognizedFormat: return "Unrecognized database format '|'.";
    case kErrObjectClosed: return "Object invalid or no longer set.";
    case kErrCriteriaTypeMismatch: return "Data type mismatch in criteria expression.";
    case kErrRegExpSyntax: return "Syntax error in regular expression";
  }
  return "Application-defined or object-defined error";
}

}  // namespace

std::string ErrorText(ErrorNumber number, std::string_view detail) {
  const std::string_view text = TextOf(number);
  // The mark is looked up before the detail goes in, so a '|' within the detail stays: "a|b.mdb"
  // gives "Could not find file 'a|b.mdb'."
  const size_t mark = text.find('|');
  // A text with no mark ignores the detail.
  if (mark == std::string_view::npos) return std::string(text);
  std::string result(text.substr(0, mark));
  result += detail;
  result += text.substr(mark + 1);
  return result;
}

RuntimeError::RuntimeError(ErrorNumber number, std::string_view detail, std::string_view more)
    : std::runtime_error(ErrorText(number, detail) + std::string(more)),
      number_(number),
      last_error_(platform::LastError()) {}

// The tag keeps this apart from the public constructor, which takes a number and a text too. A '|'
// in the description is not replaced.
RuntimeError::RuntimeError(OwnWords, ErrorNumber number, std::string_view description)
    : std::runtime_error(std::string(description)), number_(number), last_error_(platform::LastError()) {}

RuntimeError RuntimeError::InOwnWords(ErrorNumber number, std::string_view description) {
  return RuntimeError(OwnWords{}, number, description);
}

}  // namespace launcher
