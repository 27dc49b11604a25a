// Reading template texts (QM_A_MACRO DataRows): a sound template of 200 lines, and damaged ones whose
// RowCount claims 2147483647 lines. The reader's cost follows the text's length, so each damaged
// text reads in about the time of a short sound one (the goal: well under a second each).
//
//   bench_macrodatarows
#include <benchmark/benchmark.h>

#include "vouchers/Macrodialogs.h"

namespace {

AnsiString SoundText(int lines) {
  std::vector<TMacroRow> rows(static_cast<size_t>(lines));
  for (int i = 0; i < lines; ++i) {
    rows[static_cast<size_t>(i)].Item = "6602";
    rows[static_cast<size_t>(i)].Sub_Id = i % 2 ? "*" : "01";
    rows[static_cast<size_t>(i)].Curr_Id = "RMB";
    rows[static_cast<size_t>(i)].Macro_Id = i % 7;
  }
  return WriteMacroDataRows(rows);
}

void ReadSound(benchmark::State& state) {
  AnsiString text = SoundText(200);
  for (auto _ : state) benchmark::DoNotOptimize(ReadMacroDataRows(text));
}
BENCHMARK(ReadSound);

void ReadHugeRowCount(benchmark::State& state) {
  AnsiString text = "Item.1=6602\r\nDataMark.1=2\r\nItem.2000000000=1001\r\nRowCount=2147483647\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(ReadMacroDataRows(text));
}
BENCHMARK(ReadHugeRowCount);

void ReadHugeRowCountWithManyForeignLines(benchmark::State& state) {
  AnsiString text;
  for (int i = 0; i < 10000; ++i) text += "Foreign." + IntToStr(i) + "=x\r\n";
  text += "Item.1=6602\r\nRowCount=2147483647\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(ReadMacroDataRows(text));
}
BENCHMARK(ReadHugeRowCountWithManyForeignLines);

}  // namespace

BENCHMARK_MAIN();
