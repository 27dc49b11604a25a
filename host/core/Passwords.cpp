#include "Passwords.h"

#include <sodium.h>

#include "rtl/Exceptions.h"

namespace zelhost {

namespace {

void InitSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Exception("The password library could not be started");
}

// Interactive cost: about a tenth of a second and 64 MiB a logon on an ordinary machine.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

}  // namespace

AnsiString HashPassword(const AnsiString& password) {
  InitSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), OpsLimit, MemLimit) != 0)
    throw Exception("The password could not be hashed (out of memory)");
  return AnsiString(out);
}

bool VerifyPassword(const AnsiString& hash, const AnsiString& password) {
  InitSodium();
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordNeedsRehash(const AnsiString& hash) {
  InitSodium();
  return crypto_pwhash_str_needs_rehash(hash.c_str(), OpsLimit, MemLimit) != 0;
}

AnsiString PasswordProblem(const AnsiString& password) {
  // Count characters, not bytes, so a Chinese password is not cut short by its encoding.
  int characters = 0;
  for (unsigned char c : password)
    if ((c & 0xC0) != 0x80) ++characters;
  if (characters < MinimumPasswordLength) return "口令至少需要 " + IntToStr(MinimumPasswordLength) + " 个字符";
  for (unsigned char c : password)
    if (c < 0x20 || c == 0x7F) return "口令不能包含控制字符";
  return AnsiString();
}

void WipeSecret(AnsiString& secret) {
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace zelhost
