#!/usr/bin/env bash
# The fight demo's headless replay of apps/fight_demo/duel.keys, the
# README's command with the packaged content: run twice it ends in the same
# state (the frame, the camera, every fighter's place and hit points, the
# keys sent) and draws the same picture, and the bandit is defeated; so it
# is with "--effects", whose damage numbers and ripples draw from the same
# random source as the fight.
#
#   demo_replay_check.sh FIGHT_DEMO APP_DIR KEYS WORK_DIR
set -uo pipefail
# Under the sanitizers the demo's memory errors still end the run; its leak
# check is left out: the demo leaves part of its fight (the sprites' clips,
# their queued events and the library records they hold) to the end of its
# process, and what this test holds is the replay.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
demo=$1
app_dir=$2
keys=$3
work=$4
rm -rf "$work"
mkdir -p "$work"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for effects in "" --effects; do
    name=plain${effects:+-effects}
    what="fight_demo${effects:+ $effects}"
    for run in 1 2; do
        shot=$work/$name-$run.png
        # The file name is the one difference the state line may show.
        if ! "$demo" --app-dir="$app_dir" --storage-dir="$work/storage" --headless --frames=200 \
            --screenshot="$shot" --keys="$keys" $effects >"$work/$name-$run.out" 2>"$work/$name-$run.err"; then
            fail "$what (run $run) exited with an error:"
            cat "$work/$name-$run.err"
        fi
        grep '^fight_demo: ' "$work/$name-$run.out" | sed "s|, wrote $shot\$||" >"$work/$name-$run.state"
    done
    state=$(cat "$work/$name-1.state")
    echo "$what: $state"
    [[ -n $state ]] || fail "$what printed no final state"
    cmp -s "$work/$name-1.state" "$work/$name-2.state" ||
        fail "$what ended in another state the second time: $(cat "$work/$name-2.state")"
    cmp -s "$work/$name-1.png" "$work/$name-2.png" || fail "$what drew another last frame the second time"
    [[ $state == *"bandit hp 0 (defeated)"* ]] || fail "$what: the key script did not defeat the bandit"
done
exit $failed
