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
same_in_both() {  # WHAT HELP_LIST PAGE_LIST
    if [[ -z $2 ]]; then
        echo "No $1 found in tuner-cli --help" >&2
        status=1
    elif [[ $2 != "$3" ]]; then
        echo "The manual page's $1 differ from tuner-cli --help (< help, > page):" >&2
        diff <(echo "$2") <(echo "$3") >&2 || true
        status=1
    fi
}
same_in_both options "$help_options" "$page_options"
same_in_both "exit statuses" "$help_exit_statuses" "$page_exit_statuses"
if [[ -s $warnings ]]; then
    echo "man warns about $page:" >&2
    cat "$warnings" >&2
    status=1
fi
exit $status
