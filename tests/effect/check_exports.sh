#!/usr/bin/env bash
# A tuner module as a host finds it: named as given (tuner.so unless another
# name is), no lib prefix, exactly the two VST 2.4 entry points exported, no
# GNU unique symbols (they keep a module from unloading), nothing left
# undefined that no library it needs provides.
#
#   check_exports.sh PATH/MODULE.so [FILE_NAME]
set -euo pipefail
plugin=$1
file_name=${2:-tuner.so}
status=0

if [[ $(basename "$plugin") != "$file_name" ]]; then
    echo "Plug-in file is named $(basename "$plugin"), not $file_name" >&2
    status=1
fi

exports=$(nm -D --defined-only "$plugin" | awk '{print $NF}' | sort | tr '\n' ' ')
if [[ $exports != "VSTPluginMain main " ]]; then
    echo "Plug-in exports '$exports' instead of 'VSTPluginMain main'" >&2
    status=1
fi

if readelf --dyn-syms -W "$plugin" | grep -q UNIQUE; then
    echo "Plug-in has GNU unique symbols: $(readelf --dyn-syms -W "$plugin" | grep UNIQUE)" >&2
    status=1
fi

if ldd -r "$plugin" 2>&1 | grep -q 'undefined symbol'; then
    echo "Plug-in has undefined symbols: $(ldd -r "$plugin" 2>&1 | grep 'undefined symbol')" >&2
    status=1
fi

exit $status
