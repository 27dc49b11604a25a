#pragma once
// How a command writes: all its statements in one transaction on the screen's own connection. The
// transaction commits when the command's work returns; when the work (or the commit) fails, it
// rolls back quietly and the screen is given the reason to show, so nothing is ever half stored.
#include <functional>

#include "ado/ADODB.h"

// Ends a write that the command's own checks refuse, with the reason the user is told. Not an
// exception of the class library, so no handler of a data-layer failure on the way catches it.
struct TWriteRefused {
  AnsiString Reason;
};

// What ended a transaction that did not commit.
struct TWriteFailure {
  // Raised by the command's own checks (`TWriteRefused`); otherwise a failure of the data layer.
  bool Refused = false;
  // The refusal's reason, or the failure's message.
  AnsiString Text;
  // The server's SQLSTATE of a database error, where it told one.
  AnsiString State;
};

struct TTransactionRules {
  // The sentence the screen shows for a failure (the failure's own text when none is given). Asked
  // before the roll-back, so it may still read inside the transaction (to name what the server
  // refused).
  std::function<AnsiString(const TWriteFailure&)> Reason;
  // Puts back what the failed attempt changed on the screen; runs after each roll-back.
  std::function<void()> Undo;
  // The server may end one of two writers that wait for each other's rows: nothing was shown yet,
  // so the one it chose runs once more.
  bool RetryOnDeadlock = false;
};

// Whether the server ended the transaction to free another writer (a deadlock, or a serialisation
// failure).
bool EndedForAnotherWriter(const TWriteFailure& failure);

// The sentence for a transaction that the server ended for another writer.
AnsiString AnotherWriterReason(const TWriteFailure& failure);

// Runs `write` in one transaction on `connection` (opened when it is closed) and answers whether it
// committed; otherwise `reason` holds what `rules.Reason` made of the failure. A transaction that
// cannot begin raises, and so does a failure that is no exception of the data layer.
bool RunInTransaction(TADOConnection* connection, const std::function<void()>& write, const TTransactionRules& rules,
                      AnsiString& reason);
