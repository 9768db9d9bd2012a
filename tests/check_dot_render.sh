#!/bin/sh
# The call graph of --by=program as Graphviz's dot reads it: rendered to PNG without a warning,
# on the tree of programs whose names include a quote and a backslash. Skipped (77) where dot is
# not installed (tools/prerequisites test installs it).
#   check_dot_render.sh LOCTALY_SCAN TREE
set -eu
scan=$1
tree=$2
command -v dot >/dev/null 2>&1 || {
  echo "dot is not installed: skipped"
  exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$tree" && "$scan" --by=program -f dot) >"$work/calls.dot"
dot -Tpng -o "$work/calls.png" "$work/calls.dot" 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "dot warned:"
  cat "$work/warnings"
  exit 1
fi
# Every PNG begins with these eight bytes.
[ "$(head -c 8 "$work/calls.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || {
  echo "dot made no PNG"
  exit 1
}
# Each program of the tree is a node of the graph.
for name in MAINPGM ODDNAME ORPHAN SUBA SUBB CICSDET CICSMENU EBCPGM; do
  grep -q "label=\"$name\"" "$work/calls.dot" || {
    echo "no node for $name"
    exit 1
  }
done
