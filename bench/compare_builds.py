#!/usr/bin/env python3
"""Times two source trees' builds against each other, in alternating rounds: the engine
benchmarks, ems_translate_file natively and the DLL under Wine. Prints, per figure, the
median over the rounds of each build, their ratio, and the median of the rounds' own
ratios (each round runs both builds back to back, which cancels the slow changes of a
shared machine's load).

    python3 bench/compare_builds.py [-r ROUNDS] BEFORE_BUILD AFTER_BUILD DATA

A BUILD is a tree's build folder holding the bench and bench-win32 presets' builds
(BUILD/bench, BUILD/bench-win32); DATA holds corpus.txt, headers.msg and body.msg as
scripts/bench.sh writes them (build/bench/data). The older tree, for example main, is
exported into the build folder and built with the same presets (the peer decoders'
packages that the bench preset builds against are the ones scripts/setup.sh bench
installs):

    mkdir -p build/before/src && git archive main | tar -x -C build/before/src
    (cd build/before/src && cmake --preset bench && cmake --build --preset bench &&
     cmake --preset bench-win32 && cmake --build --preset bench-win32)
    python3 bench/compare_builds.py build/before/src/build build build/bench/data

Every figure is in milliseconds of wall-clock time, the best of a run's repetitions: five
for each engine benchmark, seven for ems_translate_file on each file. The translated files are written next to the
inputs (FILE.out), so only one comparison may run at a time on one DATA folder.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import tempfile

UNITS_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def engine(build, data, scratch):
    """Every engine benchmark: the best wall-clock time of five repetitions (a busy
    moment only makes a repetition slower)."""
    out = os.path.join(scratch, "engine.json")
    subprocess.run([os.path.join(build, "bench", "bench", "engine_bench"),
                    os.path.join(data, "corpus.txt"), os.path.join(data, "headers.msg"),
                    os.path.join(data, "body.msg"), f"--workdir={data}",
                    f"--benchmark_out={out}", "--benchmark_out_format=json",
                    "--benchmark_repetitions=5", "--benchmark_min_time=0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as results:
        rows = json.load(results)["benchmarks"]
    best = {}
    for row in rows:
        if row.get("run_type") == "iteration":
            ms = row["real_time"] * UNITS_MS[row["time_unit"]]
            key = "engine " + row["run_name"]
            best[key] = min(ms, best.get(key, ms))
    return best


def translate(build, data, wine):
    files = [os.path.join(data, name) for name in ("body.msg", "headers.msg")]
    if wine:
        command = [os.path.join(build, "bench-win32", "wine-run.sh"),
                   os.path.join(build, "bench-win32", "bin", "bench_translate.exe"),
                   "-n", "7", "-l", "wine"] + ["Z:" + f.replace("/", "\\") for f in files]
    else:
        command = [os.path.join(build, "bench", "bench", "bench_translate"),
                   "-n", "7", "-l", "native"] + files
    text = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    found = {"ems_translate_file " + m.group(1): float(m.group(2)) * 1e3
             for m in re.finditer(r"^(\S+ \S+)\s+bytes=\d+ best=([0-9.]+)s", text, re.M)}
    if len(found) != len(files):
        raise SystemExit(f"unexpected output of {command[0]}:\n{text}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-r", "--rounds", type=int, default=15)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("data")
    parser.add_argument("--save", help="also write every round's figures to this JSON file")
    args = parser.parse_args()
    builds = {"before": args.before, "after": args.after}
    suites = [lambda b, s: engine(b, args.data, s),
              lambda b, s: translate(b, args.data, False),
              lambda b, s: translate(b, args.data, True)]
    figures = {name: {} for name in builds}
    with tempfile.TemporaryDirectory() as scratch:
        for round_number in range(args.rounds):
            order = ["before", "after"] if round_number % 2 == 0 else ["after", "before"]
            for suite in suites:
                for name in order:
                    for key, value in suite(builds[name], scratch).items():
                        figures[name].setdefault(key, []).append(value)
            with open("/proc/loadavg") as loadavg:
                load = " ".join(loadavg.read().split()[:3])
            print(f"round {round_number + 1}/{args.rounds}, load {load}", flush=True)
            if args.save:
                with open(args.save, "w") as saved:
                    json.dump(figures, saved, indent=1)

    print(f"\n{'ms, median of ' + str(args.rounds) + ' rounds':48} {'before':>8} {'after':>8}"
          f" {'ratio':>6} {'paired':>7}")
    for key, before in figures["before"].items():
        after = figures["after"][key]
        b, a = statistics.median(before), statistics.median(after)
        paired = statistics.median(x / y for x, y in zip(after, before))
        print(f"{key:48} {b:8.2f} {a:8.2f} {a / b:6.3f} {paired:7.3f}")


if __name__ == "__main__":
    main()
