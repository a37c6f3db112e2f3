#!/usr/bin/env bash
# Flies the scripted pilot through every campaign level in a release build and prints, per level, the
# pilot's score and level time beside the level's medal scores (Score gold, Score2 silver, Score3 bronze in
# data/levels/<level>.lev) and the scores those figures suggest. A level's score is mostly its time bonus, so
# the suggestions are the scores of the pilot's haul at finishing times (the game's bonus formula): gold the
# pilot's own score (it flies well, not perfectly); bronze at twice its time or the level's gold time, whichever
# is later (a first-time player who finishes), and at least a tenth of gold; silver halfway between the two
# times, and at least a third of gold. When the pilot changes, a level keeps the suggestions of whichever flight
# scored higher, so gold never gets easier. Set the scores in the .lev files, then rerun
# scripts/keep_campaign_demos.sh --keep if the kept demos change.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=release_flights.sh
source "$here/scripts/release_flights.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The levels whose run failed, as fly_each_level prints them.
failed=$(fly_each_level "$log")
[ -z "$failed" ] || echo "$failed"
# Rounds to the nearest 500 (gold: up; silver and bronze: down, at least 500).
round_up() { echo $(( ($1 + 499) / 500 * 500 )); }
round_down() { local r=$(( $1 / 500 * 500 )); echo $(( r < 500 ? 500 : r )); }
field() { sed -n "s/^$2 *= *\([0-9.]*\).*/\1/p" "$here/data/levels/$1.lev" | head -n 1; }
# The time bonus of a finish after $2 hundredths of a second on a level whose gold time is $1 seconds: the
# game's formula (GoldTimeBonus 37, SilverTimeBonus 23, BronzeTimeBonus 11 points per hundredth; silver and
# bronze times 1.2 and 1.44 times the gold time, 1.2 in single precision as the game holds it).
bonus() {
  awk -v T="$1" -v t="$2" 'BEGIN {
    gt = int(T * 100); K = 1.2000000476837158; st = int(T * K * 100); bt = int(T * K * K * 100)
    bb = (bt - st) * 11; sb = (st - gt) * 23
    if (t <= gt) b = (gt - t) * 37 + sb + bb; else if (t <= st) b = (st - t) * 23 + bb; else if (t <= bt) b = (bt - t) * 11; else b = 0
    printf "%d", b }'
}
printf '%-20s %8s %8s %6s | %7s %7s %7s %6s | %7s %7s %7s\n' level score time stars gold silver bronze goldt \
  'gold?' 'silver?' 'bronze?'
# Lines of the pilot's run: "<level>: reason 1 score S stars N clock T in U updates" (T in 10 ms ticks).
grep -E '^[a-z0-9_]+: reason ' "$log" | while read -r level _ reason _ score _ stars _ clock _; do
  level=${level%:}
  seconds=$(awk -v t="$clock" 'BEGIN { printf "%.2f", t / 100 }')
  goldt=$(field "$level" Time)
  # A run that failed its checks (a replay that differs, say) suggests nothing, whatever its end.
  if [ "$reason" = 1 ] && ! grep -q "^$level: the pilot's run failed" <<<"$failed"; then
    base=$((score - $(bonus "$goldt" "$clock")))
    gold=$(round_up "$score")
    late=$((clock * 2))
    goldHundredths=$(awk -v T="$goldt" 'BEGIN { printf "%d", T * 100 }')
    [ "$late" -ge "$goldHundredths" ] || late=$goldHundredths
    silver=$((base + $(bonus "$goldt" $(((clock + late) / 2)))))
    bronze=$((base + $(bonus "$goldt" "$late")))
    [ "$silver" -ge $((gold / 3)) ] || silver=$((gold / 3))
    [ "$bronze" -ge $((gold / 10)) ] || bronze=$((gold / 10))
    silver=$(round_down "$silver")
    bronze=$(round_down "$bronze")
  else
    seconds="failed" gold=- silver=- bronze=-
  fi
  printf '%-20s %8s %8s %6s | %7s %7s %7s %6s | %7s %7s %7s\n' "$level" "$score" "$seconds" "$stars" \
    "$(field "$level" Score)" "$(field "$level" Score2)" "$(field "$level" Score3)" "$goldt" "$gold" "$silver" "$bronze"
done
