"""Worst-case stack over the call graph GCC writes (-fcallgraph-info=su)."""
import unittest

from tlqtarget import allowances, callgraph, names, stack

ALLOWANCES = allowances.parse("""
context 208
interface kernel 128
interface fs 1024
interface * 512
function fx_system_date_ 64
pointer 256
library 100
""")


def node(title, label_tail, signature=None):
    sig = signature or f"void {title}()"
    return f'node: {{ title: "{title}" label: "{sig}\\n{label_tail}" }}'


def defined(title, frame, qualifier="static", path="/repo/src/a.cpp"):
    return node(title, f"{path}:1:1\\n{frame} bytes ({qualifier})")


def declared(title, path):
    return f'node: {{ title: "{title}" label: "void {title}()\\n{path}:3:6" shape : ellipse }}'


def edge(a, b, site="/repo/src/a.cpp:9:3"):
    return f'edge: {{ sourcename: "{a}" targetname: "{b}" label: "{site}" }}'


class Lib:
    """A C library with one measured function."""

    def depth(self, name):
        from tlqtarget.libstack import Depth
        return Depth(300, ["snprintf", "_malloc_r"]) if name == "snprintf" else None


def analyse(*ci_texts, hints=None, cut=None, rules=ALLOWANCES, taken=None, into_platform_code=True):
    graph = callgraph.CallGraph()
    for i, text in enumerate(ci_texts):
        callgraph.parse_ci('graph: { title: "x"\n' + text + "\n}\n", graph, f"unit{i}.ci")
    demangle = names.Demangler()
    return stack.StackAnalysis(graph, stack.Classifier("/repo"), rules, demangle, Lib(), hints, cut,
                               address_taken=taken, into_platform_code=into_platform_code)


POINTER = 'node: { title: "__indirect_call" label: "Indirect Call Placeholder" shape : ellipse }'



class WorstCaseTest(unittest.TestCase):
    def test_deepest_path_adds_frames_and_allowances(self):
        a = analyse("\n".join([
            defined("entry", 16), defined("shallow", 8), defined("deep", 40),
            declared("tx_thread_sleep", "/repo/platform/kernel/tx_api.h"),
            declared("fx_file_write", "/repo/platform/fs/fx_api.h"),
            declared("fx_system_date_set", "/repo/platform/fs/fx_api.h"),
            declared("sf_thing", "/repo/platform/frameworks/sf_api.h"),
            edge("entry", "shallow"), edge("entry", "deep"),
            edge("shallow", "tx_thread_sleep"), edge("deep", "fx_system_date_set"), edge("deep", "sf_thing"),
        ]))
        w = a.worst("entry")
        # entry 16 + deep 40 + the frameworks call counted under '*' (512)
        self.assertEqual(w.bytes, 16 + 40 + 512)
        self.assertEqual([s.name for s in w.chain], ["entry", "deep", "sf_thing"])
        self.assertEqual(w.findings.platform, {"kernel": {"tx_thread_sleep"}, "fs": {"fx_system_date_set"},
                                               "frameworks": {"sf_thing"}})
        self.assertEqual(ALLOWANCES.platform("fs", "fx_system_date_set"), 64)
        self.assertEqual(ALLOWANCES.platform("fs", "fx_file_write"), 1024)

    def test_functions_defined_in_another_unit_are_followed(self):
        a = analyse("\n".join([defined("entry", 16), declared("_Z6helperv", "/repo/src/helper.h"),
                               edge("entry", "_Z6helperv")]),
                    defined("_Z6helperv", 700, path="/repo/src/helper.cpp"))
        self.assertEqual(a.worst("entry").bytes, 716)
        self.assertEqual(a.worst("entry").findings.missing, set())

    def test_inline_function_in_several_units_keeps_its_largest_frame(self):
        a = analyse(defined("_Z3inlv", 24), defined("_Z3inlv", 56))
        self.assertEqual(a.worst("_Z3inlv").bytes, 56)

    def test_unwritten_pointer_recursive_and_library_calls_are_reported(self):
        a = analyse("\n".join([
            defined("entry", 16), defined("rec", 32), defined("viaptr", 8),
            declared("not_yet", "/repo/src/later.h"),
            node("snprintf", "/usr/include/newlib/stdio.h:266:5", signature=")"),
            node("__aeabi_uldivmod", "<built-in>", signature="__aeabi_uldivmod"),
            'node: { title: "__indirect_call" label: "Indirect Call Placeholder" shape : ellipse }',
            edge("entry", "rec"), edge("rec", "rec"), edge("entry", "not_yet"), edge("entry", "viaptr"),
            edge("viaptr", "__indirect_call", "/repo/src/a.cpp:20:7"), edge("entry", "snprintf"),
            edge("entry", "__aeabi_uldivmod"),
        ]))
        w = a.worst("entry")
        f = w.findings
        self.assertEqual(f.missing, {"not_yet"})
        self.assertEqual(f.recursion, {"rec"})
        self.assertEqual(f.pointer_calls, {("viaptr", "/repo/src/a.cpp:20:7")})
        self.assertEqual(f.library, {"snprintf", "__aeabi_uldivmod"})
        self.assertEqual(f.library_heap, {"snprintf": ["snprintf", "_malloc_r"]})
        # The measured library call (300) beats the pointer allowance (8 + 256) and the
        # unmeasured helper (library allowance 100).
        self.assertEqual(w.bytes, 16 + 300)

    def test_hints_name_the_targets_of_pointer_calls(self):
        text = "\n".join([
            defined("entry", 16), defined("dispatch", 8), defined("_Z8sd_writePv", 600),
            defined("_Z10mock_writePv", 40),
            'node: { title: "__indirect_call" label: "Indirect Call Placeholder" shape : ellipse }',
            edge("entry", "dispatch"), edge("dispatch", "__indirect_call")])
        a = analyse(text, hints={"dispatch": ["sd_write", "mock_write"]})
        w = a.worst("entry")
        self.assertEqual(w.bytes, 16 + 8 + 600)
        self.assertEqual(w.findings.pointer_calls, set())
        a = analyse(text, hints={"dispatch": ["@fs"]})
        self.assertEqual(a.worst("entry").bytes, 16 + 8 + 1024)
        a = analyse(text, hints={"dispatch": ["gone"]})
        self.assertIn("gone (pointer target of dispatch)", a.worst("entry").findings.missing)

    def test_hints_may_name_functions_of_one_file(self):
        # Two file-local functions of the same name, each dispatching through a pointer.
        ptr = 'node: { title: "__indirect_call" label: "Indirect Call Placeholder" shape : ellipse }'
        a_read = "/repo/src/a.cpp:read_block"
        b_read = "/repo/src/b.cpp:read_block"
        text = "\n".join([
            node(a_read, "/repo/src/a.cpp:5:1\\n8 bytes (static)", "int read_block()"),
            node(b_read, "/repo/src/b.cpp:5:1\\n16 bytes (static)", "int read_block()"),
            defined("sd_read", 300), defined("ram_read", 40), ptr,
            edge(a_read, "__indirect_call"), edge(b_read, "__indirect_call")])
        a = analyse(text, hints=allowances.parse_hints("a.cpp:read_block: sd_read\nb.cpp:read_block: ram_read"))
        self.assertEqual(a.worst(a_read).bytes, 8 + 300)
        self.assertEqual(a.worst(b_read).bytes, 16 + 40)
        a = analyse(text, hints=allowances.parse_hints("a.cpp:read_block: b.cpp:read_block"))
        self.assertEqual(a.worst(a_read).bytes, 8 + 16 + 256, "the b.cpp one, whose own pointer call is unresolved")

    def test_calls_through_driver_tables_count_as_platform_calls(self):
        import tempfile
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
            f.write("void a() {\n"
                    "    err = g_flash_hp.p_api->write(g_flash_hp.p_ctrl, src, dst, n);\n"
                    "    g_sf_audio_playback.p_api->open(ctrl, cfg);\n"
                    "    ops->read(ctx, buffer);\n"
                    "}\n")
        self.addCleanup(__import__("os").unlink, f.name)
        site = f.name + ":{}:{}"
        a = analyse("\n".join([
            defined("a", 16),
            'node: { title: "__indirect_call" label: "Indirect Call Placeholder" shape : ellipse }',
            edge("a", "__indirect_call", site.format(2, 34)), edge("a", "__indirect_call", site.format(3, 36)),
            edge("a", "__indirect_call", site.format(4, 14))]))
        w = a.worst("a")
        self.assertEqual(w.findings.platform, {"hal": {"g_flash_hp.write"}, "frameworks": {"g_sf_audio_playback.open"}})
        self.assertEqual(w.findings.pointer_calls, {("a", site.format(4, 14))})
        self.assertEqual(w.bytes, 16 + 512)

    def test_functions_of_another_thread_are_cut(self):
        text = "\n".join([defined("entry", 16), defined("g_hal_init", 900), defined("gate", 8),
                          edge("entry", "gate"), edge("gate", "g_hal_init")])
        self.assertEqual(analyse(text).worst("entry").bytes, 16 + 8 + 900)
        w = analyse(text, cut={"g_hal_init": "runs on the HMI thread only"}).worst("entry")
        self.assertEqual(w.bytes, 16 + 8)
        self.assertEqual(w.findings.elsewhere, {"g_hal_init (runs on the HMI thread only)"})

    def test_run_time_sized_frames_are_reported(self):
        a = analyse(defined("vla", 8, "dynamic"))
        self.assertEqual(a.worst("vla").findings.dynamic, {("vla", "dynamic")})


    def test_typed_hints_take_every_function_of_the_type_whose_address_is_taken(self):
        # deliver calls event functions through a pointer; two handlers of that type are stored
        # in tables (address taken), a third function of the same type is only called.
        handler_a = "_Z8handlerAP9GX_WIDGETP8GX_EVENT"
        handler_b = "_Z8handlerBP9GX_WIDGETP8GX_EVENT"
        helper = "_Z6helperP9GX_WIDGETP8GX_EVENT"
        draw = "_Z4drawP9GX_WIDGET"
        text = "\n".join([defined("deliver", 16), defined(handler_a, 40), defined(handler_b, 400),
                          defined(helper, 4000), defined(draw, 2000), POINTER,
                          edge("deliver", "__indirect_call")])
        hints = allowances.parse_hints("deliver: %GX_WIDGET*,GX_EVENT*")
        a = analyse(text, hints=hints, taken={handler_a, handler_b, draw})
        w = a.worst("deliver")
        self.assertEqual(w.bytes, 16 + 400)
        self.assertEqual([s.name for s in w.chain], ["deliver", "handlerB"])
        self.assertEqual(w.findings.pointer_calls, set())
        a = analyse(text, hints=hints, taken={draw})
        self.assertIn("%GX_WIDGET*,GX_EVENT* (pointer target of deliver)", a.worst("deliver").findings.missing)

    def test_stated_recursion_bounds_count_each_nesting(self):
        # deliver -> handler -> to_parent -> deliver: a signal bubbling up; and an unbounded cycle.
        handler = "_Z7handlerP9GX_WIDGETP8GX_EVENT"
        text = "\n".join([defined("deliver", 16), defined(handler, 40), defined("to_parent", 8),
                          defined("leaf", 100), defined("loop", 24), POINTER,
                          edge("deliver", "__indirect_call"), edge(handler, "to_parent"), edge(handler, "leaf"),
                          edge("to_parent", "deliver"), edge("deliver", "loop"), edge("loop", "loop")])
        hints = allowances.parse_hints("deliver: %GX_WIDGET*,GX_EVENT*")
        for bound in (1, 3, 16):
            with self.subTest(bound=bound):
                rules = allowances.parse("context 208\npointer 256\nlibrary 100\nrecursion deliver %d" % bound)
                w = analyse(text, hints=hints, rules=rules, taken={handler}).worst("deliver")
                # Each nesting: deliver 16 + handler 40 + to_parent 8; the innermost ends in leaf.
                self.assertEqual(w.bytes, bound * (16 + 40) + (bound - 1) * 8 + 100)
                self.assertEqual(w.findings.bounded, {("deliver", bound)})
                self.assertEqual(w.findings.recursion, {"loop"})

    def test_application_threads_count_the_allowance_for_platform_code(self):
        # The firmware calls a GUI library function that is in the build (platform/gui).
        text = "\n".join([defined("app", 16), defined("gx_show", 3000, path="/repo/platform/gui/gx_widget.cpp"),
                          declared("tx_thread_sleep", "/repo/platform/kernel/tx_api.h"),
                          edge("app", "gx_show"), edge("gx_show", "tx_thread_sleep")])
        self.assertEqual(analyse(text).worst("app").bytes, 16 + 3000 + 128)
        w = analyse(text, into_platform_code=False).worst("app")
        self.assertEqual(w.bytes, 16 + 512)
        self.assertEqual(w.findings.platform, {"gui": {"gx_show"}})

    def test_the_functions_whose_address_an_object_takes(self):
        import os
        import shutil
        import subprocess
        import tempfile
        if not shutil.which("arm-none-eabi-g++"):
            self.skipTest("arm-none-eabi toolchain not installed")
        from tlqtarget import elf
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        src = os.path.join(d, "t.cpp")
        with open(src, "w") as f:
            f.write("typedef int (*Fn)(int);\n"
                    "int stored(int x) { return x + 1; }\n"
                    "static int local(int x) { return x * 3; }\n"
                    "__attribute__((noinline)) int called(int x) { return x - 1; }\n"
                    "extern int elsewhere(int);\n"
                    "Fn table[] = {stored, elsewhere};\n"
                    "Fn pick(int k) { return k ? local : table[k]; }\n"
                    "int use(int k) { return called(k) + pick(k)(k); }\n")
        obj = os.path.join(d, "t.o")
        subprocess.run(["arm-none-eabi-g++", "-mcpu=cortex-m4", "-mthumb", "-Os", "-ffunction-sections",
                        "-fdata-sections", "-c", src, "-o", obj], check=True)
        taken = elf.address_taken(elf.read_elf(obj))
        self.assertIn("_Z6storedi", taken)
        self.assertIn("_Z9elsewherei", taken)
        self.assertIn("_ZL5locali", taken)
        self.assertNotIn("_Z6calledi", taken)


class AllowanceFileTest(unittest.TestCase):
    def test_the_repository_file_reads(self):
        import os
        a = allowances.read(os.path.join(os.environ.get("TLQ_SOURCE_DIR", "../.."),
                                         "tools/target/platform_stack.txt"))
        self.assertGreater(a.context, 0)
        self.assertGreater(a.platform("kernel", "tx_queue_send"), 0)

    def test_bad_lines_are_refused_with_their_place(self):
        for text in ("context", "interface kernel lots", "pointer 1 2", "function 9x 4"):
            with self.subTest(text=text):
                with self.assertRaisesRegex(allowances.AllowanceError, "<memory>:1"):
                    allowances.parse(text)
        with self.assertRaises(allowances.AllowanceError):
            allowances.parse_hints("dispatch sd_write")
        with self.assertRaises(allowances.AllowanceError):
            allowances.parse_thread_only("g_hal_init HMI Display Thread")
        self.assertEqual(allowances.parse_thread_only('g_hal_init: "HMI Display Thread"'),
                         {"g_hal_init": "HMI Display Thread"})


if __name__ == "__main__":
    unittest.main()
