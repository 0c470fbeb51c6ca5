# Shared settings of the build scripts (sourced, not run).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A clean clone elsewhere (CI) hits the cache this checkout filled.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# The test suites' precompiled headers are cached too.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
JOBS="${JOBS:-$(nproc)}"

# configure_tree DIR BUILD_TYPE [extra cmake args...]: configures DIR once. A tree configured
# with other arguments (another compiler, other options) is configured again from scratch.
configure_tree() {
  local dir="$1" type="$2"; shift 2
  local args="-DCMAKE_BUILD_TYPE=$type $*"
  if [ -f "$dir/build.ninja" ] && [ "$(cat "$dir/.vantu-configure" 2>/dev/null)" != "$args" ]; then
    rm -rf "$dir"
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
    echo "$args" > "$dir/.vantu-configure"
  fi
}

# The test tree: clang with AddressSanitizer and UndefinedBehaviorSanitizer, instrumented for
# libFuzzer, so the tests and the fuzz targets share one compile of the engine; the engine's
# libraries are shared, so that each of the tree's programs holds only its own code. Its debug
# information is line tables only: the sanitizers' reports keep their files and lines, and the
# compile is a tenth shorter than with full debug information. The benchmarks are built by
# scripts/bench.
TEST_TREE_ARGS=(-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DVANTU_SANITIZE=address -DVANTU_PRECOMPILED_HEADERS=ON -DVANTU_FUZZ=ON -DVANTU_BENCHMARKS=OFF -DVANTU_SHARED_LIBS=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
