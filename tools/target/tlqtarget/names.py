"""Symbol names for people: demangled, without parameter lists."""
import shutil
import subprocess


class Demangler:
    def __init__(self, tool_prefix=""):
        self.tool = shutil.which(tool_prefix + "c++filt") or shutil.which("c++filt")
        self.cache = {}

    def prime(self, symbols):
        """Demangles many symbols with one run of c++filt."""
        todo = sorted({s for s in symbols if s not in self.cache})
        if not todo:
            return
        out = None
        if self.tool:
            run = subprocess.run([self.tool], input="\n".join(todo) + "\n", capture_output=True, text=True)
            if run.returncode == 0:
                out = run.stdout.split("\n")
        for i, sym in enumerate(todo):
            self.cache[sym] = out[i] if out and i < len(out) and out[i] else sym

    def __call__(self, symbol):
        if symbol not in self.cache:
            self.prime([symbol])
        return self.cache[symbol]


def strip_params(demangled):
    """'ns::f<int, 2>(unsigned long) const' -> 'ns::f<int, 2>'."""
    text = demangled.replace("(anonymous namespace)", "{anonymous}")
    depth = 0
    for i, ch in enumerate(text):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == "(" and depth == 0 and i > 0 and not text[:i].endswith("operator"):
            return text[:i]
    return text


def parameters(demangled):
    """'ns::f<int>(GX_WIDGET*, int) const' -> 'GX_WIDGET*, int' ('' when there is no list)."""
    text = demangled.replace("(anonymous namespace)", "{anonymous}")
    depth, start = 0, None
    for i, ch in enumerate(text):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == "(" and depth == 0 and i > 0 and not text[:i].endswith("operator") and start is None:
            start = i + 1
            depth_paren = 1
            for j in range(start, len(text)):
                if text[j] == "(":
                    depth_paren += 1
                elif text[j] == ")":
                    depth_paren -= 1
                    if depth_paren == 0:
                        return text[start:j]
            return text[start:]
    return ""


def base_name(display):
    """'{anonymous}::Foo::bar<int>' -> 'bar'."""
    depth = 0
    cut = 0
    for i, ch in enumerate(display):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == ":" and depth == 0:
            cut = i + 1
    name = display[cut:]
    angle = name.find("<")
    return name if angle <= 0 else name[:angle]


def symbol_of_title(title):
    """Call-graph node titles of file-local functions are 'path:symbol'."""
    return title.rsplit(":", 1)[-1]
