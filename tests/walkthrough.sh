#!/usr/bin/env bash
# A new user's first task in the real window with real input (tests/app/Walkthrough_test.cpp:
# add two folders, scan, by Content, Keep the Oldest on same-date copies, Del, the status
# after it, Ctrl+Z), on a virtual screen with a window manager, keeping a screenshot of each
# step in the folder given (build/walkthrough by default). Installs nothing: build the tests
# first (scripts/test); needs xvfb-run, openbox and xdotool, which scripts/setup installs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shots="$(realpath -m "${1:-$root/build/walkthrough}")"
test="$root/build/test/tests/app/app_Walkthrough_test"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)" >&2; exit 2; }
done
[ -x "$test" ] || { echo "no $test: build the tests first (scripts/test)" >&2; exit 2; }
mkdir -p "$shots"
rm -f "$shots"/*.png
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
export PELMORA_WALKTHROUGH_SHOTS="$shots" PELMORA_CONFIG_DIR="$config" QT_QPA_PLATFORM=xcb \
  LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1280x900x24" sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$0"' "$test"
echo "screenshots in $shots:"
ls "$shots"
