#!/usr/bin/env bash
# Checks the Debian package that scripts/package built. First the package as
# a file: lintian, and the desktop entry and AppStream metadata it holds.
# Then it installs the package on this machine (as root, or through sudo),
# uses what it installed from the installed paths (tuner-cli and its manual;
# Ardour, which must find every VST plug-in of the package in its default
# folders; the LV2 bundle when there is one; tunerhost under Xvfb) and purges
# it: the machine's files under /usr, /etc and /opt must then be as they
# were. The package is purged also when a check fails.
#
#   tests/package/check_package.sh build-deb/tonewise_VERSION_ARCH.deb
#
# It refuses to run where the package is installed already, since it would
# remove that installation at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
installed=no
xvfb_pid=
tunerhost_pid=

cleanup() {
    local pid
    for pid in $tunerhost_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    if [[ $installed == yes ]]; then
        echo "Purging $package after a failed check"
        "${sudo_cmd[@]}" dpkg --purge "$package" >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

stage() { echo "-- $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

stage "lintian"
lintian --fail-on error,warning --display-info --display-experimental "$deb" ||
    fail "lintian reports errors or warnings (debian/tonewise.lintian-overrides holds the accepted ones)"

stage "contents"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
for file in usr/bin/tuner-cli usr/lib/tonewise/tunerhost usr/lib/tonewise/tuner.so \
            usr/lib/tonewise/tuner-precise.so usr/lib/vst/tuner.so usr/lib/vst/tuner-precise.so \
            usr/share/man/man1/tuner-cli.1.gz \
            usr/share/man/man1/tunerhost.1.gz usr/share/doc/$package/copyright \
            usr/share/icons/hicolor/scalable/apps/tunerhost.svg; do
    [[ -f $root/$file ]] || fail "the package lacks /$file"
done
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/tunerhost.png
    [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x${size}" ]] ||
        fail "no ${size}x${size} icon in /usr/share/icons/hicolor/${size}x${size}/apps"
done
[[ $(readlink "$root/usr/bin/tunerhost") == ../lib/tonewise/tunerhost ]] ||
    fail "/usr/bin/tunerhost is not a link to ../lib/tonewise/tunerhost"
desktop_files=("$root"/usr/share/applications/*.desktop)
metainfo_files=("$root"/usr/share/metainfo/*.metainfo.xml)
desktop-file-validate "${desktop_files[@]}" || fail "desktop-file-validate"
echo "desktop-file-validate: ${desktop_files[*]##*/} valid"
appstreamcli validate --no-net "${metainfo_files[@]}" || fail "appstreamcli validate"
grep -q "<release version=\"$version\" date=\"" "${metainfo_files[@]}" ||
    fail "the AppStream metadata has no release $version"

stage "install"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    fail "$package is installed on this machine already; remove it first"
fi
snapshot() { find /usr /etc /opt -xdev 2>/dev/null | sort; }
snapshot >"$work/before.txt"
# The LV2 plug-ins on the default path (~/.lv2, /usr/local/lib/lv2, /usr/lib/lv2).
lv2_list() { env -u LV2_PATH lv2ls | sort; }
lv2_list >"$work/lv2-before.txt"
installed=yes
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.txt" 2>&1 ||
    { cat "$work/apt.txt" >&2; fail "apt-get install $deb"; }
dpkg -L "$package" >"$work/files.txt"
echo "installed $package $version: $(wc -l <"$work/files.txt") paths"

stage "tuner-cli"
[[ $(command -v tuner-cli) == /usr/bin/tuner-cli ]] || fail "tuner-cli is not /usr/bin/tuner-cli"
tuner-cli --version
[[ $(tuner-cli --version) == "tuner-cli $version" ]] || fail "tuner-cli --version"
first=$(tuner-cli "/usr/share/doc/$package/examples/open-strings.flac" | head -n 1)
echo "$first"
[[ $first == *"E  (1)"* ]] || fail "tuner-cli reads no low E in the example recording"
for page in tuner-cli tunerhost; do
    man -w "$page" || fail "man -w $page"
done

stage "Ardour finds the VST plug-ins in its default folders"
mapfile -t vst_plugins < <(grep '^/usr/lib/vst/.*\.so$' "$work/files.txt")
if [[ -x /usr/lib/ardour7/ardour-vst-scanner ]] && command -v ardour7-lua >/dev/null; then
    mkdir -p "$work/ardour/home"
    (
        unset LXVST_PATH VST_PATH
        export HOME=$work/ardour/home XDG_CONFIG_HOME=$work/ardour/home/.config
        export XDG_CACHE_HOME=$work/ardour/home/.cache XDG_DATA_HOME=$work/ardour/home/.local/share
        export SCAN_WORK=$work/ardour
        for plugin in "${vst_plugins[@]}"; do
            LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst-scanner \
                -f "$plugin" >>"$work/ardour/scan.txt" 2>&1 || true
        done
        timeout 120 ardour7-lua "$here/ardour_lists_vst.lua" >"$work/ardour/list.txt" 2>&1 || true
    )
    grep 'Found Plugin' "$work/ardour/scan.txt" || { cat "$work/ardour/scan.txt" >&2; fail "scanner"; }
    grep '^LXVST ' "$work/ardour/list.txt" || true
    for plugin in "${vst_plugins[@]}"; do
        grep -q "^LXVST .* $plugin\$" "$work/ardour/list.txt" ||
            { cat "$work/ardour/list.txt" >&2; fail "Ardour does not list $plugin"; }
    done
    grep -qx 'LXVST Tuner /usr/lib/vst/tuner.so' "$work/ardour/list.txt" ||
        fail "Ardour does not list Tuner at /usr/lib/vst/tuner.so"
else
    echo "SKIPPED: Ardour 7 is not installed (scripts/install-deps)"
fi

stage "LV2"
if grep -q '^/usr/lib/lv2/.*\.lv2$' "$work/files.txt"; then
    lv2_list >"$work/lv2-after.txt"
    comm -13 "$work/lv2-before.txt" "$work/lv2-after.txt" >"$work/lv2-new.txt"
    [[ -s $work/lv2-new.txt ]] || fail "lv2ls lists no new plug-in"
    while read -r uri; do
        bundle=$(env -u LV2_PATH lv2info "$uri" | sed -n 's|^[[:space:]]*Bundle:[[:space:]]*file://||p')
        bundle=${bundle%%$'\n'*}  # the plug-in's; its UI's follows
        echo "$uri in $bundle"
        grep -qx "${bundle%/}" "$work/files.txt" || fail "$uri is not in the package's bundle"
    done <"$work/lv2-new.txt"
else
    echo "no LV2 bundle in the package"
fi

stage "tunerhost under Xvfb"
display=
for number in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.txt" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        DISPLAY=:$number xdpyinfo >/dev/null 2>&1 && { display=:$number; break; }
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ -n $display ]] && break
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
[[ -n $display ]] || fail "no Xvfb could start"
# Two capture devices of the ALSA file type: tunerhost offers them and
# records nothing until one is picked.
head -c 16384 /dev/zero >"$work/silence.raw"
{
    cat /usr/share/alsa/alsa.conf
    for name in first second; do
        printf 'pcm.%s {\n type file\n slave.pcm null\n file "/dev/null"\n' "$name"
        printf ' infile "%s"\n format raw\n hint { show on description "%s input" }\n}\n' \
            "$work/silence.raw" "$name"
    done
} >"$work/asound.conf"
env -u GDK_SCALE DISPLAY=$display ALSA_CONFIG_PATH=$work/asound.conf NO_AT_BRIDGE=1 \
    HOME=$work PATH=/usr/bin:/bin tunerhost >"$work/tunerhost.txt" 2>&1 &
tunerhost_pid=$!
# The dialog, shown (mapped), with the plug-in's editor inside it.
window=
tree=
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Tonewise$' 2>/dev/null) || true
    window=${window%%$'\n'*}
    [[ -n $window ]] && tree=$(DISPLAY=$display xwininfo -tree -id "$window" 2>/dev/null) || true
    [[ $tree == *" 240x113+"* ]] && break
    kill -0 "$tunerhost_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -n $window ]] || { cat "$work/tunerhost.txt" >&2; fail "no window titled Tonewise"; }
DISPLAY=$display xwininfo -id "$window" | grep -E 'xwininfo|Width|Height|Map State'
[[ $tree == *" 240x113+"* ]] || fail "the Tonewise window holds no 240 x 113 editor"
echo "the tuner's editor (240 x 113) is in the window"
# Escape ends the dialog; the key goes to the focused window.
for _ in 1 2 3; do
    DISPLAY=$display xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
    timeout 5 tail --pid="$tunerhost_pid" -f /dev/null && break
done
kill -0 "$tunerhost_pid" 2>/dev/null && fail "tunerhost did not end on Escape"
status=0
wait "$tunerhost_pid" || status=$?
[[ $status -eq 0 ]] || { cat "$work/tunerhost.txt" >&2; fail "tunerhost exited with $status"; }
tunerhost_pid=
echo "tunerhost closed, exit status 0"
kill "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

stage "purge"
"${sudo_cmd[@]}" dpkg --purge "$package" >/dev/null
installed=no
snapshot >"$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt" >"$work/left.txt"; then
    echo "The machine's files differ after the purge (< before, > after):" >&2
    cat "$work/left.txt" >&2
    fail "dpkg --purge did not leave the machine as it was"
fi
echo "purged: /usr, /etc and /opt as before ($(wc -l <"$work/before.txt") paths)"
