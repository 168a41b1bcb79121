#!/usr/bin/env bash
# Plays the real client with a real mouse in a resized window, and quits it.
# usage: xvfb-run real_window.sh BUILD-FOLDER
set -euo pipefail
build=$1
export PELORIN_HOME ALSOFT_DRIVERS=null SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# The desktop's libraries keep memory to the end; the windowless tests look for leaks.
export ASAN_OPTIONS=detect_leaks=0
PELORIN_HOME=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait; rm -rf "$PELORIN_HOME"' EXIT

# within SECONDS COMMAND...
within() {
    local end=$((SECONDS + $1))
    until "${@:2}"; do
        [ $SECONDS -lt $end ] || { echo "Waited in vain for: ${*:2}"; tail -n 30 "$PELORIN_HOME/log"; exit 1; }
        sleep 0.2
    done
}
logged() { grep -q "$1" "$PELORIN_HOME/log"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
opens_club() { click 672 26 && logged 'UI/Panels/SocialPanel'; }

# The player has played the tutorial, which locks the club button.
PELORIN_PAST_TUTORIAL=1 "$build/bin/pelorin-backend" --home "$PELORIN_HOME" --content "$build/content/server" &
within 60 test -f "$PELORIN_HOME/settings.json"
PELORIN_VERBOSE=1 "$build/bin/pelorin" >"$PELORIN_HOME/log" 2>&1 &
game=$!
window=$(timeout 60 xdotool search --sync --name '^Pelorin$')

# A wide window shows the game at half size between two black bars, which puts the club button at 672, 26.
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1040 640
within 180 opens_club

kill $game
wait $game || { tail -n 80 "$PELORIN_HOME/log"; exit 1; }
logged Quit
