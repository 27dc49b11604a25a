#pragma once
// What a driver keeps of a transaction that the server or the engine ended while the caller still
// holds it: until the caller ends it, statements fail rather than run one by one outside it, and
// its Commit fails.
#include "rtl/AnsiString.h"
#include "rtl/Exceptions.h"

namespace adodriver {

class LostTransaction {
 public:
  // The transaction ended; `message` reports it.
  void Set(const AnsiString& message) { message_ = message; }
  const AnsiString& Message() const { return message_; }
  // A new transaction or a rollback: the caller has ended the lost one.
  void Clear() { message_.clear(); }
  // A statement in a lost transaction fails with its message.
  void CheckUsable() const {
    if (!message_.IsEmpty()) throw EDatabaseError(message_);
  }
  // The Commit of a lost transaction fails with its message, and that ends it.
  void CheckCommit() {
    if (message_.IsEmpty()) return;
    AnsiString message = message_;
    message_.clear();
    throw EDatabaseError(message);
  }

 private:
  AnsiString message_;
};

}  // namespace adodriver
