# A gdb script for tools/gate_order.sh: runs a program with a breakpoint on every function,
# and writes the names of those that run, in the order they first run.
#   SYMS=addresses-and-names OUT=file gdb -q -batch -x tools/gate_trace.py --args PROGRAM ARGS...
# A child that the program starts is let go; the program's own code in a child made with
# vfork (before its exec) is not seen here.
import os

import gdb

for setting in ("pagination off", "confirm off", "follow-fork-mode parent", "detach-on-fork on"):
    gdb.execute("set " + setting)

names = {}
with open(os.environ["SYMS"]) as syms:
    for line in syms:
        address, name = line.split()
        names.setdefault(int(address, 16), name)

seen = []


class FirstRun(gdb.Breakpoint):
    def __init__(self, address, name):
        super().__init__("*0x%x" % address, internal=True)
        self.function = name

    def stop(self):
        seen.append(self.function)
        self.enabled = False
        return False


gdb.execute("starti", to_string=True)
for address, name in names.items():
    FirstRun(address, name)
try:
    gdb.execute("continue", to_string=True)
except gdb.error:
    pass
with open(os.environ["OUT"], "w") as out:
    out.writelines(name + "\n" for name in seen)
