#!/usr/bin/env bash
# Flies the scripted pilot through every campaign level in a release build and prints, per level, the
# pilot's score and level time beside the level's medal scores (Score gold, Score2 silver, Score3 bronze in
# data/levels/<level>.lev) and the scores those figures suggest. The pilot flies steadily but not the best
# line: gold at about its score is hard, bronze at half of it fair. Set the scores in the .lev files, then
# rerun scripts/keep_campaign_demos.sh --keep if the kept demos change.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=release_flights.sh
source "$here/scripts/release_flights.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
fly_each_level "$log"
# Rounds to the nearest 500.
round() { echo $(( ($1 + 250) / 500 * 500 )); }
field() { sed -n "s/^$2 *= *\([0-9.]*\).*/\1/p" "$here/data/levels/$1.lev" | head -n 1; }
printf '%-20s %8s %8s %6s | %7s %7s %7s %6s | %7s %7s %7s\n' level score time stars gold silver bronze goldt \
  'gold?' 'silver?' 'bronze?'
# Lines of the pilot's run: "<level>: reason 1 score S stars N clock T in U updates" (T in 10 ms ticks).
grep -E '^[a-z0-9_]+: reason ' "$log" | while read -r level _ reason _ score _ stars _ clock _; do
  level=${level%:}
  seconds=$(awk -v t="$clock" 'BEGIN { printf "%.2f", t / 100 }')
  [ "$reason" = 1 ] || seconds="failed"
  printf '%-20s %8s %8s %6s | %7s %7s %7s %6s | %7s %7s %7s\n' "$level" "$score" "$seconds" "$stars" \
    "$(field "$level" Score)" "$(field "$level" Score2)" "$(field "$level" Score3)" "$(field "$level" Time)" \
    "$(round "$score")" "$(round $((score * 3 / 4)))" "$(round $((score / 2)))"
done
