#!/bin/sh
# tools/prerequisites on a system it cannot see whole: a PATH of a few tools and a recording
# apt-get, sudo and id. What is missing is installed with one line saying so, as root directly
# and otherwise through sudo -n; where it cannot install, one line names the command, status 2.
#   prerequisites_test.sh TOOLS_PREREQUISITES
set -eu
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"
# The tools the script itself runs; neither cmake nor a compiler nor chromium among them.
for tool in sh sed env cat mktemp grep rm; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
fake() { # fake NAME BODY: a program on the PATH that records its arguments, then runs BODY
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n%s\n' "$1" "$work" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
status=0
fail() {
  echo "FAILED: $*"
  status=1
}
run() { # run WHAT: the script under the fake PATH; its output in $work/out, status in $code
  rm -f "$work/calls"
  code=0
  PATH=$bin LOCTALY_PYTHON=false "$bin/sh" "$script" "$1" >"$work/out" 2>&1 || code=$?
}

# As root: apt-get is run directly, after one line naming the packages and why.
fake id 'echo 0'
fake apt-get 'exit 0'
run demo
[ "$code" -eq 0 ] || fail "root install: status $code"
head -1 "$work/out" | grep -q '^loctaly: make demo installs g++ cmake.* with apt-get$' ||
  fail "root install: first line is '$(head -1 "$work/out")'"
grep -q '^apt-get install -y -qq g++ cmake' "$work/calls" || fail "root install: $(cat "$work/calls")"

# make test wants the browser too
run test
grep -q 'install -y -qq .*chromium chromium-driver' "$work/calls" ||
  fail "test install: $(cat "$work/calls")"

# Not root, sudo without a password: through sudo -n.
fake id 'echo 1000'
fake sudo 'shift; [ "$1" = true ] || "$@"'
run demo
[ "$code" -eq 0 ] || fail "sudo install: status $code"
grep -q '^sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install' "$work/calls" ||
  fail "sudo install: $(cat "$work/calls")"

# Not root, sudo asks for a password: nothing installed, one line, status 2.
fake sudo 'exit 1'
run demo
[ "$code" -eq 2 ] || fail "no sudo: status $code"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "no sudo: more than one line: $(cat "$work/out")"
grep -q "run 'sudo apt-get install g++ cmake" "$work/out" || fail "no sudo: $(cat "$work/out")"
grep -q '^apt-get' "$work/calls" && fail "no sudo: apt-get was run"

# apt-get fails (no network): the same one line, status 2.
fake id 'echo 0'
fake apt-get 'echo "E: Unable to locate package cmake" >&2; exit 100'
run demo
[ "$code" -eq 2 ] || fail "apt-get fails: status $code"
grep -q "could not install them (E: Unable to locate package cmake): run 'sudo apt-get install g++ cmake" \
  "$work/out" ||
  fail "apt-get fails: $(cat "$work/out")"
exit $status
