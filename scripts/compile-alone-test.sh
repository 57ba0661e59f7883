#!/usr/bin/env bash
# Checks scripts/compile-alone.sh on a project of two sources: a source whose own text is
# unchanged but whose header lost an include it needs fails and is named; its key is not
# recorded; a clone elsewhere reuses the keys; an unchanged project compiles nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "compile-alone-test: $*" >&2; exit 1; }

project=$work/one
mkdir -p "$project/scripts"
cp "$here/compile-alone.sh" "$project/scripts/"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Two LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
option(QB_FAST_BUILD "" ON)
add_library(two STATIC name.cpp greeting.cpp)
EOF
printf '#pragma once\n#include <string>\nstd::string name();\n' >"$project/name.h"
printf '#include "name.h"\nstd::string name() { return "two"; }\n' >"$project/name.cpp"
printf '#include "name.h"\nstd::string greeting() { return std::string("hello ") + name(); }\n' \
    >"$project/greeting.cpp"

# Runs the check in the project DIR; OUT holds what it printed.
run() { JOBS=2 "$1/scripts/compile-alone.sh" >"$work/out" 2>&1; }
keys() { cut -d ' ' -f 2 "$1/scripts/compile-alone.verified" | tr '\n' ' '; }

run "$project" || { cat "$work/out"; fail "a project that compiles failed"; }
grep -q '2 compiled now' "$work/out" || fail "a project without a list did not compile both sources"
[ "$(keys "$project")" = "greeting.cpp name.cpp " ] || fail "the list does not hold both sources"

# Brackets and dots in the path are matched as they stand.
cp -a "$project" "$work/else[1].where"
rm -rf "$work/else[1].where/build-alone"
run "$work/else[1].where" || { cat "$work/out"; fail "the clone failed"; }
grep -q '0 compiled now' "$work/out" || fail "a clone elsewhere did not reuse the keys"

# greeting.cpp keeps its text; only the header it relies on for std::string changes.
printf '#pragma once\nint name();\n' >"$project/name.h"
printf '#include "name.h"\nint name() { return 2; }\n' >"$project/name.cpp"
if run "$project"; then fail "a source that no longer compiles passed"; fi
grep -q 'does not compile on its own: .*/greeting.cpp' "$work/out" || { cat "$work/out"; fail "the failing source is not named"; }
[ "$(keys "$project")" = "name.cpp " ] || fail "the list holds a key of a source that failed: $(keys "$project")"
if run "$project"; then fail "the failing source passed on the second run"; fi
echo "compile-alone.sh: fails on a changed header, records only what passed, keys alike in a clone"
