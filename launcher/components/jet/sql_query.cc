/*
 * Parses one SELECT statement with an optional single WHERE condition into an SqlQuery. A lexer
 * hands out one token at a time and the parser looks at just the current one, never going back.
 * Bad input does not stop the lexer: it comes out as an invalid token, which fits no place in the
 * grammar, so the parser reports it along with what it expected. Errors are thrown as
 * RuntimeError, numbered by the clause being read.
 */
#include "launcher/components/jet/sql_query.h"

#include <limits>

#include "launcher/runtime_error.h"

namespace launcher {

namespace {

enum class TokenKind { kWord, kText, kNumber, kSymbol, kInvalid, kEnd };

// `raw` points into the statement being lexed, so a token must not outlive that text; `text` is a
// copy.
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view raw;  // as written, quotes included
  std::string text;      // word, text literal or symbol
  int64_t number = 0;
  bool out_of_range = false;  // a number too large for 64 bits
  size_t end = 0;             // offset just past the token
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Identifiers may hold non-ASCII letters, which arrive as UTF-8 bytes.
bool IsWordStart(char c) {
  // Where char is signed, bytes from 0x80 up are negative, hence the cast before comparing.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }

// Only ASCII letters are folded; the bytes of other characters must be identical.
bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

class Lexer {
 public:
  explicit Lexer(std::string_view sql) : sql_(sql) {}

  // Past the end this keeps returning kEnd, so asking again is harmless. Every other path moves
  // `pos_` forward by at least one byte.
  Token Next() {
    while (pos_ < sql_.size() && IsSpace(sql_[pos_])) ++pos_;
    Token t;
    const size_t start = pos_;
    if (pos_ >= sql_.size()) {
      t.end = pos_;
      return t;
    }
    const char c = sql_[pos_];
    if (IsWordStart(c)) {
      while (pos_ < sql_.size() && IsWordChar(sql_[pos_])) ++pos_;
      t.kind = TokenKind::kWord;
      t.text = std::string(sql_.substr(start, pos_ - start));
    } else if (c == '"') {
      // The text runs to the next quote with no escapes, so a literal cannot hold a quote itself.
      const size_t close = sql_.find('"', start + 1);
      if (close == std::string_view::npos) {
        pos_ = sql_.size();
        t.kind = TokenKind::kInvalid;
      } else {
        pos_ = close + 1;
        t.kind = TokenKind::kText;
        t.text = std::string(sql_.substr(start + 1, close - start - 1));
      }
    } else if (IsDigit(c) || (c == '-' && start + 1 < sql_.size() && IsDigit(sql_[start + 1]))) {
      // A minus belongs to the number only when a digit follows directly; otherwise it is an
      // invalid token.
      LexNumber(t);
    } else if (c == ',' || c == '=' || c == '*' || c == ';') {
      ++pos_;
      t.kind = TokenKind::kSymbol;
      t.text = std::string(1, c);
    } else {
      ++pos_;
      t.kind = TokenKind::kInvalid;
    }
    t.raw = sql_.substr(start, pos_ - start);
    t.end = pos_;
    return t;
  }

 private:
  void LexNumber(Token& t) {
    const bool negative = sql_[pos_] == '-';
    if (negative) ++pos_;
    // Accumulate towards the negative side, which holds one more value.
    int64_t value = 0;
    bool overflow = false;
    while (pos_ < sql_.size() && IsDigit(sql_[pos_])) {
      const int digit = sql_[pos_++] - '0';
      // Division truncates towards zero, which here gives the lowest value that can still take the
      // digit. With digit 8 the limit is -922337203685477580, with digit 9 it is
      // -922337203685477579. After an overflow the remaining digits are still consumed, so `raw`
      // holds the whole number for the message.
      if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) overflow = true;
      if (!overflow) value = value * 10 - digit;
    }
    // 9223372036854775808 fits only with a minus; negating it below would overflow.
    if (!negative && value == std::numeric_limits<int64_t>::min()) overflow = true;
    t.kind = overflow ? TokenKind::kInvalid : TokenKind::kNumber;
    t.out_of_range = overflow;
    if (!overflow) t.number = negative ? value : -value;
  }

  std::string_view sql_;
  size_t pos_ = 0;
};

bool IsKeyword(const Token& t) {
  if (t.kind != TokenKind::kWord) return false;
  for (const char* k : {"SELECT", "FROM", "WHERE", "LIKE"}) {
    if (EqualsAsciiIgnoringCase(t.text, k)) return true;
  }
  return false;
}

bool IsKeyword(const Token& t, std::string_view keyword) {
  return t.kind == TokenKind::kWord && EqualsAsciiIgnoringCase(t.text, keyword);
}

// Keywords are refused as names in any case, so "SELECT FROM t" fails for its missing column
// instead of taking FROM as one.
bool IsName(const Token& t) { return t.kind == TokenKind::kWord && !IsKeyword(t); }

bool IsSymbol(const Token& t, char symbol) {
  return t.kind == TokenKind::kSymbol && t.text.size() == 1 && t.text[0] == symbol;
}

std::string Describe(const Token& t) {
  if (t.kind == TokenKind::kEnd) return "the end of the statement";
  // An unterminated text also has kind kInvalid; its opening quote tells it from a stray
  // character.
  if (t.kind == TokenKind::kInvalid && !t.raw.empty() && t.raw[0] == '"') {
    return "the unterminated text " + std::string(t.raw);
  }
  if (t.out_of_range) return "the out-of-range number " + std::string(t.raw);
  return "'" + std::string(t.raw) + "'";
}

// The number names the clause at fault; `expression` is the WHERE clause's
// text for the errors in it.
[[noreturn]] void Fail(ErrorNumber number, const std::string& expression, const std::string& expected,
                       const Token& found) {
  throw RuntimeError(number, expression, ": expected " + expected + ", found " + Describe(found) + ".");
}

}  // namespace

SqlQuery ParseSqlQuery(std::string_view sql) {
  Lexer lexer(sql);
  SqlQuery query;

  Token t = lexer.Next();
  if (!IsKeyword(t, "SELECT")) Fail(kErrInvalidStatement, "", "'SELECT'", t);

  t = lexer.Next();
  // After "*" the column list stays empty, which is how the query says all columns.
  if (IsSymbol(t, '*')) {
    t = lexer.Next();
    if (!IsKeyword(t, "FROM")) Fail(kErrSelectClause, "", "'FROM'", t);
  } else {
    for (;;) {
      if (!IsName(t)) Fail(kErrSelectClause, "", "a column name", t);
      query.columns.push_back(t.text);
      t = lexer.Next();
      if (IsSymbol(t, ',')) {
        // Going back to the name check means a comma must be followed by another column, so
        // "SELECT a, FROM t" is refused.
        t = lexer.Next();
        continue;
      }
      if (!IsKeyword(t, "FROM")) Fail(kErrSelectClause, "", "',' or 'FROM'", t);
      break;
    }
  }

  t = lexer.Next();
  if (!IsName(t)) Fail(kErrFromClause, "", "a table name", t);
  query.table = t.text;

  // These defaults serve errors after the table name when there is no WHERE; the clause replaces
  // both, and the checks at the end use whichever is set.
  std::string expression;
  ErrorNumber number = kErrFromClause;
  t = lexer.Next();
  if (IsKeyword(t, "WHERE")) {
    // The condition's text is cut out before it is parsed, so that every error in it can quote it
    // whole. Spaces around it and one closing semicolon are dropped: "WHERE a = 1 ; " gives "a =
    // 1".
    const size_t expression_start = t.end;
    size_t first = expression_start;
    while (first < sql.size() && IsSpace(sql[first])) ++first;
    size_t last = sql.size();
    while (last > first && IsSpace(sql[last - 1])) --last;
    if (last > first && sql[last - 1] == ';') --last;
    while (last > first && IsSpace(sql[last - 1])) --last;
    expression = sql.substr(first, last - first);
    number = kErrQueryExpression;

    SqlCondition condition;
    t = lexer.Next();
    if (!IsName(t)) Fail(number, expression, "a column name", t);
    condition.column = t.text;
    t = lexer.Next();
    if (IsSymbol(t, '=')) {
      condition.op = SqlOperator::kEquals;
    } else if (IsKeyword(t, "LIKE")) {
      condition.op = SqlOperator::kLike;
    } else {
      Fail(number, expression, "'=' or 'LIKE'", t);
    }
    t = lexer.Next();
    if (t.kind == TokenKind::kText) {
      // `is_text` tells which field holds the value, so "5" in quotes stays distinct from the
      // number 5.
      condition.value.is_text = true;
      condition.value.text = t.text;
    } else if (t.kind == TokenKind::kNumber) {
      condition.value.number = t.number;
    } else {
      Fail(number, expression, "a \"text\" or a whole number", t);
    }
    query.where = std::move(condition);
    t = lexer.Next();
    if (!IsSymbol(t, ';') && t.kind != TokenKind::kEnd) Fail(number, expression, "the end of the statement", t);
  } else if (!IsSymbol(t, ';') && t.kind != TokenKind::kEnd) {
    Fail(number, expression, "'WHERE' or the end of the statement", t);
  }
  // One semicolon may close the statement, and nothing but spaces may follow it; a second
  // statement or semicolon is an error.
  if (IsSymbol(t, ';')) {
    t = lexer.Next();
    if (t.kind != TokenKind::kEnd) Fail(number, expression, "the end of the statement", t);
  }
  return query;
}

}  // namespace launcher
