#!/usr/bin/env bash
# A tuner module as a Windows host finds it: named as given (tuner.dll
# unless another name is), exactly the two VST 2.4 entry points exported,
# and nothing imported but DLLs every Windows has (the C++ runtime and
# winpthread are linked in).
#
#   check_exports_windows.sh PATH/MODULE.dll [FILE_NAME]
set -euo pipefail
plugin=$1
file_name=${2:-tuner.dll}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0

if [[ $(basename "$plugin") != "$file_name" ]]; then
    echo "Plug-in file is named $(basename "$plugin"), not $file_name" >&2
    status=1
fi

headers=$("$objdump" -p "$plugin")
# The name table of the export directory: lines "[   n] NAME" after its heading.
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {names = 1; next}
               names && /^[ \t]*\[/ {print $NF; next}
               names {names = 0}' <<<"$headers" | sort | tr '\n' ' ')
if [[ $exports != "VSTPluginMain main " ]]; then
    echo "Plug-in exports '$exports' instead of 'VSTPluginMain main'" >&2
    status=1
fi

imports=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$headers" | sort -u | tr '\n' ' ')
for dll in $imports; do
    case $dll in
        KERNEL32.DLL | USER32.DLL | GDI32.DLL | MSVCRT.DLL) ;;
        *) echo "Plug-in needs $dll, which a plain Windows does not have" >&2; status=1 ;;
    esac
done

exit $status
