// An emulator's argument template made into an argument list. The template is
// split into arguments first (Windows rules) and placeholders are replaced
// inside each argument afterwards, so no value can add, split or join
// arguments, whatever blanks or quotes it holds.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace launcher {

// The values "%NAME%" stands for in one launch. Names ignore case.
class Placeholders {
 public:
  // A built-in value. It always wins over a game key of the same name.
  void Set(const std::string& name, std::string value);
  // A built-in name that has no value this time; using it is an error that
  // gives `reason`.
  void SetUnavailable(const std::string& name, std::string reason);
  // A game's "Key=Value" lines (CR LF, LF or CR apart). Blanks around keys and
  // values are dropped; lines without "=" or without a key are skipped; the
  // first line of a key wins.
  void AddGameKeys(const std::string& text);

  // The value of `name`; false with the reason in *error when it has none.
  bool Lookup(const std::string& name, std::string* value, std::string* error) const;

 private:
  struct Entry {
    std::string value;
    std::string unavailable;  // why there is no value; "" when there is one
  };
  std::map<std::string, Entry> entries_;  // by upper-case name
};

// Replaces the placeholders in one text, which messages call `what` ("the
// argument"); "%%" is a percent sign. False with the reason in *error on an
// unknown or unavailable placeholder or a "%" without its closing one.
bool ExpandPlaceholders(const std::string& text, const char* what, const Placeholders& values, std::string* out,
                        std::string* error);

// Splits `text` into arguments and replaces the placeholders in each one as
// ExpandPlaceholders does. An argument that only its placeholders made empty
// is left out, so an optional value can stand alone; one written as "" stays.
// Quotes that most likely join arguments the writer meant apart are told in
// *warnings when given; the arguments are made as written all the same.
bool ExpandTemplate(const std::string& text, const Placeholders& values, std::vector<std::string>* args,
                    std::string* error, std::vector<std::string>* warnings = nullptr);

}  // namespace launcher
