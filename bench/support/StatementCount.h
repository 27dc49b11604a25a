#pragma once
// The statements the drivers send while a benchmark counts, through the drivers' probe, which this
// holds for its life. ZEL_BENCH_TRACE=1 prints the texts of the first span counted.
#include <cstdio>
#include <cstdlib>

#include "ado/Driver.h"

namespace zelbench {

class StatementCount {
 public:
  StatementCount() : trace_(std::getenv("ZEL_BENCH_TRACE") != nullptr) {
    adodriver::SetStatementProbe([this](const AnsiString& sql, bool) {
      if (!counting_) return;
      ++statements_;
      if (trace_ && spans_ == 0) std::fprintf(stderr, "%s\n", sql.SubString(1, 160).c_str());
    });
  }
  ~StatementCount() { adodriver::SetStatementProbe(nullptr); }
  StatementCount(const StatementCount&) = delete;
  StatementCount& operator=(const StatementCount&) = delete;

  void Start() { counting_ = true; }
  void Stop() {
    counting_ = false;
    ++spans_;
  }
  long Statements() const { return statements_; }

 private:
  const bool trace_;
  bool counting_ = false;
  long statements_ = 0;
  long spans_ = 0;
};

}  // namespace zelbench
