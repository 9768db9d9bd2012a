#!/usr/bin/env bash
# loctaly-scan's bash completion, sourced in a bare `bash --norc`, alone and after
# bash-completion where that is installed: it offers exactly the options the built program's
# --help lists and exactly the words src/scan/cli/options.cpp accepts for each option that takes
# one (--format's from the table of forms, src/scan/cli/output_forms.cpp), and on a table of
# typed lines the replies a user expects, the words handed over as bash splits them (at '=' as
# by default, and whole where COMP_WORDBREAKS lacks it).
#   check_completion.sh LOCTALY_SCAN COMPLETION OPTIONS_CPP OUTPUT_FORMS_CPP
set -euo pipefail
scan=$(realpath "$1") completion=$(realpath "$2") options_cpp=$3 forms_cpp=$4
export LC_ALL=C

work=$(mktemp -d "${TMPDIR:-/tmp}/loctaly-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/src" "$tree/out"
touch "$tree/src.cbl" "$tree/report.txt" "$tree/--fo.cbl"

# Reads "MODE|TYPED" lines (TYPED follows "loctaly-scan "; MODE split or whole) and prints, a
# line each, the completion's replies sorted.
cat >"$work/drive.bash" <<'EOF'
completion=$1 bash_completion=${2-}
[[ -z $bash_completion ]] || source "$bash_completion"
source "$completion"
spec=$(complete -p loctaly-scan) || exit 1
[[ $spec =~ -F\ ([^ ]+) ]] || { echo "no function in: $spec" >&2; exit 1; }
function=${BASH_REMATCH[1]}
while IFS='|' read -r mode typed; do
  COMP_WORDS=(loctaly-scan)
  read -ra blanks <<<"$typed"
  for word in "${blanks[@]}"; do
    while [[ $mode == split && $word == *=* ]]; do
      [[ -z ${word%%=*} ]] || COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [[ -z $word ]] || COMP_WORDS+=("$word")
  done
  [[ -n $typed && $typed != *' ' ]] || COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="loctaly-scan $typed" COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" loctaly-scan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
done
EOF

# "--format=" for an option whose value follows it, "-f" for a short one: from the help's lines.
options=$("$scan" --help | sed -nE 's/^  (-[a-z]), --([a-z-]+)(=?).*/\1\n--\2\3/p
  s/^      --([a-z-]+)(=?).*/--\1\2/p' | sort | paste -sd' ')
# "--by file directory copybook total": each word list in options.cpp, named by the option
# whose case in applyOption reads it with matchWord.
lists=$(awk '
  match($0, /^ *\{"[a-z-]+", [a-z_]+_argument, nullptr, [^}]+\}/) {
    split(substr($0, RSTART, RLENGTH), part, /[{}", ]+/)  # "", name, has_arg, nullptr, code
    name[part[5]] = part[2]
  }
  /^ *case [^:]+:/ { code = $0; sub(/^ *case /, "", code); sub(/:.*/, "", code) }
  match($0, /matchWord\(value, k[A-Za-z]+,/) { list[code] = substr($0, RSTART + 17, RLENGTH - 18) }
  /constexpr std::array<std::pair<std::string_view,/ {
    current = $0; sub(/ = .*/, "", current); sub(/.* /, "", current)
  }
  current != "" && match($0, /\{"[^"]*",/) {
    words[current] = words[current] " " substr($0, RSTART + 2, RLENGTH - 4)
  }
  /\}\};/ { current = "" }
  END { for (code in list) print "--" name[code] words[list[code]] }
' "$options_cpp")
lists+=$'\n'"--format $(sed -n 's/^ *\.name = "\([a-z]*\)",$/\1/p' "$forms_cpp" | paste -sd' ')"
if [[ -z $options || -z $lists ]]; then
  echo "found no options in $scan --help or no word lists in $options_cpp" >&2
  exit 1
fi

# MODE|TYPED|REPLIES, sorted
cases=("split|-|$options")
while read -r option words; do
  cases+=("split|$option=|$(tr ' ' '\n' <<<"$words" | sort | paste -sd' ')")
done <<<"$lists"
cases+=(
  "split|--fo|--follow --force --format="
  "split|--form|--format="
  "split|--format=j|json"
  "whole|--format=j|--format=json"
  "split|--format j|json"
  "split|-f m|markdown"
  "split|--by=c|call copybook"
  "split|--by=co|copybook"
  "whole|--by=|--by=call --by=copybook --by=directory --by=file --by=program --by=total"
  "split|--sort=|alter blank bytes code comment complexity decisions fan_in fan_out goto lines max_nesting next_sentence paragraphs path perform_thru procedure_code procedure_comment programs sections statements unreferenced_paragraphs"
  "split|--source-format=f|fixed free"
  "split|--progress=a|always auto"
  "split|--al|--all --all-rows"
  "split|--verbs --v|--verbs --version"
  "split|--jobs=|"
  "split|--ext |"
  "split|-o $tree/|$tree/--fo.cbl $tree/out $tree/report.txt $tree/src $tree/src.cbl"
  "split|--output $tree/r|$tree/report.txt"
  "split|--output=$tree/r|$tree/report.txt"
  "whole|--output=$tree/r|--output=$tree/report.txt"
  "split|--exclude=$tree/o|$tree/out"
  "split|$tree/sr|$tree/src $tree/src.cbl"
  "split|--format=json --by file $tree/sr|$tree/src $tree/src.cbl"
  "split|--compare $tree/out $tree/src.|$tree/src.cbl"
  "split|-- --f|--fo.cbl"
)

setups=("")
[[ ! -f /usr/share/bash-completion/bash_completion ]] ||
  setups+=(/usr/share/bash-completion/bash_completion)
status=0
for setup in "${setups[@]}"; do
  if ! got=$(printf '%s\n' "${cases[@]%|*}" |
    (cd "$tree" && bash --norc --noprofile "$work/drive.bash" "$completion" "$setup")); then
    echo "${setup:-alone}: $completion registers no completion for loctaly-scan" >&2
    status=1
    continue
  fi
  mapfile -t replies <<<"$got"
  for i in "${!cases[@]}"; do
    IFS='|' read -r mode typed expected <<<"${cases[i]}"
    if [[ ${replies[i]-} != "$expected" ]]; then
      echo "${setup:-alone}: loctaly-scan $typed<TAB> ($mode)" >&2
      echo "  offered:  ${replies[i]-}" >&2
      echo "  expected: $expected" >&2
      status=1
    fi
  done
done
exit $status
