# tonewise_plugin_code(<target>...)
#
# Marks targets whose code ends up inside a plug-in module (tuner.so) as
# plug-in code: hidden symbols, inline ones too, so that the module exports
# only its entry points; and no GNU unique symbols, which would keep the
# module from unloading when the host dlcloses it. Each folder calls it for
# its own targets.
function(tonewise_plugin_code)
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endforeach()
endfunction()
