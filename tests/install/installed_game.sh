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
