// Windows command lines: how one is split into arguments, and how an argument
// list is written as one, so that the program started gets exactly the list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Splits a Windows command line into arguments by the Windows rules: blanks
// separate; double quotes group; 2n backslashes before a quote give n and the
// quote groups, 2n+1 give n and a literal quote; "" inside quotes is a literal
// quote; other backslashes are literal. The first argument, the program, ends
// at its closing quote or at the first blank and keeps its backslashes.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

// The arguments of a command line without its program's name: every word
// by the argument rules above.
std::vector<std::string> SplitArguments(const std::string& text);

// An argument whose quotes most likely do not do what the writer meant.
struct QuoteSlip {
  enum class Kind {
    // A quoted part that starts or ends with a blank, joined to text outside
    // it: 'a" -x "b' is the one argument "a -x b".
    kGlued,
    // A quote never closed: the rest of the text is one argument. Often a
    // closing quote made literal by the backslash before it ('"C:\dir\" -x').
    kUnclosed,
  };
  Kind kind;
  size_t argument;  // its place in the list SplitArguments gives
};

// SplitArguments, telling in *slips which arguments those are.
std::vector<std::string> SplitArguments(const std::string& text, std::vector<QuoteSlip>* slips);

// What follows the program's name in a command line, without the blanks that
// separate it: the arguments as typed, for a program that reads its own line.
std::string CommandLineTail(const std::string& command_line);

// The command line that SplitCommandLine splits back into `program` and
// `args`. The program's name is always quoted and may hold no quote.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args);

// The same for a batch file, whose line the command interpreter reads: an
// argument holding one of its operators ("&", "|", ">", ...) is quoted too, so
// that it stays text. nullopt when an argument holds what no quoting keeps
// from the interpreter ("%", a quote, a line break): started anyway, a game's
// name could run a command.
std::optional<std::string> JoinBatchCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
