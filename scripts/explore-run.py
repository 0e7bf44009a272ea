#!/usr/bin/env python3
"""Runs the tests a ctest selection names under several exploration seeds, each test program once
per seed with all its selected tests (scripts/explore.sh --ci).

Usage: scripts/explore-run.py BUILD_DIR INCLUDE_REGEX EXCLUDE_REGEX SEEDS FIRST_SEED JOBS

A test program starts every test from a fresh firmware, kernel and board, and the exploration
takes its seed again at every kernel start, so a program run whole under a seed explores each test
as the test's own process would; it saves a process start per test and seed. The runs of all seeds
share JOBS workers, so no seed's slowest program leaves a core idle. Tests that are not GoogleTest
cases run alone, as ctest would run them. Each run's output is in BUILD_DIR/seed-<seed>/.

A run passes when the program ends with status 0 and its GoogleTest report (--gtest_output=json)
lists every selected test as run and none failed: a program that ends early, whatever its status,
leaves no report or one without the tests after it. A failure names its seed, the failed tests or
the tests that did not run, and the command that runs one of them alone under that seed (the test
that failed, else the one that was running when the program ended, else the first that did not
run).
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

kTimeoutSeconds = 1800  # a program with all its selected tests; ctest gives one test 900 s
kRun = re.compile(r"\[ RUN      \] (\S+)$")
kEnd = re.compile(r"\[ +(?:OK|FAILED|SKIPPED) +\] (\S+?)(?:,| \(|$)")


def select(build_dir, include, exclude):
    """The selected tests by program run: (program, extra arguments, working folder, environment)
    -> GoogleTest names, or None for a test that is not a GoogleTest case (it runs as it stands)."""
    listing = subprocess.run(
        ["ctest", "--test-dir", build_dir, "--show-only=json-v1", "-R", include, "-E", exclude],
        check=True, capture_output=True, text=True).stdout
    groups = {}
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        command = test["command"]
        workdir = properties.get("WORKING_DIRECTORY", build_dir)
        env = tuple(properties.get("ENVIRONMENT", []))
        filters = [a for a in command[1:] if a.startswith("--gtest_filter=")]
        if len(filters) == 1:
            rest = tuple(a for a in command[1:] if not a.startswith("--gtest_filter="))
            key = (command[0], rest, workdir, env)
            groups.setdefault(key, []).append(filters[0][len("--gtest_filter="):])
        else:
            groups[(command[0], tuple(command[1:]), workdir, env)] = None
    return groups


def report_results(report):
    """Test name -> "failed" or "ran" from the text of a GoogleTest JSON report. A test the report
    lists as not run (a disabled test: "SUPPRESSED") is left out."""
    results = {}
    for suite in json.loads(report).get("testsuites", []):
        for test in suite.get("testsuite", []):
            if test.get("result") not in ("COMPLETED", "SKIPPED"):
                continue
            results[f"{suite['name']}.{test['name']}"] = "failed" if test.get("failures") else "ran"
    return results


def log_results(log):
    """From a program's output: test name -> "failed" or "ran" for each test that started and
    ended, and the test that was running when the output ends (or None). The summary's lines after
    the tests name no test that is running, so they count for nothing."""
    results, running = {}, None
    for line in log.splitlines():
        started = kRun.match(line)
        if started:
            running = started.group(1)
            continue
        ended = kEnd.match(line)
        if ended and ended.group(1) == running:
            results[running] = "failed" if "FAILED" in line[:12] else "ran"
            running = None
    return results, running


def outcome(names, status, report, log):
    """What a program's run came to: None when it passed, else (what went wrong, the test to run
    alone or None). `names`: the selected tests (None: not GoogleTest cases); `status`: the exit
    status or "timeout"; `report`: the text of its JSON report, None when it wrote none; `log`: its
    output."""
    if names is None:
        return None if status == 0 else (f"ended with {status}", None)
    results, running = log_results(log)
    if report is not None:
        results = report_results(report)
    failed = [n for n in names if results.get(n) == "failed"]
    missing = [n for n in names if n not in results]
    if status == 0 and not failed and not missing:
        return None
    what = []
    if failed:
        what.append(f"failed: {', '.join(failed)}")
    if status != 0:
        what.append(f"ended with {status}" + (f" in {running}" if running else ""))
    elif report is None:
        what.append("ended early with status 0" + (f" in {running}" if running else "") + ", no report")
    if missing:
        shown = ", ".join(missing[:5]) + (f" and {len(missing) - 5} more" if len(missing) > 5 else "")
        what.append(f"{len(missing)} of {len(names)} selected tests did not run ({shown})")
    alone = failed[0] if failed else running if running in names else missing[0] if missing else None
    return "; ".join(what), alone


def again(seed, key, test):
    """The shell command that runs `test` (a GoogleTest filter; None: the program as it stands)
    alone under `seed`, in the test's folder with its environment."""
    program, rest, workdir, env = key
    words = [f"TLQ_EXPLORE_SEED={seed}", *env, program, *rest]
    if test is not None:
        words.append(f"--gtest_filter={test}")
    return f"cd {shlex.quote(workdir)} && " + " ".join(shlex.quote(w) for w in words)


def run(build_dir, groups, seed, key):
    program, rest, workdir, env = key
    names = groups[key]
    environment = dict(os.environ)
    environment.update(item.split("=", 1) for item in env)
    environment["TLQ_EXPLORE_SEED"] = str(seed)
    log_dir = os.path.join(build_dir, f"seed-{seed}")
    os.makedirs(log_dir, exist_ok=True)
    log_path = os.path.join(log_dir, os.path.basename(program) + ".log")
    with tempfile.TemporaryDirectory(dir=log_dir) as scratch:
        report_path = os.path.abspath(os.path.join(scratch, "report.json"))  # the program runs elsewhere
        argv = [program, *rest]
        if names:
            argv += [f"--gtest_filter={':'.join(names)}", f"--gtest_output=json:{report_path}"]
        with open(log_path, "w", encoding="utf-8") as log:
            try:
                status = subprocess.run(argv, cwd=workdir, env=environment, stdout=log,
                                        stderr=subprocess.STDOUT, timeout=kTimeoutSeconds).returncode
            except subprocess.TimeoutExpired:
                status = "timeout"
        report = None
        if os.path.exists(report_path):
            with open(report_path, encoding="utf-8") as f:
                report = f.read()
    with open(log_path, encoding="utf-8", errors="replace") as log:
        result = outcome(names, status, report, log.read())
    if result is None:
        return None
    what, alone = result
    if alone is None and names:
        alone = ":".join(names)  # no one test to blame: the whole selection again
    return (f"seed {seed}: {os.path.basename(program)} {what} (log: {log_path}; "
            f"again: {again(seed, key, alone)})")


def main(argv):
    build_dir, include, exclude, seeds, first, jobs = argv[1:7]
    seeds, first, jobs = int(seeds), int(first), int(jobs)
    groups = select(build_dir, include, exclude)
    if not groups:
        sys.exit("exploration: the selection names no test")
    count = sum(len(names) if names else 1 for names in groups.values())
    print(f"exploration: {count} tests in {len(groups)} runs per seed, {seeds} seeds from {first}", flush=True)
    # The runs with the most tests first, so that the longest ones do not end last.
    order = sorted(groups, key=lambda k: -(len(groups[k]) if groups[k] else 1))
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run, build_dir, groups, seed, key)
                   for seed in range(first, first + seeds) for key in order]
        for future in futures:
            result = future.result()
            if result:
                print(result, flush=True)
                failures.append(result)
    if failures:
        sys.exit(f"exploration failed: {len(failures)} runs")
    print(f"exploration: {seeds} seeds from {first} passed ({count} tests each)")


if __name__ == "__main__":
    main(sys.argv)
