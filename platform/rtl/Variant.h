#pragma once
// The class library's Variant: empty, null, numbers, money, text, booleans, dates and late-bound
// automation objects.
#include <memory>
#include <variant>
#include <vector>

#include "AnsiString.h"
#include "Currency.h"
#include "DateTime.h"

enum : unsigned short {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varBoolean = 0x000B,
  varInt64 = 0x0014,
  varString = 0x0100,
};

class Variant;

// An object reached by member name (automation). Implementations live with the servers they stand
// in for (the spreadsheet application); a Variant holds them by shared ownership.
class TAutomationObject {
 public:
  virtual ~TAutomationObject() = default;
  virtual Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) = 0;
  virtual void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) = 0;
  virtual Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) = 0;
};

class Variant {
 public:
  struct NullTag {};
  using Dispatch = std::shared_ptr<TAutomationObject>;

  Variant() = default;
  Variant(int v) : Value(static_cast<long long>(v)) {}
  Variant(long v) : Value(static_cast<long long>(v)) {}
  Variant(long long v) : Value(v) {}
  Variant(unsigned v) : Value(static_cast<long long>(v)) {}
  Variant(double v) : Value(v) {}
  Variant(Currency v) : Value(v) {}
  Variant(bool v) : Value(v) {}
  Variant(TDateTime v) : Value(v) {}
  Variant(const AnsiString& v) : Value(v) {}
  Variant(AnsiString&& v) : Value(std::move(v)) {}
  Variant(const char* v) : Value(AnsiString(v)) {}
  Variant(const std::string& v) : Value(AnsiString(v)) {}
  Variant(Dispatch v) : Value(std::move(v)) {}
  static Variant Null() {
    Variant v;
    v.Value = NullTag{};
    return v;
  }

  unsigned short Type() const;
  bool IsEmpty() const { return Value.index() == 0; }
  bool IsNull() const { return Value.index() == 1; }
  // Empty or null.
  bool IsBlank() const { return Value.index() <= 1; }

  // Conversions as the class library performs them; NULL and empty read as 0, '' and false.
  // A text that is not a number throws EConvertError.
  long long AsInt64() const;
  int AsInteger() const { return static_cast<int>(AsInt64()); }
  double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBool() const;
  TDateTime AsDateTime() const;
  AnsiString AsString() const;
  Dispatch AsDispatch() const;  // null when the value holds no automation object

  // Late binding: member names and arguments, as the automation servers take them.
  template <class... A>
  Variant OlePropertyGet(const AnsiString& name, A&&... args) const {
    return Target()->GetProperty(name, {Variant(std::forward<A>(args))...});
  }
  template <class... A>
  void OlePropertySet(const AnsiString& name, A&&... argsThenValue) const {
    std::vector<Variant> all{Variant(std::forward<A>(argsThenValue))...};
    Variant value = all.back();
    all.pop_back();
    Target()->SetProperty(name, all, value);
  }
  template <class... A>
  Variant OleFunction(const AnsiString& name, A&&... args) const {
    return Target()->Invoke(name, {Variant(std::forward<A>(args))...});
  }
  template <class... A>
  void OleProcedure(const AnsiString& name, A&&... args) const {
    Target()->Invoke(name, {Variant(std::forward<A>(args))...});
  }

  // Same type and value; numbers of different types compare by value.
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

  std::variant<std::monostate, NullTag, long long, double, Currency, bool, TDateTime, AnsiString, Dispatch> Value;

 private:
  TAutomationObject* Target() const;  // throws EOleError when not an automation object
};

inline unsigned short VarType(const Variant& v) { return v.Type(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
Variant VarAsType(const Variant& v, unsigned short type);
