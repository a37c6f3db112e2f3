#!/usr/bin/env bash
# Prints the target graph of a configured CMake build folder (each target with what it links) and fails
# when targets depend on each other in a cycle. Usage: check_library_graph.sh <build folder>
set -euo pipefail
build=${1:?usage: check_library_graph.sh <build folder>}
dot="$build/library_graph/targets.dot"
mkdir -p "$(dirname "$dot")"
# Writing the graph re-runs the configure step of the build folder; its messages are not wanted here.
cmake --graphviz="$dot" "$build" >/dev/null

# Edge lines end in a comment "// <from> -> <to>" that names both targets.
edges=$(sed -n 's#^ *"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$#\1 \2#p' "$dot" | sort -u)

echo "Library graph ($dot):"
# A test program's discovery step names the program itself; such an edge to itself is left out.
printf '%s\n' "$edges" | awk 'NF == 2 && $1 != $2 {
    if ($1 != from) { if (from != "") print line; from = $1; line = "  " $1 " ->" }
    line = line " " $2
} END { if (from != "") print line }'

if ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "error: the library graph has a cycle:" >&2
  printf '%s\n' "$loop" | sed -n 's/^tsort: \([^:]*\)$/  \1/p' >&2
  exit 1
fi
echo "No cycle."
