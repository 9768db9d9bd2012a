#!/bin/sh
# Includes point one way. Each folder of src/ (and of src/scan/) may include only the folders
# its line in RULES names: loctaly's parts (run, files, report, runtime) and loctaly-scan's
# (scan/...) are two sibling chains over the counting core (analysis, textio, platform), which
# includes nothing above it; neither chain includes the other. An include that goes up, across,
# or into a folder no line names fails the check, naming the file and the include.
#   check_layers.sh SRC_DIR
set -eu
src=$1
core="analysis textio platform"
RULES="
run: run files report runtime $core
files: files report runtime $core
report: report runtime $core
runtime: runtime $core
scan/cli: scan/cli scan/html scan/output scan/compare scan/rows scan/measure scan/inventory scan/walk scan/text $core
scan/html: scan/html scan/compare scan/rows scan/measure scan/inventory scan/walk scan/text $core
scan/output: scan/output scan/compare scan/rows scan/measure scan/inventory scan/walk scan/text $core
scan/compare: scan/compare scan/rows scan/measure scan/inventory scan/walk scan/text $core
scan/rows: scan/rows scan/measure scan/inventory scan/walk scan/text $core
scan/measure: scan/measure scan/inventory scan/walk scan/text $core
scan/inventory: scan/inventory scan/text $core
scan/walk: scan/walk scan/text $core
scan/text: scan/text $core
analysis: analysis textio platform
textio: textio platform
platform: platform
"

allowed() { # allowed FOLDER: the folders FOLDER may include, or nothing when it has no rule
  echo "$RULES" | sed -n "s#^$1: ##p"
}

status=0
folders=$(echo "$RULES" | sed -n 's/^\([^:]*\):.*/\1/p')
for folder in $folders; do
  may=$(allowed "$folder")
  for file in "$src/$folder"/*.hpp "$src/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    # the folder an include names: "scan/x/..." for the scan's, else its first component
    for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
      sed 's#^\(scan/[^/]*\)/.*#\1#; t; s#^\([^/]*\)/.*#\1#; t; s#.*#(none)#'); do
      case " $may " in
        *" $included "*) ;;
        *)
          echo "${file#"$src"/}: $folder/ includes $included/, which it may not (may: $may)"
          status=1
          ;;
      esac
    done
  done
done
for dir in "$src"/*/ "$src"/scan/*/; do
  name=${dir#"$src"/}
  name=${name%/}
  [ "$name" = scan ] && continue
  if [ -z "$(allowed "$name")" ]; then
    echo "src/$name/ has no rule: add its line to RULES in $0"
    status=1
  fi
done
for file in "$src"/scan/*.hpp "$src"/scan/*.cpp; do
  [ -e "$file" ] || continue
  echo "${file#"$src"/}: every file of the scan belongs in a folder of src/scan/"
  status=1
done
exit $status
