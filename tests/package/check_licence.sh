#!/usr/bin/env bash
# Checks that every place a user or a packager looks for the licence says
# the same: the ISC License of LICENSE, as debian/copyright's machine-
# readable licence of the whole tree, as the AppStream project_license,
# on the installer's licence page and in the README.
#
#   tests/package/check_licence.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0
fail() {
    echo "$*" >&2
    status=1
}

head -n 1 LICENSE | grep -qx 'ISC License' || fail "LICENSE is not the ISC License"
# The licence's own text: LICENSE from its permission paragraph on.
licence_text=$(sed -n '/^Permission to use/,$p' LICENSE)
[[ -n $licence_text ]] || fail "LICENSE has no permission paragraph"

# debian/copyright (DEP-5): the whole tree under ISC, and the ISC paragraph
# holding the same text (one space of indent, "." for an empty line).
awk '/^Files: \*$/ { files = 1; next } files && /^License:/ { print $2; exit }' debian/copyright |
    grep -qx ISC || fail "debian/copyright does not license Files: * under ISC"
# The stand-alone paragraph: "License: ISC" as the first line of a stanza.
copyright_text=$(awk 'inside && /^[^ ]/ { exit }
                      inside { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }
                      /^License: ISC$/ && previous == "" { inside = 1 }
                      { previous = $0 }' debian/copyright)
[[ $copyright_text == "$licence_text" ]] ||
    fail "debian/copyright's ISC text differs from LICENSE"

grep -q '<project_license>ISC</project_license>' host/resources/tunerhost.metainfo.xml.in ||
    fail "The AppStream metadata names no ISC project licence"
grep -q 'MUI_PAGE_LICENSE "@license_file@"' installer/Tonewise.nsi.in ||
    fail "The installer shows no licence page"
grep -q 'set(license_file ${PROJECT_SOURCE_DIR}/LICENSE)' installer/CMakeLists.txt ||
    fail "The installer's licence page is not LICENSE"
grep -q 'ISC License' README.md || fail "The README does not name the licence"
exit $status
