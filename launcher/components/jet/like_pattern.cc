#include "launcher/components/jet/like_pattern.h"

#include <algorithm>

#include "launcher/components/jet/text_compare.h"

namespace launcher {

namespace {
constexpr size_t kNoStar = static_cast<size_t>(-1);
}  // namespace

std::optional<LikePattern> LikePattern::Compile(std::string_view pattern) {
  const std::u32string p = DecodeUtf8(pattern);
  LikePattern compiled;
  for (size_t i = 0; i < p.size(); ++i) {
    Token token;
    switch (p[i]) {
      case U'*':
        // Adjacent stars mean the same as one.
        if (!compiled.tokens_.empty() && compiled.tokens_.back().kind == Kind::kAnyRun) continue;
        token.kind = Kind::kAnyRun;
        break;
      case U'?':
        token.kind = Kind::kAnyChar;
        break;
      case U'#':
        token.kind = Kind::kDigit;
        break;
      case U'[': {
        const size_t close = p.find(U']', i + 1);
        if (close == std::u32string::npos) return std::nullopt;
        std::u32string_view body(p.data() + i + 1, close - i - 1);
        i = close;
        if (body.empty()) continue;
        token.kind = Kind::kClass;
        if (body.size() > 1 && body[0] == U'!') {
          token.negated = true;
          body.remove_prefix(1);
        }
        for (size_t k = 0; k < body.size(); ++k) {
          if (k + 2 < body.size() && body[k + 1] == U'-') {
            if (body[k] > body[k + 2]) return std::nullopt;
            token.ranges.emplace_back(body[k], body[k + 2]);
            k += 2;
          } else {
            token.ranges.emplace_back(body[k], body[k]);
          }
        }
        break;
      }
      default:
        token.kind = Kind::kChar;
        token.ch = UpperCase(p[i]);
        break;
    }
    compiled.tokens_.push_back(std::move(token));
  }
  // An ASCII character whose case variants are all ASCII ("i" has "ı" too) is
  // matched by those bytes only, each a whole character in any text.
  auto ascii_char = [](const Token& t) {
    if (t.kind != Kind::kChar) return false;
    for (char32_t v : CaseVariants(t.ch)) {
      if (v >= 0x80) return false;
    }
    return true;
  };
  const std::vector<Token>& tokens = compiled.tokens_;
  for (size_t i = 0; i < tokens.size() && ascii_char(tokens[i]); ++i) {
    compiled.prefix_ += static_cast<char>(tokens[i].ch);
  }
  for (size_t i = tokens.size(); i > 0 && ascii_char(tokens[i - 1]); --i) {
    compiled.suffix_.insert(compiled.suffix_.begin(), static_cast<char>(tokens[i - 1].ch));
  }
  compiled.affix_bytes_ = std::max(compiled.prefix_.size(), compiled.suffix_.size());
  std::string run;
  for (const Token& t : tokens) {
    if (ascii_char(t)) {
      run += static_cast<char>(t.ch);
      if (run.size() > compiled.infix_.size()) compiled.infix_ = run;
    } else {
      run.clear();
    }
  }
  return compiled;
}

namespace {

bool EqualsAsciiUpper(std::string_view text, std::string_view upper) {
  for (size_t i = 0; i < upper.size(); ++i) {
    if (AsciiUpper(text[i]) != upper[i]) return false;
  }
  return true;
}

bool ContainsAsciiUpper(std::string_view text, std::string_view upper) {
  if (upper.empty()) return true;
  if (text.size() < upper.size()) return false;
  const std::string_view where = text.substr(0, text.size() - upper.size() + 1);
  const std::string_view rest = upper.substr(1);
  // A first character that is no letter is found by the library's search
  // (memchr) rather than byte by byte; only there can the rest follow.
  if (upper[0] < 'A' || upper[0] > 'Z') {
    for (size_t i = where.find(upper[0]); i != std::string_view::npos; i = where.find(upper[0], i + 1)) {
      if (EqualsAsciiUpper(text.substr(i + 1), rest)) return true;
    }
    return false;
  }
  for (size_t i = 0; i < where.size(); ++i) {
    if (AsciiUpper(text[i]) == upper[0] && EqualsAsciiUpper(text.substr(i + 1), rest)) return true;
  }
  return false;
}

}  // namespace

bool LikePattern::MatchesAffixes(std::string_view text) const {
  if (text.size() < prefix_.size() || text.size() < suffix_.size()) return false;
  return EqualsAsciiUpper(text.substr(text.size() - suffix_.size()), suffix_) && EqualsAsciiUpper(text, prefix_) &&
         ContainsAsciiUpper(text, infix_);
}

inline bool LikePattern::MatchesOne(const Token& token, char32_t c) {
  switch (token.kind) {
    case Kind::kChar:
      return UpperCase(c) == token.ch;
    case Kind::kAnyChar:
      return true;
    case Kind::kDigit:
      return c >= U'0' && c <= U'9';
    case Kind::kClass: {
      const auto variants = CaseVariants(c);
      bool inside = false;
      for (const auto& [first, last] : token.ranges) {
        for (char32_t v : variants) inside = inside || (v >= first && v <= last);
      }
      return inside != token.negated;
    }
    case Kind::kAnyRun:
      break;
  }
  return false;
}

bool LikePattern::Matches(std::string_view text) const {
  // Every token but "*" takes exactly one character, so on a mismatch it is
  // enough to let the most recent "*" take one more character and go on
  // from there: no deeper backtracking is ever needed. Positions are byte
  // offsets into the UTF-8 text.
  if (!MatchesAffixes(text)) return false;
  size_t t = 0, p = 0;
  size_t star = kNoStar, star_text = 0;
  const size_t m = tokens_.size();
  while (t < text.size()) {
    if (p < m && tokens_[p].kind == Kind::kAnyRun) {
      star = p++;
      star_text = t;
      continue;
    }
    size_t next = t;
    const char32_t c = NextCodePoint(text, next);
    if (p < m && MatchesOne(tokens_[p], c)) {
      ++p;
      t = next;
    } else if (star != kNoStar) {
      p = star + 1;
      NextCodePoint(text, star_text);
      t = star_text;
    } else {
      return false;
    }
  }
  while (p < m && tokens_[p].kind == Kind::kAnyRun) ++p;
  return p == m;
}

}  // namespace launcher
