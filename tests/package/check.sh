#!/bin/sh
# The Debian package `make package` built, unpacked into a scratch root with dpkg -x (nothing is
# built or installed on the system): every file where Debian wants it and with the bytes of its
# source, the programs stripped, a dependency on the package of every library they link, both
# programs run from the root on the sample programs in examples/, and lintian, where installed,
# without an error.
#   tests/package/check.sh [DEB]   (default: build-release/loctaly_<version>_<arch>.deb)
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(loctaly VERSION \([^ ]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
deb=${1:-$source_dir/build-release/loctaly_${version}_$(dpkg --print-architecture).deb}
if [ ! -f "$deb" ]; then
  echo "no package $deb: run make package first" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/loctaly-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"

status=0
fail() {
  echo "$deb: $*" >&2
  status=1
}

[ "$(dpkg-deb -f "$deb" Package)" = loctaly ] || fail "the package is not named loctaly"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "its version is not $version"

unpacked() { # unpacked PATH: the bytes of PATH in the root, a .gz uncompressed
  case $1 in
    *.gz) gzip -dc "$root/$1" ;;
    *) cat "$root/$1" ;;
  esac
}
# installed path, then its source
while read -r installed source; do
  if [ ! -f "$root/$installed" ]; then
    fail "holds no $installed"
  elif ! unpacked "$installed" | cmp -s - "$source_dir/$source"; then
    fail "$installed is not $source"
  fi
done <<EOF
usr/share/man/man1/loctaly.1.gz doc/loctaly.1
usr/share/man/man1/loctaly-scan.1.gz doc/loctaly-scan.1
usr/share/doc/loctaly/README.md README.md
usr/share/doc/loctaly/copyright LICENSE
usr/share/doc/loctaly/changelog.gz doc/changelog
usr/share/bash-completion/completions/loctaly-scan completion/loctaly-scan
EOF
head -n 1 "$source_dir/doc/changelog" | grep -q "^loctaly ($version) " ||
  fail "doc/changelog's last entry is not that of $version"

depends=$(dpkg-deb -f "$deb" Depends)
for program in loctaly loctaly-scan; do
  binary=$root/usr/bin/$program
  if [ ! -x "$binary" ]; then
    fail "holds no program usr/bin/$program"
    continue
  fi
  if readelf -S "$binary" | grep -q -e '\.symtab' -e '\.debug_'; then
    fail "usr/bin/$program is not stripped"
  fi
  # each library the program names, by the package that holds it (Debian registers a library
  # under /lib or /usr/lib, whichever its package ships)
  for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    path=$(ldd "$binary" | sed -n "s|^[[:space:]]*$library => \([^ ]*\) .*|\1|p")
    owner=""
    for candidate in "$path" "/usr$path" "${path#/usr}"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/[:,].*//p') && [ -n "$owner" ] && break
    done
    case ", $depends" in
      *", $owner "* | *", $owner,"* | *", $owner") ;;
      *) fail "usr/bin/$program links $library (${owner:-no package}); Depends: $depends" ;;
    esac
  done
done

# Both programs from the root, on the samples; the figures are those the README shows.
scan_total=$(cd "$source_dir" && "$root/usr/bin/loctaly-scan" --by=total examples | sed -n 2p)
[ "$scan_total" = "   11      522      444       78      38        154      21750 total" ] ||
  fail "loctaly-scan examples: total line '$scan_total'"
[ "$("$root/usr/bin/loctaly-scan" --version)" = "loctaly-scan $version" ] ||
  fail "loctaly-scan --version is not $version"
mkdir "$work/examples"
cp "$source_dir"/examples/*.CBL "$work/examples"
sum=$(cd "$work/examples" && "$root/usr/bin/loctaly" '*.CBL' | tail -n 1)
[ "$sum" = "All source sum:  ALL=    464  VALID=   398  COMMENT=    66  (COMMAND=   141)" ] ||
  fail "loctaly '*.CBL' on the samples: last line '$sum'"
ls "$work/examples"/*.LTY >/dev/null 2>&1 || fail "loctaly '*.CBL' left no report"

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$work/lintian" 2>&1 || true
  cat "$work/lintian"
  ! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"
else
  echo "lintian is not installed: not run"
fi

[ $status -ne 0 ] || echo "$deb: checked"
exit $status
