#include "Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>

#include "Passwords.h"
#include "rtl/Exceptions.h"

namespace zelhost {

namespace {

// Switches echo off for its lifetime and restores the terminal however the read ends.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &Saved) == 0) {
      termios quiet = Saved;
      quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
      quiet.c_lflag |= ECHONL;
      Active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
  }
  ~EchoOff() {
    if (Active) tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios Saved{};
  bool Active = false;
};

}  // namespace

AnsiString TerminalPasswordSource::ReadLine(const AnsiString& prompt, bool hidden) {
  Prompts << prompt << std::flush;
  std::string line;
  bool got;
  {
    std::optional<EchoOff> off;
    if (hidden) off.emplace();
    got = static_cast<bool>(std::getline(In, line));
  }
  if (!got) throw Exception("没有读到口令");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  AnsiString secret(std::move(line));
  return secret;
}

AnsiString TerminalPasswordSource::Read(const AnsiString& prompt, bool confirm) {
  bool terminal = isatty(STDIN_FILENO) != 0;
  AnsiString first = ReadLine(prompt, terminal);
  // A script hands the password once; only a person at a terminal can mistype it unseen.
  if (confirm && terminal) {
    AnsiString second = ReadLine("再输入一次: ", true);
    bool same = first == second;
    WipeSecret(second);
    if (!same) {
      WipeSecret(first);
      throw Exception("两次输入的口令不同");
    }
  }
  return first;
}

}  // namespace zelhost
