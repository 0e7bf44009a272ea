# Run as a script after a library is archived (cmake -P): renames the writable data of every
# object in ARCHIVE to the sections ${PREFIX}_data and ${PREFIX}_bss, applies EXTRA objcopy
# arguments, and fails when writable data is left in a section of another name (data of inline
# functions or templates in a group of its own), which the gathering would miss.
foreach(var OBJCOPY OBJDUMP NM ARCHIVE PREFIX)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "GatherMemory.cmake needs ${var}")
    endif()
endforeach()
separate_arguments(extra UNIX_COMMAND "${EXTRA}")
execute_process(
    COMMAND ${OBJCOPY}
        --rename-section .data=${PREFIX}_data
        --rename-section .data.rel=${PREFIX}_data
        --rename-section .data.rel.local=${PREFIX}_data
        --rename-section .bss=${PREFIX}_bss
        ${extra} ${ARCHIVE}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${ARCHIVE}")
endif()
# What objdump shows of the archive with `option`, into `out`.
function(dump option out)
    execute_process(COMMAND ${OBJDUMP} ${option} ${ARCHIVE} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "objdump failed on ${ARCHIVE}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
dump(-h headers)
string(REGEX MATCHALL "[ \t](\\.data|\\.bss|\\.tbss|\\.tdata)[^ \t\n]*" left "${headers}")
list(FILTER left EXCLUDE REGEX "\\.data\\.rel\\.ro")
# The exception personality's reference is set by the loader and never written: not state.
list(FILTER left EXCLUDE REGEX "\\.DW\\.ref\\.")
if(left)
    list(REMOVE_DUPLICATES left)
    message(FATAL_ERROR "${ARCHIVE}: writable data outside the gathered sections: ${left}")
endif()
# A local static built at its first use is built again after each reset of the gathered memory;
# when its type has a destructor, that is registered again each time and runs twice at exit. An
# object that defines such a guard and registers destructors is refused: make the static
# constant data, or trivially destructible.
execute_process(COMMAND ${NM} -A ${ARCHIVE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${ARCHIVE}")
endif()
string(REGEX MATCHALL "[^:\n]+:[0-9a-f]+ [a-zA-Z?] _ZGV[^\n]*" guards "${symbols}")
foreach(guard IN LISTS guards)
    string(REGEX REPLACE ":.*" "" member "${guard}")
    string(REGEX REPLACE "[.+]" "\\\\\\0" member_pattern "${member}")
    if(symbols MATCHES "(^|\n)[^\n]*:${member_pattern}: +U __cxa_atexit")
        message(FATAL_ERROR "${ARCHIVE}: ${member}: a local static built at first use with a destructor "
            "(a reset would build it again and register its destructor again): ${guard}")
    endif()
endforeach()
