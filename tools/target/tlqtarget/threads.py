"""The firmware's thread table, read from its tx_thread_create calls.

A call is understood when, after preprocessing, its name argument is a string literal, its entry
argument names a function and its stack size is an integer constant expression: literals,
arithmetic, casts to integer types and sizeof of a named object (sized from the compiled object).
Anything else is reported as not understood, with the call's place.
"""
import os
import re
import shlex
import subprocess
from dataclasses import dataclass, field

CALL = "tx_thread_create"
ARG_COUNT = 10
ARG_NAME, ARG_ENTRY, ARG_STACK, ARG_SIZE, ARG_PRIORITY = 1, 2, 4, 5, 6

_LINEMARKER = re.compile(r'^#\s*(\d+)\s+"((?:[^"\\]|\\.)*)"')
_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
_IDENT = re.compile(r"[A-Za-z_]\w*")
_INT_TYPES = {
    "ULONG", "UINT", "LONG", "INT", "UCHAR", "CHAR", "unsigned", "signed", "int", "long", "short",
    "char", "size_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "int8_t", "int16_t", "int32_t",
    "int64_t", "uintptr_t", "const",
}


@dataclass
class ThreadCreation:
    site: str  # "path:line" of the call (path relative to the source folder)
    name: str = None
    entry: str = None
    stack_size: int = None
    stack_object: str = None
    stack_object_size: int = None
    priority: int = None
    problems: list = field(default_factory=list)  # what could not be understood

    @property
    def understood(self):
        return self.name is not None and self.entry is not None and self.stack_size is not None


def split_call_args(text, open_paren):
    """Arguments of the call whose '(' is at open_paren, split at top-level commas. Returns
    (list of argument texts, index after ')') or (None, open_paren) when unbalanced."""
    depth, i, start, args = 0, open_paren, open_paren + 1, []
    closers = {"(": ")", "[": "]", "{": "}"}
    stack = []
    while i < len(text):
        ch = text[i]
        if ch in "\"'":
            j = i + 1
            while j < len(text) and text[j] != ch:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        if ch in closers:
            stack.append(closers[ch])
            depth += 1
        elif ch in ")]}":
            if not stack or stack.pop() != ch:
                return None, open_paren
            depth -= 1
            if depth == 0:
                args.append(text[start:i].strip())
                return args, i + 1
        elif ch == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    return None, open_paren


def strip_casts(expr):
    """Removes C casts to integer or pointer types, C++ named casts and the address-of operator."""
    prev = None
    while prev != expr:
        prev = expr
        expr = expr.strip()
        m = re.match(r"^(static_cast|reinterpret_cast|const_cast)\s*<[^<>]*>\s*\((.*)\)$", expr, re.S)
        if m:
            expr = m.group(2)
            continue
        m = re.match(r"^\(\s*([A-Za-z_][\w\s]*?)\s*(\*+\s*)?\)\s*(.+)$", expr, re.S)
        if m and (m.group(2) or all(w in _INT_TYPES or w.isupper() or w.endswith("_t") or w in ("void", "VOID")
                                    for w in m.group(1).split())):
            expr = m.group(3)
            continue
        if expr.startswith("&"):
            expr = expr[1:]
            continue
        if expr.startswith("(") and expr.endswith(")"):
            inner, end = split_call_args(expr, 0)
            if inner is not None and end == len(expr) and len(inner) == 1:
                expr = inner[0]
    return expr.strip()


def string_value(expr):
    """The text of an argument made of string literals (and casts), or None."""
    literals = _STRING.findall(expr)
    shape = strip_casts(_STRING.sub('""', expr))
    if not literals or not re.fullmatch(r'(""\s*)+', shape):
        return None
    return "".join(bytes(s, "utf-8").decode("unicode_escape") for s in literals)


def function_name(expr):
    expr = strip_casts(expr)
    return expr.split("::")[-1] if re.fullmatch(r"(::)?[A-Za-z_][\w:]*", expr) else None


def object_name(expr):
    expr = strip_casts(expr)
    return expr.split("::")[-1] if re.fullmatch(r"(::)?[A-Za-z_][\w:]*", expr) else None


def evaluate(expr, sizeof, constant=lambda name: None):
    """Value of an integer constant expression, or None. sizeof(name) and constant(name) give the
    size of a named object and the value of a named constant, or None."""
    text = strip_casts(expr)

    def replace_sizeof(m):
        value = sizeof(m.group(1).split("::")[-1])
        if value is None:
            raise ValueError(f"size of {m.group(1)} unknown")
        return str(value)

    try:
        text = re.sub(r"\bsizeof\s*\(\s*([A-Za-z_][\w:]*)\s*\)", replace_sizeof, text)
        text = re.sub(r"\bsizeof\s+([A-Za-z_][\w:]*)", replace_sizeof, text)
    except ValueError:
        return None
    # Casts inside the expression, then integer literal suffixes.
    text = re.sub(r"\(\s*(?:%s)(?:\s+(?:%s))*\s*\)" % ("|".join(_INT_TYPES), "|".join(_INT_TYPES)), " ", text)
    text = re.sub(r"\b(static_cast|reinterpret_cast)\s*<[^<>]*>", " ", text)
    text = re.sub(r"\b(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\b", r"\1", text)

    def replace_constant(m):
        value = constant(m.group(0).split("::")[-1])
        if value is None:
            raise ValueError(m.group(0))
        return f"({value})"

    try:
        text = re.sub(r"(?<![\w])(?!0[xX])[A-Za-z_][\w:]*", replace_constant, text)
    except ValueError:
        return None
    text = re.sub(r"\b0([0-7]+)\b", r"0o\1", text)
    if not re.fullmatch(r"[0-9a-fA-FxXo\s+\-*/%()<>&|^~]*", text) or re.search(r"[a-fA-F]", re.sub(r"0[xX][0-9a-fA-F]+", "", text)):
        return None
    try:
        value = eval(text.replace("/", "//"), {"__builtins__": {}}, {})  # digits and operators only
    except Exception:
        return None
    return value if isinstance(value, int) else None


def constants_in(text):
    """A lookup of the named integer constants (constexpr and const variables, enumerators with a
    value) of a translation unit, evaluated on demand."""
    definitions = {}
    for m in re.finditer(r"\b(?:constexpr|const)\b[\w\s:<>,*]*?\b([A-Za-z_]\w*)\s*(?:=|\{)\s*([^;{}]+?)\s*[;}]", text):
        definitions.setdefault(m.group(1), m.group(2))
    for body in re.findall(r"\benum\b[^{;]*\{([^}]*)\}", text):
        for item in body.split(","):
            if "=" in item:
                name, value = item.split("=", 1)
                definitions.setdefault(name.strip(), value.strip())
    cache, active = {}, set()

    def constant(name):
        if name in cache:
            return cache[name]
        if name not in definitions or name in active:
            return None
        active.add(name)
        value = evaluate(definitions[name], lambda _n: None, constant)
        active.discard(name)
        cache[name] = value
        return value

    return constant


def preprocessed_lines(text):
    """(file, line, text) for every line of preprocessor output with line markers."""
    out, current, number = [], "", 0
    for raw in text.split("\n"):
        m = _LINEMARKER.match(raw)
        if m:
            number, current = int(m.group(1)), m.group(2)
            continue
        out.append((current, number, raw))
        number += 1
    return out


def find_creations(pre_text, source, sizeof, rel_to):
    """Thread creations in the preprocessed text of one source file."""
    lines = preprocessed_lines(pre_text)
    real = os.path.realpath(source)
    joined, starts = [], []
    pos = 0
    for f, n, t in lines:
        starts.append(pos)
        joined.append(t)
        pos += len(t) + 1
    text = "\n".join(joined)
    constant = constants_in(text)
    found = []
    for m in re.finditer(r"\b%s\s*\(" % CALL, text):
        # Line of the match.
        lo, hi = 0, len(starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if starts[mid] <= m.start():
                lo = mid
            else:
                hi = mid - 1
        f, n, _ = lines[lo]
        if os.path.realpath(f) != real:
            continue  # declarations and macros in headers
        before = text[:m.start()].rstrip()
        prev = re.search(r"([A-Za-z_]\w*|\S)$", before)
        if prev and _IDENT.fullmatch(prev.group(1)) and prev.group(1) not in ("return", "else", "do"):
            continue  # a declaration
        site = f"{os.path.relpath(real, rel_to)}:{n}"
        args, _ = split_call_args(text, m.end() - 1)
        c = ThreadCreation(site)
        if args is None or len(args) != ARG_COUNT:
            c.problems.append(f"{CALL} call with {len(args) if args else 'unbalanced'} arguments")
            found.append(c)
            continue
        c.name = string_value(args[ARG_NAME])
        if c.name is None:
            c.problems.append(f"thread name is not a string literal: {args[ARG_NAME]}")
        c.entry = function_name(args[ARG_ENTRY])
        if c.entry is None:
            c.problems.append(f"entry is not a function name: {args[ARG_ENTRY]}")
        c.stack_object = object_name(args[ARG_STACK])
        if c.stack_object:
            c.stack_object_size = sizeof(c.stack_object)
        c.stack_size = evaluate(args[ARG_SIZE], sizeof, constant)
        if c.stack_size is None:
            c.problems.append(f"stack size is not a constant: {args[ARG_SIZE]}")
        elif c.stack_object_size is not None and c.stack_object_size < c.stack_size:
            c.problems.append(f"stack object {c.stack_object} has {c.stack_object_size} bytes, "
                              f"fewer than the {c.stack_size} the thread is given")
        c.priority = evaluate(args[ARG_PRIORITY], sizeof, constant)
        found.append(c)
    return found


def preprocess(entry, extra_drop=("-fstack-usage", "-fcallgraph-info=su", "-MD", "-MMD", "-c")):
    """Runs one compile_commands.json entry as a preprocessor run; returns its output or raises
    RuntimeError."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in extra_drop or a.startswith(("-fcallgraph-info", "-o")) and a != "-o":
            continue
        out.append(a)
    out += ["-E", "-o", "-"]
    run = subprocess.run(out, cwd=entry.get("directory", "."), capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip().splitlines()[-1] if run.stderr.strip() else "preprocessor failed")
    return run.stdout
