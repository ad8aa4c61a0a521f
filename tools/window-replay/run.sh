#!/usr/bin/env bash
# A run recorded in the window, played back headless without the network or the host.
#
# Under a virtual X display it plays a first launch in the window with the desktop's Java host
# and the loopback promotion server (three pages): the promotion is swiped and its page tapped
# (the click report, the store link through the host), then closed; GO starts stage 1, the
# idle ship is hit, the game-over layer's rewarded video is watched (the host plays it for two
# seconds and reports it) and paid; the upgrade button leads to the upgrade scene, where a part
# is bought. The save it starts from holds 8,000 coins and 300 coins of the run in progress,
# so that the video is offered and a part's first level is affordable. Then, with the server stopped and no Java host, the recording is replayed
# headless with --verify from a copy of that save, and a copy of the recording with one HTTP
# answer's body changed must diverge and name the frame. xdotool moves the mouse.
#
#   tools/window-replay/run.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=${2:-$(mktemp -d /tmp/zelbrin-window-replay-XXXXXX)}
mkdir -p "$out"
zelbrin=$build/desktop/zelbrin
seed=${ZELBRIN_WINDOW_SEED:-3}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# The save: made by a short headless boot that reaches no server, then given run coins.
save=$out/save
rm -rf "$save" "$out/save-pristine" "$out/save-replay" "$out/save-tampered"
ZELBRIN_PROMO_SERVER=http://127.0.0.1:1 "$zelbrin" --headless --frames 10 --data-dir "$save" >/dev/null 2>&1
sqlite3 "$save/save.sqlite" "update UserTable set coin = 8000, get_coin = 300 where ID = 1"
cp -r "$save" "$out/save-pristine"

# The promotion server.
python3 "$root/tests/promo/promo_server.py" --scenario three-pages --record "$out/server.txt" >"$out/port.txt" &
server=$!
pids+=("$server")
for _ in $(seq 50); do grep -q PORT "$out/port.txt" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/PORT/ {print $2}' "$out/port.txt")

# The display.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1000x1400x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The window run. Links are handed to an opener that opens nothing.
JAVA_TOOL_OPTIONS=-Dzelbrin.opener=/bin/true SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  "$zelbrin" --java-host --seed "$seed" --frames 2100 --data-dir "$save" --promo-server "http://127.0.0.1:$port" \
  --record "$out/run.rec" --report "$out/window.json" 2>"$out/window.err" &
game=$!
pids+=("$game")
window=""
for _ in $(seq 400); do
  window=$(xdotool search --pid "$game" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "window-replay: no window on $DISPLAY"; xdotool search --name . ; exit 1; }
start=$(date +%s.%N)
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
# Design coordinates (1242 x 2208, origin bottom left, shown whole) to the window's pixels.
scale=$(python3 -c "print(min($WIDTH/1242, $HEIGHT/2208))")
at() { python3 -c "s=$scale; print(round(($WIDTH-1242*s)/2+$1*s), round(($HEIGHT-2208*s)/2+(2208-$2)*s))"; }
move() { read -r x y < <(at "$1" "$2"); xdotool mousemove --window "$window" "$x" "$y"; }
tap() { move "$1" "$2"; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }
until_second() { python3 -c "import time; time.sleep(max(0, $start + $1 - time.time()))"; }

until_second 5.5                       # the boot's three seconds, the title, the pictures
move 950 1104; xdotool mousedown 1     # the promotion swiped to its second page
for x in 850 750 650 550 450 350 250; do sleep 0.03; move "$x" 1104; done
xdotool mouseup 1
until_second 6.5; tap 621 1104         # the centred page: the click and the store link
until_second 7.5; tap 859 1484         # its close button
until_second 8.8; tap 620 708          # GO
until_second 24; tap 621 900           # the game-over layer's video, long after the hit
until_second 28.5; tap 621 400         # upgrade, once the reward is paid
until_second 30.5; tap 831 1554        # a level of the first part
wait "$game"
status=$?
[ "$status" -eq 0 ] || { echo "window-replay: the window run failed ($status)"; cat "$out/window.err"; exit 1; }
kill "$server"; wait "$server" 2>/dev/null || true

rec=$out/run.rec
check() { grep -q "$1" "$rec" || { echo "window-replay: the recording lacks $2"; exit 1; }; }
check '/c/c/12?rid=7$' "the promotion click"
check '^report [0-9]* successVideo' "the rewarded video's report"
check '/ad/r$' "the reward's report to the server"
check '^touch ' "touches"
bought() { sqlite3 "$1/save.sqlite" "select front from CharacterTable where ID = 1"; }
[ "$(bought "$save")" = 1 ] || { echo "window-replay: no part was bought in the window"; exit 1; }
echo "window-replay: recorded $(grep -c '' "$rec") lines in $rec"

# Played back: no server, no Java host, from the save the window run began with.
cp -r "$out/save-pristine" "$out/save-replay"
"$zelbrin" --headless --replay "$rec" --verify --data-dir "$out/save-replay" --report "$out/replay.json" \
  2>"$out/replay.err" || { echo "window-replay: the replay did not verify"; cat "$out/replay.err"; exit 1; }
grep -q '"result": "matched"' "$out/replay.json"
[ "$(bought "$out/save-replay")" = 1 ] || { echo "window-replay: the replay did not buy the part"; exit 1; }
grep -q 'zelbrin host:' "$out/replay.err" && { echo "window-replay: a Java host ran in the replay"; exit 1; }
echo "window-replay: $(grep -o 'matched all [0-9]* checkpoints' "$out/replay.err")"

# One answer's body changed: the access answer's interstitial spacing.
python3 - "$rec" "$out/tampered.rec" <<'PY'
import base64, sys
lines = open(sys.argv[1]).read().split("\n")
for i, line in enumerate(lines):
    w = line.split(" ")
    if w[0] == "answer" and base64.b64decode(w[5]).find(b'"interstitialInterval": 30') >= 0:
        body = base64.b64decode(w[5]).replace(b'"interstitialInterval": 30', b'"interstitialInterval": 31')
        w[5] = base64.b64encode(body).decode()
        lines[i] = " ".join(w)
        break
else:
    sys.exit("no access answer to change")
open(sys.argv[2], "w").write("\n".join(lines))
PY
cp -r "$out/save-pristine" "$out/save-tampered"
if "$zelbrin" --headless --replay "$out/tampered.rec" --verify --data-dir "$out/save-tampered" \
     --report "$out/tampered.json" 2>"$out/tampered.err"; then
  echo "window-replay: the changed answer went unnoticed"; exit 1
fi
echo "window-replay: $(grep -o 'differs from the recording at frame [0-9]*' "$out/tampered.err")"
echo "window-replay: all held; files in $out"
