"""What scripts/explore-run.py makes of a test program's run: which tests failed or did not run,
and the command that runs one of them alone."""
import importlib.util
import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

REPO = os.environ.get("TLQ_SOURCE_DIR", os.path.abspath("../../.."))
spec = importlib.util.spec_from_file_location("explore_run", os.path.join(REPO, "scripts", "explore-run.py"))
explore_run = importlib.util.module_from_spec(spec)
spec.loader.exec_module(explore_run)

SELECTED = ["Suite.Passes", "Suite.Fails", "Sizes/Table.Holds/1"]


def report(*tests):
    """A GoogleTest JSON report (its layout as --gtest_output=json writes it) of (name, failed)."""
    suites = {}
    for name, failed in tests:
        suite, test = name.split(".", 1)
        entry = {"name": test, "status": "RUN", "result": "COMPLETED", "time": "0s", "classname": suite}
        if failed:
            entry["failures"] = [{"failure": "a_test.cpp:12\nExpected equality of these values", "type": ""}]
        suites.setdefault(suite, []).append(entry)
    return json.dumps({"tests": len(tests), "name": "AllTests", "testsuites": [
        {"name": suite, "tests": len(entries), "testsuite": entries} for suite, entries in suites.items()]})


def log(*lines):
    return "".join(line + "\n" for line in lines)


FAILED_LOG = log(
    "[==========] Running 3 tests from 2 test suites.",
    "[ RUN      ] Suite.Passes", "[       OK ] Suite.Passes (0 ms)",
    "[ RUN      ] Suite.Fails", "a_test.cpp:12: Failure", "[  FAILED  ] Suite.Fails (1 ms)",
    "[ RUN      ] Sizes/Table.Holds/1", "[       OK ] Sizes/Table.Holds/1 (0 ms)",
    "[==========] 3 tests from 2 test suites ran. (1 ms total)", "[  PASSED  ] 2 tests.",
    "[  FAILED  ] 1 test, listed below:", "[  FAILED  ] Suite.Fails", "", " 1 FAILED TEST")


class Outcome(unittest.TestCase):
    def test_runs(self):
        cases = [
            # (what happened, exit status, report, output, expected outcome or None)
            ("all pass", 0, report(("Suite.Passes", 0), ("Suite.Fails", 0), ("Sizes/Table.Holds/1", 0)),
             "", None),
            ("one fails: the test, not the summary line", 1,
             report(("Suite.Passes", 0), ("Suite.Fails", 1), ("Sizes/Table.Holds/1", 0)), FAILED_LOG,
             ("failed: Suite.Fails; ended with 1", "Suite.Fails")),
            ("a parameterised test fails", 1,
             report(("Suite.Passes", 0), ("Suite.Fails", 0), ("Sizes/Table.Holds/1", 1)), "",
             ("failed: Sizes/Table.Holds/1; ended with 1", "Sizes/Table.Holds/1")),
            ("ends with status 0 in the second test, before its report",
             0, None, log("[ RUN      ] Suite.Passes", "[       OK ] Suite.Passes (0 ms)",
                          "[ RUN      ] Suite.Fails", "exiting"),
             ("ended early with status 0 in Suite.Fails, no report; "
              "2 of 3 selected tests did not run (Suite.Fails, Sizes/Table.Holds/1)", "Suite.Fails")),
            ("crashes in the last test", -11, None,
             log("[ RUN      ] Suite.Passes", "[       OK ] Suite.Passes (0 ms)",
                 "[ RUN      ] Suite.Fails", "[       OK ] Suite.Fails (0 ms)",
                 "[ RUN      ] Sizes/Table.Holds/1"),
             ("ended with -11 in Sizes/Table.Holds/1; 1 of 3 selected tests did not run "
              "(Sizes/Table.Holds/1)", "Sizes/Table.Holds/1")),
            ("one fails, then it crashes in the next", -6, None,
             log("[ RUN      ] Suite.Passes", "[       OK ] Suite.Passes (0 ms)",
                 "[ RUN      ] Suite.Fails", "[  FAILED  ] Suite.Fails (1 ms)",
                 "[ RUN      ] Sizes/Table.Holds/1", "[  FAILED  ] Suite.Fails"),
             ("failed: Suite.Fails; ended with -6 in Sizes/Table.Holds/1; 1 of 3 selected tests did not run "
              "(Sizes/Table.Holds/1)", "Suite.Fails")),
            ("a selected test is not in the program", 0, report(("Suite.Passes", 0), ("Suite.Fails", 0)), "",
             ("1 of 3 selected tests did not run (Sizes/Table.Holds/1)", "Sizes/Table.Holds/1")),
            ("fails after its report (a leak found at exit)", 1,
             report(("Suite.Passes", 0), ("Suite.Fails", 0), ("Sizes/Table.Holds/1", 0)), "",
             ("ended with 1", None)),
        ]
        for what, status, text, output, expected in cases:
            with self.subTest(what):
                self.assertEqual(explore_run.outcome(SELECTED, status, text, output), expected)

    def test_a_disabled_test_did_not_run(self):
        text = json.loads(report(("Suite.Passes", 0)))
        text["testsuites"][0]["testsuite"][0]["result"] = "SUPPRESSED"
        self.assertEqual(explore_run.outcome(["Suite.Passes"], 0, json.dumps(text), ""),
                         ("1 of 1 selected tests did not run (Suite.Passes)", "Suite.Passes"))

    def test_a_test_that_is_not_a_googletest_case_passes_on_its_status(self):
        self.assertIsNone(explore_run.outcome(None, 0, None, ""))
        self.assertEqual(explore_run.outcome(None, 2, None, ""), ("ended with 2", None))


# A test program as explore-run.py runs it: it prints GoogleTest's lines for the tests of its
# --gtest_filter and writes its report to --gtest_output when given, unless its mode (FAKE_MODE) says
# "exit-in-second": then it ends with status 0 in the second test.
FAKE_PROGRAM = r"""
import json, os, sys
args = dict(a.split("=", 1) for a in sys.argv[1:])
names = args["--gtest_filter"].split(":")
for i, name in enumerate(names):
    print(f"[ RUN      ] {name}", flush=True)
    if i == 1 and os.environ["FAKE_MODE"] == "exit-in-second":
        os._exit(0)
    print(f"[       OK ] {name} (0 ms)")
suites = {}
for name in names:
    suite, test = name.split(".", 1)
    suites.setdefault(suite, []).append({"name": test, "result": "COMPLETED"})
if "--gtest_output" in args:
    with open(args["--gtest_output"][len("json:"):], "w") as f:
        json.dump({"testsuites": [{"name": s, "testsuite": t} for s, t in suites.items()]}, f)
"""


class Run(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        program = os.path.join(self.folder.name, "fake_tests.py")
        with open(program, "w", encoding="utf-8") as f:
            f.write(f"#!{sys.executable}\n{FAKE_PROGRAM}")
        os.chmod(program, 0o755)
        # The build folder named relative to the current one, as explore.sh names it; the program
        # runs in a folder of its own.
        self.addCleanup(os.chdir, os.getcwd())
        os.chdir(self.folder.name)
        work = os.path.join(self.folder.name, "work")
        os.mkdir(work)
        self.key = (program, (), work, ())

    def run_with(self, mode):
        self.key = (*self.key[:3], (f"FAKE_MODE={mode}",))
        groups = {self.key: ["A.One", "A.Two", "B.Three"]}
        return explore_run.run(".", groups, 7, self.key)

    def test_a_whole_run_passes(self):
        self.assertIsNone(self.run_with("whole"))
        self.assertEqual(os.listdir(os.path.join(self.folder.name, "seed-7")), ["fake_tests.py.log"])
        self.assertEqual(os.listdir(os.path.join(self.folder.name, "work")), [])

    def test_a_program_ending_early_with_status_0_fails_and_names_the_command_of_its_test(self):
        message = self.run_with("exit-in-second")
        self.assertIn("fake_tests.py ended early with status 0 in A.Two, no report", message)
        self.assertIn("2 of 3 selected tests did not run (A.Two, B.Three)", message)
        command = message[message.index("again: ") + len("again: "):-1]
        self.assertEqual(shlex.split(command)[-1], "--gtest_filter=A.Two")
        self.assertIn("FAKE_MODE=exit-in-second", command)
        # The command runs that one test, in the test's folder with its environment and seed.
        self.assertIn("TLQ_EXPLORE_SEED=7 ", command)
        output = subprocess.run(command, shell=True, capture_output=True, text=True, check=True).stdout
        self.assertEqual(output, "[ RUN      ] A.Two\n[       OK ] A.Two (0 ms)\n")


if __name__ == "__main__":
    unittest.main()
