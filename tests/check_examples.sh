#!/bin/sh
# Checks that every bundled sample program in examples/ is valid COBOL for GnuCOBOL's
# `cobc -fsyntax-only`, with examples/ on the copybook path.
#
# cobc has no SQL support of its own: a program with EXEC SQL needs a precompiler, and none is
# installed here. So such a program is checked as a precompiler would hand it on: the lines of
# each EXEC SQL ... END-EXEC block become comment lines, except that in the PROCEDURE DIVISION
# the block's last line becomes a CONTINUE that keeps its closing period, and INCLUDE SQLCA
# gives the SQLCA fields that the program tests. Everything outside the blocks is checked
# exactly as written.
#
# Exits 0 without checking anything when cobc is not installed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
examples=${1:-"$here/../examples"}

if ! command -v cobc >/dev/null 2>&1; then
  echo "check_examples: cobc is not installed; skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/check_examples.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Stands in for an SQL precompiler: see above. Fixed format only (indicator in column 7). Keeps
# the line count, so that cobc's messages point at the lines of the sample program itself.
precompile() {
  awk '
    function commented(line) {
      if (length(line) < 7) { line = sprintf("%-7s", line) }
      return substr(line, 1, 6) "*" substr(line, 8)
    }
    {
      indicator = substr($0, 7, 1)
      text = substr($0, 8, 65)
      if (!inBlock && indicator != "*" && indicator != "/" && text ~ /^ *EXEC +SQL( |$)/) {
        inBlock = 1
        block = ""
      }
      if (!inBlock) {
        if (indicator != "*" && text ~ /^ *PROCEDURE +DIVISION/) { inProcedure = 1 }
        print
        next
      }
      block = block " " text
      if (text !~ /END-EXEC/) {
        print commented($0)
        next
      }
      inBlock = 0
      period = (text ~ /END-EXEC *[.]/) ? "." : ""
      if (inProcedure) {
        print "           CONTINUE" period
      } else if (block ~ /INCLUDE +SQLCA/) {
        print "       01  SQLCA. 05 SQLCODE PIC S9(9) COMP-5. 05 SQLSTATE PIC X(5)."
      } else {
        print commented($0)
      }
    }
  ' "$1"
}

status=0
checked=0
for source in "$examples"/*.CBL; do
  [ -e "$source" ] || continue
  name=$(basename "$source")
  checked=$((checked + 1))
  if grep -q 'EXEC  *SQL' "$source"; then
    precompile "$source" >"$work/$name"
    target="$work/$name"
  else
    target="$source"
  fi
  if cobc -fsyntax-only -I "$examples" "$target"; then
    echo "check_examples: $name ok"
  else
    echo "check_examples: $name FAILED"
    status=1
  fi
done

if [ "$checked" -eq 0 ]; then
  echo "check_examples: no *.CBL file in $examples"
  exit 1
fi
exit "$status"
