#pragma once
// Byte strings of the system code page (UTF-8 here). Positions are 1-based, as the class library
// counts them; equality and order compare bytes.
#include <cstdint>
#include <string>
#include <string_view>

class AnsiString : public std::string {
 public:
  using std::string::string;
  AnsiString() = default;
  AnsiString(const std::string& s) : std::string(s) {}
  AnsiString(std::string&& s) : std::string(std::move(s)) {}
  AnsiString(std::string_view s) : std::string(s) {}
  AnsiString(const char* s) : std::string(s ? s : "") {}
  AnsiString(char c) : std::string(1, c) {}
  // Numbers become their decimal text, as the class library's AnsiString constructors do.
  explicit AnsiString(int v) : std::string(std::to_string(v)) {}
  explicit AnsiString(long v) : std::string(std::to_string(v)) {}
  explicit AnsiString(long long v) : std::string(std::to_string(v)) {}
  explicit AnsiString(unsigned v) : std::string(std::to_string(v)) {}

  int Length() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }
  // 1-based; out-of-range parts are clipped, never an error.
  AnsiString SubString(int index, int count) const;
  // 1-based position of sub, 0 when absent.
  int Pos(const AnsiString& sub) const;
  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;
  // ASCII letters only, as the comparisons of this system fold case.
  AnsiString UpperCase() const;
  AnsiString LowerCase() const;
  int ToInt() const;  // throws EConvertError
  int ToIntDef(int def) const;
  double ToDouble() const;  // throws EConvertError
  AnsiString& Delete(int index, int count);
  AnsiString& Insert(const AnsiString& s, int index);
  // 1-based character access.
  char& operator[](int i) { return std::string::operator[](static_cast<size_t>(i - 1)); }
  char operator[](int i) const { return std::string::operator[](static_cast<size_t>(i - 1)); }
  // The byte at zero-based index, for code that walks the text as a buffer.
  char At0(size_t i) const { return std::string::operator[](i); }

  AnsiString& operator+=(const AnsiString& s) {
    append(s);
    return *this;
  }
  AnsiString& operator+=(const char* s) {
    append(s ? s : "");
    return *this;
  }
  AnsiString& operator+=(char c) {
    push_back(c);
    return *this;
  }
};

inline AnsiString operator+(const AnsiString& a, const AnsiString& b) {
  AnsiString r(a);
  r.append(b);
  return r;
}
inline AnsiString operator+(const AnsiString& a, const char* b) {
  AnsiString r(a);
  r.append(b ? b : "");
  return r;
}
inline AnsiString operator+(const char* a, const AnsiString& b) {
  AnsiString r(a);
  r.append(b);
  return r;
}
inline AnsiString operator+(const AnsiString& a, char b) {
  AnsiString r(a);
  r.push_back(b);
  return r;
}

template <>
struct std::hash<AnsiString> {
  size_t operator()(const AnsiString& s) const noexcept { return std::hash<std::string>()(s); }
};

AnsiString IntToStr(long long v);
// The one rule for "not a number": optional blanks, an optional sign and decimal digits only.
int StrToIntDef(const AnsiString& s, int def);
int StrToInt(const AnsiString& s);  // throws EConvertError
bool TryStrToInt(const AnsiString& s, int& out);
AnsiString Trim(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
// One ASCII letter in the other case; every other byte as it is (UTF-8 text keeps its sequences).
inline char FoldUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char FoldLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Letters compared without regard to case (ASCII), as the class library's AnsiSameText.
bool SameText(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
int Pos(const AnsiString& sub, const AnsiString& s);
AnsiString StringOfChar(char c, int count);
AnsiString QuotedStr(const AnsiString& s);  // single quotes, inner quotes doubled
// Outside text (a document's field, a file's line) as a message may quote it: at most 40 characters,
// and "…" after a text that was cut, so that no input can make a message of any size.
AnsiString CutForMessage(const AnsiString& s);
// A C0 control character other than tab, line feed and carriage return: text no XML document can
// carry, refused wherever text enters.
inline bool IsControlCharacter(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }
bool HasControlCharacter(const AnsiString& s);
