#!/usr/bin/env python3
"""A small code base of both source formats with a copybook library: missing, unused,
ambiguous, nested, self-copying and duplicated members. Usage: make_codebase.py DIR [--next]

With --next, the next release of the same code base, to compare the two: a program and a
copybook added, a program and a copybook removed, two programs changed (statements and verbs
in one, comment lines in the other)."""
import os, sys, shutil

args = [a for a in sys.argv[1:] if a != "--next"]
if len(args) != 1:
    sys.exit("usage: make_codebase.py DIR [--next]")
root = args[0]
next_release = "--next" in sys.argv[1:]
shutil.rmtree(root, ignore_errors=True)

def write(path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)

def fixed(lines, ident=None):
    out = []
    for n, line in enumerate(lines, 1):
        seq = ident if ident else "%06d" % (n * 100)
        if line.startswith("*"):
            out.append(seq + line)
        else:
            out.append(seq + " " + line)
    return "\n".join(out) + "\n"

def fixed_program(name, copies, extra=(), procedure=()):
    body = [
        "*" + " %s: monthly payroll step." % name,
        "IDENTIFICATION DIVISION.",
        "PROGRAM-ID. %s." % name,
        "DATA DIVISION.",
        "WORKING-STORAGE SECTION.",
    ]
    body += ["    COPY %s." % c for c in copies]
    body += list(extra)
    body += [
        "01  WS-COUNT    PIC 9(5) VALUE 0.",
        "PROCEDURE DIVISION.",
        "MAIN-PARA.",
        "    PERFORM UNTIL WS-COUNT > 10",
        "        ADD 1 TO WS-COUNT",
        "    END-PERFORM",
        "    DISPLAY 'DONE ' WS-COUNT",
    ]
    body += list(procedure)
    body += ["    STOP RUN."]
    return fixed(body)

write("app/fixed/PAYMAIN.cbl", fixed_program("PAYMAIN", ["CUSTREC", "DATEWS", "ERRMSG", "NOSUCH"]))
paycalc_extra = ["    EXEC SQL INCLUDE TAXTAB END-EXEC.", "    EXEC SQL INCLUDE SQLCA END-EXEC."]
if next_release:
    paycalc_extra += ["01  WS-LIMIT    PIC 9(5) VALUE 99.",
                      "01  WS-STATE    PIC X VALUE 'N'."]
write("app/fixed/PAYCALC.cbl", fixed_program("PAYCALC", ["DATEWS", "ACCTREC OF PAYLIB"],
      paycalc_extra, ["    IF WS-COUNT > WS-LIMIT",
                      "        MOVE 'Y' TO WS-STATE",
                      "        GO TO MAIN-EXIT",
                      "    END-IF",
                      "    MOVE 0 TO WS-COUNT.",
                      "MAIN-EXIT.",
                      "    EXIT."] if next_release else ()))
if next_release:
    write("app/fixed/PAYTAX.cbl", fixed_program("PAYTAX", ["TAXRATE", "DATEWS"],
          procedure=["    CALL 'TAXCALC' USING WS-COUNT",
                     "    MOVE 1 TO WS-COUNT"]))
write("app/fixed/DATEWS.cpy", fixed(["01  WS-DATE.", "    05 WS-YEAR   PIC 9(4).",
                                     "    05 WS-MONTH  PIC 99."]))
if not next_release:
    write("old/PAYMAIN.cbl", fixed_program("PAYMAIN", ["CUSTREC", "DATEWS", "ERRMSG", "NOSUCH"]))

free_directive = """>>SOURCE FORMAT IS FREE
*> Monthly interest for each account, free format.
identification division.
program-id. intcalc.

data division.
working-storage section.
copy "acctrec.cpy".
copy errmsg.
01 ws-rate     pic 9v9999 value 0.0125.
01 ws-interest pic 9(7)v99.

procedure division.
main-para.
    move 1000 to acct-balance  *> opening balance
    compute ws-interest = acct-balance * ws-rate
    display "interest: " ws-interest
    if ws-interest > 10
        display "large"
    end-if
    stop run.
"""
write("app/free/intcalc.cbl", free_directive)
write("app/free/acctrec.cpy", "*> account record\n01 acct-rec.\n   05 acct-balance pic 9(7)v99.\n")
write("app/free/rptgen.cbl", ("""*> Report of balances, free format, no directive.
*> Release 2: one line per customer, numbered from 1.
*> Customers past the third are left for the next run.
""" if next_release else """*> Report of balances, free format, no directive.
""") + """identification division.
program-id. rptgen.
data division.
working-storage section.
copy custrec.
copy misslib.
procedure division.
  display "report"
  perform varying cust-no from 1 by 1 until cust-no > 3
     display cust-no
  end-perform
  goback.
""")
mixed = fixed([
    "* Conversion step: fixed format, then free.",
    "IDENTIFICATION DIVISION.",
    "PROGRAM-ID. CONVERT.",
    "DATA DIVISION.",
    "WORKING-STORAGE SECTION.",
    "    COPY CUSTREC.",
]) + """       >>SOURCE FORMAT FREE
procedure division.
    display "converting" *> free from here on
    move 1 to cust-no
    stop run.
"""
write("app/mixed/CONVERT.cbl", mixed)
write("copylib/CUSTREC.cpy", fixed(["01  CUST-REC.", "    05 CUST-NO    PIC 9(6).",
                                     "    COPY ADDRREC."]))
write("copylib/ADDRREC.cpy", fixed(["    05 CUST-ADDR  PIC X(40)."]))
if next_release:
    write("copylib/TAXRATE.cpy", fixed(["01  TAX-RATE     PIC 9V999."]))
else:
    write("copylib/OLDREC.cpy", fixed(["01  OLD-REC      PIC X(80)."]))
write("copylib/DATEWS.cpy", fixed(["01  WS-DATE      PIC 9(8)."]))
write("copylib/ERRMSG.cpy", fixed(["01  ERR-MSG      PIC X(60)."]))
write("backup/ERRMSG.cpy", fixed(["01  ERR-MSG      PIC X(60)."]))
write("copylib/SELFREF.cpy", fixed(["01  SELF-REC     PIC X.", "    COPY SELFREF."]))
write("PAYLIB/ACCTREC.cpy", fixed(["01  ACCT-REC     PIC X(20)."]))
write("copylib/TAXTAB.cpy", fixed(["01  TAX-TAB      PIC X(20)."]))
