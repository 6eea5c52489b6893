#!/usr/bin/env bash
# The manual page of tuner-cli documents the options and the exit statuses
# that "tuner-cli --help" lists, no more and no fewer, and man formats it
# without a warning.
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

# The exit statuses: in the help, the numbers that open the "Exit status:"
# paragraph or follow one of its commas; in the page, the tags of its EXIT
# STATUS section.
help_statuses() {
    sed -n '/^Exit status:/,/^$/p' | tr '\n' ' ' | grep -oE '(status:|,) [0-9]+ ' |
        grep -oE '[0-9]+' | sort
}
page_statuses() {
    sed -n '/^EXIT STATUS$/,/^[A-Z]/p' | sed -nE 's/^ {7}([0-9]+)( .*)?$/\1/p' | sort
}

help_options=$("$program" --help | option_tags 2)
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
formatted=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$warnings")
page_options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$formatted" | option_tags 7)
help_exit_statuses=$("$program" --help | help_statuses)
page_exit_statuses=$(page_statuses <<<"$formatted")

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
if [[ -z $help_exit_statuses ]]; then
    echo "No exit statuses found in tuner-cli --help" >&2
    status=1
fi
if [[ $help_exit_statuses != "$page_exit_statuses" ]]; then
    echo "The manual page's exit statuses differ from tuner-cli --help (< help, > page):" >&2
    diff <(echo "$help_exit_statuses") <(echo "$page_exit_statuses") >&2 || true
    status=1
fi
if [[ -s $warnings ]]; then
    echo "man warns about $page:" >&2
    cat "$warnings" >&2
    status=1
fi
exit $status
