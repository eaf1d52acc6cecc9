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
#        WRITES_ONLY=1: skip the personal board reads; EXTRA="--flag value": more service flags;
#        BIG_PLAYERS=N: the large board's size (default 1000000); READS_ONLY=1: only the boards
#        COMPARE=OTHER_BUILD_DIR bench/leaderboard/run.sh BUILD_DIR: the same figures for a second
#          prebuilt build, on stores of its own, each figure measured for both builds in alternate
#          rounds; prints both builds' lines and the ratio BUILD_DIR / OTHER_BUILD_DIR per figure.
#          EXTRA applies to BUILD_DIR only; COMPARE_EXTRA="..." gives the compared build's flags.
# BUILD_DIR is a prebuilt (release) build folder holding server/cricket-leaderboard, e.g.
# build/release after `cmake --preset release && cmake --build --preset release`.
# Rate limits are switched off: every request comes from one address and a few hundred players.
# On a shared machine pin the pieces apart (taskset CPU lists; empty: not pinned), e.g.
#   SERVICE_CPUS=0-5 WRK_CPUS=6-9 REDIS_CPUS=10 bench/leaderboard/run.sh build/release
# REDIS_SHARDS=N (default 1): each Redis store is split over N redis-server processes, the
# service given their list; with REDIS_CPUS each shard is pinned to one CPU of the list in turn
# (REDIS_SHARDS=3 REDIS_CPUS=10-12). A build whose --store takes one address only runs on one
# Redis. The Redis lines also give each shard's Redis CPU during the figure (% of one core).
# Every figure gives the service's own CPU per request (all its threads, from /proc), and the
# summary sets health's against the submissions': the ratio the service's CPU alone allows.
# REDIS_UNIX=1: each redis-server listens on a Unix socket too and the service is given the
# sockets instead of the ports (a build whose --store takes no socket keeps the ports);
# REDIS_UNIX=A: only BUILD_DIR's stores, so COMPARE=BUILD_DIR (the same build) measures the
# socket (A) against loopback TCP (B) in alternate rounds; REDIS_UNIX=B: the compared build's
# only (the same comparison with the socket measured second in each round).
set -euo pipefail

if [ $# -lt 1 ] || [ ! -x "$1/server/cricket-leaderboard" ]; then
  echo "usage: $0 BUILD_DIR [seconds per run]   (BUILD_DIR/server/cricket-leaderboard must exist)" >&2
  exit 2
fi
if [ -n "${COMPARE:-}" ] && [ ! -x "$COMPARE/server/cricket-leaderboard" ]; then
  echo "COMPARE=$COMPARE: $COMPARE/server/cricket-leaderboard does not exist" >&2
  exit 2
fi
# SERVICES: the builds measured; 0 is BUILD_DIR, 1 the compared build (COMPARE).
SERVICES=("$(cd "$1" && pwd)/server/cricket-leaderboard")
if [ -n "${COMPARE:-}" ]; then SERVICES+=("$(cd "$COMPARE" && pwd)/server/cricket-leaderboard"); fi
SECONDS_PER_RUN="${2:-5}"
cd "$(dirname "$0")/../.."
ROUNDS="${ROUNDS:-3}"
CONNECTIONS=64
WRK_THREADS=4
PLAYERS=256
BIG="${BIG_PLAYERS:-1000000}"

LUA="$PWD/bench/leaderboard/requests.lua"
# pin CPUS: sets PIN to the taskset prefix that runs a command on those CPUs (none when CPUS is
# empty). Used as "${PIN[@]}" COMMAND, so `... &` leaves the command's own pid in $! (taskset
# becomes the command).
pin() {
  PIN=()
  if [ -n "$1" ]; then PIN=(taskset -c "$1"); fi
}

# A build from before the write caps existed does not know their flags: OLD=1 leaves them out
# (for the compared build when COMPARE is given, else for BUILD_DIR); a build whose --help does
# not list them is taken for such a build too. OLD builds have no "caps off" figures.
CAPS_HIGH="--team-daily-count 1000000000 --team-daily-runs 1000000000000 --registrations-per-address 1000000"
CAPS_OFF="--team-daily-count 0 --team-daily-runs 0 --registrations-per-address 0"
IS_OLD=()
for b in "${!SERVICES[@]}"; do
  IS_OLD[b]=""
  if [ -n "${OLD:-}" ] && [ "$b" -eq $((${#SERVICES[@]} - 1)) ]; then IS_OLD[b]=1; fi
  if ! "${SERVICES[b]}" --help 2>/dev/null | grep -q -- --team-daily-count; then IS_OLD[b]=1; fi
done
# Builds whose --store takes a list of Redis addresses; the others run on one Redis.
SHARDS="${REDIS_SHARDS:-1}"
SHARDS_OF=()
for b in "${!SERVICES[@]}"; do
  SHARDS_OF[b]=1
  if "${SERVICES[b]}" --help 2>/dev/null | grep -qE -- 'HOST:PORT\[,|ADDRESS\[,'; then SHARDS_OF[b]="$SHARDS"; fi
done
# Builds whose service reaches its Redis by Unix socket.
UNIX_OF=()
for b in "${!SERVICES[@]}"; do
  UNIX_OF[b]=""
  case "${REDIS_UNIX:-}" in
    "" | 0) ;;
    A) if [ "$b" -eq 0 ]; then UNIX_OF[b]=1; fi ;;
    B) if [ "$b" -eq 1 ]; then UNIX_OF[b]=1; fi ;;
    *) UNIX_OF[b]=1 ;;
  esac
  if [ -n "${UNIX_OF[b]}" ] && ! "${SERVICES[b]}" --help 2>/dev/null | grep -q -- 'unix:/PATH'; then UNIX_OF[b]=old; fi
done
LABELS=("${1%/}")
if [ -n "${COMPARE:-}" ]; then LABELS+=("${COMPARE%/}"); fi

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

# start_service BUILD STORE [high|off]: starts build BUILD's service on a store; sets BASE and
# SERVICE_PID. The daily caps are "high" (default: high enough never to refuse, but still
# checked, so their cost is in the figures) or "off" (0); an old build gets no cap flags.
start_service() {
  local build="$1" store="$2" out="$WORK/port.$RANDOM" caps=() extra
  if [ -z "${IS_OLD[build]}" ]; then
    if [ "${3:-high}" = off ]; then read -ra caps <<<"$CAPS_OFF"; else read -ra caps <<<"$CAPS_HIGH"; fi
  fi
  if [ "$build" -eq 0 ]; then extra="${EXTRA:-}"; else extra="${COMPARE_EXTRA:-}"; fi
  pin "${SERVICE_CPUS:-}"
  # shellcheck disable=SC2086 # extra holds several flags
  "${PIN[@]}" "${SERVICES[build]}" --listen 127.0.0.1:0 --store "$store" --player-rate 0 --address-rate 0 \
    "${caps[@]}" $extra >"$out" 2>>"$WORK/service.log" &
  SERVICE_PID=$!
  pids+=("$SERVICE_PID")
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
  if [ ! -s "$out" ]; then
    echo "${SERVICES[build]} did not start on $store; its log:" >&2
    tail -5 "$WORK/service.log" >&2
    exit 1
  fi
  BASE="http://127.0.0.1:$(head -1 "$out")"
  STORE_OF["$BASE"]="$store"
  PID_OF["$BASE"]="$SERVICE_PID"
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

# Prints the middle of the rounds (lines from wrk_once) by requests/s, with every round's rate
# and p99 (as rate/p99), so a burst of other work on a shared machine, or one slow round, shows
# instead of passing for the figure or hiding behind it.
report() {
  local label="$1" rounds="$2" middle all rps p99 counts
  middle="$(sort -n <<<"$rounds" | sed -n "$(( ($(wc -l <<<"$rounds") + 1) / 2 ))p")"
  all="$(awk '{printf "%s%.0f/%s", (NR > 1 ? " " : ""), $1, $2}' <<<"$rounds")"
  read -r rps p99 counts <<<"$middle"
  printf "%-${LABEL_WIDTH}s %10.0f req/s   p99 %9s   %-32s rounds: %s\n" "$label" "$rps" "$p99" "$counts" "$all"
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

# A p99 figure from wrk ("850.00us", "10.40ms", "1.02s") in milliseconds.
p99_ms() {
  awk '{v = $1 + 0; if ($1 ~ /us$/) v /= 1000; else if ($1 ~ /ms$/) v += 0; else if ($1 ~ /m$/) v *= 60000; else if ($1 ~ /s$/) v *= 1000; print v}' <<<"$1"
}

# The middle of the per-round ratios of two figures' p99 latencies (lines from wrk_once).
p99_ratio() {
  paste -d' ' <(awk '{print $2}' <<<"$1" | while read -r v; do p99_ms "$v"; done) \
    <(awk '{print $2}' <<<"$2" | while read -r v; do p99_ms "$v"; done) |
    awk '{print ($2 > 0 ? $1 / $2 : 0)}' | sort -n | sed -n "$(( (ROUNDS + 1) / 2 ))p"
}

# Rounds of each figure, per build: ROUNDS_OF["FIGURE,BUILD"] holds wrk_once lines.
declare -A ROUNDS_OF

# The store each service URL runs on (start_service), for the Redis CPU of its shards.
declare -A STORE_OF
# Rounds' Redis CPU per shard: CPU_OF["FIGURE,BUILD"] holds a line of percentages per round.
declare -A CPU_OF
# The service of each URL (start_service), and each round's service CPU per request in
# microseconds: SERVICE_US_OF["FIGURE,BUILD"] holds a line per round.
declare -A PID_OF
declare -A SERVICE_US_OF

# Each Redis store's shards' TCP ports, space-separated (start_redis): redis-cli asks there
# whichever way the service reaches them.
declare -A PORTS_OF

# redis_cpu STORE: each shard's Redis CPU seconds so far (user + system), space-separated.
redis_cpu() {
  local port
  for port in ${PORTS_OF["$1"]}; do
    redis-cli -p "$port" INFO cpu | awk -F: '/^used_cpu_(sys|user):/ {s += $2} END {printf "%s ", s}'
  done
}

# service_cpu PID: the service's CPU seconds so far (user + system, all its threads).
service_cpu() {
  awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f", ($14 + $15) / hz}' "/proc/$1/stat"
}

# measure FIGURE BUILD BASE WRK_ARGS...: one more round of a figure for a build's service at
# BASE, with the service's own CPU per request, and its Redis shards' CPU when it runs on Redis.
measure() {
  local figure="$1" build="$2" store="${STORE_OF[$3]:-}" pid="${PID_OF[$3]}" before="" after=""
  local t0 t1 cpu0 cpu1 line
  shift 3
  if [[ "$store" == redis://* ]]; then before="$(redis_cpu "$store")"; fi
  cpu0="$(service_cpu "$pid")" t0="$(date +%s.%N)"
  line="$(wrk_once "$@")"
  cpu1="$(service_cpu "$pid")" t1="$(date +%s.%N)"
  ROUNDS_OF["$figure,$build"]+="$line"$'\n'
  # Microseconds of the service's CPU per request answered: its CPU over the run by the rate.
  SERVICE_US_OF["$figure,$build"]+="$(awk -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v rps="${line%% *}" \
    'BEGIN {printf "%.1f", (rps > 0 ? 1e6 * (c1 - c0) / (t1 - t0) / rps : 0)}')"$'\n'
  if [ -z "$before" ]; then return; fi
  after="$(redis_cpu "$store")"
  CPU_OF["$figure,$build"]+="$(paste -d' ' <(tr ' ' '\n' <<<"$before") <(tr ' ' '\n' <<<"$after") |
    awk -v t0="$t0" -v t1="$t1" 'NF == 2 {printf "%s%.0f%%", (NR > 1 ? " " : ""), 100 * ($2 - $1) / (t1 - t0)}')"$'\n'
}

# measure_builds FIGURE BASES REQUESTS: one more round of a scripted figure for every build that
# has a service in the array named BASES; REQUESTS is the request file, %s standing for the
# build's number.
measure_builds() {
  local figure="$1" requests="$3" build
  local -n service_bases="$2"
  for build in "${!SERVICES[@]}"; do
    if [ -z "${service_bases[build]}" ]; then continue; fi
    # shellcheck disable=SC2059  # the pattern is ours
    measure "$figure" "$build" "${service_bases[build]}" -s "$LUA" "${service_bases[build]}" -- \
      "$(printf "$requests" "$build")"
  done
}

# report_figure NAME FIGURE LABEL: the figure's line (one per build, tagged A and B when
# comparing, then the ratio of A to B in rate and in p99, the middles of the per-round ratios).
report_figure() {
  local name="$1" figure="$2" label="$3" build rounds tag
  for build in "${!SERVICES[@]}"; do
    rounds="${ROUNDS_OF["$figure,$build"]:-}"
    tag=""
    if [ "${#SERVICES[@]}" -gt 1 ]; then tag=" (${TAGS[build]})"; fi
    if [ -z "$rounds" ]; then
      printf "%-${LABEL_WIDTH}s %s\n" "$name: $label$tag" "not measured (build without the cap flags)"
    else
      report "$name: $label$tag" "${rounds%$'\n'}"
      printf "%-${LABEL_WIDTH}s service CPU per request, each round: %s\n" "" \
        "$(paste -sd' ' <<<"${SERVICE_US_OF["$figure,$build"]%$'\n'}" | sed 's/ / µs; /g') µs"
      if [ -n "${CPU_OF["$figure,$build"]:-}" ]; then
        printf "%-${LABEL_WIDTH}s Redis CPU per shard, each round: %s\n" "" \
          "$(paste -sd'|' <<<"${CPU_OF["$figure,$build"]%$'\n'}" | sed 's/|/; /g')"
      fi
    fi
  done
  if [ "${#SERVICES[@]}" -gt 1 ] && [ -n "${ROUNDS_OF["$figure,0"]:-}" ] && [ -n "${ROUNDS_OF["$figure,1"]:-}" ]; then
    printf "%-${LABEL_WIDTH}s %10s rate %.2f   p99 %.2f\n" "$name: $label" "A / B:" \
      "$(ratio "${ROUNDS_OF["$figure,0"]%$'\n'}" "${ROUNDS_OF["$figure,1"]%$'\n'}")" \
      "$(p99_ratio "${ROUNDS_OF["$figure,0"]%$'\n'}" "${ROUNDS_OF["$figure,1"]%$'\n'}")"
  fi
}

# figure_ratio FIGURE OTHER BUILD: the middle per-round rate ratio of two figures of one build.
figure_ratio() {
  ratio "${ROUNDS_OF["$1,$3"]%$'\n'}" "${ROUNDS_OF["$2,$3"]%$'\n'}"
}

# middle_us FIGURE BUILD: the middle round's service CPU per request, in microseconds.
middle_us() {
  sort -n <<<"${SERVICE_US_OF["$1,$2"]%$'\n'}" | sed -n "$(( (ROUNDS + 1) / 2 ))p"
}

# start_big BUILD STORE COUNT: seeds count players into a fresh store and starts a second
# service of the build on it; sets BIG_BASE and BIG_PID.
start_big() {
  local build="$1" store="$2" count="$3" t0=$SECONDS
  "${SERVICES[build]}" --store "$store" --seed-players "$count" 2>>"$WORK/service.log"
  echo "seeded $count players in $((SECONDS - t0)) s${TAGS[build]:+ (${TAGS[build]})}"
  local base="$BASE" pid="$SERVICE_PID"
  start_service "$build" "$store"
  BIG_BASE="$BASE" BIG_PID="$SERVICE_PID"
  BASE="$base" SERVICE_PID="$pid"
}

# bench_store NAME STORE... : STORES holds two stores per build (main, then an empty one for the
# 1,000,000-player board), build 0's first. Each figure is measured for every build in turn,
# round after round, so load from elsewhere falls on all: health with the submissions (the
# ratio is printed), the submissions with the daily caps checked and with them off (a second
# service on the same store), the two board sizes.
bench_store() {
  local name="$1" build
  shift
  local -a stores=("$@") main_base off_base main_pid off_pid big_base big_pid
  ROUNDS_OF=() SERVICE_US_OF=() CPU_OF=()
  for build in "${!SERVICES[@]}"; do
    start_service "$build" "${stores[2 * build]}"
    main_base[build]="$BASE" main_pid[build]="$SERVICE_PID"
    off_base[build]="" off_pid[build]=""
    if [ -z "${IS_OLD[build]}" ]; then
      # The same store behind a second service with the daily caps off (0), for their cost.
      start_service "$build" "${stores[2 * build]}" off
      off_base[build]="$BASE" off_pid[build]="$SERVICE_PID"
    fi
    BASE="${main_base[build]}"
    make_submissions "$WORK/team-$build.txt" "$WORK/personal-$build.txt"
  done
  printf '/get_leaderboard\t{"dId":"1","hash":"x","pName":"bench"}\n' >"$WORK/team-read.txt"
  local write_rounds="$ROUNDS"
  if [ -n "${READS_ONLY:-}" ]; then write_rounds=0; fi
  for _ in $(seq "$write_rounds"); do
    for build in "${!SERVICES[@]}"; do measure health "$build" "${main_base[build]}" "${main_base[build]}/health"; done
    measure_builds team main_base "$WORK/team-%s.txt"
    measure_builds team_off off_base "$WORK/team-%s.txt"
    measure_builds personal main_base "$WORK/personal-%s.txt"
    measure_builds personal_off off_base "$WORK/personal-%s.txt"
    measure_builds league main_base "$WORK/team-read.txt"
  done
  if [ -z "${READS_ONLY:-}" ]; then
    report_figure "$name" health "GET /health"
    report_figure "$name" team "signed team submissions"
    report_figure "$name" team_off "signed team submissions, caps off"
    report_figure "$name" personal "signed personal submissions"
    report_figure "$name" personal_off "signed personal submissions, caps off"
    report_figure "$name" league "league board"
  fi
  for build in "${!SERVICES[@]}"; do
    local tag="" cap_ratio="n/a, n/a"
    if [ "${#SERVICES[@]}" -gt 1 ]; then tag=" (${TAGS[build]})"; fi
    if [ -n "${off_base[build]}" ] && [ -z "${READS_ONLY:-}" ]; then
      cap_ratio="$(printf 'team %.2f, personal %.2f' "$(figure_ratio team team_off "$build")" \
        "$(figure_ratio personal personal_off "$build")")"
    fi
    if [ -z "${READS_ONLY:-}" ]; then
      printf '%s: submissions / health (middle round): team %.2f, personal %.2f; caps on / off: %s\n' \
        "$name$tag" "$(figure_ratio team health "$build")" "$(figure_ratio personal health "$build")" "$cap_ratio"
      # Were the service alone the limit, its rates would stand as its CPU per request does.
      local health_us team_us personal_us
      health_us="$(middle_us health "$build")" team_us="$(middle_us team "$build")" personal_us="$(middle_us personal "$build")"
      printf '%s: service CPU per request (middle round): health %s µs, team %s µs, personal %s µs; submissions / health its CPU alone allows: team %.2f, personal %.2f\n' \
        "$name$tag" "$health_us" "$team_us" "$personal_us" \
        "$(awk -v h="$health_us" -v t="$team_us" 'BEGIN {print (t > 0 ? h / t : 0)}')" \
        "$(awk -v h="$health_us" -v p="$personal_us" 'BEGIN {print (p > 0 ? h / p : 0)}')"
    fi
    if [ -n "${off_pid[build]}" ]; then
      kill "${off_pid[build]}"
      wait "${off_pid[build]}" 2>/dev/null || true
    fi
  done
  if [ -n "${WRITES_ONLY:-}" ]; then
    for build in "${!SERVICES[@]}"; do
      kill "${main_pid[build]}"
      wait "${main_pid[build]}" 2>/dev/null || true
    done
    return
  fi

  for build in "${!SERVICES[@]}"; do
    "${SERVICES[build]}" --store "${stores[2 * build]}" --seed-players $((1000 - PLAYERS)) 2>>"$WORK/service.log"
    start_big "$build" "${stores[2 * build + 1]}" "$BIG"
    big_base[build]="$BIG_BASE" big_pid[build]="$BIG_PID"
  done
  make_reads 1000 "$WORK/reads-small.txt"
  make_reads "$BIG" "$WORK/reads-big.txt"
  for _ in $(seq "$ROUNDS"); do
    measure_builds small main_base "$WORK/reads-small.txt"
    measure_builds big big_base "$WORK/reads-big.txt"
  done
  report_figure "$name" small "personal boards, 1,000 players"
  report_figure "$name" big "personal boards, $(sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$BIG") players"
  for build in "${!SERVICES[@]}"; do
    local tag=""
    if [ "${#SERVICES[@]}" -gt 1 ]; then tag=" (${TAGS[build]})"; fi
    printf '%s: large / 1,000-player boards (middle round): rate %.2f, p99 %.2f\n' "$name$tag" \
      "$(figure_ratio big small "$build")" \
      "$(p99_ratio "${ROUNDS_OF["big,$build"]%$'\n'}" "${ROUNDS_OF["small,$build"]%$'\n'}")"
  done
  for build in "${!SERVICES[@]}"; do
    kill "${main_pid[build]}" "${big_pid[build]}"
    wait "${main_pid[build]}" "${big_pid[build]}" 2>/dev/null || true
  done
}

# REDIS_CPUS as one CPU number per line ("10-12,14" -> 10 11 12 14).
redis_cpu_list() {
  local part
  tr ',' '\n' <<<"${REDIS_CPUS:-}" | while read -r part; do
    if [ -z "$part" ]; then continue; fi
    if [[ "$part" == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

# start_redis VAR COUNT [unix]: starts COUNT private redis-servers, shard k pinned to the k-th
# CPU of REDIS_CPUS (in turn when there are fewer CPUs); sets the variable named VAR to the store
# address, "redis://127.0.0.1:P1,127.0.0.1:P2,...", or with unix (each Redis listening on a
# socket in its folder as well as on its port) "redis://unix:/.../redis.sock,...".
start_redis() {
  local -n address="$1"
  local count="$2" unix="${3:-}" port k cpus=() socket ports="" socket_args
  mapfile -t cpus < <(redis_cpu_list)
  address="redis://"
  for k in $(seq 0 $((count - 1))); do
    port="$(free_port)"
    mkdir -p "$WORK/redis-$port"
    socket="$WORK/redis-$port/redis.sock"
    socket_args=()
    if [ -n "$unix" ]; then socket_args=(--unixsocket "$socket" --unixsocketperm 700); fi
    if [ "${#cpus[@]}" -gt 0 ]; then pin "${cpus[k % ${#cpus[@]}]}"; else pin ""; fi
    "${PIN[@]}" redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --daemonize no \
      --dir "$WORK/redis-$port" "${socket_args[@]}" >"$WORK/redis-$port.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do redis-cli -p "$port" ping >/dev/null 2>&1 && break; sleep 0.05; done
    if [ -n "$unix" ]; then
      for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
    fi
    if [ "$k" -gt 0 ]; then address+=","; fi
    if [ -n "$unix" ]; then address+="unix:$socket"; else address+="127.0.0.1:$port"; fi
    ports+="${ports:+ }$port"
  done
  PORTS_OF["$address"]="$ports"
}

TAGS=()
LABEL_WIDTH=44
if [ "${#SERVICES[@]}" -gt 1 ]; then TAGS=(A B) LABEL_WIDTH=50; fi
STORES="${STORES:-sqlite redis}"
echo "cricket-leaderboard, $CONNECTIONS connections, $ROUNDS x ${SECONDS_PER_RUN}s per figure, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ " $STORES " == *" redis "* ]]; then
  for b in "${!SERVICES[@]}"; do
    case "${UNIX_OF[b]}" in
      1) reached="reached by Unix socket" ;;
      old) reached="reached by loopback TCP (this build takes no socket)" ;;
      *) reached="reached by loopback TCP" ;;
    esac
    echo "Redis shards${TAGS[b]:+ (${TAGS[b]})}: ${SHARDS_OF[b]}$([ "${SHARDS_OF[b]}" != "$SHARDS" ] && echo " (this build takes one Redis address only)")${REDIS_CPUS:+, Redis on CPUs $REDIS_CPUS}, $reached"
  done
fi
if [ "${#SERVICES[@]}" -gt 1 ]; then
  echo "A: ${LABELS[0]}${IS_OLD[0]:+ (without the cap flags)}; B: ${LABELS[1]}${IS_OLD[1]:+ (without the cap flags)}; A / B: A's figure over B's"
fi
if [[ " $STORES " == *" sqlite "* ]]; then
  sqlite_stores=()
  for build in "${!SERVICES[@]}"; do sqlite_stores+=("sqlite:$WORK/bench-$build.db" "sqlite:$WORK/big-$build.db"); done
  bench_store sqlite "${sqlite_stores[@]}"
fi
if [[ " $STORES " == *" redis "* ]]; then
  redis_stores=()
  for build in "${!SERVICES[@]}"; do
    unix=""
    if [ "${UNIX_OF[build]}" = 1 ]; then unix=unix; fi
    start_redis main_redis "${SHARDS_OF[build]}" "$unix"
    start_redis big_redis "${SHARDS_OF[build]}" "$unix"
    redis_stores+=("$main_redis" "$big_redis")
  done
  bench_store redis "${redis_stores[@]}"
fi
