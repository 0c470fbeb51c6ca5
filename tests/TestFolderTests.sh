#!/usr/bin/env bash
# A suite run by hand, without VANTU_TEST_TMP, writes in the tmp folder of the build tree its
# executable lies in, never in the system's temporary folder: one drawing test of the rendering
# suite is run from a tree of its own (the suite linked into SCRATCH/bin) and must leave its
# user folder in SCRATCH/tmp.
# Usage: TestFolderTests.sh RENDERING_TESTS SCRATCH
set -uo pipefail
SUITE=$1 SCRATCH=$2
rm -rf "$SCRATCH" && mkdir -p "$SCRATCH/bin"
ln "$SUITE" "$SCRATCH/bin/RenderingTests" 2>/dev/null || cp "$SUITE" "$SCRATCH/bin/RenderingTests"
env -u VANTU_TEST_TMP "$SCRATCH/bin/RenderingTests" \
    --gtest_filter=MeshRendererDrawTests.EachSubmeshIsDrawnWithItsMaterial >"$SCRATCH/run.log" 2>&1 ||
    { echo "FAIL: the test did not pass"; cat "$SCRATCH/run.log"; exit 1; }
if [ ! -d "$SCRATCH/tmp/RendererDrawTests/Library" ]; then
    echo "FAIL: the drawing test's user folder is not under the build tree ($SCRATCH/tmp)"
    exit 1
fi
rm -rf "$SCRATCH"
echo "test folders: all passed"
