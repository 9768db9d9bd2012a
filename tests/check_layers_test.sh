#!/bin/sh
# The include check must pass on the tree as it is and fail on each planted include that goes
# up, across the two programs, or across sibling folders, naming the file.
#   check_layers_test.sh CHECK SRC_DIR
set -eu
check=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sh "$check" "$src" >/dev/null || { echo "FAILED: the check refuses the tree as it is"; exit 1; }

status=0
# FILE (under src/) and the include planted in it
while read -r file include; do
  rm -rf "$work/src" && cp -R "$src" "$work/src"
  printf '#include "%s"\n' "$include" >>"$work/src/$file"
  if out=$(sh "$check" "$work/src" 2>&1); then
    echo "FAILED: $file including $include passed the check"
    status=1
  elif ! echo "$out" | grep -q "^$file: "; then
    echo "FAILED: $file including $include was refused without naming it: $out"
    status=1
  fi
done <<'PLANTS'
scan/text/utf8.hpp scan/cli/options.hpp
scan/measure/row.hpp scan/rows/row_writer.hpp
scan/output/csv_writer.cpp scan/html/html_page.hpp
scan/html/html_page.cpp scan/output/json_members.hpp
scan/compare/comparison.cpp scan/output/comparison_writer.hpp
files/source_files.cpp scan/measure/row.hpp
scan/cli/options.cpp report/edit_count.hpp
analysis/measure_file.cpp scan/text/utf8.hpp
platform/posix_call.cpp textio/read_buffer.hpp
scan/walk/walk.cpp scan/options.hpp
PLANTS
exit $status
