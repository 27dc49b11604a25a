// The XML document: encodings at the boundary, the active state, and documents that must be refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "xmldoc/XMLDoc.h"

namespace {

// Without an owner, the unique_ptr alone deletes the document.
std::unique_ptr<TXMLDocument> NewDocument() { return std::unique_ptr<TXMLDocument>(Create<TXMLDocument>(nullptr)); }

// Converts UTF-8 text with iconv, the outside tool.
std::string Iconv(const std::string& utf8, const char* to) {
  // mkstemp writes the unique name over the X's, so this must be a writable array; path then holds
  // the real file name.
  char path[] = "/tmp/zel-xmldoc-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  fwrite(utf8.data(), 1, utf8.size(), f);
  // Closes fd too, and writes out the buffered text before iconv opens the file.
  fclose(f);
  std::string command = std::string("iconv -f UTF-8 -t ") + to + " " + path;
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  // Gives the exit status of iconv, so a character it cannot convert fails the test.
  EXPECT_EQ(pclose(p), 0);
  remove(path);
  return out;
}

TEST(XMLDocument, WritesInTheDeclaredEncodingWithReferencesForWhatItCannotHold) {
  auto doc = NewDocument();
  doc->SetActive(true);
  doc->SetVersion("1.0");
  doc->SetEncoding("GB2312");
  TXMLNode* root = doc->AddChild("RootElement");
  // The euro sign is U+20AC, decimal 8364, and 𠀀 is U+20000, decimal 131072: one reference for the
  // whole character, not two for a surrogate pair. The markup characters show that text is escaped
  // on writing and restored on reading.
  const AnsiString text = "收现金 € 𠀀 <a & b>";
  root->AddChild("Excerpta")->SetText(text);
  root->SetAttribute("Id", "\"1\" & '2'");
  AnsiString bytes = doc->XML();

  EXPECT_NE(bytes.find("encoding=\"GB2312\""), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("&#8364;"), std::string::npos) << "€ is not in GB2312: " << bytes;
  EXPECT_NE(bytes.find("&#131072;"), std::string::npos) << "𠀀 is not in GB2312: " << bytes;
  // The expected bytes come from iconv, so the encoder is not checked against itself.
  EXPECT_NE(bytes.find(Iconv("收现金", "GB2312")), std::string::npos) << "Chinese text is written as GB2312 bytes";
  EXPECT_EQ(bytes.find("收现金"), std::string::npos) << "no UTF-8 in a GB2312 document";

  auto back = NewDocument();
  back->LoadFromXML(bytes);
  EXPECT_EQ(back->Encoding(), "GB2312");
  EXPECT_EQ(back->DocumentElement()->ChildNodes()->FindNode("Excerpta")->Text(), text);
  EXPECT_EQ(back->DocumentElement()->Attributes("Id"), "\"1\" & '2'");
}

TEST(XMLDocument, ReadsDocumentsMadeByAnOutsideToolInTheirDeclaredEncoding) {
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"ENC\"?>\n<Voucher><Excerpta>付款凭证 摘要</Excerpta></Voucher>\n";
  for (const char* encoding : {"GB2312", "GBK", "GB18030", "UTF-8"}) {
    SCOPED_TRACE(encoding);
    std::string text = utf8;
    // The search is case-sensitive, so it finds ENC and not the word encoding before it.
    text.replace(text.find("ENC"), 3, encoding);
    auto doc = NewDocument();
    doc->LoadFromXML(Iconv(text, encoding));
    EXPECT_EQ(doc->DocumentElement()->NodeName(), "Voucher");
    EXPECT_EQ(doc->DocumentElement()->ChildNodes()->FindNode("Excerpta")->Text(), "付款凭证 摘要");
  }
}

TEST(XMLDocument, ActiveStateKeepsTheTextAndWritesOutChangesByCode) {
  auto doc = NewDocument();
  const AnsiString source = "<V>\n  <Year>2008</Year>\n  <Year>1999</Year>\n  <year>1</year>\n</V>";
  // SetXML only stores the text; nodes exist from SetActive(true) on.
  doc->SetXML(source);
  EXPECT_FALSE(doc->Active());
  EXPECT_EQ(doc->DocumentElement(), nullptr);
  doc->SetActive(true);
  TXMLNode* root = doc->DocumentElement();
  EXPECT_EQ(root->ChildNodes()->Count(), 3) << "elements only, no blank text";
  EXPECT_EQ(root->ChildNodes()->FindNode("Year")->Text(), "2008") << "the first of that exact name";
  EXPECT_EQ(root->ChildNodes()->FindNode("YEAR"), nullptr);
  doc->SetActive(false);
  EXPECT_EQ(doc->XML(), source) << "read and not changed: the text stays as it was";

  doc->SetActive(true);
  // A change makes closing write the tree back to XML(), where the untouched document above kept
  // its source text.
  doc->DocumentElement()->AddChild("Month")->SetText("4");
  doc->SetActive(false);
  EXPECT_NE(doc->XML().find("<Month>4</Month>"), std::string::npos);

  doc->ClearXML();
  doc->SetActive(true);
  EXPECT_EQ(doc->DocumentElement(), nullptr) << "an empty text gives a document without element";
}

TEST(XMLDocument, SettingTextKeepsOtherNodesUsable) {
  auto doc = NewDocument();
  doc->LoadFromXML("<R><A><B>x</B></A><C/></R>");
  TXMLNode* a = doc->DocumentElement()->ChildNodes()->FindNode("A");
  TXMLNode* c = doc->DocumentElement()->ChildNodes()->FindNode("C");
  // c was fetched before a lost its child B, and has to stay valid after that.
  a->SetText("plain");
  c->SetText("still here");
  EXPECT_EQ(doc->DocumentElement()->Text(), "plainstill here");
  EXPECT_FALSE(a->ChildNodes()->Count());
}

// Children by index, in any order, as elements are added and after they were all replaced.
TEST(XMLDocument, ChildNodesByIndexFollowTheTree) {
  auto doc = NewDocument();
  doc->LoadFromXML("<R><A>0</A><!-- note --><B>1</B>text<C>2</C></R>");
  // One list object serves the whole test and has to follow the tree. It counts elements only: the
  // comment and the bare text are passed over, so C has index 2.
  TXMLNodeList* list = doc->DocumentElement()->ChildNodes();
  auto texts = [&](std::initializer_list<int> order) {
    AnsiString s;
    for (int i : order) s += list->Nodes(i)->Text();
    return s;
  };
  EXPECT_EQ(texts({0, 1, 2, 2, 1, 0, 2}), "0122102");
  doc->DocumentElement()->AddChild("D")->SetText("3");
  EXPECT_EQ(texts({2, 3, 0, 3}), "2303");
  EXPECT_THROW(list->Nodes(4), EXMLDocError);
  // Replaces all four elements by empty text; E is then the only one, at index 0, and the old
  // index 3 has to throw rather than give a removed node.
  doc->DocumentElement()->SetText("");
  doc->DocumentElement()->AddChild("E")->SetText("e");
  EXPECT_THROW(list->Nodes(3), EXMLDocError) << "the elements found before are gone";
  EXPECT_EQ(texts({0}), "e");
  EXPECT_THROW(list->Nodes(-1), EXMLDocError);
}

struct BadDocument {
  const char* Name;
  std::string Text;
  const char* Reason;  // a part of the message
};

// Opens and closes the same number of elements, so the text is well formed and only its depth can
// get it refused.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

TEST(XMLDocument, RefusesWhatMustNotBeRead) {
  // Each entity repeats the one before it ten times: a has 10 characters, b 100, and so on to f
  // with 1,000,000, so the three uses of f would expand to 3,000,000 characters.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><l>&f;&f;&f;</l>";
  const BadDocument cases[] = {
      {"malformed", "<Voucher><Year>2008</Voucher>", "无法读取"},
      {"not XML", "Year=2008", "无法读取"},
      {"invalid bytes for GB2312", "<?xml version=\"1.0\" encoding=\"GB2312\"?><V>\xff\xff\xff</V>", "无法读取"},
      {"invalid UTF-8", "<V>\xc3\x28</V>", "无法读取"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NOT-AN-ENCODING\"?><V/>", "无法读取"},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE v [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><v>&x;</v>",
       "DOCTYPE"},
      {"external DTD over the network", "<?xml version=\"1.0\"?><!DOCTYPE v SYSTEM \"http://127.0.0.1:9/v.dtd\"><v/>",
       "DOCTYPE"},
      {"entity expansion bomb", laughs, "DOCTYPE"},
      {"deep nesting", Nested(100000), "无法读取"},
      {"50 MB", "<V>" + std::string(50u * 1024u * 1024u, 'x') + "</V>", "太大"},
  };
  for (const BadDocument& c : cases) {
    SCOPED_TRACE(c.Name);
    auto doc = NewDocument();
    try {
      doc->LoadFromXML(c.Text);
      // Reached only if nothing was thrown; the failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << "read";
    } catch (const EXMLDocError& e) {
      // The reason ties each refusal to its cause: a document type, the size, or a failed read.
      EXPECT_NE(e.Message.find(c.Reason), std::string::npos) << e.Message;
    }
    EXPECT_FALSE(doc->Active());
  }
}

TEST(XMLDocument, RefusesBadNamesAndEncodingsWhenBuilding) {
  auto doc = NewDocument();
  EXPECT_THROW(doc->AddChild("Root"), EXMLDocError) << "inactive";
  doc->SetActive(true);
  EXPECT_THROW(doc->SetEncoding("X-NOT-AN-ENCODING"), EXMLDocError);
  TXMLNode* root = doc->AddChild("Root");
  // A document has one root element, so a second AddChild on the document throws. The names below
  // fail for the blank and the leading digit, which XML names do not allow there.
  EXPECT_THROW(doc->AddChild("Second"), EXMLDocError);
  EXPECT_THROW(root->AddChild("a b"), EXMLDocError);
  EXPECT_THROW(root->SetAttribute("1x", "v"), EXMLDocError);
}

TEST(XMLDocument, FilesAreReadAndWrittenAsBytes) {
  auto doc = NewDocument();
  doc->SetActive(true);
  doc->SetEncoding("GBK");
  doc->AddChild("V")->SetText("凭证");
  std::string file = testing::TempDir() + "zel-xmldoc-file.xml";
  doc->SaveToFile(file);
  auto back = NewDocument();
  // No encoding is passed: the reader takes GBK from the declaration in the file.
  back->LoadFromFile(file);
  EXPECT_EQ(back->DocumentElement()->Text(), "凭证");
  remove(file.c_str());
  EXPECT_THROW(back->LoadFromFile(file), EXMLDocError);
}

}  // namespace
