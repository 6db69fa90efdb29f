#!/usr/bin/env bash
# The offline demo (./run.sh --demo): a simulated KiwiSDR on a free loopback
# port plays FT8 recordings made with ft8sim as live receiver audio, and the
# program runs with configuration, data and cache folders of the demo's own,
# so the user's real profile, settings and history are never touched.
# Every demo starts afresh; its files stay for a look until the next one.
# Expects a finished build (run.sh builds first).
set -euo pipefail
cd "$(dirname "$0")/.."

demo="${XDG_CACHE_HOME:-$HOME/.cache}/torv-farlisten-demo"
profile_dir="$demo/data/TORV/Farlisten"
rm -rf "$demo"
mkdir -p "$demo/config" "$profile_dir" "$demo/cache" "$demo/recordings"

# Made with ft8sim in about half a second.
build/tools/farlisten-demo-recording "$demo/recordings"

# Port 0: the simulated receiver takes a free port and says which.
sim_log="$demo/kiwisim.log"
build/tools/torv-kiwisim --port 0 --rate 11999.028 --delay-ms 300 \
    "$demo"/recordings/sample-band-*.wav >"$sim_log" 2>&1 &
sim=$!
app=""
# Whichever way the demo ends, nothing of it is left running.
stop_demo() {
    for pid in $app $sim; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap stop_demo EXIT
trap 'exit 130' INT TERM

port=""
for _ in $(seq 100); do
    port=$(sed -n 's|^Simulated KiwiSDR on ws://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$sim_log")
    [ -n "$port" ] && break
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "The simulated receiver did not start:" >&2
    cat "$sim_log" >&2
    exit 1
fi

# The demo's default profile points at the simulated receiver.
cat >"$profile_dir/default-profile.json" <<JSON
{
    "Host": "127.0.0.1",
    "Port": $port,
    "UseProxy": false
}
JSON

echo "Simulated KiwiSDR playing FT8 on 127.0.0.1:$port; demo files in $demo"
echo "Open Settings > Kiwi Receiver... and press Apply and Connect: decodes follow the next full 15 s slot."
XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache" \
    build/torv-farlisten &
app=$!
# Waiting in the background lets a signal to the script end the demo at once.
status=0
wait "$app" || status=$?
app=""
exit "$status"
