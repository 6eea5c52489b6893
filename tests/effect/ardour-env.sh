# Sourced by the Ardour tests (ardour_loads_tuner.sh, ardour_runs_tuner.sh):
# a work directory of their own with a copy of the plug-in for Ardour to
# find, a private home for Ardour's configuration and caches, and Ardour's
# plug-in scanner.

ardour_scanner=/usr/lib/ardour7/ardour-vst-scanner

# Exits 77 (skipped) unless Ardour 7 and each named program are installed.
ardour_require() {  # [PROGRAM...]
    local program
    for program in "$ardour_scanner" "$@"; do
        if ! command -v "$program" >/dev/null; then
            echo "Ardour 7 is not installed (scripts/install-deps): no $program"
            exit 77
        fi
    done
}

# Lays out WORK afresh: plugins/NAME.so, a copy of PLUGIN (ardour_plugin
# names it), and home/, which HOME and XDG_* point at from then on, so that
# no configuration or cache of the machine's is used. Ardour honours
# LXVST_PATH only with such a fresh configuration.
ardour_prepare() {  # PLUGIN WORK
    local work=$2
    rm -rf "$work"
    mkdir -p "$work/plugins" "$work/home"
    ardour_plugin=$work/plugins/$(basename "$1")
    cp "$1" "$ardour_plugin"
    # Ardour skips a file written within the second of its scan: give the
    # copy an older modification time.
    touch -d '1 minute ago' "$ardour_plugin"
    export HOME=$work/home
    export XDG_CONFIG_HOME=$work/home/.config
    export XDG_CACHE_HOME=$work/home/.cache
    export XDG_DATA_HOME=$work/home/.local/share
    export LXVST_PATH=$work/plugins
}

# Runs the scanner on the copy, with its output on stdout. It exits 0 even
# when it fails, so the callers judge its output, or what it wrote to its
# cache.
ardour_scan() {  # [SCANNER OPTION...]
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$ardour_scanner" "$@" -f "$ardour_plugin" 2>&1 || true
}
