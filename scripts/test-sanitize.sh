#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer (leak checking on) and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs every test once on Qt's offscreen
# platform. Any sanitizer report fails the run, also one from a program a test starts whose
# exit code or output the test does not look at.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
NOTES_SANITIZE_BUILD="$NOTES_ROOT/build-sanitize"

notes_install_packages
(cd "$NOTES_ROOT" && cmake --preset sanitize -DBUILD_TESTING=ON -DNOTES_WERROR=ON)
cmake --build "$NOTES_SANITIZE_BUILD"

# AddressSanitizer and LeakSanitizer write their reports to files here. UndefinedBehavior-
# Sanitizer ignores log_path in this runtime and writes to standard error, which ctest keeps
# for every test in LastTest.log.
reports="$NOTES_SANITIZE_BUILD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

status=0
ctest --test-dir "$NOTES_SANITIZE_BUILD" --output-on-failure --timeout 600 -j2 || status=1
if compgen -G "$reports/*" >/dev/null; then
    for report in "$reports"/*; do
        echo "== $report"
        cat "$report"
    done
    status=1
fi
if grep -E "runtime error:|ERROR: (Address|Leak)Sanitizer" \
    "$NOTES_SANITIZE_BUILD/Testing/Temporary/LastTest.log"; then
    status=1
fi
[ "$status" -eq 0 ] && echo "No sanitizer reports."
exit "$status"
