"""Heap and exception machinery: the symbols whose use marks firmware code as unfit for the board."""
import re

HEAP_NAMES = {
    "malloc", "free", "calloc", "realloc", "reallocf", "memalign", "aligned_alloc", "posix_memalign",
    "valloc", "pvalloc", "strdup", "strndup", "_malloc_r", "_free_r", "_calloc_r", "_realloc_r",
    "_memalign_r", "_strdup_r", "_strndup_r", "sbrk", "_sbrk", "_sbrk_r",
}
# operator new, new[], delete, delete[] in every form (sized, aligned, nothrow).
HEAP_PATTERN = re.compile(r"^_Z(nw|na|dl|da)")

EXCEPTION_NAMES = {
    "__cxa_throw", "__cxa_allocate_exception", "__cxa_free_exception", "__cxa_begin_catch",
    "__cxa_end_catch", "__cxa_rethrow", "__cxa_call_unexpected", "__cxa_get_exception_ptr",
    "__cxa_current_exception_type", "__gxx_personality_v0", "__cxa_bad_cast", "__cxa_bad_typeid",
    "__cxa_throw_bad_array_new_length",
}
# The unwinder, the ARM personality routines, and the library helpers that throw
# (std::__throw_length_error and friends, reached from std::array::at, std::string, ...).
EXCEPTION_PATTERN = re.compile(r"^(_Unwind_|__aeabi_unwind_cpp_pr|__gnu_unwind_|_ZSt\d+__throw_)")


def kind(symbol):
    """'heap', 'exceptions' or None."""
    if symbol in HEAP_NAMES or HEAP_PATTERN.match(symbol):
        return "heap"
    if symbol in EXCEPTION_NAMES or EXCEPTION_PATTERN.match(symbol):
        return "exceptions"
    return None
