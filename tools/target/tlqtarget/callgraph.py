"""The firmware's call graph from GCC's -fcallgraph-info=su files (.ci), with frame sizes."""
import re
from dataclasses import dataclass, field

INDIRECT = "__indirect_call"

_QUOTED = r'"((?:[^"\\]|\\.)*)"'
_TITLE = re.compile(r"\btitle: " + _QUOTED)
_LABEL = re.compile(r"\blabel: " + _QUOTED)
_SOURCE = re.compile(r"\bsourcename: " + _QUOTED)
_TARGET = re.compile(r"\btargetname: " + _QUOTED)
_LOCATION = re.compile(r"^(.*):(\d+):(\d+)$")
_FRAME = re.compile(r"^(\d+) bytes \(([^)]*)\)$")


@dataclass
class Node:
    title: str
    signature: str = ""
    location: str = ""  # "path:line:col", "<built-in>" or ""
    frame: int = 0  # bytes of the function's own frame
    qualifier: str = ""  # "static", "dynamic", "dynamic,bounded"
    defined: bool = False


@dataclass
class Edge:
    target: str
    site: str  # "path:line:col" of the call, or ""


@dataclass
class CallGraph:
    nodes: dict = field(default_factory=dict)  # title -> Node
    edges: dict = field(default_factory=dict)  # caller title -> list of Edge
    files: list = field(default_factory=list)  # .ci files read


def _unescape(text):
    return text.replace('\\"', '"').replace("\\\\", "\\")


def _parse_label(label):
    signature, location, frame, qualifier = "", "", None, ""
    parts = label.split("\\n")
    if parts:
        signature = parts[0]
    for part in parts[1:]:
        m = _FRAME.match(part)
        if m:
            frame, qualifier = int(m.group(1)), m.group(2)
        elif part == "<built-in>" or _LOCATION.match(part):
            location = part
    return signature, location, frame, qualifier


def parse_ci(text, graph, path="<memory>"):
    """Adds the nodes and edges of one .ci file to graph."""
    graph.files.append(path)
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("node:"):
            t = _TITLE.search(line)
            if not t:
                continue
            title = _unescape(t.group(1))
            lab = _LABEL.search(line)
            signature, location, frame, qualifier = _parse_label(lab.group(1) if lab else "")
            node = graph.nodes.get(title)
            if node is None:
                node = graph.nodes[title] = Node(title)
            if frame is not None:
                # A function defined in several units (inline, template) keeps its largest frame.
                if not node.defined or frame > node.frame:
                    node.frame, node.qualifier = frame, qualifier
                node.defined = True
                node.signature, node.location = _unescape(signature), location
            elif not node.defined:
                if location and (not node.location or node.location == "<built-in>"):
                    node.location = location
                if signature and not node.signature:
                    node.signature = _unescape(signature)
        elif line.startswith("edge:"):
            s, t = _SOURCE.search(line), _TARGET.search(line)
            if not s or not t:
                continue
            lab = _LABEL.search(line)
            graph.edges.setdefault(_unescape(s.group(1)), []).append(
                Edge(_unescape(t.group(1)), _unescape(lab.group(1)) if lab else ""))
            graph.nodes.setdefault(_unescape(t.group(1)), Node(_unescape(t.group(1))))
    return graph


def read_ci_files(paths):
    graph = CallGraph()
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            parse_ci(f.read(), graph, path)
    return graph


def location_path(location):
    m = _LOCATION.match(location or "")
    return m.group(1) if m else None
