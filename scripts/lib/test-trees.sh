# The test trees, shared by scripts/run-tests, scripts/run-windows-tests and
# scripts/run-tests-under-load (sourced, not run).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# ThreadSanitizer waits a second at every program's exit for threads still
# running to race; a program here joins every thread of its own before it
# ends, and that second, once per test, was most of the tree's test time.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:atexit_sleep_ms=100
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# What every test tree is configured with: warnings as errors, and debug
# information of line tables only, all that a sanitizer's report or a
# backtrace names; full debug information was a third of every build.
test_tree_options=(-G Ninja -DLOGGER_WERROR=ON
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# The trees as "dir sanitizers compiler labels-left-out". Qt itself is not
# built for ThreadSanitizer: the window's tests are left out there.
linux_trees=(
  "build-clang - clang -"
  "build-asan address,undefined gcc -"
  "build-tsan thread gcc qt"
)

# build_tree DIR: configures and builds the tree named DIR in linux_trees.
build_tree() {
  local entry dir sanitize compiler exclude
  entry=$(tree_of "$1")
  read -r dir sanitize compiler exclude <<<"$entry"
  [ "$sanitize" = - ] && sanitize=
  echo "== $dir${sanitize:+ ($sanitize)}, $compiler"
  if [ "$compiler" = clang ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" "${test_tree_options[@]}" -DLOGGER_SANITIZE="$sanitize" >/dev/null
  else
    CC=gcc CXX=g++ cmake -S . -B "$dir" "${test_tree_options[@]}" -DLOGGER_SANITIZE="$sanitize" >/dev/null
  fi
  cmake --build "$dir"
}

# test_tree DIR: runs the tree's tests, all of its cores busy. A test that
# hangs fails after 15 minutes rather than holding the whole run up.
test_tree() {
  local entry dir sanitize compiler exclude
  entry=$(tree_of "$1")
  read -r dir sanitize compiler exclude <<<"$entry"
  local args=(--test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900)
  [ "$exclude" = - ] || args+=(-LE "$exclude")
  ctest "${args[@]}"
}

tree_of() {
  local tree
  for tree in "${linux_trees[@]}"; do
    [ "${tree%% *}" = "$1" ] && { echo "$tree"; return 0; }
  done
  echo "no Linux test tree named $1" >&2
  return 1
}
