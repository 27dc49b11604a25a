#pragma once
// Filter expressions of data sets: comparisons of a field with a literal or another field
// ("Page_No = 3", "Item = '1001'", "Amount >= 0.5"), joined by AND, OR and NOT, with parentheses;
// operators = <> < > <= >=, and IS [NOT] NULL. Field names may stand in [brackets]; strings are in
// single quotes with '' for a quote. Text compares by bytes; a comparison with a NULL value is false.
#include <functional>
#include <memory>
#include <vector>

#include "rtl/AnsiString.h"
#include "rtl/Variant.h"

class TFilterExpression {
 public:
  struct Node;
  // Field names resolve through `fieldIndex` (-1: unknown). Throws EDatabaseError for a syntax error
  // or an unknown field.
  static std::unique_ptr<TFilterExpression> Parse(const AnsiString& text,
                                                  const std::function<int(const AnsiString&)>& fieldIndex);
  ~TFilterExpression();
  bool Matches(const std::vector<Variant>& values) const;

 private:
  TFilterExpression() = default;
  std::unique_ptr<Node> FRoot;
};
