# Compiler settings shared by every target.
set(TLQ_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

if(TLQ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_compile_definitions(TLQ_SANITIZE=1)
endif()

# Firmware code is embedded code: no exceptions, no RTTI. On the host its `main` is renamed so
# that the simulator owns the process entry and boots the firmware's main like a reset would. For
# the board it is optimised for size, one section per function and object (so that sizes and
# references can be told per symbol), with stack usage and call graph files for the stack check.
function(tlq_firmware_flags target)
    target_compile_options(${target} PRIVATE ${TLQ_WARNINGS}
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
    if(TLQ_TARGET_BUILD)
        target_compile_options(${target} PRIVATE -Os -ffunction-sections -fdata-sections
            -fstack-usage -fcallgraph-info=su)
        target_compile_definitions(${target} PRIVATE TLQ_TARGET)
    else()
        target_compile_definitions(${target} PRIVATE main=tlq_firmware_main)
        tlq_gather_firmware_memory(${target})
    endif()
endfunction()

# On the host the firmware's writable memory is gathered into sections of its own, so that the
# simulation can tell whether a process still holds the firmware's reset state and put it back
# (sim/core/firmware_state.h). With TLQ_EXPLORE the firmware is also instrumented so that a
# seeded exploration of schedules can preempt it at every function entry and memory access, and
# its block copies and fills go through the kernel's instrumented versions (docs/ARCHITECTURE.md).
function(tlq_gather_firmware_memory target)
    tlq_gather_explored_memory(${target} tlq_fw)
endfunction()

# The same for a library of the board's own code under another section prefix (the platform's
# embedded code).
function(tlq_gather_explored_memory target prefix)
    set(extra)
    if(TLQ_EXPLORE)
        target_compile_options(${target} PRIVATE -fsanitize=thread -mstringop-strategy=libcall)
        foreach(fn IN ITEMS memcpy memmove memset memcmp)
            list(APPEND extra --redefine-sym ${fn}=tlq_explore_${fn})
        endforeach()
    endif()
    tlq_gather_memory(${target} ${prefix} "${extra}")
endfunction()

# Renames the writable data of a static library's objects to ${prefix}_data and ${prefix}_bss.
function(tlq_gather_memory target prefix extra)
    string(JOIN " " extra_text ${extra})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM}
            -DARCHIVE=$<TARGET_FILE:${target}> -DPREFIX=${prefix} "-DEXTRA=${extra_text}"
            -P ${PROJECT_SOURCE_DIR}/cmake/GatherMemory.cmake
        VERBATIM)
endfunction()

# GCC 12 reports false -Wrestrict and -Wstringop-overread findings inside the standard library at -O3
# (options clang does not know).
function(tlq_host_flags target)
    target_compile_options(${target} PRIVATE ${TLQ_WARNINGS}
        $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overread>)
endfunction()

# Sources of a folder tree, found again whenever a file is added.
function(tlq_glob_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.c)
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()
