#pragma once
// Small sets over an enumeration (the class library's set types: TShiftState, TFontStyles ...),
// written as `TShiftState() << ssShift` or `{ssShift, ssCtrl}` and tested with Contains.
#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) Bits |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (Bits & Bit(e)) != 0; }
  constexpr bool Empty() const { return Bits == 0; }
  constexpr TSet& operator<<(E e) {
    Bits |= Bit(e);
    return *this;
  }
  constexpr TSet& operator>>(E e) {
    Bits &= ~Bit(e);
    return *this;
  }
  constexpr TSet operator+(TSet other) const { return FromBits(Bits | other.Bits); }
  constexpr TSet operator*(TSet other) const { return FromBits(Bits & other.Bits); }
  constexpr TSet operator-(TSet other) const { return FromBits(Bits & ~other.Bits); }
  constexpr bool operator==(const TSet&) const = default;

  std::uint64_t Bits = 0;

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.Bits = bits;
    return s;
  }
};
