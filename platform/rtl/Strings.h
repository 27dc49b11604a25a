#pragma once
// Lists of text lines with an object per line, as the class library keeps them: the lines of memos,
// the items of list and combo boxes, name=value settings, SQL texts.
//
// TStrings holds the lines and their rules; a control's Items or Lines derive from it (or from
// TStringList) and override Changed() to hear of every change. Indexes are 0-based.
#include <functional>
#include <vector>

#include "AnsiString.h"
#include "Object.h"

class TStrings : public TObject {
 public:
  int Count() const { return static_cast<int>(Entries.size()); }
  // Throw EStringListError when i is out of range.
  const AnsiString& Strings(int i) const;
  virtual void SetString(int i, const AnsiString& s);
  const AnsiString& operator[](int i) const { return Strings(i); }
  TObject* Objects(int i) const;
  void SetObject(int i, TObject* object);
  // A plain pointer kept beside each line, for record data.
  Pointer Data(int i) const;
  void SetData(int i, Pointer data);

  // The index the line went to.
  int Add(const AnsiString& s) { return AddObject(s, nullptr); }
  virtual int AddObject(const AnsiString& s, TObject* object);
  void Append(const AnsiString& s) { Add(s); }
  void Insert(int i, const AnsiString& s) { InsertObject(i, s, nullptr); }
  virtual void InsertObject(int i, const AnsiString& s, TObject* object);
  void Delete(int i);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void AddStrings(const TStrings& source);
  // The lines, objects and data of source (itself left alone).
  void Assign(const TStrings& source);
  bool Equals(const TStrings& other) const;

  // -1 when absent; lines compare by bytes.
  virtual int IndexOf(const AnsiString& s) const;
  int IndexOfObject(const TObject* object) const;

  // name=value lines: names compare without case and the first line of a name holds its value.
  int IndexOfName(const AnsiString& name) const;
  AnsiString Names(int i) const;           // '' for a line without the separator
  AnsiString ValueFromIndex(int i) const;  // '' for a line without the separator
  AnsiString Values(const AnsiString& name) const;
  // Replaces the value of the first line of that name, or adds a line; an empty value deletes it.
  void SetValue(const AnsiString& name, const AnsiString& value);
  char NameValueSeparator = '=';

  // Every line followed by CR LF; reading takes CR, LF and CR LF as line breaks.
  AnsiString Text() const;
  virtual void SetText(const AnsiString& text);
  // Lines separated by Delimiter; a line with blanks, quotes or the delimiter is quoted with
  // QuoteChar. Reading splits at the delimiter and, unless StrictDelimiter, also at blanks.
  AnsiString DelimitedText() const;
  void SetDelimitedText(const AnsiString& text);
  char Delimiter = ',';
  char QuoteChar = '"';
  bool StrictDelimiter = false;
  // DelimitedText with ',' and '"', whatever Delimiter and QuoteChar say.
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& text);

  // Changes between BeginUpdate and the matching EndUpdate announce themselves once, at the end.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return Updates; }

  // The text of a file (UTF-8; a byte order mark is skipped). Throws EFOpenError / EFCreateError.
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

  std::function<void(TObject* Sender)> OnChanging;
  std::function<void(TObject* Sender)> OnChange;

 protected:
  TStrings() = default;

  // Called before and after every change outside an update, and around a whole update.
  // The defaults fire OnChanging and OnChange; overrides call them.
  virtual void Changing();
  virtual void Changed();

  // Every mutation goes between these two.
  void BeginChange();
  void EndChange();
  void CheckIndex(int i) const;

  struct Entry {
    AnsiString Text;
    TObject* Object = nullptr;
    Pointer Data = nullptr;
  };
  std::vector<Entry> Entries;

 private:
  AnsiString DelimitedWith(char delimiter, char quote, bool strict) const;
  void SetDelimitedWith(const AnsiString& text, char delimiter, char quote, bool strict);

  int Updates = 0;
  bool Pending = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  TStringList() = default;

  // A sorted list keeps its lines in byte order: Add places each line, and Insert or SetString
  // raise EStringListError.
  bool Sorted() const { return IsSorted; }
  void SetSorted(bool sorted);
  // What Add does with a line already in a sorted list.
  TDuplicates Duplicates = dupIgnore;
  void Sort();
  // Binary search of a sorted list: the line's index, or where it would go.
  bool Find(const AnsiString& s, int& index) const;

  int AddObject(const AnsiString& s, TObject* object) override;
  void InsertObject(int i, const AnsiString& s, TObject* object) override;
  void SetString(int i, const AnsiString& s) override;
  int IndexOf(const AnsiString& s) const override;

 private:
  bool IsSorted = false;
};
