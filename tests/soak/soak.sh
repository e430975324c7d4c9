#!/bin/bash
# The long soak: a seeded pilot plays the game and writes its keys as an input script
# (mfsoak script, normal build); the sanitizer build of the game replays that script headless
# while its resident memory is sampled; then every file it wrote is read back (mfsoak check).
#
#   tests/soak/soak.sh GAME_SAN MFSOAK MFSOAK_SAN CONTENT OUTDIR FRAMES SEED
#
# Fails on a crash, a non-zero exit, any sanitizer report, resident memory that after the first
# minute leaves +-5% of its value at that minute, or a file that does not read back whole.
set -u
game=$1 pilot=$2 checker=$3 content=$4 out=$5 frames=$6 seed=$7
every=${SOAK_SAMPLE_SECONDS:-2}

rm -rf "$out" && mkdir -p "$out" || exit 1
cp -r "$content" "$out/pilot" && cp -r "$content" "$out/game" || exit 1
rm -f "$out"/pilot/.content-stamp "$out"/game/.content-stamp

echo "soak: writing the input script (seed $seed, $frames frames)"
"$pilot" script --root "$out/pilot" --seed "$seed" --frames "$frames" --out "$out/soak.keys" \
    2>"$out/pilot.err" | tee "$out/pilot.txt" || { echo "soak: the pilot failed"; cat "$out/pilot.err"; exit 1; }

echo "soak: the sanitizer build replays it"
start=$(date +%s)
MARROWFIN_NOSOUND=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$game" --headless --verbose --root "$out/game" --input "$out/soak.keys" --frames "$frames" \
    >"$out/game.out" 2>"$out/game.err" &
pid=$!
: >"$out/rss.txt"
while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' /proc/$pid/status 2>/dev/null)
    [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >>"$out/rss.txt"
    sleep "$every"
done
wait "$pid"
code=$?
seconds=$(( $(date +%s) - start ))
fail=0

echo "soak: the game ended with code $code after $seconds s"
[ "$code" -eq 0 ] || fail=1
if grep -E -q "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$out/game.err"; then
    echo "soak: sanitizer report:"; grep -E -A30 "ERROR: |runtime error:" "$out/game.err" | head -80
    fail=1
fi

# Resident memory: the sample at the first minute, then every later one within 5% of it.
read -r minute peak final low high <<<"$(awk '
    { if ($2 > peak) peak = $2; last = $2 }
    $1 >= 60 && !base { base = $2; lo = $2; hi = $2 }
    base { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 }
    END { print base+0, peak+0, last+0, lo+0, hi+0 }' "$out/rss.txt")"
echo "soak: resident memory (KiB): peak $peak, at the first minute $minute, after it $low..$high, final $final"
if [ "$minute" -gt 0 ]; then
    awk -v b="$minute" -v l="$low" -v h="$high" 'BEGIN { exit !(l >= b * 0.95 && h <= b * 1.05) }' ||
        { echo "soak: resident memory is not flat within 5% after the first minute"; fail=1; }
else
    echo "soak: the run was shorter than a minute; no memory trend to check"
fi

echo "soak: reading back every file the game wrote"
"$checker" check --root "$out/game" >"$out/check.txt" 2>&1 || fail=1
grep -E "^(BAD|check:)" "$out/check.txt"

grep "^script:" "$out/pilot.txt"
echo "soak: $frames frames in $seconds s of real time"
[ "$fail" -eq 0 ] && echo "soak: passed" || echo "soak: FAILED (files kept in $out)"
exit "$fail"
