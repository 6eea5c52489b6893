#!/usr/bin/env bash
# Checks the arrows between the analyses' parts that the link lines cannot
# see (a header included for an inline function or a constant):
#   display/   includes only display/ and the standard library;
#   standard/  includes only display/, standard/ and the standard library;
#   precise/   includes only display/, precise/ and the standard library;
#   strum/     includes only display/, precise/, strum/ and the standard
#              library;
#   the plug-ins' other code, cli/ and host/ include no analysis: they
#   reach them through the factory (tuner/analysis/AnalysisChoice.hpp).
# Tests and benchmarks may look inside.
#
#   check_include_arrows.sh SOURCE_DIR
set -euo pipefail
cd "$1"
analysis=Plugins/tuner/analysis
status=0

# Lines of `#include` in the files below $1 that do not match the pattern $2.
offending() {
    local folder=$1 allowed=$2
    grep -rnE '^[[:space:]]*#[[:space:]]*include' "$folder" --include='*.hpp' --include='*.cpp' |
        grep -vE "$allowed" || true
}

std_header='#[[:space:]]*include <[a-z_]+>'
check() {
    local what=$1 folder=$2 allowed=$3
    local found
    found=$(offending "$folder" "$allowed")
    if [[ -n $found ]]; then
        echo "$what includes what it may not:" >&2
        echo "$found" >&2
        status=1
    fi
}

check "The display part" $analysis/display "\"tuner/analysis/display/|$std_header"
check "The standard analysis" $analysis/standard \
    "\"tuner/analysis/(display|standard)/|$std_header"
check "The precise analysis" $analysis/precise "\"tuner/analysis/(display|precise)/|$std_header"
check "The strum analysis" $analysis/strum \
    "\"tuner/analysis/(display|precise|strum)/|$std_header"

for folder in Plugins/tuner/core Plugins/tuner/effect Plugins/tuner/editor Plugins/tuner/lv2 cli host; do
    [[ -d $folder ]] || continue
    found=$(grep -rnE '#[[:space:]]*include "tuner/analysis/(standard|precise|strum)/' "$folder" ||
        true)
    if [[ -n $found ]]; then
        echo "$folder includes an analysis instead of the factory:" >&2
        echo "$found" >&2
        status=1
    fi
done
exit $status
