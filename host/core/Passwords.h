#pragma once
// Passwords are kept only as salted, deliberately slow hashes (Argon2id through libsodium), so a
// copy of the database does not give the passwords away.
#include "rtl/AnsiString.h"

namespace zelhost {

// The shortest password a user may be given.
constexpr int MinimumPasswordLength = 8;

// The hash text to store: algorithm, cost, salt and digest in one printable string.
// Throws Exception when the hash cannot be made (out of memory).
AnsiString HashPassword(const AnsiString& password);
// True when `password` is the one `hash` was made from. A malformed hash never matches.
bool VerifyPassword(const AnsiString& hash, const AnsiString& password);
// True when `hash` was made with a lower cost than the current one and should be made again.
bool PasswordNeedsRehash(const AnsiString& hash);
// Why a new password is refused, or an empty text when it is acceptable.
AnsiString PasswordProblem(const AnsiString& password);
// Overwrites a secret's bytes, so no copy of it lingers in freed memory.
void WipeSecret(AnsiString& secret);

}  // namespace zelhost
