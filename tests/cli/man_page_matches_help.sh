#!/usr/bin/env bash
# The manual page of tuner-cli documents the options that "tuner-cli --help"
# lists, no more and no fewer, and man formats it without a warning.
#
#   man_page_matches_help.sh PATH/tuner-cli PATH/tuner-cli.1
#
# Exit 77 (skipped) when man-db is not installed.
set -euo pipefail
program=$1
page=$2
command -v man >/dev/null || { echo "man is not installed (scripts/install-deps)"; exit 77; }

# The option tags: lines that start with an option, indented as the help
# (2 spaces) and the formatted page's OPTIONS section (7 spaces) indent them;
# "-h, --help" gives both names.
option_tags() {  # INDENT
    sed -nE "s/^ {$1}(-[^ ,]+)(, (-[^ ,]+))?( .*)?$/\1 \3/p" | tr ' ' '\n' | sed '/^$/d' | sort
}

help_options=$("$program" --help | option_tags 2)
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
formatted=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$warnings")
page_options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$formatted" | option_tags 7)

status=0
if [[ -z $help_options ]]; then
    echo "No options found in tuner-cli --help" >&2
    status=1
fi
if [[ $help_options != "$page_options" ]]; then
    echo "The manual page's options differ from tuner-cli --help (< help, > page):" >&2
    diff <(echo "$help_options") <(echo "$page_options") >&2 || true
    status=1
fi
if [[ -s $warnings ]]; then
    echo "man warns about $page:" >&2
    cat "$warnings" >&2
    status=1
fi
exit $status
