#!/usr/bin/env bash
# Installs what is missing, builds the system twice (plain, and under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every suite on SQLite and on a throwaway PostgreSQL server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

# Headers included against the layer order fail the run before anything is built.
python3 scripts/check-layers.py

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON -DZEL_WERROR=ON -DZEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# The configuration packagers and users build: it must build as it stands (warnings stay warnings
# there). Its suites are not run a third time; a short one below shows that what it built runs.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs"
# The suites with worker threads, under ThreadSanitizer (only what they need is built).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_TSAN=ON -DZEL_WERROR=ON -DZEL_BUILD_HOST=OFF -DZEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target test_books

eval "$(bash scripts/pg-test-server.sh start)"
trap 'bash "$root/scripts/pg-test-server.sh" stop "$ZEL_PG_DIR"' EXIT
# Database suites fail rather than skip their PostgreSQL cases when the server is missing.
export ZEL_REQUIRE_PG=1

export QT_QPA_PLATFORM=offscreen
status=0
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 || status=1
echo "== tests under the sanitizers"
# intercept_tls_get_addr=0: with it on, the leak checker's tracer follows a bogus dynamic-TLS range
# of a library the Qt suites load and crashes at exit after the test passed; leaks are still found.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 || status=1
echo "== vouchers from randomly mutated XML documents, a minute under the sanitizers"
ZEL_FUZZ_SECONDS=60 build-asan/bin/test_voucherxml --gtest_filter='*XmlFuzz*' || status=1
echo "== the Release build runs"
ctest --test-dir build-release --output-on-failure -j "$jobs" -R '^(ModuleSchema|DaysInMonth)\.' || status=1
echo "== the account books under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/test_books || status=1
echo "== the run command opens the window (under Xvfb)"
# A fresh data folder, so the desktop host starts at its first-start dialog and waits there: still
# running after the grace period means the window is up; an early exit is a failure.
smoke=$(mktemp -d)
set +e
HOME="$smoke" XDG_DATA_HOME="$smoke/data" QT_QPA_PLATFORM=xcb timeout --kill-after=10 40 xvfb-run -a bash scripts/run.sh >"$smoke/run.log" 2>&1
rc=$?
set -e
if [ $rc -eq 124 ]; then
  echo "the desktop host started and kept its window open"
else
  echo "the desktop host ended early (exit $rc):"; cat "$smoke/run.log"; status=1
fi
rm -rf "$smoke"
exit $status
