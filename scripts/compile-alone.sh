#!/usr/bin/env bash
# Checks that every source of the project compiles on its own, as it does with
# -DQB_FAST_BUILD=OFF. The normal build compiles sources in batches over precompiled headers,
# where one source's includes serve the next: a missing include only shows here.
# It takes the compile commands of a build folder configured without batches (configured only,
# never built) and runs each with -fsyntax-only, JOBS (default: every core) at a time.
# Exits non-zero and names each source that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
dir=${1:-build-alone}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQB_FAST_BUILD=OFF >/dev/null

# One shell command per source of the tree (a source that two targets compile, once), run in
# the folder the build would run it in; code that the build generates is left out.
build=$(cd "$dir" && pwd -P)
commands=$(jq -r --arg root "$root/" --arg build "$build/" '
    unique_by(.file)[]
    | select((.file | startswith($root)) and (.file | startswith($build) | not))
    | "cd \(.directory | @sh) && \(.command | sub(" -o [^ ]+ "; " -fsyntax-only "))"' "$dir/compile_commands.json")
count=$(printf '%s\n' "$commands" | wc -l)
[ "$count" -gt 0 ] || { echo "no sources found in $dir/compile_commands.json" >&2; exit 1; }

# xargs reports a failed command as 123 once all have run, so every failing source is named.
if ! printf '%s\n' "$commands" | xargs -d '\n' -n 1 -P "$jobs" sh -c \
    'out=$(eval "$1" 2>&1) || { printf "does not compile on its own: %s\n%s\n" "${1##* -c }" "$out"; exit 1; }' sh; then
    echo "sources that compile only inside a batch: see above" >&2
    exit 1
fi
echo "all $count sources compile on their own"
