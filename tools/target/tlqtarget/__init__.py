"""Checks that the firmware, compiled for the board, is fit for it.

Sizes per folder against the part's memories, heap and exception references, and the worst-case
stack of each thread over the call graph that GCC writes with -fstack-usage -fcallgraph-info=su.
"""
