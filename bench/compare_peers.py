#!/usr/bin/env python3
"""Times the library's explode, packaging and listing beside other archivers.

Each command runs under /usr/bin/time -v, the library's and a peer's in turn
(ours, peer, ours, peer, ...), so that the machine's load falls on both
alike. For each pair it prints the median of the per-turn ratios (ours over
the peer's wall time) and the peak resident memory of each. With --strace it
also counts every system call of one more run of each (strace -f -c).

The library runs through build/bench/peer_driver; the peers are `unzip -q`,
`zip -r -q -6`, `7zz`, Python's zipfile and, where it was built,
build/bench/libzip_peer. A peer that is not installed is left out.

The corpora (job-bag folders of small files, and a job bag of 2,018 files)
and everything written are kept in a folder below $TMPDIR that is removed at
the end.

    bench/compare_peers.py [--build build] [--runs 3] [--sizes 1000,10000,100000]
                           [--tasks explode,package,list] [--strace]
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PYTHON_EXTRACT = "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])"
PYTHON_LIST = "import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))"
PYTHON_PACK = """import os, sys, zipfile
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for folder, _, files in os.walk(sys.argv[1]):
        for f in files:
            p = os.path.join(folder, f)
            z.write(p, os.path.relpath(p, sys.argv[1]))
"""


def parse_peak(path):
    """Peak resident MiB from a /usr/bin/time -v report."""
    text = open(path).read()
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024


class Runner:
    def __init__(self, work, env):
        self.work = work
        self.env = env

    def run(self, argv, cwd=None):
        report = os.path.join(self.work, "time.txt")
        # time -v prints the wall time in hundredths; the start of time
        # itself is the same for every command.
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-v", "-o", report] + argv, cwd=cwd, env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(argv), done.stderr.decode(errors="replace")[-2000:]))
        return seconds, parse_peak(report)

    def syscalls(self, argv, cwd=None):
        report = os.path.join(self.work, "strace.txt")
        subprocess.run(["strace", "-f", "-c", "-o", report] + argv, cwd=cwd, env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        for line in open(report):
            fields = line.split()
            if fields and fields[-1] == "total":
                # "100.00 secs usecs/call calls [errors] total"
                return int(fields[3])
        return 0


class Task:
    """One thing a user waits for: a command of ours and of each peer.

    Each command is a function of the output path giving (argv, cwd); the
    output is removed before and after each run.
    """

    def __init__(self, name, ours, peers, output):
        self.name = name
        self.ours = ours
        self.peers = peers
        self.output = output


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def measure(runner, task, runs, count_syscalls):
    rows = []
    for peer, command in task.peers.items():
        ratios, ours_times, peer_times, ours_peak, peer_peak = [], [], [], 0, 0
        for _ in range(runs):
            remove(task.output)
            argv, cwd = task.ours(task.output)
            ours_s, peak = runner.run(argv, cwd)
            ours_peak = max(ours_peak, peak)
            remove(task.output)
            argv, cwd = command(task.output)
            peer_s, peak = runner.run(argv, cwd)
            peer_peak = max(peer_peak, peak)
            remove(task.output)
            ours_times.append(ours_s)
            peer_times.append(peer_s)
            ratios.append(ours_s / peer_s)
        calls = ""
        if count_syscalls:
            ours_calls = runner.syscalls(*task.ours(task.output))
            remove(task.output)
            peer_calls = runner.syscalls(*command(task.output))
            remove(task.output)
            calls = "%d / %d = %.2f" % (ours_calls, peer_calls, ours_calls / max(peer_calls, 1))
        rows.append((task.name, peer, statistics.median(ours_times), statistics.median(peer_times),
                     statistics.median(ratios), ours_peak, peer_peak, calls))
        print("  %-22s %-14s %8.3f s %8.3f s  ratio %.2f" % rows[-1][:5], file=sys.stderr, flush=True)
    return rows


def have(program):
    return shutil.which(program) is not None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=3, help="turns of each pair (default: 3)")
    parser.add_argument("--sizes", default="1000,10000,100000", help="small-file corpus sizes")
    parser.add_argument("--tasks", default="explode,package,list", help="which tasks to time")
    parser.add_argument("--strace", action="store_true", help="also count system calls")
    args = parser.parse_args()

    driver = os.path.abspath(os.path.join(args.build, "bench", "peer_driver"))
    libzip = os.path.abspath(os.path.join(args.build, "bench", "libzip_peer"))
    if not os.access(driver, os.X_OK):
        sys.exit("no %s: build the project first" % driver)
    if args.strace and not have("strace"):
        sys.exit("--strace needs strace")
    tasks_wanted = set(args.tasks.split(","))
    sizes = [int(s) for s in args.sizes.split(",") if s]

    # A stop from outside still removes the work folder (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    work = tempfile.mkdtemp(prefix="compare-peers-")
    env = dict(os.environ, TMPDIR=os.path.join(work, "tmp"))
    os.makedirs(env["TMPDIR"])
    runner = Runner(work, env)
    out = os.path.join(work, "out")
    try:
        corpora = [("%d small" % n, ["corpus", "small", str(n)]) for n in sizes] + [("job bag", ["corpus", "jobbag"])]
        tasks = []
        for label, corpus in corpora:
            folder = os.path.join(work, label.replace(" ", "-"))
            print("making the corpus: %s" % label, file=sys.stderr, flush=True)
            subprocess.run([driver] + corpus + [folder], env=env, check=True)
            package = folder + ".ucf"
            subprocess.run([driver, "package", folder, package], env=env, check=True)

            explode_peers = {"unzip -q": lambda o, p=package: (["unzip", "-q", "-o", p, "-d", o], None)}
            if have("7zz"):
                explode_peers["7zz x"] = lambda o, p=package: (["7zz", "x", "-y", "-bso0", "-bsp0", "-o" + o, p], None)
            explode_peers["python zipfile"] = lambda o, p=package: ([sys.executable, "-c", PYTHON_EXTRACT, p, o], None)
            if os.access(libzip, os.X_OK):
                explode_peers["libzip"] = lambda o, p=package: ([libzip, "extract", p, o], None)
            if "explode" in tasks_wanted:
                tasks.append(Task("explode " + label, lambda o, p=package: ([driver, "explode", p, o], None),
                                  explode_peers, out))

            pack_peers = {"zip -r -q -6": lambda o, f=folder: (["zip", "-r", "-q", "-6", o, "."], f)}
            if have("7zz"):
                pack_peers["7zz a -tzip"] = lambda o, f=folder: (
                    ["7zz", "a", "-tzip", "-mx5", "-bso0", "-bsp0", o, "."], f)
            pack_peers["python zipfile"] = lambda o, f=folder: ([sys.executable, "-c", PYTHON_PACK, f, o], None)
            if "package" in tasks_wanted:
                tasks.append(Task("package " + label, lambda o, f=folder: ([driver, "package", f, o], None),
                                  pack_peers, out + ".zip"))

            if "list" in tasks_wanted and label == "%d small" % max(sizes, default=0):
                list_peers = {"unzip -Z1": lambda o, p=package: (["unzip", "-Z1", p], None)}
                if have("7zz"):
                    list_peers["7zz l"] = lambda o, p=package: (["7zz", "l", p], None)
                list_peers["python zipfile"] = lambda o, p=package: ([sys.executable, "-c", PYTHON_LIST, p], None)
                if os.access(libzip, os.X_OK):
                    list_peers["libzip"] = lambda o, p=package: ([libzip, "list", p], None)
                tasks.append(Task("list " + label + " (job bag)", lambda o, p=package: ([driver, "list", p], None),
                                  list_peers, out))
                tasks.append(Task("list " + label + " (UCF)", lambda o, p=package: ([driver, "list-ucf", p], None),
                                  list_peers, out))

        rows = []
        for task in tasks:
            print("timing: %s" % task.name, file=sys.stderr, flush=True)
            rows += measure(runner, task, args.runs, args.strace)
        load = open("/proc/loadavg").read().split()[:3]
        print("\n%d turns of each pair, %d cores, load average %s at the end\n" %
              (args.runs, os.cpu_count(), " ".join(load)))
        header = "| Task | Peer | Ours (s) | Peer (s) | Ratio (median) | Ours peak (MiB) | Peer peak (MiB) |"
        if args.strace:
            header += " System calls, ours / peer |"
        print(header)
        print("|" + "---|" * (header.count("|") - 1))
        for name, peer, ours_s, peer_s, ratio, ours_peak, peer_peak, calls in rows:
            line = "| %s | %s | %.3f | %.3f | %.2f | %.0f | %.0f |" % (name, peer, ours_s, peer_s, ratio, ours_peak,
                                                                       peer_peak)
            if args.strace:
                line += " %s |" % calls
            print(line)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
