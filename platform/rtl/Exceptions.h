#pragma once
// The class library's exception family: every error of the system travels as one of these.
#include <stdexcept>

#include "AnsiString.h"

class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : Message(std::move(message)) {}
  ~Exception() override = default;
  const char* what() const noexcept override { return Message.c_str(); }
  AnsiString Message;
};

// The silent exception: it ends the current operation and is never shown to the user.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
};

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  EDatabaseError(AnsiString message, AnsiString state) : Exception(std::move(message)), State(std::move(state)) {}
  // The kind of failure as a five-character SQLSTATE, where the server tells it (empty otherwise):
  // "23503" a foreign key, "23505" a unique key, "40P01" a deadlock, "40001" a serialisation failure.
  AnsiString State;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Arithmetic faults of money: a result out of range, a division by zero. Both are conversion
// errors to code that catches EConvertError.
class EOverflow : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

class EZeroDivide : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

// A file that could not be opened for reading, or created for writing.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

class EOleError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void Abort();
