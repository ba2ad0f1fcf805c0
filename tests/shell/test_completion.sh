#!/usr/bin/env bash
# The bash completion of kestrel-dbc, as bash calls it: commands (those the
# program lists), options, and folders and *.dbc files as arguments.
#
# usage: test_completion.sh COMPLETION_FILE KESTREL_DBC DATA_DIR
set -euo pipefail
completion=$1 program=$2 data=$3
# shellcheck source=/dev/null
source "$completion"

failed=0
# complete WORD... : what the completion offers for the last word, sorted, one line.
complete_words() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _kestrel_dbc
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {
    local want=$1; shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$want" ]; then
        echo "completing '$*': expected '$want', got '$got'" >&2
        failed=1
    fi
}

expect "$({ "$program" --list-commands; echo help; } | sort | tr '\n' ' ')" ""
expect "check convert " --tolerant c
expect "check " help ch
expect "--help --tolerant --version " --
expect "--help --tolerant " check --
expect "--help --keep-layout --tolerant " convert --
expect "--git --help --json --tolerant " diff --
expect "$data/overlap.dbc " dump "$data/o"
# A folder of its own: *.dbc files (in any case) and folders are offered, other files not.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/sub"
touch "$scratch/a.dbc" "$scratch/b.DBC" "$scratch/notes.txt"
expect "$scratch/a.dbc $scratch/b.DBC $scratch/sub " --tolerant check "$scratch/"
expect "" check "$data/nothing-"
exit $failed
