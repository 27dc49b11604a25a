/*
 * Settles the account set a command works on, and turns what a command throws into a message and
 * an exit code.
 */
#include "CommandSteps.h"

#include <ostream>

#include "AccountSets.h"
#include "rtl/Exceptions.h"

namespace zelhost {

int CommandAccountSet(const CommandLine& line, HostDatabase& db) {
  // Handed back without looking it up; a caller that needs the set to exist checks first, as
  // ChosenSet does.
  if (line.Inc) return *line.Inc;
  std::vector<AccountSet> sets = AccountSets(db).List();
  if (sets.size() == 1) return sets.front().Inc;
  throw CommandUsageError{"有多个帐套: 请用 --inc 指定帐套号"};
}

int RunCommandReporting(std::ostream& err, const AnsiString& usage, const std::function<int()>& command) {
  try {
    return command();
  } catch (const CommandUsageError& e) {
    err << e.Message << "\n" << usage;
    return 2;
  } catch (const Exception& e) {
    err << e.Message << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

}  // namespace zelhost
