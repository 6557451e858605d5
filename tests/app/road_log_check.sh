#!/usr/bin/env bash
# One road of a desktop run as scripts/run makes it (the launcher binary with
# the packaged content, against the local game server), played by the
# launcher's scripted input: the agreement, the pinyin map, lesson 1's
# animation skipped and its first game solved, back to the map, the home
# screen, the maths map, its practice menu and sound cards (a card sounded),
# the pinyin map's writing list and a letter's tracing screen, the profile
# popup with a nickname typed and confirmed, the exit window closed by the
# back key. Then the log is read.
#
# The app's log has no levels: a line reports a failure by its words. An
# error line is one that holds any of "无法", "失败", "错误", "报错", "异常", "找不到",
# "没有" (no listener, no bundle symbol, no clicked object, ...), "占位画面"
# (a screen that is not built) or "Error"; in the server's log, an HTTP
# answer of 400 or above. The check fails on any such line, and when the
# road did not reach its marks (so a road that went astray cannot pass).
#
# With --offer-update the server offers its update (a newer text and the
# built main module): the road starts with the update gate taking both and
# the restart into the stored module, which then plays the same road.
#
#   road_log_check.sh LAUNCHER GAME_SERVER APP_DIR WORK_DIR [--offer-update]
set -uo pipefail
launcher=$1
server_bin=$2
app_dir=$3
work=$4
offer=${5:-}
rm -rf "$work"
mkdir -p "$work"
log=$work/app.log
server_log=$work/server.log
ready=$work/ready

"$server_bin" --ready-file="$ready" ${offer:+"$offer"} >"$server_log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
# The server writes its ports once it listens (with --offer-update after
# reading the module it offers, which takes long on a loaded machine): the
# wait lasts as long as the server lives; the test's own timeout bounds it.
while [ ! -s "$ready" ] && kill -0 $server 2>/dev/null; do
  sleep 0.1
done
read -r ws_port http_port <"$ready" 2>/dev/null || { echo "the game server did not start"; cat "$server_log"; exit 1; }

# The frames are the script's: it stands at each wait until the app has
# logged the line (the update check ended, after any update and restart; the
# lesson's movie shown; a lesson game's title said; the server's push of the
# solved step's progress (a debug line, which a wait reads as it reads any
# line); the card's sound ended;
# the new nickname come back from the server), and on the frame before each
# screen's first tap until that screen is up and not busy, so a slow peer,
# file read or machine delays the road instead of letting it tap a screen
# that is not up yet.
taps="550,436@20;415,470@420;1222,58@530;640,382@720;64,46@900;1074,50@1100;640,350@1200"
taps+=";75,665@1320;90,52@1420;195,665@1520;200,310@1640;90,62@1700;75,665@1820;190,260@1920"
taps+=";80,88@2100;80,50@2200;1074,50@2320;70,65@2420;570,374@2500;810,374@2560;960,152@2650;1198,55@2750"
keys="wait:group:0的所有资源已经是最新@22;scene:View_Map@419;wait:判定视频尺寸@422;scene:View_Animate@529"
keys+=";wait:收到音乐结束：title_1011@719;scene:View_GameMain@719"
keys+=";wait:收到网络修改player属性：gameProgress_change@899;wait:收到音乐结束：title_1012@899;scene:View_GameMain@899;scene:View_Map@1099;scene:View_Home@1199"
keys+=";scene:View_Map@1319;scene:View_Practice@1419;scene:View_Map@1519;scene:View_PinYinCard@1639"
keys+=";wait:收到音乐结束：PYCARD_01a@1699;scene:View_Map@1819;scene:View_PinYinWrite@1919;scene:MyGame_Draw@2099"
keys+=";scene:View_PinYinWrite@2199;scene:View_Map@2319;scene:View_Home@2419;text:小明@2520"
keys+=";wait:nick=  小明@2660;back@2800"
PF_GAME_HOST=127.0.0.1 PF_GAME_WS_PORT=$ws_port PF_GAME_HTTP_PORT=$http_port \
PF_MESSAGE_HOST=127.0.0.1 PF_MESSAGE_PORT=$http_port PF_FILING_NUMBER="本地运行，无备案" \
  "$launcher" --headless --app-dir="$app_dir" --storage-dir="$work/storage" --frames=2900 --taps="$taps" \
  --keys="$keys" --shots=2790 --shot-prefix="$work/road-" >"$log" 2>&1
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
trap - EXIT

failed=0
if [ "$status" -ne 0 ]; then
  echo "the launcher ended with $status"
  failed=1
fi
# A wait whose line never came lets the script go on after its bound: the
# road went astray, or a line the app writes never reached the script.
stalled=$(grep -F 'launcher: no ' "$log")
if [ -n "$stalled" ]; then
  echo "scripted waits that never held:"
  echo "$stalled"
  failed=1
fi
errors=$(grep -E '无法|失败|错误|报错|异常|找不到|没有|占位画面|Error' "$log")
if [ -n "$errors" ]; then
  echo "error lines in the app's log:"
  echo "$errors"
  failed=1
fi
http_errors=$(grep -E '^http [A-Z]+ .* [45][0-9][0-9]( |$)' "$server_log")
if [ -n "$http_errors" ]; then
  echo "HTTP failures in the server's log:"
  echo "$http_errors"
  failed=1
fi
for mark in '发送完成步骤：1' '收到音乐结束：xingxingshouji' '点击 ——> 数学' '收到音乐结束：PYCARD_01a' \
            'nick—>"小明"' '点击 ——> 退出'; do
  if ! grep -qF "$mark" "$log"; then
    echo "the road did not reach: $mark"
    failed=1
  fi
done
if [ "$offer" = --offer-update ]; then
  for mark in '更新完成!  {更新::[Main, updateNote]' '调用重启' '初始化版本号：  {Main::2, updateNote::2}' \
              '使用更新的主SWF：Main.swf，版本2' 'group:0的所有资源已经是最新'; do
    if ! grep -qF "$mark" "$log"; then
      echo "the update did not reach: $mark"
      failed=1
    fi
  done
  # The stored module is the served one, and the road above was played on
  # it: every mark of the road comes after the launcher started it.
  [ -s "$work/storage/Main.swf" ] && [ -s "$work/storage/Main.swf.sig" ] || { echo "no stored main module"; failed=1; }
  restarted=$(grep -nF '使用更新的主SWF：' "$log" | head -1 | cut -d: -f1)
  first_mark=$(grep -nF '发送完成步骤：1' "$log" | head -1 | cut -d: -f1)
  if [ -z "$restarted" ] || [ -z "$first_mark" ] || [ "$first_mark" -lt "$restarted" ]; then
    echo "the road was not played on the updated main module"
    failed=1
  fi
fi
[ -s "$work/road-2790.png" ] || { echo "no screenshot of the exit window"; failed=1; }
if [ "$failed" -ne 0 ]; then
  echo "--- app log ($log)"
  grep -v '^使用本地数据' "$log" | tail -80
  exit 1
fi
echo "road walked, no error line in $(wc -l <"$log") lines"
