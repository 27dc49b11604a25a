#pragma once
// Reading a password for the command-line administration: from the terminal without echo, or, when
// the standard input is not a terminal (a script), one line of it. Never from the command line,
// where every user of the machine could read it.
#include <iosfwd>

#include "rtl/AnsiString.h"

namespace zelhost {

class PasswordSource {
 public:
  virtual ~PasswordSource() = default;
  // Throws Exception when no password can be read (end of input) or, with `confirm`, when the
  // second entry on a terminal differs from the first.
  virtual AnsiString Read(const AnsiString& prompt, bool confirm) = 0;
};

// The standard input. Prompts go to `prompts` (the standard error), so the output of a command
// stays clean for scripts.
class TerminalPasswordSource : public PasswordSource {
 public:
  explicit TerminalPasswordSource(std::istream& in, std::ostream& prompts) : In(in), Prompts(prompts) {}
  AnsiString Read(const AnsiString& prompt, bool confirm) override;

 private:
  AnsiString ReadLine(const AnsiString& prompt, bool hidden);
  std::istream& In;
  std::ostream& Prompts;
};

}  // namespace zelhost
