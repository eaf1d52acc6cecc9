#!/usr/bin/env bash
# Benchmarks cricket-leaderboard (release build) with wrk at 64 keep-alive connections:
# the bare health endpoint, signed team and personal submissions, and board reads with 1,000
# and 1,000,000 players, on SQLite and on a private Redis, all against the same binary.
# Prints one table line per figure: requests/s, p99 latency, accepted and refused replies.
# Figures that are compared are measured in alternate rounds, so load from elsewhere falls on
# each: health with the submissions (the ratio is printed), the submissions with the daily caps
# checked and with them off (a second service on the same store), the two board sizes.
#
# Usage: bench/leaderboard/run.sh BUILD_DIR [seconds per wrk run, default 5]   (ROUNDS=3 runs each)
#        STORES=sqlite bench/leaderboard/run.sh BUILD_DIR   (only one store; default "sqlite redis")
#        WRITES_ONLY=1: skip the personal board reads; EXTRA="--flag value": more service flags
# BUILD_DIR is a prebuilt (release) build folder holding server/cricket-leaderboard, e.g.
# build/release after `cmake --preset release && cmake --build --preset release`.
# Rate limits are switched off: every request comes from one address and a few hundred players.
# On a shared machine pin the pieces apart (taskset CPU lists; empty: not pinned), e.g.
#   SERVICE_CPUS=0-5 WRK_CPUS=6-9 REDIS_CPUS=10 bench/leaderboard/run.sh build/release
set -euo pipefail

if [ $# -lt 1 ] || [ ! -x "$1/server/cricket-leaderboard" ]; then
  echo "usage: $0 BUILD_DIR [seconds per run]   (BUILD_DIR/server/cricket-leaderboard must exist)" >&2
  exit 2
fi
SERVICE="$(cd "$1" && pwd)/server/cricket-leaderboard"
SECONDS_PER_RUN="${2:-5}"
cd "$(dirname "$0")/../.."
ROUNDS="${ROUNDS:-3}"
CONNECTIONS=64
WRK_THREADS=4
PLAYERS=256
BIG=1000000

LUA="$PWD/bench/leaderboard/requests.lua"
# pin CPUS: sets PIN to the taskset prefix that runs a command on those CPUs (none when CPUS is
# empty). Used as "${PIN[@]}" COMMAND, so `... &` leaves the command's own pid in $! (taskset
# becomes the command).
pin() {
  PIN=()
  if [ -n "$1" ]; then PIN=(taskset -c "$1"); fi
}

# A build from before the write caps existed does not know their flags (OLD=1 leaves them out).
LIMITS=""
if [ -z "${OLD:-}" ]; then
  LIMITS="--team-daily-count 1000000000 --team-daily-runs 1000000000000 --registrations-per-address 1000000"
fi

WORK="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
}

# Starts the service on a store; sets BASE and SERVICE_PID. LIMITS: the cap flags (default: caps
# high enough never to refuse, but still checked, so their cost is in the figures).
start_service() {
  local store="$1" out="$WORK/port.$RANDOM"
  pin "${SERVICE_CPUS:-}"
  "${PIN[@]}" "$SERVICE" --listen 127.0.0.1:0 --store "$store" --player-rate 0 --address-rate 0 \
    ${2:-$LIMITS} ${EXTRA:-} >"$out" 2>>"$WORK/service.log" &
  SERVICE_PID=$!
  pids+=("$SERVICE_PID")
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
  BASE="http://127.0.0.1:$(head -1 "$out")"
}

# Registers players and writes signed submissions: PATH<TAB>BODY lines.
make_submissions() {
  local team_file="$1" personal_file="$2" i reply id key score hash
  : >"$team_file"
  : >"$personal_file"
  for i in $(seq "$PLAYERS"); do
    reply="$(curl -s -X POST "$BASE/register" -d "{\"uid\":\"bench-$i-$RANDOM\",\"pName\":\"bench $i\"}")"
    id="$(sed -E 's/.*"dId":"([0-9]+)".*/\1/' <<<"$reply")"
    key="$(sed -E 's/.*"key":"([0-9a-f]+)".*/\1/' <<<"$reply")"
    for score in $((RANDOM % 300)) $((RANDOM % 300)) $((RANDOM % 300)) $((RANDOM % 300)); do
      hash="$(printf '%s' "$score$key" | sha1sum | cut -d' ' -f1)"
      printf '/update_score\t{"dId":"%s","hash":"%s","score":"%s","pName":"bench","tName":"Mumbai"}\n' \
        "$id" "$hash" "$score" >>"$team_file"
      printf '/update_score_personal\t{"dId":"%s","hash":"%s","pName":"bench","score":"%s","ball":"%s","level":"1","daily":"1"}\n' \
        "$id" "$hash" "$score" "$((score + 1 + RANDOM % 50))" >>"$personal_file"
    done
  done
}

# Board requests by players drawn from 1..$1.
make_reads() {
  local players="$1" file="$2"
  : >"$file"
  for _ in $(seq 2000); do
    printf '/get_leaderboard_personal\t{"dId":"%s"}\n' "$(( (RANDOM * 32768 + RANDOM) % players + 1 ))" >>"$file"
  done
}

# One wrk run; prints "requests/s p99 accepted N refused M". Each run numbers its stamps apart,
# so no submission repeats an earlier run's stamp and is answered as a retry (which writes
# nothing). Callers run it in $(...), a subshell, so the count lives in a file.
echo 0 >"$WORK/runs"
wrk_once() {
  local out RUN
  RUN=$(($(cat "$WORK/runs") + 1))
  echo "$RUN" >"$WORK/runs"
  pin "${WRK_CPUS:-}"
  out="$("${PIN[@]}" wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d"${SECONDS_PER_RUN}s" --latency "$@" "$RUN")"
  printf '%s %s %s\n' "$(awk '/^Requests\/sec/ {print $2}' <<<"$out")" "$(awk '$1 == "99%" {print $2}' <<<"$out")" \
    "$(grep -E '^accepted' <<<"$out" || echo "-")"
}

# Prints the middle of the rounds (lines from wrk_once) by requests/s, with every round's rate,
# so a burst of other work on a shared machine shows instead of passing for the figure.
report() {
  local label="$1" rounds="$2" middle all rps p99 counts
  middle="$(sort -n <<<"$rounds" | sed -n "$(( ($(wc -l <<<"$rounds") + 1) / 2 ))p")"
  all="$(awk '{printf "%s%.0f", (NR > 1 ? " " : ""), $1}' <<<"$rounds")"
  read -r rps p99 counts <<<"$middle"
  printf '%-44s %10.0f req/s   p99 %9s   %-32s rounds: %s\n' "$label" "$rps" "$p99" "$counts" "$all"
}

run_wrk() {
  local label="$1" rounds=""
  shift
  for _ in $(seq "$ROUNDS"); do rounds+="$(wrk_once "$@")"$'\n'; done
  report "$label" "${rounds%$'\n'}"
}

# The middle of the per-round ratios of two figures' rates (lines from wrk_once, same order).
ratio() {
  paste -d' ' <(awk '{print $1}' <<<"$1") <(awk '{print $1}' <<<"$2") |
    awk '{print $1 / $2}' | sort -n | sed -n "$(( (ROUNDS + 1) / 2 ))p"
}

# Seeds count players into a fresh store and starts a second service on it; sets BIG_BASE.
start_big() {
  local store="$1" count="$2" t0=$SECONDS
  "$SERVICE" --store "$store" --seed-players "$count" 2>>"$WORK/service.log"
  echo "seeded $count players in $((SECONDS - t0)) s"
  local base="$BASE" pid="$SERVICE_PID"
  start_service "$store"
  BIG_BASE="$BASE" BIG_PID="$SERVICE_PID"
  BASE="$base" SERVICE_PID="$pid"
}

# store: the main store; big_store: an empty second store for the 1,000,000-player board.
# The two board sizes are measured in alternate rounds, so load from elsewhere falls on both.
bench_store() {
  local name="$1" store="$2" big_store="$3"
  start_service "$store"
  local main_base="$BASE" main_pid="$SERVICE_PID"
  # The same store behind a second service with the daily caps off (0), for their cost.
  start_service "$store" "--team-daily-count 0 --team-daily-runs 0 --registrations-per-address 0"
  local off_base="$BASE" off_pid="$SERVICE_PID"
  BASE="$main_base" SERVICE_PID="$main_pid"
  make_submissions "$WORK/team.txt" "$WORK/personal.txt"
  printf '/get_leaderboard\t{"dId":"1","hash":"x","pName":"bench"}\n' >"$WORK/team-read.txt"
  local health="" team="" team_off="" personal="" personal_off="" league=""
  for _ in $(seq "$ROUNDS"); do
    health+="$(wrk_once "$BASE/health")"$'\n'
    team+="$(wrk_once -s "$LUA" "$BASE" -- "$WORK/team.txt")"$'\n'
    team_off+="$(wrk_once -s "$LUA" "$off_base" -- "$WORK/team.txt")"$'\n'
    personal+="$(wrk_once -s "$LUA" "$BASE" -- "$WORK/personal.txt")"$'\n'
    personal_off+="$(wrk_once -s "$LUA" "$off_base" -- "$WORK/personal.txt")"$'\n'
    league+="$(wrk_once -s "$LUA" "$BASE" -- "$WORK/team-read.txt")"$'\n'
  done
  report "$name: GET /health" "${health%$'\n'}"
  report "$name: signed team submissions" "${team%$'\n'}"
  report "$name: signed team submissions, caps off" "${team_off%$'\n'}"
  report "$name: signed personal submissions" "${personal%$'\n'}"
  report "$name: signed personal submissions, caps off" "${personal_off%$'\n'}"
  report "$name: league board" "${league%$'\n'}"
  printf '%s: submissions / health (middle round): team %.2f, personal %.2f; caps on / off: team %.2f, personal %.2f\n' \
    "$name" "$(ratio "${team%$'\n'}" "${health%$'\n'}")" "$(ratio "${personal%$'\n'}" "${health%$'\n'}")" \
    "$(ratio "${team%$'\n'}" "${team_off%$'\n'}")" "$(ratio "${personal%$'\n'}" "${personal_off%$'\n'}")"
  kill "$off_pid"
  wait "$off_pid" 2>/dev/null || true
  if [ -n "${WRITES_ONLY:-}" ]; then kill "$SERVICE_PID"; wait "$SERVICE_PID" 2>/dev/null || true; return; fi

  "$SERVICE" --store "$store" --seed-players $((1000 - PLAYERS)) 2>>"$WORK/service.log"
  make_reads 1000 "$WORK/reads-small.txt"
  start_big "$big_store" "$BIG"
  make_reads "$BIG" "$WORK/reads-big.txt"
  local small="" big=""
  for _ in $(seq "$ROUNDS"); do
    small+="$(wrk_once -s "$LUA" "$BASE" -- "$WORK/reads-small.txt")"$'\n'
    big+="$(wrk_once -s "$LUA" "$BIG_BASE" -- "$WORK/reads-big.txt")"$'\n'
  done
  report "$name: personal boards, 1,000 players" "${small%$'\n'}"
  report "$name: personal boards, 1,000,000 players" "${big%$'\n'}"
  kill "$SERVICE_PID" "$BIG_PID"
  wait "$SERVICE_PID" "$BIG_PID" 2>/dev/null || true
}

# Starts a private redis-server; sets the variable named by $1 to its store address.
start_redis() {
  local -n address="$1"
  local port
  port="$(free_port)"
  mkdir -p "$WORK/redis-$port"
  pin "${REDIS_CPUS:-}"
  "${PIN[@]}" redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --daemonize no \
    --dir "$WORK/redis-$port" >"$WORK/redis-$port.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do redis-cli -p "$port" ping >/dev/null 2>&1 && break; sleep 0.05; done
  address="redis://127.0.0.1:$port"
}

STORES="${STORES:-sqlite redis}"
echo "cricket-leaderboard, $CONNECTIONS connections, $ROUNDS x ${SECONDS_PER_RUN}s per figure, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ " $STORES " == *" sqlite "* ]]; then bench_store sqlite "sqlite:$WORK/bench.db" "sqlite:$WORK/big.db"; fi
if [[ " $STORES " == *" redis "* ]]; then
  start_redis main_redis
  start_redis big_redis
  bench_store redis "$main_redis" "$big_redis"
fi
