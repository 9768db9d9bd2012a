#!/usr/bin/env python3
"""A code base of COUNT files (5,000 unless told), the same bytes on every run: programs in
fixed, free and mixed format with comment ratios over the whole range, copybooks copied,
missing and unused, directories of unequal sizes (more than a chart's 20, one as large as its
own subdirectory), duplicate files, empty and blank-only members, and names that need
escaping in a page or hold control characters.
Usage: make_tree.py DIR [COUNT]"""
import os
import random
import shutil
import sys

# Statements by verb, as area-B text; some of the 51 verbs never occur, so a chart must
# leave them out.
STATEMENTS = {
    "MOVE": "MOVE WS-A TO WS-B", "ADD": "ADD 1 TO WS-COUNT", "SUBTRACT": "SUBTRACT 1 FROM WS-N",
    "COMPUTE": "COMPUTE WS-C = WS-A * 2", "MULTIPLY": "MULTIPLY 2 BY WS-A",
    "DIVIDE": "DIVIDE 2 INTO WS-A", "DISPLAY": "DISPLAY 'STEP ' WS-A",
    "IF": "IF WS-A > 0 CONTINUE END-IF", "EVALUATE": "EVALUATE TRUE WHEN OTHER CONTINUE "
    "END-EVALUATE", "PERFORM": "PERFORM STEP-PARA", "GO": "GO TO END-PARA",
    "CALL": "CALL 'SUBPGM' USING WS-A", "OPEN": "OPEN INPUT IN-FILE", "READ": "READ IN-FILE",
    "WRITE": "WRITE OUT-REC", "REWRITE": "REWRITE OUT-REC", "CLOSE": "CLOSE IN-FILE",
    "INITIALIZE": "INITIALIZE WS-REC", "INSPECT": "INSPECT WS-B TALLYING WS-N FOR ALL 'A'",
    "STRING": "STRING WS-A DELIMITED BY SIZE INTO WS-B", "SET": "SET WS-IDX TO 1",
    "SEARCH": "SEARCH WS-TAB AT END CONTINUE END-SEARCH", "START": "START IN-FILE",
    "DELETE": "DELETE IN-FILE", "SORT": "SORT SORT-FILE ON ASCENDING KEY SK-A",
    "EXEC": "EXEC SQL SELECT 1 INTO :WS-A FROM SYSIBM.SYSDUMMY1 END-EXEC",
}
# How often each verb is drawn: data movement and control flow dominate real code.
WEIGHTS = {"MOVE": 40, "IF": 18, "PERFORM": 16, "ADD": 8, "DISPLAY": 8, "COMPUTE": 6,
           "EXEC": 6, "GO": 4, "CALL": 3, "READ": 3, "WRITE": 3, "EVALUATE": 3}

ODD_NAMES = [
    # Markup in a name: it must show as text, and were it markup its image would ask for a
    # file and its handler would write to the console.
    "<img src=x onerror=console.error(1)>.cbl", "<script>x.cbl",
    "a&b \"quoted\" 'single'.cbl",
    "entity&amp;name.cbl",
    # shown as the table shows them: controls and backslashes escaped, so a real newline and
    # a backslash-n differ, and nothing reorders the row; the rest as it is
    "tab\there.cbl", "new\nline.cbl", "new\\nline.cbl", "back\\slash.cbl", "del\x7f.cbl",
    "rtl\u202egnp.cbl", "sep\u2028x.cbl", "two  spaces.cbl", " lead.cbl",
]
NOT_UTF8_NAME = b"odd/caf\xe9.cbl"


def fixed(lines):
    out = []
    for n, line in enumerate(lines, 1):
        seq = "%06d" % (n * 10 % 1000000)
        if line.startswith("*"):
            out.append(seq + line)
        elif line == "":
            out.append("")
        else:
            out.append(seq + " " + line)
    return "\n".join(out) + "\n"


class Tree:
    def __init__(self, root, count):
        self.root = root
        self.count = count
        self.random = random.Random(5000)
        self.written = 0
        self.copybooks = []

    def write(self, path, data):
        full = os.path.join(os.fsencode(self.root), os.fsencode(path))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode())
        self.written += 1

    def comments(self, code_lines, ratio):
        """Comment lines for `code_lines` lines of code so the comment ratio is near `ratio`."""
        wanted = min(300, int(round(ratio * code_lines / (1.0 - ratio))))
        lines = []
        for i in range(wanted):
            lines.append("*" if self.random.random() < 0.15 else
                         "* step %d: keeps the balances in step with the ledger." % i)
        return lines

    def program(self, name, copies, free=False, mixed=False):
        r = self.random
        verbs = list(WEIGHTS) + list(STATEMENTS)
        weights = [WEIGHTS.get(v, 1) for v in verbs]
        statements = [STATEMENTS[v] for v in r.choices(verbs, weights, k=r.randint(3, 60))]
        ratio = min(0.97, r.random() ** 1.5)
        code = 10 + len(copies) + len(statements)
        notes = self.comments(code, ratio)
        head = ["IDENTIFICATION DIVISION.", "PROGRAM-ID. %s." % name, "DATA DIVISION.",
                "WORKING-STORAGE SECTION."] + ["    COPY %s." % c for c in copies] + [
                "01  WS-A        PIC 9(5) VALUE 0.", "01  WS-B        PIC X(20)."]
        # comments spread over the divisions, as people write them: some in the procedure
        cut = r.randint(0, len(notes))
        body = (["PROCEDURE DIVISION.", "MAIN-PARA."] + notes[cut:]
                + ["    " + s for s in statements] + ["    STOP RUN.", "STEP-PARA.", "    EXIT."])
        head = notes[:cut] + head

        def free_form(lines):
            return [("*> " + n[1:].strip() if n != "*" else "") if n.startswith("*")
                    else n.lower() for n in lines]
        if free:
            text = "\n".join(free_form(head + body)) + "\n"
            return (">>SOURCE FORMAT IS FREE\n" if r.random() < 0.5 else "") + text
        if mixed:
            return (fixed(head) + "       >>SOURCE FORMAT FREE\n"
                    + "\n".join(free_form(body)) + "\n")
        return fixed(head + body)

    def copybook(self, name):
        r = self.random
        fields = ["    05 %s-F%02d  PIC X(%d)." % (name, i, r.randint(1, 40))
                  for i in range(r.randint(1, 25))]
        return fixed(self.comments(len(fields) + 1, r.random() * 0.5) + ["01  %s-REC." % name]
                     + fields)

    def build(self):
        r = self.random
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        special = ["sys01/batch/EMPTY.cbl", "sys01/batch/BLANKS.cpy"] + [
            "odd/" + n for n in ODD_NAMES] + [NOT_UTF8_NAME]
        systems = ["sys%02d" % n for n in range(1, 25)]
        # directories of unequal sizes: a few large systems, a long tail of small ones
        size = {s: max(1, int(60 / (i + 1) ** 0.6)) for i, s in enumerate(systems)}
        total_weight = sum(size.values())
        budget = self.count - len(special)
        plan = []
        for s in systems:
            share = size[s] * budget // total_weight
            copy_count = max(1, share // 6)
            online = share // 3
            plan.append((s, share - copy_count - online, online, copy_count))
        # the rest of the budget goes to the first system, so the count is exact
        s, batch, online, copy_count = plan[0]
        used = sum(b + o + c for _, b, o, c in plan)
        twin_size = next(b for name, b, _, _ in plan if name == "sys03")
        plan[0] = (s, batch + budget - used - twin_size, online, copy_count)
        names = []
        for s, _, _, copy_count in plan:
            names += ["%sC%03d" % (s.upper()[3:], i) for i in range(copy_count)]
        unused = set(r.sample(names, max(1, len(names) // 10)))
        copied = [n for n in names if n not in unused]
        missing = ["MISS%02d" % i for i in range(7)]
        twin_texts = []
        for s, batch, online, copy_count in plan:
            for i in range(copy_count):
                name = "%sC%03d" % (s.upper()[3:], i)
                self.write("%s/copy/%s.cpy" % (s, name), self.copybook(name))
            for kind, n in (("batch", batch), ("online", online)):
                for i in range(n):
                    name = "%s%s%03d" % (s.upper()[3:], "B" if kind == "batch" else "O", i)
                    copies = r.sample(copied, r.randint(0, 4))
                    if r.random() < 0.02:
                        copies.append(r.choice(missing))
                    choice = r.random()
                    text = self.program(name, copies, free=kind == "online" and choice < 0.6,
                                        mixed=0.97 < choice)
                    path = "%s/%s/%s.cbl" % (s, kind, name)
                    self.write(path, text)
                    if s == "sys03" and kind == "batch":
                        twin_texts.append((name, text))
        # a directory as large as the one it is in: a tie between a directory and its own
        # subdirectory, and duplicates
        for name, text in twin_texts:
            self.write("sys03/batch/old/%s.cbl" % name, text)
        self.write(special[0], "")
        self.write(special[1], "\n\n\n")
        for path in special[2:]:
            self.write(path if isinstance(path, bytes) else path,
                       self.program("ODD%d" % self.written, []))
        assert self.written == self.count, (self.written, self.count)


def main():
    root = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    Tree(root, count).build()


if __name__ == "__main__":
    main()
