# Libraries of many small sources compile in batches (a unity build): each batch reads the Qt
# headers once instead of once per source. Their file-local names (anonymous namespaces, static
# functions) must then differ across the library's sources; a clash shows as a redefinition.
# Shared by the main build and the sanitizer builds, which compile the same libraries with clang.
option(TESSARY_UNITY_BUILD "Compile the libraries of many sources in batches" ON)
function(tessary_unity_build)
    if(TESSARY_UNITY_BUILD)
        foreach(target IN LISTS ARGN)
            if(TARGET ${target})
                set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
            endif()
        endforeach()
    endif()
endfunction()
