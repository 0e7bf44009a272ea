"""Stack depth of C library functions read from their machine code."""
import unittest

from tlqtarget import forbidden, libstack

# objdump -d -r -t --no-show-raw-insn output of a small archive: two members, aliases, a local
# call, a call to another member, a pointer call and a heap call.
ARCHIVE = """
In archive libx.a:

lib_a-fmt.o:     file format elf32-littlearm

SYMBOL TABLE:
00000000 l    d  .text	00000000 .text
00000000 g     F .text	00000020 _fmt_r
00000000 g     F .text	00000020 fmt
00000020 l     F .text	00000010 helper
00000000         *UND*	00000000 out
00000000         *UND*	00000000 _malloc_r



Disassembly of section .text:

00000000 <_fmt_r>:
   0:	stmdb	sp!, {r4, r5, r6, r7, r8, lr}
   4:	sub	sp, #100	@ 0x64
   6:	bl	20 <helper>
   a:	bl	0 <out>
			a: R_ARM_THM_CALL	out
   e:	bl	0 <abort>
			e: R_ARM_THM_CALL	abort
  12:	add	sp, #100	@ 0x64
  14:	ldmia.w	sp!, {r4, r5, r6, r7, r8, pc}

00000020 <helper>:
  20:	push	{r4, lr}
  22:	vpush	{d8-d9}
  26:	bl	0 <_malloc_r>
			26: R_ARM_THM_CALL	_malloc_r
  2a:	pop	{r4, pc}

lib_a-out.o:     file format elf32-littlearm

SYMBOL TABLE:
00000000 l    d  .text	00000000 .text
00000000 g     F .text	00000010 .hidden out



Disassembly of section .text:

00000000 <out>:
   0:	push	{r3, r4, r5, lr}
   2:	sub.w	sp, sp, #200	@ 0xc8
   6:	blx	r3
   8:	pop	{r3, r4, r5, pc}
"""


class StackDecrementTest(unittest.TestCase):
    def test_instructions_that_lower_the_stack(self):
        cases = [
            ("push", "{r4, r5, r6, lr}", 16), ("push.w", "{r4, r5, r6, r7, r8, r9, sl, fp, lr}", 36),
            ("stmdb", "sp!, {r4, r5, r6, r7, r8, lr}", 24), ("vpush", "{d8-d15}", 64),
            ("vpush", "{s16-s17}", 8), ("sub", "sp, #116", 116), ("sub.w", "sp, sp, #1024", 1024),
            ("subw", "sp, sp, #2052", 2052), ("str.w", "lr, [sp, #-4]!", 4), ("strd", "r4, r5, [sp, #-8]!", 8),
            ("add", "sp, #16", 0), ("pop", "{r4, pc}", 0), ("sub", "r3, sp, #8", 0), ("stmdb", "r0!, {r1, r2}", 0),
            ("sub.w", "sp, sp, r3", None),
        ]
        for mnemonic, operands, expected in cases:
            with self.subTest(insn=f"{mnemonic} {operands}"):
                self.assertEqual(libstack.stack_decrement(mnemonic, operands), expected)


class LibraryDepthTest(unittest.TestCase):
    def setUp(self):
        self.lib = libstack.LibraryStack(libstack.parse_disassembly(ARCHIVE), pointer_allowance=64)

    def test_aliases_calls_and_pointer_allowance(self):
        for name in ("fmt", "_fmt_r"):
            with self.subTest(name=name):
                d = self.lib.depth(name)
                # 24 + 100 of its own, then 'out' (16 + 200 + the 64 pointer allowance) is
                # deeper than 'helper' (8 + 16); the path into abort ends the program.
                self.assertEqual(d.bytes, 124 + 280)
                self.assertTrue(d.unbounded)
        self.assertIsNone(self.lib.depth("helper"), "file-local functions are not library entry points")
        self.assertIsNone(self.lib.depth("nothing"))

    def test_heap_use_is_traced(self):
        self.assertEqual(self.lib.depth("fmt").heap_chain, ["_fmt_r", "helper", "_malloc_r"])
        self.assertEqual(self.lib.depth("out").heap_chain, [])


class ForbiddenNamesTest(unittest.TestCase):
    def test_kinds(self):
        cases = [("malloc", "heap"), ("_free_r", "heap"), ("_Znwj", "heap"), ("_ZnajRKSt9nothrow_t", "heap"),
                 ("_ZdlPvj", "heap"), ("_ZdaPv", "heap"), ("__cxa_throw", "exceptions"),
                 ("__cxa_allocate_exception", "exceptions"), ("_Unwind_Resume", "exceptions"),
                 ("__aeabi_unwind_cpp_pr0", "exceptions"), ("_ZSt20__throw_length_errorPKc", "exceptions"),
                 ("memcpy", None), ("_ZN4Zdl3fooEv", None), ("freeze", None), ("tx_queue_send", None)]
        for name, kind in cases:
            with self.subTest(name=name):
                self.assertEqual(forbidden.kind(name), kind)


if __name__ == "__main__":
    unittest.main()
