#!/usr/bin/env python3
"""A portfolio as a project lead meets one: a few hundred files in several applications, each
with long directory names, programs of every size, copybook libraries side by side (app/cpy
and app/cpy-bms), copybooks that are missing or unused, copies of the same program, and a
program without a PROGRAM-ID. The same every time (a fixed seed). Usage: make_portfolio.py DIR"""
import os
import random
import shutil
import sys

if len(sys.argv) != 2:
    sys.exit("usage: make_portfolio.py DIR")
root = sys.argv[1]
shutil.rmtree(root, ignore_errors=True)
rng = random.Random(26)

VERBS = ["MOVE WS-A TO WS-B.", "ADD 1 TO WS-COUNT.", "COMPUTE WS-TOTAL = WS-A * WS-B.",
         "IF WS-A > WS-B", "PERFORM 2000-PROCESS.", "DISPLAY 'RUN ' WS-COUNT.",
         "READ IN-FILE.", "WRITE OUT-REC.", "CALL 'DATEUTIL' USING WS-DATE.",
         "EVALUATE TRUE", "INITIALIZE WS-REC.", "STRING WS-A WS-B INTO WS-C.",
         "SET WS-DONE TO TRUE.", "SUBTRACT 1 FROM WS-LEFT."]

# application, its program folders and its copybook folders
APPLICATIONS = [
    ("claims-adjudication-mainframe", ["app/cbl", "app/cbl/batch-nightly"],
     ["app/cpy", "app/cpy-bms"]),
    ("general-ledger-nightly-batch-processing", ["src/cobol/programs/posting",
                                                 "src/cobol/programs/reconciliation"],
     ["src/cobol/copybooks/record-layouts"]),
    ("policy-administration-online-cics", ["cics/transactions/inquiry",
                                           "cics/transactions/maintenance"],
     ["cics/copybooks", "cics/copybooks-bms-maps"]),
    ("customer-statements-and-print-services", ["batch/reports/monthly"],
     ["batch/copybooks"]),
]


def write(path, lines):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        for n, line in enumerate(lines, 1):
            if line.startswith("*"):
                f.write("%06d%s\n" % (n * 10, line))
            elif line == "":
                f.write("\n")
            else:
                f.write("%06d %s\n" % (n * 10, line))


def copybook(name):
    lines = ["* %s: record layout." % name, "01  %s-REC." % name]
    for field in range(rng.randint(3, 40)):
        lines.append("    05  %s-F%02d  PIC X(%d)." % (name, field, rng.randint(1, 30)))
    return lines


def program(name, copies, size, named=True):
    lines = ["* %s: one step of the run." % name, "IDENTIFICATION DIVISION."]
    if named:
        lines.append("PROGRAM-ID. %s." % name)
    lines += ["DATA DIVISION.", "WORKING-STORAGE SECTION."]
    lines += ["    COPY %s." % c for c in copies]
    lines += ["PROCEDURE DIVISION.", "0000-MAIN."]
    for _ in range(size):
        roll = rng.random()
        if roll < 0.12:
            lines.append("* " + rng.choice(["Checks the totals.", "Old rule, kept.",
                                            "See the change log.", "Rounding as agreed."]))
        elif roll < 0.16:
            lines.append("")
        else:
            lines.append("    " + rng.choice(VERBS))
    lines.append("    GOBACK.")
    return lines


for number, (app, program_dirs, copy_dirs) in enumerate(APPLICATIONS):
    prefix = app[:2].upper() + str(number)
    books = {}
    for directory in copy_dirs:
        for index in range(rng.randint(12, 30)):
            name = "%s%s%02d" % (prefix, "M" if "bms" in directory else "R", index)
            books[name] = directory
            write("%s/%s/%s.cpy" % (app, directory, name), copybook(name))
    names = sorted(books)
    for directory in program_dirs:
        for index in range(rng.randint(25, 45)):
            name = "%sP%03d" % (prefix, len(program_dirs) * index + program_dirs.index(directory))
            copies = rng.sample(names, rng.randint(0, 4))
            if rng.random() < 0.04:
                copies.append("%sGONE%d" % (prefix, rng.randint(1, 3)))  # a missing copybook
            size = int(rng.lognormvariate(5.3, 0.9))
            write("%s/%s/%s.cbl" % (app, directory, name), program(name, copies, size))
    # a copy of a program kept under another name, and a program that never names itself
    first = os.path.join(root, app, program_dirs[0])
    some = sorted(os.listdir(first))[0]
    shutil.copyfile(os.path.join(first, some), os.path.join(first, "OLD-" + some))
    write("%s/%s/%sNONAME.cbl" % (app, program_dirs[-1], prefix),
          program("NONAME", [], 40, named=False))
