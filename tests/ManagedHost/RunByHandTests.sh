#!/usr/bin/env bash
# The programs that host the managed runtime, run as the development page shows them: from the
# build tree, with a data folder relative to it and none of the settings CTest gives (leak
# suppressions, the content sources). A run that passes ends with status 0.
# Usage: RunByHandTests.sh BUILD_TREE
set -uo pipefail
TREE=$1
failures=0
# check NAME PATTERN COMMAND...: the command, run in the build tree with a bare environment,
# ends with status 0 and prints PATTERN.
check() {
    local name=$1 pattern=$2; shift 2
    local output status
    output=$(cd "$TREE" && env -u LSAN_OPTIONS -u ASAN_OPTIONS -u VANTU_CONTENT_SOURCES "$@" 2>&1)
    status=$?
    if [ "$status" != 0 ] || ! grep -qE -- "$pattern" <<<"$output"; then
        echo "FAIL $name: status $status"; tail -n 30 <<<"$output"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
# The sprite atlas tests read the interface toolkit's shaders from the content sources.
check "managed tests" "^[1-9][0-9]* passed, 0 failed$" \
    bin/vantu-managed-tests tests/Data VantuEngineTests.dll UISpriteAtlasTests
check "MonoTests" "PASSED" bin/MonoTests --gtest_filter='GUIBindingLayout.*'
[ "$failures" = 0 ]
