#!/usr/bin/env bash
# Lists the data members a class shows outside itself (public or protected, "m" names at the class's own level)
# and fails when there is one. Usage: check_private_state.sh <header> <class> [<header> <class> ...]
set -euo pipefail
[ $# -ge 2 ] && [ $(($# % 2)) -eq 0 ] || { echo "usage: check_private_state.sh <header> <class> ..." >&2; exit 2; }
status=0
while [ $# -gt 0 ]; do
  header=$1 class=$2
  shift 2
  # The class body runs from "class <name> " to the first "};" at the start of a line. A class starts private;
  # members of nested records are indented deeper and are not the class's own.
  found=$(awk -v class="$class" '
    $0 ~ "^class " class "[ :{]" { inside = 1; access = "private"; next }
    inside && /^};/ { inside = 0 }
    !inside { next }
    /^(public|protected|private):/ { access = $1; sub(":", "", access); next }
    access != "private" && /^    [^ \/]/ {
        line = $0
        sub(/[ \t]*\/\/.*$/, "", line)
        if (line !~ /;$/) next
        head = line
        sub(/m[A-Z][A-Za-z0-9_]*(\[[^]]*\])?[ \t]*(=[^;]*|\{[^}]*\})?;$/, "", head)
        if (head != line && head !~ /[(]/ && head ~ /[^ ]/) printf "  %s:%d: %s: %s\n", FILENAME, FNR, access, $0
    }' "$header")
  if [ -n "$found" ]; then
    echo "error: $class shows data members outside itself:" >&2
    printf '%s\n' "$found" >&2
    status=1
  else
    echo "$class ($header): no public or protected data member."
  fi
done
exit $status
