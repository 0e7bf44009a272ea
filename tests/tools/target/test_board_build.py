"""The whole check on small firmware trees compiled for the board, as CI runs it."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

import target_report

REPO = os.environ.get("TLQ_SOURCE_DIR", os.path.abspath("../.."))
CXX = "arm-none-eabi-g++"
FLAGS = ["-mcpu=cortex-m4", "-mthumb", "-mfpu=fpv4-sp-d16", "-mfloat-abi=hard", "-std=c++20", "-Os",
         "-fno-exceptions", "-fno-rtti", "-fno-threadsafe-statics", "-ffunction-sections", "-fdata-sections",
         "-fstack-usage", "-fcallgraph-info=su", "-DTLQ_TARGET", "-Wall", "-Wextra", "-Werror"]

THREADS = """
#include "tx_api.h"
static TX_THREAD control_thread;
static uint8_t control_stack[1024];
extern void control_loop(void);
static void control_func(ULONG) {
    for (;;) {
        control_loop();
        tx_thread_sleep(100);
    }
}
void threads_create(void) {
    tx_thread_create(&control_thread, (CHAR*)"Control Thread", control_func, 0, control_stack,
                     sizeof(control_stack), 6, 6, 1, TX_AUTO_START);
}
"""

FITS = """
#include <stdint.h>
#include <string.h>
#include "bsp_api.h"
uint8_t gChart[4096] __attribute__((section(".tlq_chart")));
uint32_t gAlive TLQ_NOINIT;
uint32_t gSum;
void control_loop(void) {
    static uint8_t work[2000];  // large buffers are static
    memset(work, (int)gSum, sizeof(work));
    gSum = gSum + work[gSum % sizeof(work)] + gChart[gSum % sizeof(gChart)] + gAlive;
}
"""

# Screens of a release whose SD card service is not in the build: they call a function and read a
# word that only the other release defines.
UNRESOLVED = """
#include <stdint.h>
#include "sdcard/status.h"
void control_loop(void) {
    S_Status copy;
    if (SdCardTryGetStatusSnapshot(&copy)) {
        gShownState = copy.State + gCardWord;
    }
}
"""

UNRESOLVED_HEADER = """
#pragma once
#include <stdint.h>
typedef struct S_Status { uint32_t State; } S_Status;
bool SdCardTryGetStatusSnapshot(S_Status* out);
extern uint32_t gCardWord;
extern uint32_t gShownState;
"""

SHOWN = "#include \"sdcard/status.h\"\nuint32_t gShownState;\n"

# A drive session calling the host stack: a function every release's stack has, and one that only
# the current release's changed stack has.
DRIVE_SESSION = """
#include "ux_storage.h"
void control_loop(void) {
    ux_storage_entry();
    ux_storage_session_detach();
}
"""

USB_HEADER = "#pragma once\nvoid ux_storage_entry(void);\nvoid ux_storage_session_detach(void);\n"

UNFIT = """
#include <stdint.h>
#include <string.h>
uint32_t gSum;
int* gCell;
void fill(uint8_t* buffer, unsigned bytes) { memset(buffer, (int)gSum, bytes); }
void control_loop(void) {
    uint8_t work[1200];  // on a 1 KiB stack
    fill(work, sizeof(work));
    gSum = gSum + work[gSum % sizeof(work)];
}
void make_cell(void) { gCell = new int(3); }
"""


@unittest.skipUnless(shutil.which(CXX), "arm-none-eabi toolchain not installed (scripts/deps.sh)")
class BoardBuildTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tlq-target-")
        self.addCleanup(shutil.rmtree, self.root)
        for iface in ("kernel", "hal"):
            dst = os.path.join(self.root, "platform", iface)
            os.makedirs(dst)
            src = os.path.join(REPO, "platform", iface)
            for name in os.listdir(src):
                if name.endswith(".h") or name == "board-provides.txt":
                    shutil.copy(os.path.join(src, name), dst)

    def build(self, files, release=""):
        build = os.path.join(self.root, "build")
        os.makedirs(build, exist_ok=True)
        commands, objects = [], []
        for rel, text in files.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
            if rel.endswith(".h"):
                continue
            obj = os.path.join(build, rel + ".obj")
            os.makedirs(os.path.dirname(obj), exist_ok=True)
            platform = os.path.join(self.root, "platform")
            args = [CXX, *FLAGS, *("-I" + os.path.join(platform, i) for i in sorted(os.listdir(platform))),
                    "-I" + os.path.join(self.root, "src"), "-o", obj, "-c", path]
            subprocess.run(args, check=True, cwd=build)
            commands.append({"directory": build, "arguments": args, "file": path, "output": obj})
            objects.append(obj)
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        with open(os.path.join(build, "objects.txt"), "w") as f:
            f.write("\n".join(objects) + "\n")
        status = target_report.main(["--source-dir", self.root, "--build-dir", build,
                                     "--objects", os.path.join(build, "objects.txt"),
                                     "--compile-commands", os.path.join(build, "compile_commands.json"),
                                     "--check", "--release", release])
        with open(os.path.join(build, "target-report.json")) as f:
            return status, json.load(f)

    def thread(self, report, name):
        (t,) = [t for t in report["threads"] if t["thread"] == name]
        return t

    def test_fitting_firmware_passes_and_is_accounted(self):
        status, report = self.build({"src/synergy_gen/threads.cpp": THREADS, "src/control.cpp": FITS})
        self.assertEqual(status, 0, report["failures"])
        t = self.thread(report, "Control Thread")
        self.assertEqual(t["stack"], 1024)
        self.assertEqual(t["chain"][0]["function"], "control_func")
        self.assertEqual(t["worst"], t["chain_bytes"] + t["context"])
        self.assertLess(t["worst"], 1024)
        self.assertIn("tx_thread_sleep", t["platform"]["kernel"])
        self.assertIn("memset", t["library"])
        memory = report["memory"]
        self.assertEqual(memory["total"]["sdram"], 4096)
        self.assertEqual(memory["sdram_sections"], {".tlq_chart": 4096})
        self.assertEqual(memory["total"]["noinit"], 4)
        self.assertGreaterEqual(memory["folders"]["src"]["bss"], 2004)
        self.assertGreaterEqual(memory["folders"]["src/synergy_gen"]["bss"], 1024)
        self.assertTrue(os.path.exists(os.path.join(self.root, "build", "tlq_firmware.o")))
        # Only platform calls are left undefined: the kernel's (listed beside its headers) and the
        # C library's.
        self.assertEqual(report["unresolved"], [])
        by_source = report["undefined"]["by_source"]
        self.assertEqual(by_source.get("vendor kernel"), 2)  # tx_thread_create, tx_thread_sleep
        self.assertGreaterEqual(by_source.get("library", 0), 1)  # memset
        self.assertEqual(report["undefined"]["count"], sum(by_source.values()))
        missing = {t["thread"] for t in report["threads"] if t.get("created") is False}
        self.assertIn("SD Card Thread", missing)

    def test_deep_stack_and_heap_use_fail(self):
        status, report = self.build({"src/synergy_gen/threads.cpp": THREADS, "src/control.cpp": UNFIT})
        self.assertEqual(status, 1)
        failures = {f["category"]: f["message"] for f in report["failures"]}
        self.assertIn("stack", failures)
        self.assertIn('"Control Thread"', failures["stack"])
        self.assertIn("heap", failures)
        self.assertIn("operator new", failures["heap"])
        self.assertIn("make_cell", failures["heap"])
        t = self.thread(report, "Control Thread")
        self.assertGreater(t["worst"], 1200)
        self.assertEqual([s["function"] for s in t["chain"]][:3], ["control_func", "control_loop", "fill"])

    def test_thread_whose_entry_is_not_written_yet_is_reported_and_leaves_it_unresolved(self):
        status, report = self.build({"src/synergy_gen/threads.cpp": THREADS})
        self.assertEqual(status, 1)
        t = self.thread(report, "Control Thread")
        self.assertEqual(t["missing"], ["control_loop"])
        self.assertEqual([u["name"] for u in report["unresolved"]], ["control_loop"])

    def test_firmware_symbols_no_platform_layer_provides_fail_and_cannot_be_listed_away(self):
        # A firmware name put in a vendor list would hide it: the list entry is refused, and the
        # name stays unresolved.
        with open(os.path.join(self.root, "platform/kernel/board-provides.txt"), "a") as f:
            f.write("SdCardTryGetStatusSnapshot  # not a kernel call\n")
        status, report = self.build({"src/synergy_gen/threads.cpp": THREADS, "src/sdcard/status.h": UNRESOLVED_HEADER,
                                     "src/ui/screens.cpp": UNRESOLVED, "src/ui/shown.cpp": SHOWN})
        self.assertEqual(status, 1)
        unresolved = {u["name"]: u["sources"] for u in report["unresolved"]}
        self.assertEqual(unresolved, {"SdCardTryGetStatusSnapshot": ["src/ui/screens.cpp"],
                                      "gCardWord": ["src/ui/screens.cpp"]})
        messages = [f["message"] for f in report["failures"] if f["category"] == "unresolved"]
        self.assertTrue(any("SdCardTryGetStatusSnapshot (src/ui/screens.cpp)" in m for m in messages), messages)
        self.assertTrue(any("platform/kernel/board-provides.txt:" in m and
                            "SdCardTryGetStatusSnapshot is not declared by a header of platform/kernel" in m
                            for m in messages), messages)
        self.assertEqual(report["undefined"]["by_source"].get("vendor kernel"), 2)

    def test_a_vendor_name_listed_for_one_release_is_provided_to_that_release_only(self):
        usb = os.path.join(self.root, "platform", "usb")
        os.makedirs(usb)
        for name, text in (("ux_storage.h", USB_HEADER), ("board-provides.txt", "ux_storage_entry\n"),
                           ("board-provides-00.05.00.txt", "# changed stack\nux_storage_session_detach\n")):
            with open(os.path.join(usb, name), "w") as f:
                f.write(text)
        files = {"src/synergy_gen/threads.cpp": THREADS, "src/usb/session.cpp": DRIVE_SESSION}
        status, report = self.build(files, release="00.05.00")
        self.assertEqual(status, 0, report["failures"])
        self.assertEqual(report["undefined"]["by_source"].get("vendor usb"), 2)
        status, report = self.build(files, release="00.04.11")
        self.assertEqual(status, 1)
        self.assertEqual({u["name"]: u["sources"] for u in report["unresolved"]},
                         {"ux_storage_session_detach": ["src/usb/session.cpp"]})
        self.assertEqual(report["undefined"]["by_source"].get("vendor usb"), 1)
        # A name listed for every release and for one release is listed twice.
        with open(os.path.join(usb, "board-provides.txt"), "a") as f:
            f.write("ux_storage_session_detach\n")
        status, report = self.build(files, release="00.05.00")
        self.assertEqual(status, 1)
        messages = [f["message"] for f in report["failures"] if f["category"] == "unresolved"]
        self.assertTrue(any("platform/usb/board-provides-00.05.00.txt:2: ux_storage_session_detach is listed "
                            "already (platform/usb/board-provides.txt:2)" in m for m in messages), messages)

    def test_an_object_without_its_call_graph_fails(self):
        # A compiler cache that keeps objects but not the call-graph files would leave their
        # functions out of the stack check; the check fails instead.
        build = os.path.join(self.root, "build")
        real_run = subprocess.run

        def compile_then_lose_graph(args, **kwargs):
            result = real_run(args, **kwargs)
            if args and args[0] == CXX and args[-1].endswith("control.cpp"):
                os.remove(os.path.join(build, "src", "control.cpp.ci"))
            return result

        subprocess.run = compile_then_lose_graph
        try:
            status, report = self.build({"src/synergy_gen/threads.cpp": THREADS, "src/control.cpp": FITS})
        finally:
            subprocess.run = real_run
        self.assertEqual(status, 1)
        messages = [f["message"] for f in report["failures"] if f["category"] == "stack"]
        self.assertTrue(any("no call graph file for src/control.cpp" in m for m in messages), messages)

    def test_header_without_its_board_form_is_reported(self):
        with open(os.path.join(self.root, "platform/hal/host_only.h"), "w") as f:
            f.write("#pragma once\n#include <string>\ninline std::string host_name() { return \"sim\"; }\n"
                    "#if defined(TLQ_TARGET)\n#error no board form\n#endif\n")
        status, report = self.build({"src/synergy_gen/threads.cpp": THREADS, "src/control.cpp": FITS})
        self.assertEqual(status, 0)
        notes = [w for w in report["warnings"] if "host_only.h" in w]
        self.assertEqual(len(notes), 1)
        self.assertIn("no board form", notes[0])


if __name__ == "__main__":
    unittest.main()
