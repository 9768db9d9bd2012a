#!/bin/sh
# Includes point one way: a folder of src/ includes only itself and the folders after it in
# LAYERS. The counting core (analysis, textio, platform) thus includes nothing of loctaly's own
# runtime, report, files or run, and is a library any program can link.
#   check_layers.sh SRC_DIR
set -eu
src=$1
LAYERS="run files report runtime scan analysis textio platform"

rank() {
  n=0
  for layer in $LAYERS; do
    [ "$layer" = "$1" ] && { echo $n; return; }
    n=$((n + 1))
  done
  echo -1
}

status=0
for dir in $LAYERS; do
  own=$(rank "$dir")
  for file in "$src/$dir"/*.hpp "$src/$dir"/*.cpp; do
    [ -e "$file" ] || continue
    for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*".*/\1/p' "$file"); do
      other=$(rank "$included")
      if [ "$other" -lt 0 ]; then
        echo "${file#"$src"/}: includes from $included/, which is no folder of src/"
        status=1
      elif [ "$other" -lt "$own" ]; then
        echo "${file#"$src"/}: $dir/ includes $included/, a folder above it"
        status=1
      fi
    done
  done
done
for dir in "$src"/*/; do
  name=$(basename "$dir")
  if [ "$(rank "$name")" -lt 0 ]; then
    echo "src/$name/ is in no layer: add it to LAYERS in $0"
    status=1
  fi
done
exit $status
