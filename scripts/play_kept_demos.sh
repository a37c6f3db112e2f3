#!/usr/bin/env bash
# Plays kept demos (tests/gamedata/data/demos) through the real program as a player would from the command line:
# `zorvandel -play -demofile=<a copy of the demo>`, nothing else given (no tweak file, a fresh write folder and
# settings), under SDL's dummy drivers unless SDL_VIDEODRIVER says otherwise. Each must end the program by itself
# at its recorded close with status 0, in real time (about the demo's updates / 100 seconds), with the level end
# its .ticks file records: the pilot's result for the level, with that score, in the profile the run wrote.
# Before that, SIGTERM sent to a playback of the first demo in its level must end the program as a close does
# (status 0, nothing said of the demo file); beside the others, the first demo also plays to its close where
# the progress cannot be saved (the data home is a file).
#
#   scripts/play_kept_demos.sh [level...]    (every kept demo by default; $JOBS at a time, 3 by default)
#
# The program comes from the optimised campaign tree (scripts/campaign_build.sh), built first unless
# $campaign_build names a built one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs="${JOBS:-3}"
if [ -z "${campaign_build:-}" ]; then
  # shellcheck source=campaign_build.sh
  source "$here/scripts/campaign_build.sh" >/dev/null
fi
program="$campaign_build/space/zorvandel"
demos="$here/tests/gamedata/data/demos"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

levels=("$@")
if [ ${#levels[@]} -eq 0 ]; then
  for demo in "$demos"/*.dmo; do
    levels+=("$(basename "$demo" .dmo)")
  done
fi

# A fresh home for one run: the demo's copy, the write folder and the settings.
fresh_home() {
  local dir="$work/$1"
  mkdir -p "$dir/data" "$dir/config"
  cp "$demos/$2.dmo" "$dir/demo.dmo"
  echo "$dir"
}

# Runs the program on a copy of the level's demo in a fresh home; the command line is the player's.
play() {
  local dir=$1 seconds=$2
  (cd "$dir" && XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir" \
    timeout -k 10 "$seconds" "$program" -play -demofile="$dir/demo.dmo" >"$dir/output.txt" 2>&1)
}

# SIGTERM during playback, 18 s in (the first level plays): the program ends within 30 seconds (a moment, a few
# seconds on a busy machine), with status 0 and nothing said of the demo file (its shut-down's settings writes once
# read the player's next event).
first=${levels[0]}
dir=$(fresh_home "sigterm" "$first")
(cd "$dir" && XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir" \
  exec "$program" -play -demofile="$dir/demo.dmo" >"$dir/output.txt" 2>&1) &
pid=$!
sleep 18
kill -TERM "$pid"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "FAILED: SIGTERM did not end the playback of $first" >&2
  exit 1
fi
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ] || grep -rq "The demo stopped" "$dir"; then
  echo "FAILED: SIGTERM ended the playback of $first with status $status:" >&2
  grep -rh "The demo stopped" "$dir" >&2 || true
  exit 1
fi
echo "SIGTERM ended the playback of $first with status 0"

# The longest a whole playback of so many updates may take: three times its real time and a minute, for a machine
# too busy to keep up (the playback then runs late, never fails); only a playback that hangs takes this long.
patience() {
  echo $(($1 * 3 / 100 + 60))
}

# One whole playback; prints its verdict, returns non-zero on a failure.
check() {
  local level=$1
  local ticks="$demos/$level.ticks"
  # end <reason> <score> <stars> <clock> <ended at> <updates>
  local score updates
  read -r _ _ score _ _ _ updates <"$ticks"
  local dir
  dir=$(fresh_home "$level" "$level")
  local start=$SECONDS status=0
  play "$dir" "$(patience "$updates")" || status=$?
  local took=$((SECONDS - start))
  local profile
  profile=$(find "$dir/data" -name profile.lua | head -n 1)
  if [ "$status" -ne 0 ]; then
    echo "FAILED $level: status $status after ${took}s ($updates updates recorded); $dir/output.txt:" >&2
    tail -n 5 "$dir/output.txt" >&2
    return 1
  fi
  # The profile keeps the level's result: its name, then its score.
  if [ -z "$profile" ] || ! tr -d '\t' <"$profile" | grep -A4 "^Level = \"$level\";" | grep -q "^Score = $score;"; then
    echo "FAILED $level: the profile does not hold the recorded score $score" >&2
    [ -n "$profile" ] && cat "$profile" >&2
    return 1
  fi
  echo "$level: ended with status 0 after ${took}s, score $score as recorded"
}

# The first demo where the progress cannot be saved (the data home is a file): the playback shows no box the
# recorded run did not have and ends by itself at its recorded close, with status 0.
unsaved() {
  local level=$1 updates dir status=0
  read -r _ _ _ _ _ _ updates <"$demos/$level.ticks"
  dir=$(fresh_home "unsaved" "$level")
  rm -rf "$dir/data"
  : >"$dir/data"
  play "$dir" "$(patience "$updates")" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED $level where the progress cannot be saved: status $status; $dir/output.txt:" >&2
    tail -n 5 "$dir/output.txt" >&2
    return 1
  fi
  echo "$level: ended with status 0 where the progress cannot be saved"
}

failed=0
running=1
unsaved "$first" &
pids=()
for level in "${levels[@]}"; do
  check "$level" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
