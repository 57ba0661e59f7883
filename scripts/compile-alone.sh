#!/usr/bin/env bash
# Checks that every source of the project compiles on its own, as it does with
# -DQB_FAST_BUILD=OFF. The normal build compiles sources in batches over precompiled headers,
# where one source's includes serve the next: a missing include only shows here.
# It takes the compile commands of a build folder configured without batches (configured only,
# never built) and runs each with -fsyntax-only, JOBS (default: every core) at a time.
# Exits non-zero and names each source that fails.
#
# Whether a source compiles depends only on its preprocessed text, the compiler and the flags.
# So each source is first preprocessed (cheap) and keyed by a hash of those three, with the
# checkout's and the build folder's paths replaced so that a clone elsewhere keys alike; a key
# listed in scripts/compile-alone.verified was compiled before and passed, and only the other
# sources are compiled. Once every source has been looked at, the list is rewritten to the keys
# of the sources that passed, and only those: commit it with the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
dir=${1:-build-alone}
jobs=${JOBS:-$(nproc)}
verified=scripts/compile-alone.verified

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQB_FAST_BUILD=OFF >/dev/null

# Three lines per source of the tree (a source that two targets compile, once): the folder the
# build would compile it in, its path and its compile command without the output; code that the
# build generates is left out.
build=$(cd "$dir" && pwd -P)
sources=$(jq -r --arg root "$root/" --arg build "$build/" '
    unique_by(.file)[]
    | select((.file | startswith($root)) and (.file | startswith($build) | not))
    | .directory, .file, (.command | sub(" -o [^ ]+ "; " "))' "$dir/compile_commands.json")
count=$(($(printf '%s\n' "$sources" | wc -l) / 3))
[ "$count" -gt 0 ] || { echo "no sources found in $dir/compile_commands.json" >&2; exit 1; }

# The longer path is replaced first, so that a build folder inside the checkout keeps its own
# placeholder.
sed_literal() { printf '%s' "$1" | sed 's/[][\/.*^$]/\\&/g'; }
if [ ${#build} -ge ${#root} ]; then
    normalize="s/$(sed_literal "$build")/@BUILD@/g; s/$(sed_literal "$root")/@ROOT@/g"
else
    normalize="s/$(sed_literal "$root")/@ROOT@/g; s/$(sed_literal "$build")/@BUILD@/g"
fi
listed=$root/$verified
[ -f "$listed" ] || listed=/dev/null
passed=$(mktemp)
new=
trap 'rm -f "$passed" ${new:+"$new"}' EXIT
export normalize listed root

# Prints "= KEY PATH" for a source whose key is listed, "+ KEY PATH" for one that compiled now
# ("+ PATH" where it could not be keyed), each in one write; prints nothing on standard output
# for a source that fails, whose key is therefore never recorded.
check_one() {
    set -o pipefail
    local directory=$1 file=$2 command=$3 key=
    cd "$directory" || return 1
    key=$({ "${command%% *}" --version
            printf '%s\n' "$directory" "$command" | sed "$normalize"
            eval "$command -E -P" 2>/dev/null | sed "$normalize"; } | sha256sum) && key=${key%% *} || key=
    local line="$key ${file#"$root"/}"
    if [ -n "$key" ] && grep -qxF -- "$line" "$listed"; then
        printf '= %s\n' "$line"
        return 0
    fi
    local out
    if ! out=$(eval "$command -fsyntax-only" 2>&1); then
        printf 'does not compile on its own: %s\n%s\n' "$file" "$out" >&2
        return 1
    fi
    if [ -n "$key" ]; then printf '+ %s\n' "$line"; else printf '+ %s\n' "$file"; fi
}
export -f check_one

# xargs reports a failed command as 123 once all have run, so every failing source is named;
# any other failure (the run cut short) leaves the list as it was.
status=0
printf '%s\n' "$sources" | xargs -d '\n' -n 3 -P "$jobs" bash -c 'check_one "$@"' bash >"$passed" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 123 ] || exit "$status"

# One key per source that passed, sorted by path, so that a change to the list shows the
# sources whose text changed.
new=$(mktemp "$verified.XXXXXX")
{ grep '^[=+] [0-9a-f]\{64\} ' "$passed" || true; } | cut -d ' ' -f 2- | LC_ALL=C sort -k 2,2 -k 1,1 >"$new"
chmod 644 "$new"
mv "$new" "$verified"

if [ "$status" -ne 0 ]; then
    echo "sources that compile only inside a batch: see above" >&2
    exit 1
fi
compiled=$(grep -c '^+' "$passed" || true)
echo "all $count sources compile on their own ($compiled compiled now, $((count - compiled)) unchanged since they passed)"
