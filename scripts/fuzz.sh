#!/bin/sh
# Fuzzes the parsers of outside bytes with their harnesses (tests/fuzz/*_fuzz.cpp), built
# in build-fuzz with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh SECONDS   about SECONDS in all, shared by the harnesses, at most 4 at
#                             a time; then the executions per harness
#   scripts/fuzz.sh --smoke   the short, fixed runs that CI makes (ctest -L fuzz), which
#                             also replay tests/fuzz/regressions/
#
# The corpus each harness builds up stays in tests/fuzz/corpus/NAME/ for the next run;
# inputs that crash, hang or run out of memory are kept in tests/fuzz/crashes/NAME/. Both
# are ignored by git: a fault worth keeping becomes a file in tests/fuzz/regressions/NAME/
# (or a test in its layer) together with its fix.
set -eu
cd "$(dirname "$0")/.."

JOBS=4
BUILD=build-fuzz
MAX_LEN=16384

usage() {
  echo "usage: scripts/fuzz.sh SECONDS | --smoke" >&2
  exit 2
}
[ $# -eq 1 ] || usage
case "$1" in
  --smoke) ;;
  '' | *[!0-9]*) usage ;;
  0) usage ;;
esac

sh scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DVORLA_FUZZ=ON -DVORLA_SANITIZE=ON >/dev/null

if [ "$1" = "--smoke" ]; then
  cmake --build "$BUILD"
  exec ctest --test-dir "$BUILD" -L fuzz -j "$JOBS" --output-on-failure
fi

TOTAL=$1
NAMES=""
for f in tests/fuzz/*_fuzz.cpp; do NAMES="$NAMES $(basename "$f" _fuzz.cpp)"; done
set -- $NAMES
N=$#
TARGETS=""
for n in $NAMES; do TARGETS="$TARGETS fuzz_$n"; done
# shellcheck disable=SC2086
cmake --build "$BUILD" --target $TARGETS

# Every harness gets the same share. P workers run N harnesses in R rounds of SLICE
# seconds, each round on P different harnesses: R = N / gcd(N, P) rounds fill all
# workers, and each harness gets P / gcd(N, P) slices.
P=$JOBS
[ "$N" -lt "$P" ] && P=$N
a=$N b=$P
while [ "$b" -ne 0 ]; do t=$((a % b)); a=$b; b=$t; done
R=$((N / a))
SLICE=$((TOTAL / R))
[ "$SLICE" -lt 1 ] && SLICE=1

LOGS="$BUILD/fuzz/logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
for n in $NAMES; do mkdir -p "tests/fuzz/corpus/$n" "tests/fuzz/crashes/$n"; done
touch "$LOGS/started"

nth() {  # nth INDEX: the harness name at INDEX (from 0)
  i=$1
  for n in $NAMES; do
    [ "$i" -eq 0 ] && { echo "$n"; return; }
    i=$((i - 1))
  done
}

# One slice: the harness until SLICE seconds are over. A crash ends a libFuzzer run, so
# the harness starts again on the rest of the time (a few times at most, in case every
# run crashes at once).
run_slice() {
  name=$1 tag=$2
  dict=$(sed -n '1,3s|^// dict: *||p' "tests/fuzz/${name}_fuzz.cpp")
  end=$(($(date +%s) + SLICE))
  try=0
  while [ "$try" -lt 5 ]; do
    left=$((end - $(date +%s)))
    [ "$left" -lt 1 ] && break
    log="$LOGS/$name.$tag.$try.log"
    started=$(date +%s)
    "$BUILD/fuzz/fuzz_$name" -max_total_time="$left" -max_len=$MAX_LEN -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 ${dict:+-dict=tests/fuzz/$dict} -artifact_prefix="tests/fuzz/crashes/$name/" \
      "tests/fuzz/corpus/$name" "$BUILD/fuzz/seeds/$name" >"$log" 2>&1 && result=0 || result=$?
    echo $(($(date +%s) - started)) >"$log.seconds"
    [ "$result" -eq 0 ] && break
    try=$((try + 1))
  done
}

worker() {
  w=$1 r=0
  while [ "$r" -lt "$R" ]; do
    run_slice "$(nth $(((r * P + w) % N)))" "$r"
    r=$((r + 1))
  done
}

echo "fuzzing $N harnesses for about $TOTAL s: $R rounds of $SLICE s, $P at a time"
w=0
while [ "$w" -lt "$P" ]; do
  worker "$w" &
  w=$((w + 1))
done
wait

sum() {  # sum FILES...: the numbers in them, added
  cat "$@" 2>/dev/null | awk '{s += $1} END {print s + 0}'
}
printf '%-14s %12s %8s %10s %8s %8s\n' harness executions seconds "per second" corpus crashes
crashes_total=0
for n in $NAMES; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOGS/$n".*.log | awk '{s += $1} END {print s + 0}')
  secs=$(sum "$LOGS/$n".*.seconds)
  rate=0
  [ "$secs" -gt 0 ] && rate=$((execs / secs))
  corpus=$(find "tests/fuzz/corpus/$n" -type f | wc -l)
  crashes=$(find "tests/fuzz/crashes/$n" -type f -newer "$LOGS/started" | wc -l)
  crashes_total=$((crashes_total + crashes))
  printf '%-14s %12s %8s %10s %8s %8s\n' "$n" "$execs" "$secs" "$rate" "$corpus" "$crashes"
done
if [ "$crashes_total" -gt 0 ]; then
  echo "new crashes: tests/fuzz/crashes/ (the logs are in $LOGS)"
  exit 1
fi
