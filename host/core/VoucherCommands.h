#pragma once
// Vouchers as XML on the command line, for the other programs of the suite and their operators:
//
//   zelhost export-vouchers YEAR FROM TO [FILE] [--code CODE...]   the voucher list (GB2312)
//   zelhost import-voucher FILE                                    a single voucher or a list
//   zelhost show-voucher FILE                                      the voucher a document makes
//   options of all three: [--inc N] [--user NAME]
//
// Each logs on first (NAME, default the administrator; the password from the terminal or one line
// of standard input), so the user's rights decide, as in the desktop. import-voucher prints one
// line per voucher, its new number or why it was refused, and ends with status 1 when any was
// refused; export-vouchers ends with status 1 when the list could not be written.
#include <iosfwd>

#include "CommandLine.h"
#include "Terminal.h"

namespace zelhost {

bool IsVoucherCommand(const CommandLine& line);

struct VoucherCommandContext {
  std::ostream& Out;
  std::ostream& Err;
  PasswordSource& Passwords;
};

// 0 on success, 1 on a failure or refusal, 2 on a usage error.
int RunVoucherCommand(const CommandLine& line, VoucherCommandContext& context);

}  // namespace zelhost
