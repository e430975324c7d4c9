#!/bin/bash
# The long soak: a seeded pilot plays the sanitizer build of the game and writes its keys as an
# input script (mfsoak script); the sanitizer build of the program replays that script
# headless; the same pilot plays the plain build; the resident memory of all three is sampled,
# and each pilot samples its own memory at like moments (mfsoak memory); then every file they
# wrote is read back (mfsoak check).
#
#   tests/soak/soak.sh GAME_SAN MFSOAK_SAN MFSOAK_PLAIN CONTENT OUTDIR FRAMES SEED
#
# Fails on a crash, a non-zero exit, any sanitizer report, memory that grows from one like moment
# to the next (see mfsoak memory), a replay that ends otherwise than the pilot's game, or a file
# that does not read back whole.
set -u
game=$1 checker=$2 plain=$3 content=$4 out=$5 frames=$6 seed=$7
every=${SOAK_SAMPLE_SECONDS:-2}

rm -rf "$out" && mkdir -p "$out" || exit 1
for run in pilot game plain; do
    cp -r "$content" "$out/$run" && rm -f "$out/$run/.content-stamp" || exit 1
done

# ASan's quarantine of freed memory is held at 16 MB: it still catches a use of memory freed
# recently, and it is full within seconds, so what the samples show after that is the game's own.
export MARROWFIN_NOSOUND=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fail=0

# Runs a command in the background, sampling its resident memory into NAME.rss; then checks its
# exit code and its stderr for sanitizer reports, and reports the samples.
sampled() {
    local name=$1; shift
    local start; start=$(date +%s)
    "$@" >"$out/$name.out" 2>"$out/$name.err" &
    local pid=$!
    : >"$out/$name.rss"
    while kill -0 "$pid" 2>/dev/null; do
        local rss; rss=$(awk '/^VmRSS:/ {print $2}' /proc/$pid/status 2>/dev/null)
        [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >>"$out/$name.rss"
        sleep "$every"
    done
    wait "$pid"
    local code=$?
    echo "soak: $name ended with code $code after $(( $(date +%s) - start )) s of real time"
    [ "$code" -eq 0 ] || { fail=1; tail -n 20 "$out/$name.err"; }
    if grep -E -q "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$out/$name.err"; then
        echo "soak: $name: sanitizer report:"; grep -E -A30 "ERROR: |runtime error:" "$out/$name.err" | head -80
        fail=1
    fi
    # Resident memory over real time, reported only: it swings with what is on screen (a dive
    # holds its level, the menus do not), so the pilots' samples at like moments are what is checked.
    local minute peak final low high
    read -r minute peak final low high <<<"$(awk '
        { if ($2 > peak) peak = $2; last = $2 }
        $1 >= 60 && !base { base = $2; lo = $2; hi = $2 }
        base { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 }
        END { print base+0, peak+0, last+0, lo+0, hi+0 }' "$out/$name.rss")"
    if [ "$minute" -gt 0 ]; then
        echo "soak: $name resident memory over time (KiB): peak $peak, at the first minute $minute, after it $low..$high, final $final"
    else
        echo "soak: $name resident memory over time (KiB): peak $peak, final $final (less than a minute of real time)"
    fi
}

# The pilot plays the sanitizer build of the game in its own process: what it reports is what
# happened in this run. It writes its keys as an input script.
echo "soak: the pilot plays (seed $seed, $frames frames)"
sampled pilot "$checker" script --root "$out/pilot" --seed "$seed" --frames "$frames" --out "$out/soak.keys"
grep "^script:" "$out/pilot.out"
# Under the sanitizers resident memory is mostly the sanitizer's own (its quarantine, its
# allocator's high-water marks, its shadow): the heap in use is checked here, resident memory
# in the plain build's run below.
"$checker" memory --samples "$out/pilot.out" >"$out/pilot.memory" 2>&1 || fail=1
sed 's/^/soak: pilot /' "$out/pilot.memory"

# The program replays the keys from its own start-up: the same game as the pilot's.
echo "soak: the sanitizer build of the program replays the keys"
sampled game "$game" --headless --root "$out/game" --input "$out/soak.keys" --frames "$frames"

# The replay (and the plain build's pilot) plays the pilot's game, so it ends with the same
# records, saved games and key bindings, and as many screenshots.
outcome() {
    (cd "$1" && cksum game.rec && find save -type f | LC_ALL=C sort | while read -r f; do cksum "$f"; done &&
        echo "$(find . -maxdepth 1 -iname 'mfn screen shot*' | wc -l) screenshots")
}
same_as_pilot() {
    if diff <(outcome "$out/pilot") <(outcome "$out/$1") >"$out/$1.diff" 2>&1; then
        echo "soak: $1 ended as the pilot's game did: game.rec, $(outcome "$out/pilot" | grep -c ' save/') saved files and $(outcome "$out/pilot" | tail -n 1) alike"
    else
        echo "soak: $1's game ended otherwise than the pilot's (< pilot, > $1):"; cat "$out/$1.diff"
        fail=1
    fi
}
same_as_pilot game

echo "soak: the pilot plays the plain build (seed $seed, $frames frames)"
sampled plain "$plain" script --root "$out/plain" --seed "$seed" --frames "$frames" --out "$out/plain.keys"
grep "^script:" "$out/plain.out"
"$plain" memory --samples "$out/plain.out" --rss 1 >"$out/plain.memory" 2>&1 || fail=1
sed 's/^/soak: plain /' "$out/plain.memory"
# One seed gives one game in either build.
same_as_pilot plain

echo "soak: reading back every file the game wrote"
for run in pilot game plain; do
    "$checker" check --root "$out/$run" >"$out/$run.check" 2>&1 || fail=1
    echo "soak: $run: $(grep -E "^(BAD|check:)" "$out/$run.check" | tr '\n' ' ')"
done
grep "^script:" "$out/pilot.out"
[ "$fail" -eq 0 ] && echo "soak: passed" || echo "soak: FAILED (files kept in $out)"
exit "$fail"
