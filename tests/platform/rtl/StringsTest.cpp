/*
 * Checks string lists: text split into lines and joined again, name=value lookup, sorting,
 * attached objects, delimited text, change events and files. Most tests fill a list, change it and
 * compare all its lines at once through a small helper. A sorted list chooses positions itself,
 * and Duplicates decides what a repeated line does. Changes can be grouped between BeginUpdate and
 * EndUpdate so that listeners hear of them once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

namespace {

// Copies the lines out so that one comparison covers both their number and their order.
std::vector<AnsiString> Lines(const TStrings& list) {
  std::vector<AnsiString> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

using V = std::vector<AnsiString>;

// A break ends a line and does not open another, so "a\r\n" is one line and "\r\n" is one empty
// line. CR LF counts as one break but LF CR as two, which is why "a\n\rb" has an empty line in the
// middle.
TEST(TStringList, TextReadsEveryLineBreakAndWritesCrLf) {
  struct Case {
    const char* text;
    V lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"借方\n贷方\n", {"借方", "贷方"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << '"' << c.text << '"';
  }
  TStringList list;
  list.Add("a");
  list.Add("");
  list.Add("b");
  // The last line gets a CR LF as well.
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  list.Clear();
  EXPECT_EQ(list.Text(), "");
}

TEST(TStringList, ValuesIgnoreCaseFirstWinsAndEmptyDeletes) {
  TStringList list;
  list.SetText("Server=one\nplain line\nserver=two\nPort=5432\n=nameless");
  EXPECT_EQ(list.Values("SERVER"), "one");
  EXPECT_EQ(list.IndexOfName("server"), 0);
  EXPECT_EQ(list.IndexOfName("plain line"), -1);
  EXPECT_EQ(list.Values("missing"), "");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.ValueFromIndex(1), "");
  EXPECT_EQ(list.Names(3), "Port");
  EXPECT_EQ(list.ValueFromIndex(3), "5432");
  // "plain line" comes earlier and Names gives an empty name for it, but without an equals sign it
  // is no match; only "=nameless" is.
  EXPECT_EQ(list.Values(""), "nameless");

  // Only the first match changes, and its whole line is rewritten with the spelling of the name
  // given here.
  list.SetValue("SERVER", "three");
  EXPECT_EQ(list[0], "SERVER=three");
  EXPECT_EQ(list[2], "server=two");
  list.SetValue("Port", "");
  EXPECT_EQ(list.IndexOfName("port"), -1);
  // A line is split at its first equals sign, so the value may hold more of them.
  list.SetValue("User", "a=b");
  EXPECT_EQ(list[list.Count() - 1], "User=a=b");
  EXPECT_EQ(list.Values("user"), "a=b");
  list.SetValue("absent", "");
  // Five lines are left: the first five, less Port, plus User. An empty value for an absent name
  // adds nothing.
  EXPECT_EQ(list.Count(), 5);
}

TEST(TStringList, SortedKeepsByteOrderAndHandlesDuplicates) {
  TStringList list;
  list.SetCommaText("b,a,借,B,a");
  // Sorts the lines already there, by byte value: "B" before "a", and "借" last because its first
  // byte is above ASCII.
  list.SetSorted(true);
  EXPECT_EQ(Lines(list), (V{"B", "a", "a", "b", "借"}));
  EXPECT_EQ(list.Add("c"), 4);
  EXPECT_EQ(list.IndexOf("a"), 1);
  EXPECT_EQ(list.IndexOf("A"), -1);
  // The order decides where a line stands, so a caller may not choose a position or overwrite a
  // line.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  EXPECT_THROW(list.SetString(0, "x"), EStringListError);

  list.Duplicates = dupIgnore;
  // The result is the index of the "b" already present, and the count stays at 6.
  EXPECT_EQ(list.Add("b"), 3);
  EXPECT_EQ(list.Count(), 6);
  list.Duplicates = dupError;
  EXPECT_THROW(list.Add("b"), EStringListError);
  list.Duplicates = dupAccept;
  TObject tag;
  list.AddObject("b", &tag);
  EXPECT_EQ(Lines(list), (V{"B", "a", "a", "b", "b", "c", "借"}));
  // An accepted duplicate goes behind its equal, so the tagged "b" is at 4 and the older one at 3.
  EXPECT_EQ(list.Objects(4), &tag);

  int at = -1;
  // On a miss the index is still set, to the place where the line would go: after the second "b"
  // at 4 and before "c".
  EXPECT_FALSE(list.Find("bb", at));
  EXPECT_EQ(at, 5);
}

TEST(TStringList, ObjectsTravelWithTheirLines) {
  TObject one, two;
  TStringList list;
  list.AddObject("z", &one);
  list.AddObject("y", &two);
  // Data is a second pointer beside the object; sorting has to move both along with the line.
  list.SetData(1, &list);
  list.Sort();
  EXPECT_EQ(list.Objects(0), &two);
  EXPECT_EQ(list.Data(0), &list);
  EXPECT_EQ(list.IndexOfObject(&one), 1);
  list.SetObject(1, nullptr);
  EXPECT_EQ(list.IndexOfObject(&one), -1);
  list.Move(0, 1);
  EXPECT_EQ(Lines(list), (V{"z", "y"}));
  list.Exchange(0, 1);
  EXPECT_EQ(Lines(list), (V{"y", "z"}));
  list.Delete(0);
  EXPECT_EQ(Lines(list), (V{"z"}));
  EXPECT_THROW(list.Strings(1), EStringListError);
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
}

TEST(TStringList, CommaAndDelimitedText) {
  TStringList list;
  // The blank after "d""e" separates just as a comma does, so f becomes a line of its own, and the
  // comma at the end adds an empty last line.
  list.SetCommaText(R"(a, "b c",,"d""e" f ,"x,y",)");
  EXPECT_EQ(Lines(list), (V{"a", "b c", "", "d\"e", "f", "x,y", ""}));
  EXPECT_EQ(list.CommaText(), R"(a,"b c",,"d""e",f,"x,y",)");

  TStringList single;
  single.Add("");
  // The quotes let a single empty line be read back as a line.
  EXPECT_EQ(single.CommaText(), "\"\"");
  single.SetCommaText("\"\"");
  EXPECT_EQ(Lines(single), (V{""}));

  TStringList piped;
  piped.Delimiter = '|';
  // Now only the delimiter splits and blanks belong to the lines. With the flag off again, lines
  // that hold blanks are written in quotes.
  piped.StrictDelimiter = true;
  piped.SetDelimitedText("借方 金额|a b||c");
  EXPECT_EQ(Lines(piped), (V{"借方 金额", "a b", "", "c"}));
  EXPECT_EQ(piped.DelimitedText(), "借方 金额|a b||c");
  piped.StrictDelimiter = false;
  EXPECT_EQ(piped.DelimitedText(), "\"借方 金额\"|\"a b\"||c");
}

TEST(TStringList, UpdatesAnnounceOneChange) {
  TStringList list;
  int changes = 0;
  int changings = 0;
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.OnChanging = [&](TObject*) { ++changings; };
  list.Add("a");
  EXPECT_EQ(changes, 1);
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("b");
  list.Delete(0);
  // The inner EndUpdate stays silent; the outer one announces the Add and the Delete as one
  // change.
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changings, 2);
  // A group in which nothing changed announces nothing.
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  list.SetText("x\ny\nz");
  EXPECT_EQ(changes, 3);
}

// A control's item list hears of changes through the Changed hook.
class TItems : public TStrings {
 public:
  int Notified = 0;

 protected:
  void Changed() override {
    ++Notified;
    TStrings::Changed();
  }
};

// TItems overrides none of the methods called here, so the count shows that the inherited ones
// reach the hook once each, also when SetValue has to add a line.
TEST(TStrings, DerivedListsHearEveryChange) {
  TItems items;
  items.Add("a");
  items.SetValue("k", "v");
  items.Clear();
  EXPECT_EQ(items.Notified, 3);
  EXPECT_TRUE(items.ClassNameIs("TItems"));
}

TEST(TStringList, AssignAndAddStringsCopyLinesAndObjects) {
  TObject tag;
  TStringList source;
  source.AddObject("b", &tag);
  source.Add("a");
  TStringList target;
  target.Add("old");
  target.Assign(source);
  EXPECT_EQ(Lines(target), (V{"b", "a"}));
  EXPECT_EQ(target.Objects(0), &tag);
  EXPECT_TRUE(target.Equals(source));
  // Adding a list to itself must copy only the lines it had at the start; a loop up to the growing
  // count would never end.
  target.AddStrings(target);
  EXPECT_EQ(Lines(target), (V{"b", "a", "b", "a"}));
  TStringList sorted;
  sorted.SetSorted(true);
  // The target stays sorted and, with Duplicates left as it was created, drops the second "b" and
  // "a".
  sorted.Assign(target);
  EXPECT_EQ(Lines(sorted), (V{"a", "b"}));
}

TEST(TStringList, FilesRoundTripAndSkipTheByteOrderMark) {
  // The process id keeps test runs side by side out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("rtl-strings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  AnsiString path = (dir / "lines.txt").string();
  TStringList list;
  list.SetText("借方\r\n贷方");
  list.SaveToFile(path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "借方\r\n贷方\r\n");

  {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is loaded. The literal is split because "a" is a hex digit and would otherwise be
    // read as part of the escape before it.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF"
                                          << "a\nb";
  }
  TStringList loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(Lines(loaded), (V{"a", "b"}));
  EXPECT_THROW(loaded.LoadFromFile((dir / "missing.txt").string()), EFOpenError);
  EXPECT_THROW(list.SaveToFile((dir / "no" / "such.txt").string()), EFCreateError);
  std::filesystem::remove_all(dir);
}

}  // namespace
