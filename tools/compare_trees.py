#!/usr/bin/env python3
"""Compares what two trees of the project make of the same random messages.

    tools/compare_trees.py BASE [--with COMMIT] [--count N] [--seed S] [--first F]
                                [--jobs J] [--dump DIR] [--shown K] [--keep-tree]

BASE (a commit) is checked out into a temporary git worktree under build/compare/, and
the comparison driver (tests/differential/compare_driver.cpp, with its CMake file) is
built there, copied in from this tree when BASE lacks it or has another version of it,
so that both trees run the same driver over the same cases. This tree's driver is built
in build/native (or, with --with, another commit's as BASE's is). Both run over cases FIRST .. FIRST+N-1 of seed S
(tools/compare_cases.py), and every case whose line differs is printed: its number, its
translator, the options on and the fields that differ (result, status, output file,
subject box, output content type). --dump DIR writes the first K such cases' input
files into DIR, with what each tree wrote. Exit status 0 when no case differs.

A base's driver is kept in build/compare/ by the commit and the driver's source, so a
second run against the same commit builds nothing there.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import compare_cases  # noqa: E402

DRIVER_FILES = ["tests/differential/compare_driver.cpp", "tests/differential/compare_driver.cmake"]
INCLUDE = "include(tests/differential/compare_driver.cmake)"
COMPARED = ["r", "cleared", "status", "code", "out", "box", "boxtext", "type"]
CHUNK = 250
WORK = os.path.join(ROOT, "build", "compare")


class Failure(Exception):
    pass


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise Failure("%s failed:\n%s%s" % (" ".join(command), result.stdout[-3000:],
                                            result.stderr[-3000:]))
    return result.stdout


def git(*args):
    return run(["git", "-C", ROOT] + list(args)).strip()


def driver_digest():
    digest = hashlib.sha256()
    for name in DRIVER_FILES:
        with open(os.path.join(ROOT, name), "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:10]


def build_driver(source, build, jobs, configure):
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        run(configure, cwd=source)
    run(["cmake", "--build", build, "--target", "compare_driver", "-j", str(jobs)])
    path = os.path.join(build, "compare_driver")
    if not os.path.exists(path):
        raise Failure("no compare_driver in %s" % build)
    return path


def put_driver_into(tree):
    """This tree's driver into another, hooked into its top-level CMakeLists.txt."""
    notes = []
    for name in DRIVER_FILES:
        target = os.path.join(tree, name)
        ours = open(os.path.join(ROOT, name), "rb").read()
        theirs = open(target, "rb").read() if os.path.exists(target) else None
        if theirs != ours:
            notes.append(name + (" (another version)" if theirs is not None else ""))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(ours)
    top = os.path.join(tree, "CMakeLists.txt")
    with open(top, encoding="utf-8") as f:
        text = f.read()
    if INCLUDE not in text:
        with open(top, "a", encoding="utf-8") as f:
            f.write("\n" + INCLUDE + "\n")
    return notes


def base_driver(base, sha, jobs, keep_tree):
    """The driver built in BASE's tree: from the cache, else checked out and built."""
    folder = os.path.join(WORK, "%s-%s" % (sha[:12], driver_digest()))
    driver = os.path.join(folder, "compare_driver")
    if os.path.exists(driver):
        print("base %s: the driver built before, %s" % (base, os.path.relpath(driver)))
        return driver
    tree = os.path.join(folder, "tree")
    build = os.path.join(folder, "build")
    if os.path.exists(tree):
        subprocess.run(["git", "-C", ROOT, "worktree", "remove", "--force", tree],
                       capture_output=True)
        shutil.rmtree(tree, ignore_errors=True)
    shutil.rmtree(build, ignore_errors=True)
    git("worktree", "add", "--detach", tree, sha)
    try:
        notes = put_driver_into(tree)
        if notes:
            print("base %s: this tree's %s copied in" % (base, ", ".join(notes)))
        built = build_driver(tree, build, jobs, ["cmake", "-S", tree, "-B", build,
                                                 "-DCMAKE_BUILD_TYPE=RelWithDebInfo"])
        shutil.copy2(built, driver + ".new")
        os.replace(driver + ".new", driver)
    finally:
        if not keep_tree:
            git("worktree", "remove", "--force", tree)
            shutil.rmtree(build, ignore_errors=True)
    return driver


def current_driver(jobs):
    build = os.path.join(ROOT, "build", "native")
    return build_driver(ROOT, build, jobs, ["cmake", "--preset", "native"])


def parse(lines):
    cases = {}
    for line in lines:
        number, *fields = line.split(" ")
        cases[int(number)] = dict(field.split("=", 1) for field in fields)
    return cases


def run_chunk(drivers, seed, first, count):
    """Both drivers over one chunk of cases: {tree: ({case: fields}, stop)}, where stop
    tells how a driver that did not finish ended."""
    folder = os.path.join(WORK, "work", "%d-%d" % (os.getpid(), first))
    os.makedirs(folder, exist_ok=True)
    cases = os.path.join(folder, "cases")
    try:
        with open(cases, "wb") as out:
            compare_cases.write_cases(out, seed, first, count)
        answers = {}
        for tree, driver in drivers.items():
            work = os.path.join(folder, tree)
            os.makedirs(work, exist_ok=True)
            result = subprocess.run([driver, "--work", work, cases], capture_output=True)
            lines = result.stdout.decode("ascii", "replace").splitlines()
            stop = None if result.returncode == 0 else "exit status %d: %s" % (
                result.returncode, result.stderr.decode("utf-8", "replace").strip()[-300:])
            answers[tree] = (parse(lines), stop)
        return answers
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def compare(drivers, seed, first, count, jobs):
    """The differing cases: [(case, {field: (base, current)}, {tree: fields})]."""
    chunks = [(start, min(CHUNK, first + count - start))
              for start in range(first, first + count, CHUNK)]
    differing = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run_chunk, drivers, seed, start, n) for start, n in chunks]
        for (start, n), future in zip(chunks, futures):
            answers = future.result()
            for number in range(start, start + n):
                lines = {tree: cases.get(number) for tree, (cases, _) in answers.items()}
                if any(line is None for line in lines.values()):
                    fields = {"line": tuple("-" if lines[t] is None else "present"
                                            for t in ("base", "current"))}
                    stops = {t: stop for t, (_, stop) in answers.items() if lines[t] is None}
                    differing.append((number, fields, lines, stops))
                    continue
                fields = {name: (lines["base"].get(name), lines["current"].get(name))
                          for name in COMPARED
                          if lines["base"].get(name) != lines["current"].get(name)}
                if fields:
                    differing.append((number, fields, lines, {}))
    return differing


def describe(seed, number, lines):
    case = compare_cases.make_case(seed, number)
    fields = lines.get("current") or lines.get("base") or {}
    return case, "case %d: translator %s, context 0x%x, on: %s" % (
        number, case["translator"], case["context"], fields.get("opts", "?"))


def dump(drivers, seed, number, folder):
    """A case's input files, and what each tree's driver wrote of it."""
    compare_cases.dump_case(seed, number, folder)
    cases = os.path.join(folder, "case.bin")
    with open(cases, "wb") as out:
        compare_cases.write_cases(out, seed, number, 1)
    for tree, driver in drivers.items():
        keep = os.path.join(folder, tree)
        os.makedirs(keep, exist_ok=True)
        subprocess.run([driver, "--work", keep, "--keep", keep, cases], capture_output=True)
        for name in ("in", "out"):
            path = os.path.join(keep, name)
            if os.path.exists(path):
                os.remove(path)
    os.remove(cases)


def report(differing, seed, count, shown, drivers, dump_to, again):
    by_translator, by_field, on_by_translator = {}, {}, {}
    for k, (number, fields, lines, stops) in enumerate(differing):
        case, text = describe(seed, number, lines)
        by_translator[case["translator"]] = by_translator.get(case["translator"], 0) + 1
        for name in fields:
            by_field[name] = by_field.get(name, 0) + 1
        options = (lines.get("current") or lines.get("base") or {}).get("opts", "-")
        on = [option for option in options.split(",") if option != "-"]
        seen = on_by_translator.setdefault(case["translator"], on)
        on_by_translator[case["translator"]] = [option for option in seen if option in on]
        if k < shown:
            print(text)
            for name, (was, now) in fields.items():
                print("    %-8s base %s  current %s" % (name, was, now))
            for tree, stop in stops.items():
                print("    the %s driver stopped before it: %s" % (tree, stop))
            if dump_to:
                dump(drivers, seed, number, os.path.join(dump_to, "case-%d" % number))
    if len(differing) > shown:
        print("... and %d more" % (len(differing) - shown))
    print("%d of %d cases differ" % (len(differing), count))
    if not differing:
        return
    print("  by translator: " + ", ".join("%s: %d" % item for item in sorted(
        by_translator.items())))
    print("  by field: " + ", ".join("%s: %d" % item for item in sorted(by_field.items())))
    for translator, on in sorted(on_by_translator.items()):
        print("  translator %s: %d cases, on in every one: %s" % (
            translator, by_translator[translator], ", ".join(on) or "none"))
    if dump_to:
        print("  the first %d cases' files are in %s (message.eml, raw-headers.txt, "
              "subject.txt, case.txt; base/ and current/ hold each tree's output)"
              % (min(shown, len(differing)), dump_to))
    else:
        number = differing[0][0]
        print("  one case's files, for a look: %s --first %d --count 1 --dump build/compare/cases"
              % (again, number))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("base", help="the commit to compare this tree with")
    parser.add_argument("--with", dest="other", metavar="COMMIT",
                        help="compare BASE with this commit instead of this tree")
    parser.add_argument("--count", type=int, default=28000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--dump", metavar="DIR", help="write differing cases' files to DIR")
    parser.add_argument("--shown", type=int, default=20, help="the differing cases printed")
    parser.add_argument("--keep-tree", action="store_true",
                        help="keep BASE's worktree and build folder")
    args = parser.parse_args()

    started = time.monotonic()
    try:
        sha = git("rev-parse", "--verify", args.base + "^{commit}")
        os.makedirs(WORK, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            base = pool.submit(base_driver, args.base, sha, max(1, args.jobs // 2),
                               args.keep_tree)
            if args.other:
                other = git("rev-parse", "--verify", args.other + "^{commit}")
                current = pool.submit(base_driver, args.other, other,
                                      max(1, args.jobs - args.jobs // 2), args.keep_tree)
            else:
                current = pool.submit(current_driver, max(1, args.jobs - args.jobs // 2))
            drivers = {"base": base.result(), "current": current.result()}
    except Failure as failure:
        print("compare_trees: %s" % failure, file=sys.stderr)
        return 2
    built = time.monotonic()
    print("base %s (%s) against %s: cases %d to %d of seed %d"
          % (args.base, sha[:12], args.other or "this tree", args.first,
             args.first + args.count - 1, args.seed))
    differing = compare(drivers, args.seed, args.first, args.count, args.jobs)
    ran = time.monotonic()
    again = "%s %s%s --seed %d" % (os.path.relpath(__file__), args.base,
                                   " --with " + args.other if args.other else "", args.seed)
    report(differing, args.seed, args.count, args.shown, drivers, args.dump, again)
    print("built in %.0f s, ran in %.0f s" % (built - started, ran - built))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
