#!/usr/bin/env bash
# Builds everything with sanitizers in a build folder of its own and runs every test under
# them. Not part of the normal build or of CI (it is several times slower). Every pass runs
# even when an earlier one failed; the script exits non-zero when any did.
#   scripts/sanitize.sh          AddressSanitizer, UndefinedBehaviorSanitizer and leak checks
#   scripts/sanitize.sh tsan     ThreadSanitizer over every test
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-asan}
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

case "$mode" in
asan)
    flags="-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer"
    dir=build-asan
    ;;
tsan)
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    dir=build-tsan
    ;;
*)
    echo "usage: $0 [asan|tsan]" >&2
    exit 2
    ;;
esac

# The thread pass runs with a D-Bus session bus, as on every desktop: Qt then talks to it on a
# thread of its own (the system tray's availability, for one). The X tests start their own.
if [ "$mode" = tsan ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$0" "$@"
fi

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQB_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="${flags% -fno-omit-frame-pointer}" >/dev/null
cmake --build "$dir" -j "$jobs"
cd "$dir"

# Every process writes its reports to a file of its own here, the programs the X tests start
# included: their standard error goes to files the tests read and remove, and a report made
# as one of them exits would otherwise pass unseen.
reports=$(pwd)/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"

failed=()
run_pass() {
    local name=$1
    shift
    echo "== $name"
    if ! "$@"; then
        failed+=("$name")
    fi
}

if [ "$mode" = asan ]; then
    export QB_TIME_SCALE=5
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan
    export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:log_path=$reports/asan
    # Without the count of suppressed leaks each process would print at exit into its file.
    export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
    run_pass "every test in its own process" ctest --output-on-failure -j "$jobs" --timeout 900
    # Each test binary once more as one process: a leak that a single test's leftovers on
    # the stack hide from the leak checker shows when many tests ran before the check.
    run_pass "core_tests in one process" ./core_tests --gtest_brief=1
    run_pass "app_tests in one process" Quorbelle/app_tests --gtest_brief=1
else
    export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/scripts/tsan.supp:log_path=$reports/tsan"
    # The program runs many times slower under the checker: bounds on how soon it ends stretch.
    export QB_TIME_SCALE=10
    # Every test, the X tests and the program they start included: threads are started in
    # more places than a list would keep up with.
    run_pass "every test in its own process" ctest --output-on-failure -j "$jobs" --timeout 900
    # The tests built around threads once more, many times over: a race shows only in some runs.
    run_pass "core_tests threads, repeated" ./core_tests --gtest_brief=1 --gtest_repeat=10 --gtest_filter='ThreadSerialQueue.*:LinuxRunLoop.*:SimRunLoopTest.*:SimAccessibilityTest.SafeToCallFromTwoThreads:WindowInventoryTest.RunsOnABackgroundThread*:WindowRestorer*:JSONFileSaveQueue*'
    run_pass "app_tests threads, repeated" Quorbelle/app_tests --gtest_brief=1 --gtest_repeat=3 --gtest_filter='QtRunLoopTests.*:AppSmokeTests.*:SimDesktopView*:PartialRepaintTests.*:PanelsDrawnTogetherTests.*'
fi

if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "== $report"
        cat "$report"
    done
    failed+=("reports from $(ls "$reports" | wc -l) processes (in $reports)")
fi

if [ ${#failed[@]} -gt 0 ]; then
    printf 'failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "every $mode pass ran clean"
