/*
 * Wraps a libxml2 tree in objects that callers can hold, and converts it from and to text. The
 * document is either inactive, holding only its text in FXML, or active, with a tree in FDoc that
 * SetActive parses or creates. Node wrappers are made on demand by Wrap and owned by the document
 * in FNodes, keyed by the address of the libxml2 node, so a wrapper has to be forgotten before its
 * node is freed. Failures surface as EXMLDocError.
 */
#include "XMLDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

xmlDocPtr AsDoc(void* p) { return static_cast<xmlDocPtr>(p); }
xmlNodePtr AsNode(void* p) { return static_cast<xmlNodePtr>(p); }
const xmlChar* X(const AnsiString& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Takes a string that libxml2 allocated.
AnsiString Take(xmlChar* s) {
  // Null means there was nothing to return, such as a missing attribute, and becomes an empty
  // string.
  if (!s) return AnsiString();
  AnsiString r(reinterpret_cast<const char*>(s));
  xmlFree(s);
  return r;
}

// A document type declaration stops the reading at once: entity definitions, external subsets and
// the expansion bombs built from them never reach the tree.
thread_local bool tDocumentTypeSeen = false;

// Installed as a SAX callback, whose context argument is the parser context. The flag lets Parse
// tell this deliberate stop from an ordinary syntax error.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  tDocumentTypeSeen = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// The encoders report through libxml2's generic handler; the reason reaches the caller through the
// parser context instead.
void Quiet(void*, const char*, ...) {}

AnsiString ParseErrorText(xmlParserCtxtPtr ctxt) {
  const xmlError* error = xmlCtxtGetLastError(ctxt);
  if (!error || !error->message) return "XML 文档无法读取";
  AnsiString message(error->message);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  // The parser's words may quote the document (a tag name of any length): cut as outside text.
  return "XML 文档无法读取 (第 " + AnsiString(error->line) + " 行): " + CutForMessage(message);
}

// Returns a tree that the caller must free with xmlFreeDoc, or throws after releasing everything
// it made.
xmlDocPtr Parse(const AnsiString& text, size_t maxSize) {
  if (text.size() > maxSize)
    throw EXMLDocError("XML 文档太大: " + AnsiString(static_cast<long long>(text.size())) + " 字节, 最多 " +
                       AnsiString(static_cast<long long>(maxSize)) + " 字节");
  // libxml2 takes the length as an int, so this bound must hold before the cast below, however
  // large maxSize is.
  if (text.size() > static_cast<size_t>(INT32_MAX)) throw EXMLDocError("XML 文档太大");
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw EXMLDocError("XML 解析器无法建立");
  ctxt->sax->internalSubset = RefuseDocumentType;
  ctxt->sax->externalSubset = RefuseDocumentType;
  tDocumentTypeSeen = false;
  xmlSetGenericErrorFunc(nullptr, Quiet);
  // No network, no external entity or DTD loading (neither DTDLOAD nor NOENT is set), no messages
  // on the terminal (the error is kept in the context), CDATA read as text.
  const int options =
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr, options);
  const bool documentType = tDocumentTypeSeen;
  AnsiString error;
  // Tested first because a stopped parser also leaves an unusable document, and the general
  // message would hide the real reason.
  if (documentType) {
    error = "XML 文档含有文档类型声明 (DOCTYPE), 不予读取";
  } else if (!doc || !ctxt->wellFormed) {
    // The error record belongs to the context, so its text has to be copied out before the context
    // is freed.
    error = ParseErrorText(ctxt);
  }
  xmlFreeParserCtxt(ctxt);
  if (!error.empty()) {
    if (doc) xmlFreeDoc(doc);
    throw EXMLDocError(error);
  }
  return doc;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

int TXMLNodeList::Count() const {
  int n = 0;
  for (xmlNodePtr child = AsNode(FOwner->FNode)->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) ++n;
  return n;
}

// Counts elements only, skipping text and comments. The last hit is remembered, so a loop over
// rising indexes stays linear: after Nodes(4), Nodes(5) resumes at element 4, while Nodes(2)
// starts again at the first child. A negative or too large index matches nothing and ends in the
// exception.
TXMLNode* TXMLNodeList::Nodes(int index) const {
  // Children are only ever appended or all replaced, so the element last found keeps its index.
  int i = 0;
  xmlNodePtr child = AsNode(FOwner->FNode)->children;
  if (FLastNode && index >= FLastIndex) {
    i = FLastIndex;
    child = AsNode(FLastNode);
  }
  for (; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (i == index) {
      FLastNode = child;
      FLastIndex = i;
      return FOwner->FDocument->Wrap(child);
    }
    ++i;
  }
  throw EXMLDocError("XML 节点序号超出范围: " + AnsiString(index));
}

TXMLNode* TXMLNodeList::FindNode(const AnsiString& name) const {
  for (xmlNodePtr child = AsNode(FOwner->FNode)->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, X(name)) == 0) return FOwner->FDocument->Wrap(child);
  return nullptr;
}

AnsiString TXMLNode::NodeName() const { return AnsiString(reinterpret_cast<const char*>(AsNode(FNode)->name)); }

AnsiString TXMLNode::Text() const { return Take(xmlNodeGetContent(AsNode(FNode))); }

void TXMLNode::SetText(const AnsiString& text) {
  xmlNodePtr node = AsNode(FNode);
  // The child elements go, and with them their wrappers.
  FChildren.Forget();
  for (xmlNodePtr child = node->children; child;) {
    // The sibling link is read before the node is unlinked and freed. FDocument->Forget has to
    // come before xmlFreeNode because it walks the node's children.
    xmlNodePtr next = child->next;
    xmlUnlinkNode(child);
    FDocument->Forget(child);
    xmlFreeNode(child);
    child = next;
  }
  if (!text.empty()) {
    // A raw text node takes the characters literally; & and < are escaped when the tree is written
    // out. Empty text adds no node, which leaves HasChildNodes false.
    xmlNodePtr textNode = xmlNewDocTextLen(node->doc, X(text), static_cast<int>(text.size()));
    if (!textNode || !xmlAddChild(node, textNode)) throw EXMLDocError("XML 文本无法写入");
  }
  FDocument->Changed();
}

// A missing attribute and an empty one both give an empty string; HasAttribute tells them apart.
AnsiString TXMLNode::Attributes(const AnsiString& name) const { return Take(xmlGetProp(AsNode(FNode), X(name))); }

bool TXMLNode::HasAttribute(const AnsiString& name) const { return xmlHasProp(AsNode(FNode), X(name)) != nullptr; }

void TXMLNode::SetAttribute(const AnsiString& name, const AnsiString& value) {
  // xmlValidateName returns 0 for a valid name. xmlSetProp does not check this itself, and a name
  // with a space, for instance, would produce output that cannot be parsed again.
  if (xmlValidateName(X(name), 0) != 0) throw EXMLDocError("不是有效的 XML 属性名: " + name);
  if (!xmlSetProp(AsNode(FNode), X(name), X(value))) throw EXMLDocError("XML 属性无法写入: " + name);
  FDocument->Changed();
}

TXMLNode* TXMLNode::AddChild(const AnsiString& name) {
  if (xmlValidateName(X(name), 0) != 0) throw EXMLDocError("不是有效的 XML 元素名: " + name);
  xmlNodePtr child = xmlNewDocNode(AsNode(FNode)->doc, nullptr, X(name), nullptr);
  if (!child || !xmlAddChild(AsNode(FNode), child)) throw EXMLDocError("XML 元素无法加入: " + name);
  FDocument->Changed();
  return FDocument->Wrap(child);
}

AnsiString TXMLNode::XML() const {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) throw EXMLDocError("XML 元素无法输出");
  int size = xmlNodeDump(buffer, AsNode(FNode)->doc, AsNode(FNode), 0, 0);
  AnsiString text = size < 0 ? AnsiString() : AnsiString(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
  xmlBufferFree(buffer);
  // Thrown only now so that the buffer is released on the failing path too.
  if (size < 0) throw EXMLDocError("XML 元素无法输出");
  return text;
}

bool TXMLNode::HasChildNodes() const { return AsNode(FNode)->children != nullptr; }

// ---------------------------------------------------------------------------------------------
// The document

TXMLDocument::TXMLDocument(TComponent* AOwner) : TComponent(AOwner) {}

TXMLDocument::~TXMLDocument() { Drop(); }

void TXMLDocument::Drop() {
  // Wrappers go before the tree, since they point into it. Every TXMLNode pointer handed out
  // earlier is invalid afterwards.
  FNodes.clear();
  if (FDoc) xmlFreeDoc(AsDoc(FDoc));
  FDoc = nullptr;
}

// Drops the wrappers of a whole subtree. A leftover entry would be returned by Wrap for a new node
// that happened to be allocated at the same address.
void TXMLDocument::Forget(void* node) {
  for (xmlNodePtr child = AsNode(node)->children; child; child = child->next) Forget(child);
  FNodes.erase(node);
}

// One wrapper per node: asking again for the same node returns the same pointer until Forget or
// Drop removes it.
TXMLNode* TXMLDocument::Wrap(void* node) {
  auto& slot = FNodes[node];
  if (!slot) slot.reset(new TXMLNode(this, node));
  return slot.get();
}

void TXMLDocument::RequireActive() const {
  if (!FDoc) throw EXMLDocError("XML 文档未激活");
}

void TXMLDocument::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    // Empty text starts a new document without a root element. If Parse throws, FDoc stays null,
    // so the document remains inactive and keeps its text.
    FDoc = FXML.empty() ? xmlNewDoc(X("1.0")) : Parse(FXML, MaxInputSize);
    if (!FDoc) throw EXMLDocError("XML 文档无法建立");
    FChanged = false;
  } else {
    // An unchanged document keeps its text exactly as it was given, without reformatting. The tree
    // must be written out before Drop frees it; if that throws, the document stays active with its
    // changes.
    if (FChanged) FXML = XML();
    Drop();
  }
}

AnsiString TXMLDocument::XML() const {
  if (!FDoc) return FXML;
  xmlDocPtr doc = AsDoc(FDoc);
  xmlChar* memory = nullptr;
  int size = 0;
  const char* encoding = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  xmlSetGenericErrorFunc(nullptr, Quiet);
  // The last argument asks for indentation, which works on parsed input because XML_PARSE_NOBLANKS
  // removed the blank nodes between elements.
  xmlDocDumpFormatMemoryEnc(doc, &memory, &size, encoding, 1);
  if (!memory) throw EXMLDocError("XML 文档无法按编码 " + AnsiString(encoding) + " 输出");
  // Built with the explicit size because encodings such as UTF-16 put zero bytes inside the
  // output.
  AnsiString text(reinterpret_cast<const char*>(memory), static_cast<size_t>(size));
  xmlFree(memory);
  return text;
}

void TXMLDocument::SetXML(const AnsiString& text) {
  // Discards the current tree, including unsaved changes, and leaves the document inactive until
  // SetActive(true).
  Drop();
  FXML = text;
  FChanged = false;
}

void TXMLDocument::LoadFromXML(const AnsiString& text) {
  SetXML(text);
  SetActive(true);
}

void TXMLDocument::LoadFromFile(const AnsiString& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EXMLDocError("文件无法打开: " + fileName);
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) throw EXMLDocError("文件无法读取: " + fileName);
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<unsigned long long>(size) > MaxInputSize)
    throw EXMLDocError("XML 文档太大: " + fileName + " 有 " + AnsiString(static_cast<long long>(size)) +
                       " 字节, 最多 " + AnsiString(static_cast<long long>(MaxInputSize)) + " 字节");
  in.seekg(0, std::ios::beg);
  AnsiString text(static_cast<size_t>(size), '\0');
  if (!in.read(text.data(), size)) throw EXMLDocError("文件无法读取: " + fileName);
  LoadFromXML(text);
}

void TXMLDocument::SaveToFile(const AnsiString& fileName) const {
  // Produced before the file is opened, because trunc empties an existing file; a failing
  // conversion thus leaves the old contents in place.
  AnsiString text = XML();
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
    throw EXMLDocError("文件无法写入: " + fileName);
}

AnsiString TXMLDocument::Version() const {
  if (!FDoc || !AsDoc(FDoc)->version) return AnsiString();
  return AnsiString(reinterpret_cast<const char*>(AsDoc(FDoc)->version));
}

void TXMLDocument::SetVersion(const AnsiString& version) {
  RequireActive();
  xmlDocPtr doc = AsDoc(FDoc);
  // The document owns this string and xmlFreeDoc releases it, so both the old and the new one must
  // come from libxml2's allocator.
  if (doc->version) xmlFree(const_cast<xmlChar*>(doc->version));
  doc->version = xmlStrdup(X(version));
  Changed();
}

AnsiString TXMLDocument::Encoding() const {
  if (!FDoc || !AsDoc(FDoc)->encoding) return AnsiString();
  return AnsiString(reinterpret_cast<const char*>(AsDoc(FDoc)->encoding));
}

void TXMLDocument::SetEncoding(const AnsiString& encoding) {
  RequireActive();
  // Looked up only to reject an unknown name here rather than at output. The tree itself stays
  // UTF-8 in memory; the encoding takes effect when XML() writes it.
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.c_str());
  if (!handler) throw EXMLDocError("未知的编码: " + encoding);
  xmlCharEncCloseFunc(handler);
  xmlDocPtr doc = AsDoc(FDoc);
  if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
  doc->encoding = xmlStrdup(X(encoding));
  Changed();
}

TXMLNode* TXMLDocument::DocumentElement() {
  if (!FDoc) return nullptr;
  xmlNodePtr root = xmlDocGetRootElement(AsDoc(FDoc));
  return root ? Wrap(root) : nullptr;
}

TXMLNode* TXMLDocument::AddChild(const AnsiString& name) {
  RequireActive();
  // xmlDocSetRootElement would silently replace an existing root, so a second one is refused
  // first.
  if (xmlDocGetRootElement(AsDoc(FDoc))) throw EXMLDocError("XML 文档已经有根元素");
  if (xmlValidateName(X(name), 0) != 0) throw EXMLDocError("不是有效的 XML 元素名: " + name);
  xmlNodePtr root = xmlNewDocNode(AsDoc(FDoc), nullptr, X(name), nullptr);
  if (!root) throw EXMLDocError("XML 元素无法加入: " + name);
  xmlDocSetRootElement(AsDoc(FDoc), root);
  Changed();
  return Wrap(root);
}
