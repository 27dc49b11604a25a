#!/usr/bin/env python3
"""How long the real zelhost takes to put its first window (the logon dialog) on the screen: the
executable started on a database, the X server asked every 2 ms (xwininfo, Debian's x11-utils)
until the window is viewable; three starts, each with a fresh settings folder, and the median.

    DISPLAY=:57 bench/desktop/window_appears.py build-bench/bin/zelhost /tmp/book.db

Run it under Xvfb; the database is a SQLite file with the host's tables (bench_desktop with
ZEL_BENCH_BOOK makes one). Each started zelhost is ended by its own process id.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

LOGON_TITLE = '"登录"'


def viewable(env, title):
    tree = subprocess.run(['xwininfo', '-root', '-tree'], env=env, capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if title in line:
            info = subprocess.run(['xwininfo', '-id', line.split()[0]], env=env, capture_output=True, text=True).stdout
            if 'IsViewable' in info:
                return True
    return False


def one_start(executable, database, env):
    with tempfile.TemporaryDirectory(prefix='zelhost-appears-') as settings:
        return timed_start(executable, database, dict(env, QT_QPA_PLATFORM='xcb', XDG_CONFIG_HOME=settings))


def timed_start(executable, database, env):
    start = time.monotonic()
    host = subprocess.Popen([executable, '--database', 'Provider=SQLite;Data Source=' + database], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < 20:
            if viewable(env, LOGON_TITLE):
                return (time.monotonic() - start) * 1000
            time.sleep(0.002)
        return float('nan')
    finally:
        host.kill()
        host.wait()


def main():
    if len(sys.argv) != 3 or 'DISPLAY' not in os.environ:
        sys.exit(__doc__)
    times = [one_start(sys.argv[1], sys.argv[2], os.environ) for _ in range(3)]
    print('logon window viewable after', ', '.join('%.0f ms' % t for t in times),
          '(median %.0f ms)' % statistics.median(times))


if __name__ == '__main__':
    main()
