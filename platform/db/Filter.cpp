/*
 * Turns filter text into a tree of nodes once, then tests the values of one record after another
 * against it. The parser works one token ahead: Advance puts the next token in FTok, and ParseOr,
 * ParseAnd, ParseNot and ParseComparison call each other from the loosest binding to the tightest,
 * each leaving FTok on the first token it did not use. Field names become indexes while parsing,
 * so the values given to Matches must stand in the order those indexes refer to. Errors in the
 * text surface from Parse as EDatabaseError.
 */
#include "db/Filter.h"

#include <cctype>

#include "db/Values.h"
#include "rtl/Exceptions.h"

struct TFilterExpression::Node {
  enum Kind { And, Or, Not, Compare, IsNull, Constant } kind = Constant;
  // An index of -1 marks a literal, held in the value of the same side; otherwise that value is
  // unused.
  std::unique_ptr<Node> left, right;
  // Compare: operands are a field (index >= 0) or a literal.
  int leftField = -1, rightField = -1;
  Variant leftValue, rightValue;
  AnsiString op;
  bool negate = false;  // IS NOT NULL
};

namespace {

using Node = TFilterExpression::Node;

struct Token {
  enum Kind { End, Name, Number, Text, Op, LParen, RParen } kind = End;
  AnsiString text;
};

class Parser {
 public:
  // Reads the first token at once, as the Parse methods expect FTok to be filled; a bad first
  // token therefore throws from here.
  Parser(const AnsiString& text, const std::function<int(const AnsiString&)>& fieldIndex)
      : FText(text), FFieldIndex(fieldIndex) {
    Advance();
  }

  std::unique_ptr<Node> ParseAll() {
    auto n = ParseOr();
    // ParseOr stops at a token it cannot use. In "A = 1 B" that is B, which would otherwise be
    // dropped silently.
    if (FTok.kind != Token::End) Fail("unexpected '" + FTok.text + "'");
    return n;
  }

 private:
  [[noreturn]] void Fail(const AnsiString& what) const {
    throw EDatabaseError("Filter expression incorrectly formatted: " + what + " in \"" + FText + "\"");
  }

  // A name in brackets is no keyword, so a field called Or can be written as [Or].
  bool IsKeyword(const char* word) const {
    return FTok.kind == Token::Name && !FQuotedName && SameText(FTok.text, word);
  }

  void Advance() {
    FQuotedName = false;
    while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText.At0(FPos)))) ++FPos;
    FTok = Token{};
    if (FPos >= FText.size()) return;
    char c = FText.At0(FPos);
    auto isNameChar = [](char ch) {
      // The casts matter because isalnum is undefined for negative char values. Bytes from 0x80 up
      // count as letters, which lets names in national alphabets stand without brackets.
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || static_cast<unsigned char>(ch) >= 0x80;
    };
    if (c == '(' || c == ')') {
      FTok.kind = c == '(' ? Token::LParen : Token::RParen;
      FTok.text = AnsiString(c);
      ++FPos;
    } else if (c == '\'') {
      AnsiString s;
      ++FPos;
      for (;;) {
        if (FPos >= FText.size()) Fail("unterminated string");
        char ch = FText.At0(FPos++);
        if (ch == '\'') {
          // A doubled quote is one quote of the text and the string goes on: 'it''s' gives it's. A
          // single quote ends it.
          if (FPos < FText.size() && FText.At0(FPos) == '\'') {
            s += '\'';
            ++FPos;
            continue;
          }
          break;
        }
        s += ch;
      }
      FTok.kind = Token::Text;
      FTok.text = s;
    } else if (c == '[') {
      // The name runs to the first ']', so it may hold spaces and signs but not that bracket.
      size_t close = FText.find(']', FPos);
      if (close == std::string::npos) Fail("unterminated field name");
      FTok.kind = Token::Name;
      FTok.text = FText.substr(FPos + 1, close - FPos - 1);
      FQuotedName = true;
      FPos = close + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               ((c == '-' || c == '+' || c == '.') && FPos + 1 < FText.size() &&
                (std::isdigit(static_cast<unsigned char>(FText.At0(FPos + 1))) || FText.At0(FPos + 1) == '.'))) {
      // The first character is taken unchecked because it may be a sign, which the loop does not
      // accept: -0.5 becomes one token.
      size_t start = FPos++;
      while (FPos < FText.size() &&
             (std::isdigit(static_cast<unsigned char>(FText.At0(FPos))) || FText.At0(FPos) == '.'))
        ++FPos;
      FTok.kind = Token::Number;
      FTok.text = FText.substr(start, FPos - start);
    } else if (isNameChar(c)) {
      size_t start = FPos;
      while (FPos < FText.size() && isNameChar(FText.At0(FPos))) ++FPos;
      // Digits were tried before names, so a field name that starts with a digit needs brackets.
      FTok.kind = Token::Name;
      FTok.text = FText.substr(start, FPos - start);
    } else if (c == '<' || c == '>' || c == '=') {
      size_t start = FPos++;
      if (FPos < FText.size() && (FText.At0(FPos) == '=' || (c == '<' && FText.At0(FPos) == '>'))) ++FPos;
      FTok.kind = Token::Op;
      FTok.text = FText.substr(start, FPos - start);
    } else {
      Fail("unexpected '" + AnsiString(c) + "'");
    }
  }

  // Operators of one level group from the left: A OR B OR C becomes (A OR B) OR C. As the operands
  // come from ParseAnd, A OR B AND C is read as A OR (B AND C).
  std::unique_ptr<Node> ParseOr() {
    auto left = ParseAnd();
    while (IsKeyword("OR")) {
      Advance();
      auto n = std::make_unique<Node>();
      n->kind = Node::Or;
      n->left = std::move(left);
      n->right = ParseAnd();
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto left = ParseNot();
    while (IsKeyword("AND")) {
      Advance();
      auto n = std::make_unique<Node>();
      n->kind = Node::And;
      n->left = std::move(left);
      n->right = ParseNot();
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Node> ParseNot() {
    if (IsKeyword("NOT")) {
      Advance();
      auto n = std::make_unique<Node>();
      n->kind = Node::Not;
      // Calls itself rather than ParseOr, so NOT covers just the next condition: NOT A = 1 AND B =
      // 2 means (NOT A = 1) AND B = 2. Repeated NOTs nest.
      n->left = ParseNot();
      return n;
    }
    if (FTok.kind == Token::LParen) {
      Advance();
      // Parentheses start again at the loosest level. They need no node, since the shape of the
      // tree keeps the grouping.
      auto n = ParseOr();
      if (FTok.kind != Token::RParen) Fail("')' expected");
      Advance();
      return n;
    }
    return ParseComparison();
  }

  // One operand: a field (its index) or a literal.
  void ParseOperand(int& field, Variant& value) {
    // Set before the switch, so that the literal cases leave the operand marked as a literal.
    field = -1;
    switch (FTok.kind) {
      case Token::Text: value = FTok.text; break;
      case Token::Number: {
        // The literal takes the most exact type that fits: 3 is an integer, 0.5 is money, and a
        // number with a point that money cannot take is a double.
        Variant text(FTok.text);
        Currency c;
        if (FTok.text.find('.') == std::string::npos)
          value = text.AsInt64();
        else if (Currency::TryParse(FTok.text, c))
          value = c;
        else
          value = text.AsDouble();
        break;
      }
      case Token::Name:
        if (!FQuotedName && SameText(FTok.text, "NULL")) {
          value = Variant::Null();
        } else if (!FQuotedName && (SameText(FTok.text, "TRUE") || SameText(FTok.text, "FALSE"))) {
          value = SameText(FTok.text, "TRUE");
        } else {
          // Resolved here and not in Evaluate, so an unknown field fails when the filter is set up
          // instead of on some record.
          field = FFieldIndex(FTok.text);
          if (field < 0) throw EDatabaseError("Field '" + FTok.text + "' not found");
        }
        break;
      default: Fail("operand expected");
    }
    Advance();
  }

  std::unique_ptr<Node> ParseComparison() {
    auto n = std::make_unique<Node>();
    ParseOperand(n->leftField, n->leftValue);
    if (IsKeyword("IS")) {
      Advance();
      n->kind = Node::IsNull;
      if (IsKeyword("NOT")) {
        n->negate = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail("NULL expected");
      Advance();
      return n;
    }
    if (FTok.kind != Token::Op) Fail("comparison operator expected");
    n->op = FTok.text;
    Advance();
    n->kind = Node::Compare;
    ParseOperand(n->rightField, n->rightValue);
    // "X = NULL" and "X <> NULL" read as the null tests.
    if (n->rightField < 0 && n->rightValue.IsNull() && (n->op == "=" || n->op == "<>")) {
      // Without this the test would be false for each record, since Evaluate answers false to a
      // comparison with a blank operand.
      n->kind = Node::IsNull;
      n->negate = n->op == "<>";
    }
    return n;
  }

  AnsiString FText;
  // A reference, not a copy: the function must outlive the parser. Parse ensures this by keeping
  // the parser local.
  const std::function<int(const AnsiString&)>& FFieldIndex;
  size_t FPos = 0;
  Token FTok;
  bool FQuotedName = false;
};

// Returns a reference to avoid copying values per record; it holds as long as the node and the
// values do. A field index beyond the values throws std::out_of_range.
const Variant& Operand(int field, const Variant& literal, const std::vector<Variant>& values) {
  return field >= 0 ? values.at(static_cast<size_t>(field)) : literal;
}

bool Evaluate(const Node& n, const std::vector<Variant>& values) {
  switch (n.kind) {
    case Node::And: return Evaluate(*n.left, values) && Evaluate(*n.right, values);
    case Node::Or: return Evaluate(*n.left, values) || Evaluate(*n.right, values);
    // Logic has two states, not SQL's three: with a blank X, X = 3 is false and so NOT X = 3 is
    // true.
    case Node::Not: return !Evaluate(*n.left, values);
    // The != flips the answer when negate is set: a blank value under IS NOT NULL gives true !=
    // true, which is false.
    case Node::IsNull: return Operand(n.leftField, n.leftValue, values).IsBlank() != n.negate;
    case Node::Compare: {
      const Variant& a = Operand(n.leftField, n.leftValue, values);
      const Variant& b = Operand(n.rightField, n.rightValue, values);
      if (a.IsBlank() || b.IsBlank()) return false;
      // One three-way result serves the operators, so filters agree with the order indexes sort
      // by.
      int c = CompareValues(a, b);
      if (n.op == "=") return c == 0;
      if (n.op == "<>") return c != 0;
      if (n.op == "<") return c < 0;
      if (n.op == ">") return c > 0;
      if (n.op == "<=") return c <= 0;
      return c >= 0;
    }
    case Node::Constant: return true;
  }
  return true;
}

}  // namespace

// Defined here because deleting FRoot needs the complete Node, which the header just declares.
TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const AnsiString& text,
                                                            const std::function<int(const AnsiString&)>& fieldIndex) {
  // make_unique cannot reach the private constructor, hence the plain new.
  std::unique_ptr<TFilterExpression> e(new TFilterExpression());
  if (text.Trim().IsEmpty()) {
    // A new node is a Constant, which Evaluate answers with true, so a blank filter accepts all
    // records. The parser would reject such text for want of an operand.
    e->FRoot = std::make_unique<Node>();
    return e;
  }
  Parser p(text, fieldIndex);
  e->FRoot = p.ParseAll();
  return e;
}

bool TFilterExpression::Matches(const std::vector<Variant>& values) const { return Evaluate(*FRoot, values); }
