#!/usr/bin/env bash
# Time from starting `cricket --headless --driver` to its first answer, over N runs.
# Usage: bench/startup/port_startup.sh [BINARY] [RUNS]
# Prints the median and the worst run in milliseconds.
set -euo pipefail
bin=${1:-build/release/app/cricket}
runs=${2:-30}
[ -x "$bin" ] || { echo "no binary at $bin (build the release preset first)" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  coproc GAME { "$bin" --headless --driver --data-dir "$data" --seed 1 2>/dev/null; }
  echo "state" >&"${GAME[1]}"
  read -r _answer <&"${GAME[0]}"
  end=$(date +%s%N)
  echo "quit" >&"${GAME[1]}"
  wait "$GAME_PID" || true
  times+=($(( (end - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
worst=${sorted[$(( runs - 1 ))]}
printf 'start to first answer over %d runs: median %d.%03d ms, worst %d.%03d ms\n' \
  "$runs" $((median / 1000)) $((median % 1000)) $((worst / 1000)) $((worst % 1000))
