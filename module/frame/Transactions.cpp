#include "frame/Transactions.h"

#include "rtl/Exceptions.h"

bool EndedForAnotherWriter(const TWriteFailure& failure) {
  return failure.State == "40P01" || failure.State == "40001";
}

AnsiString AnotherWriterReason(const TWriteFailure& failure) {
  return "与其他用户的操作互相等待, 数据库服务器取消了本次操作, 请再试一次 (" + failure.Text + ")";
}

namespace {

// A lost connection has no transaction left to undo, so nothing is raised.
void RollbackQuietly(TADOConnection* connection) {
  try {
    connection->RollbackTrans();
  } catch (...) {
    // The server has already ended the transaction (a lost connection).
  }
}

}  // namespace

bool RunInTransaction(TADOConnection* connection, const std::function<void()>& write, const TTransactionRules& rules,
                      AnsiString& reason) {
  connection->Open();
  for (int attempt = 0;; ++attempt) {
    reason = AnsiString();
    connection->BeginTrans();
    TWriteFailure failure;
    try {
      write();
      connection->CommitTrans();
      return true;
    } catch (const TWriteRefused& refused) {
      failure.Refused = true;
      failure.Text = refused.Reason;
    } catch (const EDatabaseError& e) {
      failure.Text = e.Message;
      failure.State = e.State;
    } catch (const Exception& e) {
      // The data layer's text: the server's message, never a password.
      failure.Text = e.Message;
    } catch (const std::exception& e) {
      failure.Text = e.what();
    }
    const bool again = rules.RetryOnDeadlock && attempt == 0 && EndedForAnotherWriter(failure);
    if (!again) reason = rules.Reason ? rules.Reason(failure) : failure.Text;
    RollbackQuietly(connection);
    if (rules.Undo) rules.Undo();
    if (!again) return false;
  }
}
