#!/usr/bin/env bash
# installed_game.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
bin=$scratch/prefix/bin
[[ -x $bin/cricket ]] || fail "no bin/cricket"
[[ -f $scratch/prefix/share/cricket/resources/catalogue.xml ]] || fail "no catalogue in share/cricket/resources"
[[ -f $scratch/prefix/share/doc/cricket/README.md ]] || fail "no README in share/doc/cricket"
if strings "$bin/cricket" | grep -qF "$source/resources"; then fail "the binary names the source tree's resources"; fi

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
coproc GAME { exec "$bin/cricket" --headless --driver --data-dir "$scratch/data" --network offline --seed 3 2>"$scratch/stderr"; }
ask() {
    echo "$1" >&"${GAME[1]}"
    local answer
    IFS= read -r -t 60 answer <&"${GAME[0]}" || fail "no answer to: $1 ($(cat "$scratch/stderr"))"
    echo "$answer"
}
[[ $(ask "frames 5") == '{"ok":true'* ]] || fail "frames"
if grep -qi 'libSDL2' "/proc/$GAME_PID/maps"; then fail "the headless game loaded SDL"; fi
# A top match can start only from a catalogue that was found and read.
answer=$(ask "start top 1")
[[ $answer == '{"ok":true'* ]] || fail "start top 1: $answer"
ask "frames 30" >/dev/null
[[ $(ask "state") == *'"scene":"GameScene"'* ]] || fail "the match did not load"
ask "quit" >/dev/null
wait "$GAME_PID" || fail "exit code $?"
echo "installed game ran from $scratch/elsewhere"

# The installed service finds its feed, team lists and pictures beside itself too.
service=$bin/cricket-leaderboard
if [[ -x $service ]]; then
    if strings "$service" | grep -qF "$source/resources"; then fail "the service names the source tree's resources"; fi
    coproc SERVICE { exec "$service" --listen 127.0.0.1:0 --store "sqlite:$scratch/lb.db" 2>"$scratch/service.err"; }
    IFS= read -r -t 60 port <&"${SERVICE[0]}" || fail "the installed service did not start: $(cat "$scratch/service.err")"
    base=http://127.0.0.1:$port
    feed=$(curl -sf "$base/feed") || fail "no /feed"
    [[ $feed == *'"game_Image":"http://127.0.0.1:'$port'/promo/0.png"'* ]] || fail "feed: $feed"
    curl -sf -o "$scratch/0.png" "$base/promo/0.png" || fail "no /promo/0.png"
    cmp -s "$scratch/0.png" "$scratch/prefix/share/cricket/resources/promo/0.png" || fail "/promo/0.png is not the installed picture"
    board=$(curl -sf -X POST "$base/get_leaderboard_cwc" -d '{}') || fail "no world-cup board"
    [[ $board == *'"Team":"South Africa"'* ]] || fail "world-cup board: $board"
    kill "$SERVICE_PID"
    wait "$SERVICE_PID" || fail "the service's exit code $?"
    echo "installed service ran from $scratch/elsewhere"
fi
