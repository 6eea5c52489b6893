# tonewise_include_root(<target>): lets <target>, and every target that links
# it, include the headers of the calling folder as "<folder>/Name.hpp", and
# nothing else of the source tree. The include root is a directory of the
# build tree holding a single link, named after the folder, to the folder.
function(tonewise_include_root target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${CMAKE_CURRENT_BINARY_DIR}/include-root)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
