#!/usr/bin/env bash
# The installer, run silently through scripts/wine-run in a fresh Wine
# prefix with a home folder of its own, adds nothing to that home's desktop:
# no menu entries, menus, icons or file associations of the prefix
# (what Wine's menu builder writes for each shortcut a program makes and for
# a new prefix's file types). The prefix is made for this test, so that its
# creation is checked too, and removed with the home folder at the end.
#
#   check_no_desktop_entries.sh WINE_RUN INSTALLER.exe WORK_DIR
set -euo pipefail
wine_run=$1 installer=$2 work=$3

wineserver=/usr/lib/wine/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)
export WINEPREFIX=$work/prefix HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$HOME"

"$wine_run" "$installer" /S
# The menu builder runs on its own after a shortcut is made: the prefix's
# server ends only once every program of the prefix, it too, has ended.
"$wineserver" -w

desktop=(.local/share/applications .local/share/desktop-directories .local/share/icons
         .local/share/mime .config/menus)
found=0
for folder in "${desktop[@]}"; do
    if [[ -e $HOME/$folder ]]; then
        echo "The installer's Wine run wrote into the home folder's $folder:" >&2
        (cd "$HOME" && find "$folder" -type f | head -n 20) >&2
        found=1
    fi
done
[[ -f $WINEPREFIX/drive_c/Program\ Files/Tonewise/tunerhost.exe ]] ||
    { echo "The installer installed nothing into its prefix" >&2; exit 1; }
exit $found
