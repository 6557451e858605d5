#!/usr/bin/env bash
# The launcher binary started as a person starts it, headless, the agreement
# accepted by a tap:
#   cut      the packaged main module cut short (the first 10000 bytes of the
#            built one, in an application folder of its own): the launcher
#            ends with 1 and says why, no signal;
#   default  from a fresh working folder far from the checkout, without
#            --app-dir: it finds the build's packaged folder and puts the
#            main module on the stage.
# The server link is pointed at a closed port on 127.0.0.1.
#
#   launcher_run_check.sh LAUNCHER MAIN_MODULE WORK_DIR cut|default
set -uo pipefail
launcher=$1
module=$2
work=$3
mode=$4
rm -rf "$work"
mkdir -p "$work"
log=$work/launcher.log
export PF_GAME_HOST=127.0.0.1 PF_GAME_WS_PORT=9 PF_GAME_HTTP_PORT=9 PF_MESSAGE_HOST=127.0.0.1 PF_MESSAGE_PORT=9
unset PF_APP_DIR
agree="550,436@20"

fail() {
  echo "$1"
  echo "--- launcher log:"
  cat "$log"
  exit 1
}

case "$mode" in
  cut)
    mkdir -p "$work/app/assets"
    head -c 10000 "$module" >"$work/app/assets/Main.swf"
    (cd "$work" && "$launcher" --headless --frames=60 --app-dir="$work/app" --storage-dir="$work/storage" \
       --taps="$agree") >"$log" 2>&1
    status=$?
    [ "$status" -eq 1 ] || fail "the launcher ended with $status, not 1"
    grep -q '打开swf报错，强制关闭！module assets/Main.swf is cut short' "$log" || fail "the launcher did not say why"
    ;;
  default)
    mkdir -p "$work/elsewhere"
    (cd "$work/elsewhere" && "$launcher" --headless --frames=22 --storage-dir="$work/storage" \
       --taps="$agree" --keys="wait:将主SWF添加到stage！@21") >"$log" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "the launcher ended with $status"
    grep -q '找不到swf' "$log" && fail "the launcher did not find its packaged files"
    grep -q '将主SWF添加到stage！' "$log" || fail "the main module did not reach the stage"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
exit 0
