"""Reading the thread table from the firmware's tx_thread_create calls."""
import unittest

from tlqtarget import threads

SOURCE = "/repo/src/synergy_gen/Thread_X.cpp"


def preprocessed(body, header=""):
    """Preprocessor output: a header's lines, then the source's."""
    return (f'# 1 "/repo/platform/kernel/tx_api.h"\n{header}\n'
            f'# 1 "{SOURCE}"\n{body}\n')


def sizes(name):
    return {"Thread_X_stack": 2048, "small_stack": 512}.get(name)


class ThreadCreationTest(unittest.TestCase):
    def creations(self, body, header=""):
        return threads.find_creations(preprocessed(body, header), SOURCE, sizes, "/repo")

    def test_generated_forms_are_understood(self):
        # (call text, name, entry, stack size, priority)
        cases = [
            ('tx_thread_create(&t, (CHAR *) "HMI Display Thread", Thread_X_func, (ULONG) NULL, '
             '&Thread_X_stack, 2048, 5, 5, 1, TX_AUTO_START);', "HMI Display Thread", "Thread_X_func", 2048, 5),
            ('err = tx_thread_create(&t, "Misc Thread", &Thread_Misc_func, 0, Thread_X_stack, '
             'sizeof(Thread_X_stack), 11, 11, 1, 1);', "Misc Thread", "Thread_Misc_func", 2048, 11),
            ('if (tx_thread_create(&t, "A" " B", ns::entry, 0, Thread_X_stack, ((ULONG)0x400u), (UINT)(6), 6,'
             ' 1, 1) != 0) {}', "A B", "entry", 1024, 6),
            ('return tx_thread_create(&t, "C", reinterpret_cast<VOID (*)(ULONG)>(e), 0, Thread_X_stack,'
             ' static_cast<ULONG>(2 * 512), 7, 7, 1, 1);', "C", "e", 1024, 7),
            ('constexpr ULONG kStack = 4096u / 2; enum { kPrio = 14 };\n'
             'tx_thread_create(&t, "D", f, 0, Thread_X_stack, kStack, kPrio, kPrio, 1, 1);', "D", "f", 2048, 14),
        ]
        for call, name, entry, size, prio in cases:
            with self.subTest(call=call):
                (c,) = self.creations("void f() {\n" + call + "\n}")
                self.assertEqual((c.name, c.entry, c.stack_size, c.priority), (name, entry, size, prio))
                self.assertEqual(c.problems, [])

    def test_call_site_line_is_the_sources(self):
        (c,) = self.creations('void f() {\n\n\n  tx_thread_create(&t, "N", g, 0,\n s, 1024, 1, 1, 1, 1);\n}')
        self.assertEqual(c.site, "src/synergy_gen/Thread_X.cpp:4")

    def test_declarations_and_header_text_are_not_calls(self):
        header = "UINT tx_thread_create(TX_THREAD* thread, const CHAR* name, VOID (*entry)(ULONG), ULONG a, " \
                 "VOID* s, ULONG n, UINT p, UINT pt, ULONG ts, UINT as);"
        self.assertEqual(self.creations("extern UINT tx_thread_create(int);", header), [])

    def test_what_cannot_be_read_is_reported(self):
        cases = [
            ('tx_thread_create(&t[i], table[i].name, table[i].entry, i, stacks[i], sizeof(stacks[i]), 5, 5, 1, 1);',
             ["thread name", "entry", "stack size"]),
            ('tx_thread_create(&t, "N", f, 0, s, stack_bytes_at_run_time, 5, 5, 1, 1);', ["stack size"]),
            ('tx_thread_create(&t, "N", f, 0);', ["4 arguments"]),
        ]
        for call, expected in cases:
            with self.subTest(call=call):
                (c,) = self.creations("void f() { " + call + " }")
                self.assertFalse(c.understood)
                text = " ".join(c.problems)
                for word in expected:
                    self.assertIn(word, text)

    def test_stack_object_smaller_than_the_size_given_is_a_problem(self):
        (c,) = self.creations('void f() { tx_thread_create(&t, "N", f, 0, small_stack, 1024, 5, 5, 1, 1); }')
        self.assertTrue(c.understood)
        self.assertEqual(len(c.problems), 1)
        self.assertIn("small_stack has 512 bytes", c.problems[0])


class ExpressionTest(unittest.TestCase):
    def test_integer_constant_expressions(self):
        cases = [("2048", 2048), ("0x800UL", 2048), ("(ULONG)(1024 * 2)", 2048), ("010", 8),
                 ("4096 / 3", 1365), ("1 << 10", 1024), ("sizeof(Thread_X_stack)", 2048),
                 ("sizeof Thread_X_stack + 0", 2048), ("sizeof(unknown)", None), ("n * 2", None),
                 ("__import__('os')", None), ("1024.0", None)]
        for expr, value in cases:
            with self.subTest(expr=expr):
                self.assertEqual(threads.evaluate(expr, sizes), value)


if __name__ == "__main__":
    unittest.main()
