/*
 * Keeps an ordered list of text lines, each with an object pointer and a data pointer, and
 * converts it to and from line-break text, delimited text, name=value lines and files. Changes to
 * lines and objects are bracketed by BeginChange and EndChange, which call OnChanging before and
 * OnChange after; BeginUpdate and EndUpdate fold a group of changes into one pair of calls.
 * TStringList adds an order: while IsSorted is set, lookups go through the binary search in Find,
 * and its InsertObject and SetString refuse to work.
 */
#include "Strings.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Exceptions.h"

namespace {

// Control characters count as blank, NUL does not. The cast keeps bytes from 128 up from being
// negative and so passing as blank.
bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// -- lines and objects ---------------------------------------------------------------------------

void TStrings::CheckIndex(int i) const {
  if (i < 0 || i >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(i) + ")");
}

const AnsiString& TStrings::Strings(int i) const {
  CheckIndex(i);
  return Entries[static_cast<size_t>(i)].Text;
}

void TStrings::SetString(int i, const AnsiString& s) {
  CheckIndex(i);
  // Comes before the write, so that OnChanging still sees the old line.
  BeginChange();
  Entries[static_cast<size_t>(i)].Text = s;
  EndChange();
}

TObject* TStrings::Objects(int i) const {
  CheckIndex(i);
  return Entries[static_cast<size_t>(i)].Object;
}

void TStrings::SetObject(int i, TObject* object) {
  CheckIndex(i);
  BeginChange();
  Entries[static_cast<size_t>(i)].Object = object;
  EndChange();
}

Pointer TStrings::Data(int i) const {
  CheckIndex(i);
  return Entries[static_cast<size_t>(i)].Data;
}

void TStrings::SetData(int i, Pointer data) {
  CheckIndex(i);
  // Unlike text and object, the data pointer changes without any notification.
  Entries[static_cast<size_t>(i)].Data = data;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  int i = Count();
  InsertObject(i, s, object);
  return i;
}

void TStrings::InsertObject(int i, const AnsiString& s, TObject* object) {
  if (i < 0 || i > Count()) throw EStringListError("List index out of bounds (" + IntToStr(i) + ")");
  BeginChange();
  Entries.insert(Entries.begin() + i, Entry{s, object, nullptr});
  EndChange();
}

void TStrings::Delete(int i) {
  CheckIndex(i);
  BeginChange();
  Entries.erase(Entries.begin() + i);
  EndChange();
}

void TStrings::Clear() {
  if (Entries.empty()) return;
  BeginChange();
  Entries.clear();
  EndChange();
}

void TStrings::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  BeginChange();
  std::swap(Entries[static_cast<size_t>(a)], Entries[static_cast<size_t>(b)]);
  EndChange();
}

void TStrings::Move(int from, int to) {
  CheckIndex(from);
  CheckIndex(to);
  if (from == to) return;
  BeginChange();
  // to is the index after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
  Entry e = std::move(Entries[static_cast<size_t>(from)]);
  Entries.erase(Entries.begin() + from);
  Entries.insert(Entries.begin() + to, std::move(e));
  EndChange();
}

void TStrings::AddStrings(const TStrings& source) {
  // Copied first, so that adding a list to itself doubles it once.
  std::vector<Entry> lines = source.Entries;
  BeginUpdate();
  try {
    for (const Entry& e : lines) {
      int i = AddObject(e.Text, e.Object);
      // AddObject takes no data pointer, so it is filled in afterwards at the index returned.
      if (i >= 0 && i < Count()) Entries[static_cast<size_t>(i)].Data = e.Data;
    }
  } catch (...) {
    // Without this, an exception would leave Updates raised and hold back OnChange from then on.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
  // Clear would empty the source too.
  if (&source == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Text != other.Entries[i].Text) return false;
  return true;
}

int TStrings::IndexOf(const AnsiString& s) const {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Text == s) return static_cast<int>(i);
  return -1;
}

// Compares pointers, so null finds the first line without an object.
int TStrings::IndexOfObject(const TObject* object) const {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Object == object) return static_cast<int>(i);
  return -1;
}

// -- name=value lines ----------------------------------------------------------------------------

int TStrings::IndexOfName(const AnsiString& name) const {
  // The first match wins; a line without the separator has no name and is passed over.
  for (size_t i = 0; i < Entries.size(); ++i) {
    const AnsiString& line = Entries[i].Text;
    size_t sep = line.find(NameValueSeparator);
    if (sep != std::string::npos && SameText(AnsiString(line.substr(0, sep)), name)) return static_cast<int>(i);
  }
  return -1;
}

AnsiString TStrings::Names(int i) const {
  const AnsiString& line = Strings(i);
  size_t sep = line.find(NameValueSeparator);
  return sep == std::string::npos ? AnsiString() : AnsiString(line.substr(0, sep));
}

AnsiString TStrings::ValueFromIndex(int i) const {
  const AnsiString& line = Strings(i);
  size_t sep = line.find(NameValueSeparator);
  // Splits at the first separator: with '=' the line "a=b=c" has the value "b=c".
  return sep == std::string::npos ? AnsiString() : AnsiString(line.substr(sep + 1));
}

AnsiString TStrings::Values(const AnsiString& name) const {
  int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i >= 0) {
    // Written in place even in a sorted list: only lines of the same name could change order.
    BeginChange();
    Entries[static_cast<size_t>(i)].Text = name + NameValueSeparator + value;
    EndChange();
  } else {
    Add(name + NameValueSeparator + value);
  }
}

// -- whole texts ---------------------------------------------------------------------------------

AnsiString TStrings::Text() const {
  AnsiString text;
  // The last line gets its line break too, so a single empty line differs from an empty list.
  for (const Entry& e : Entries) {
    text += e.Text;
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) {
        Add(AnsiString(text.substr(start)));
        break;
      }
      Add(AnsiString(text.substr(start, end - start)));
      // Skips CR LF as one break, and a lone CR or LF as one each: "a\n\nb" gives a, an empty line
      // and b. A break at the very end adds no further line, which matches what Text writes.
      start = end + (text.At0(end) == '\r' && end + 1 < text.size() && text.At0(end + 1) == '\n' ? 2 : 1);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::DelimitedWith(char delimiter, char quote, bool strict) const {
  // A single empty line is written as two quotes, because an empty result would read back as no
  // lines at all.
  if (Entries.size() == 1 && Entries[0].Text.empty()) return AnsiString(2, quote);
  AnsiString out;
  for (size_t i = 0; i < Entries.size(); ++i) {
    const AnsiString& s = Entries[i].Text;
    bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == quote || c == delimiter || c == '\0' || (!strict && IsBlank(c));
    });
    if (i > 0) out += delimiter;
    if (needsQuotes) {
      out += quote;
      for (char c : s) {
        // Doubled so that SetDelimitedWith can tell it from the closing quote: with '"' as the
        // quote, c"d is written "c""d".
        if (c == quote) out += quote;
        out += c;
      }
      out += quote;
    } else {
      out += s;
    }
  }
  return out;
}

void TStrings::SetDelimitedWith(const AnsiString& text, char delimiter, char quote, bool strict) {
  // Unless strict is set, blanks separate items just as the delimiter does: "a b,c" split at
  // commas gives a, b and c.
  BeginUpdate();
  try {
    Clear();
    const std::string& t = text;
    size_t p = 0;
    auto skipBlanks = [&] {
      while (p < t.size() && IsBlank(t[p])) ++p;
    };
    skipBlanks();
    while (p < t.size()) {
      AnsiString item;
      if (t[p] == quote) {
        // Quoted: a doubled quote stands for one; the text ends at the closing quote.
        ++p;
        while (p < t.size()) {
          if (t[p] == quote) {
            if (p + 1 < t.size() && t[p + 1] == quote) {
              item += quote;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          item += t[p++];
        }
      } else {
        size_t start = p;
        while (p < t.size() && t[p] != delimiter && (strict || !IsBlank(t[p]))) ++p;
        item = AnsiString(t.substr(start, p - start));
      }
      Add(item);
      if (!strict) skipBlanks();
      if (p < t.size() && t[p] == delimiter) {
        // A delimiter at the very end means one more empty item: "a," gives a and an empty line.
        if (p + 1 == t.size()) Add(AnsiString());
        ++p;
        if (!strict) skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::DelimitedText() const { return DelimitedWith(Delimiter, QuoteChar, StrictDelimiter); }

void TStrings::SetDelimitedText(const AnsiString& text) {
  SetDelimitedWith(text, Delimiter, QuoteChar, StrictDelimiter);
}

AnsiString TStrings::CommaText() const { return DelimitedWith(',', '"', false); }

void TStrings::SetCommaText(const AnsiString& text) { SetDelimitedWith(text, ',', '"', false); }

// -- change notification -------------------------------------------------------------------------

void TStrings::BeginUpdate() { ++Updates; }

void TStrings::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, which keeps the count from going below zero.
  if (Updates == 0) return;
  if (--Updates == 0 && Pending) {
    Pending = false;
    Changed();
  }
}

void TStrings::BeginChange() {
  if (Updates == 0) {
    Changing();
  } else if (!Pending) {
    // Inside an update only the first change calls OnChanging; Pending then tells the last
    // EndUpdate that an OnChange is due.
    Pending = true;
    Changing();
  }
}

void TStrings::EndChange() {
  if (Updates == 0) Changed();
}

void TStrings::Changing() {
  if (OnChanging) OnChanging(this);
}

void TStrings::Changed() {
  if (OnChange) OnChange(this);
}

// -- files ---------------------------------------------------------------------------------------

void TStrings::LoadFromFile(const AnsiString& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFOpenError("Cannot read file \"" + fileName + "\"");
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // Reached only after the whole file has been read, so a failure to open or read it leaves the
  // old lines in place.
  SetText(AnsiString(std::move(text)));
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
  // Binary mode keeps Text's line breaks as written. An existing file is emptied at this point,
  // before anything is written.
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  AnsiString text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so the test below also catches errors that show up only then.
  out.close();
  if (!out) throw EFCreateError("Cannot write file \"" + fileName + "\"");
}

// -- TStringList ---------------------------------------------------------------------------------

void TStringList::SetSorted(bool sorted) {
  // The lines must be in order before the flag is set, as Find relies on it. Clearing the flag
  // leaves the order as it is.
  if (sorted && !IsSorted) Sort();
  IsSorted = sorted;
}

void TStringList::Sort() {
  BeginChange();
  // Has to use the same comparison as Find; the stable sort keeps equal lines in their present
  // order.
  std::stable_sort(Entries.begin(), Entries.end(), [](const Entry& a, const Entry& b) { return a.Text < b.Text; });
  EndChange();
}

bool TStringList::Find(const AnsiString& s, int& index) const {
  // Needs sorted lines. On a miss, index is the place to insert: looking for b in a, c gives false
  // and 1.
  auto at = std::lower_bound(Entries.begin(), Entries.end(), s,
                             [](const Entry& e, const AnsiString& v) { return e.Text < v; });
  index = static_cast<int>(at - Entries.begin());
  return at != Entries.end() && at->Text == s;
}

int TStringList::AddObject(const AnsiString& s, TObject* object) {
  if (!IsSorted) return TStrings::AddObject(s, object);
  int index = 0;
  if (Find(s, index)) {
    // The new object is dropped here, and the caller gets the index of the line already there.
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
    // Equal lines keep the order they came in.
    while (index < Count() && Entries[static_cast<size_t>(index)].Text == s) ++index;
  }
  // Named with its class because TStringList's own InsertObject throws while the list is sorted.
  TStrings::InsertObject(index, s, object);
  return index;
}

void TStringList::InsertObject(int i, const AnsiString& s, TObject* object) {
  if (IsSorted) throw EStringListError("Operation not allowed on sorted list");
  TStrings::InsertObject(i, s, object);
}

void TStringList::SetString(int i, const AnsiString& s) {
  if (IsSorted) throw EStringListError("Operation not allowed on sorted list");
  TStrings::SetString(i, s);
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!IsSorted) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}
