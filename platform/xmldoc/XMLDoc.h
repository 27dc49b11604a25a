#pragma once
// The XML document over libxml2: a document read from text or a file, or built by code, and
// written out again.
//
// Encodings meet at the boundary: the document's bytes (XML(), the files) are in the encoding its
// declaration names (GB2312, GBK, UTF-8 and whatever else libxml2 and iconv know; none declared
// means UTF-8), while every name, text and attribute value handed in or out here is in the system's
// UTF-8. Written out, a character that the declared encoding cannot hold becomes a character
// reference (&#x20AC;), so nothing is lost.
//
// Reading is safe against any input: nothing is fetched from the network or from files named in
// the document, a document with a document type declaration (the home of entity definitions and
// entity expansion bombs) is refused, as are input larger than MaxInputSize, nesting deeper than
// libxml2's limit, bytes invalid in the declared encoding and unknown encodings. Every refusal
// raises EXMLDocError with the reason and leaves the document inactive.
//
// States, as the class library's document has them: an inactive document holds its text only;
// SetActive(true) parses that text (an empty one gives an empty document without a document
// element), SetActive(false) drops the tree and keeps the text (after changes by code, the tree
// written out). Nodes belong to the document and stay valid while it is active.
#include <memory>
#include <unordered_map>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Exceptions.h"
#include "vcl/Component.h"

class TXMLDocument;
class TXMLNode;

class EXMLDocError : public Exception {
 public:
  using Exception::Exception;
};

// The element children of a node, in document order (text, comments and processing instructions
// are not among them).
class TXMLNodeList {
 public:
  int Count() const;
  // Raises EXMLDocError out of range. Walking the list in order costs one step per element.
  TXMLNode* Nodes(int index) const;
  // The first child element of exactly that name; null when there is none.
  TXMLNode* FindNode(const AnsiString& name) const;

 private:
  friend class TXMLNode;
  explicit TXMLNodeList(TXMLNode* owner) : FOwner(owner) {}
  // The children were replaced: the element last found may be gone.
  void Forget() const { FLastNode = nullptr; }
  TXMLNode* FOwner;
  // The element last found and its index, where the next look-up from that index on starts.
  mutable void* FLastNode = nullptr;  // xmlNodePtr
  mutable int FLastIndex = 0;
};

class TXMLNode {
 public:
  AnsiString NodeName() const;
  // The text the element holds (all its text, child elements' text included, as libxml2 gives it).
  AnsiString Text() const;
  // Replaces the element's content with this text, taken literally ("<" and "&" are escaped).
  void SetText(const AnsiString& text);
  // An attribute's value; empty when absent.
  AnsiString Attributes(const AnsiString& name) const;
  bool HasAttribute(const AnsiString& name) const;
  void SetAttribute(const AnsiString& name, const AnsiString& value);
  // A new last child element.
  TXMLNode* AddChild(const AnsiString& name);
  TXMLNodeList* ChildNodes() { return &FChildren; }
  // The element's markup in UTF-8, without a declaration: what a document of its own is made from.
  AnsiString XML() const;
  bool HasChildNodes() const;

  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;

 private:
  friend class TXMLDocument;
  friend class TXMLNodeList;
  TXMLNode(TXMLDocument* document, void* node) : FDocument(document), FNode(node), FChildren(this) {}
  TXMLDocument* FDocument;
  void* FNode;  // xmlNodePtr
  TXMLNodeList FChildren;
};

class TXMLDocument : public TComponent {
 public:
  explicit TXMLDocument(TComponent* AOwner);
  ~TXMLDocument() override;

  // Largest input that is read, in bytes.
  static constexpr size_t DefaultMaxInputSize = 32u * 1024u * 1024u;
  size_t MaxInputSize = DefaultMaxInputSize;

  bool Active() const { return FDoc != nullptr; }
  // Raises EXMLDocError with the reason when the text cannot be read; the document then stays
  // inactive.
  void SetActive(bool active);

  // The document's bytes, in its declared encoding. While active: the tree written out.
  AnsiString XML() const;
  // New text; an active document becomes inactive first (its tree is dropped).
  void SetXML(const AnsiString& text);
  void ClearXML() { SetXML(AnsiString()); }
  // Reads a file's bytes as the text and activates the document. Raises EXMLDocError.
  void LoadFromFile(const AnsiString& fileName);
  // Sets the text and activates the document. Raises EXMLDocError.
  void LoadFromXML(const AnsiString& text);
  // Writes the document's bytes to a file. Raises EXMLDocError.
  void SaveToFile(const AnsiString& fileName) const;

  // The declaration's version and encoding; setting them needs an active document.
  AnsiString Version() const;
  void SetVersion(const AnsiString& version);
  AnsiString Encoding() const;
  void SetEncoding(const AnsiString& encoding);

  // The document element; null when there is none or the document is inactive.
  TXMLNode* DocumentElement();
  // On the document: makes the document element (raises when there is one already).
  TXMLNode* AddChild(const AnsiString& name);

 private:
  friend class TXMLNode;
  friend class TXMLNodeList;
  TXMLNode* Wrap(void* node);
  void RequireActive() const;
  void Changed() { FChanged = true; }
  void Drop();
  // Drops the wrappers of a subtree that is being freed.
  void Forget(void* node);

  void* FDoc = nullptr;  // xmlDocPtr
  AnsiString FXML;
  bool FChanged = false;
  std::unordered_map<void*, std::unique_ptr<TXMLNode>> FNodes;
};
