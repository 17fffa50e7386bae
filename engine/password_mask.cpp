#include "engine/password_mask.h"

#include <cctype>

#include "engine/text.h"

namespace dravmor {

namespace {

constexpr std::string_view kMask = "****";

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where a value that is not quoted ends: a separator of key/value lists,
// query strings and JSON or quoted text around the connection string.
bool EndsValue(char c) {
  return c == ';' || c == '&' || c == '"' || c == '\'' || c == '\\' ||
         std::isspace(static_cast<unsigned char>(c));
}

// Length of "password" or "pwd" at pos (letter case ignored), else 0.
size_t KeyAt(std::string_view text, size_t pos) {
  for (std::string_view key : {std::string_view("password"), std::string_view("pwd")})
    if (text.size() - pos >= key.size() && EqualsIgnoreCase(text.substr(pos, key.size()), key))
      return key.size();
  return 0;
}

// key = value: returns the end of the value (inside its quotes, if any) and
// sets its start; npos when pos does not start such a pair.
size_t ValueAfterKey(std::string_view text, size_t pos, size_t* value_start) {
  if (pos > 0 && IsWordChar(text[pos - 1])) return std::string_view::npos;
  size_t key = KeyAt(text, pos);
  if (!key) return std::string_view::npos;
  size_t i = pos + key;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '=') return std::string_view::npos;
  ++i;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
    // A quoted value runs to its closing quote (a backslash escapes one).
    const char quote = text[i];
    *value_start = i + 1;
    size_t j = i + 1;
    while (j < text.size() && text[j] != quote) j += text[j] == '\\' ? 2 : 1;
    return std::min(j, text.size());
  }
  if (text.compare(i, 2, "\\\"") == 0) {
    // Quoted inside a JSON text: \"value\".
    *value_start = i + 2;
    size_t close = text.find("\\\"", i + 2);
    return close == std::string_view::npos ? text.size() : close;
  }
  *value_start = i;
  size_t j = i;
  while (j < text.size() && !EndsValue(text[j])) ++j;
  return j;
}

// scheme://user:password@host: the password's span, npos when absent.
size_t UriPassword(std::string_view text, size_t scheme_end, size_t* start) {
  size_t authority = scheme_end + 3;
  size_t end = authority;
  while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != '#' &&
         text[end] != '"' && !std::isspace(static_cast<unsigned char>(text[end])))
    ++end;
  size_t at = text.substr(authority, end - authority).rfind('@');
  if (at == std::string_view::npos) return std::string_view::npos;
  size_t colon = text.substr(authority, at).find(':');
  if (colon == std::string_view::npos) return std::string_view::npos;
  *start = authority + colon + 1;
  return authority + at;
}

}  // namespace

std::string MaskPasswords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t start = 0, end = std::string_view::npos;
    if (text.compare(i, 3, "://") == 0) end = UriPassword(text, i, &start);
    else if (KeyAt(text, i)) end = ValueAfterKey(text, i, &start);
    if (end == std::string_view::npos || end <= start) {
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, start - i));
    out.append(kMask);
    i = end;
  }
  return out;
}

}  // namespace dravmor
