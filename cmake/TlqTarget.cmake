# Board build of the firmware: after the firmware library is compiled, tools/target/target_report.py
# links its objects into one relocatable object (the platform stays undefined), writes the fitness
# report and fails the build when firmware code reaches heap or exception machinery, leaves a
# symbol undefined that no platform layer provides, or a thread's worst-case stack exceeds its size.
if(TLQ_SANITIZE)
    message(FATAL_ERROR "the board build has no sanitizers (TLQ_SANITIZE must be OFF)")
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER MATCHES "arm-none-eabi")
    message(FATAL_ERROR "the board build needs arm-none-eabi-g++ (use --toolchain cmake/arm-none-eabi.cmake)")
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The platform's own board code; the GUI toolkit's joins the check, since the GUI system thread
# runs the firmware's screen handlers, draw functions and timer actions on its stack.
set(TLQ_TARGET_PLATFORM_OBJECT_LIST ${CMAKE_BINARY_DIR}/tlq_platform_objects.txt)
file(GENERATE OUTPUT ${TLQ_TARGET_PLATFORM_OBJECT_LIST}
    CONTENT "$<JOIN:$<TARGET_OBJECTS:tlq_platform_embedded>,\n>\n")

# The names the board's vendor package provides, beside the platform headers, are read too.
file(GLOB TLQ_TARGET_TOOL_FILES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tools/target/*.py
    ${PROJECT_SOURCE_DIR}/tools/target/*.txt
    ${PROJECT_SOURCE_DIR}/tools/target/tlqtarget/*.py
    ${PROJECT_SOURCE_DIR}/platform/*/board-provides*.txt)

# Every header is compiled on its own for the board too, so the check reruns when one changes.
file(GLOB_RECURSE TLQ_TARGET_HEADERS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/synergy/*.h)
# Written only when the list changes: a removed header reruns the check too.
string(JOIN "\n" TLQ_TARGET_HEADER_LIST ${TLQ_TARGET_HEADERS})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tlq_target_headers.txt CONTENT "${TLQ_TARGET_HEADER_LIST}\n")

# One report per release: target-report.txt of the current release 00.05.00,
# target-report-00.04.11.txt of the earlier release (docs/earlier-release.md). Each release's check
# takes the vendor names of platform/*/board-provides.txt and of its own board-provides-RELEASE.txt.
foreach(release IN ITEMS 00.05.00 00.04.11)
    if(release STREQUAL "00.05.00")
        set(library tlq_firmware)
        set(name target-report)
        set(object tlq_firmware)
    else()
        string(REPLACE "." "_" suffix ${release})
        set(library tlq_firmware_${suffix})
        set(name target-report-${release})
        set(object tlq_firmware-${release})
    endif()
    set(object_list ${CMAKE_BINARY_DIR}/${object}_objects.txt)
    file(GENERATE OUTPUT ${object_list} CONTENT "$<JOIN:$<TARGET_OBJECTS:${library}>,\n>\n")
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/${name}.txt ${CMAKE_BINARY_DIR}/${name}.json ${CMAKE_BINARY_DIR}/${object}.o
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/target/target_report.py
            --source-dir ${PROJECT_SOURCE_DIR}
            --build-dir ${CMAKE_BINARY_DIR}
            --objects ${object_list}
            --platform-objects ${TLQ_TARGET_PLATFORM_OBJECT_LIST}
            --platform-code gui
            --compile-commands ${CMAKE_BINARY_DIR}/compile_commands.json
            --tool-prefix arm-none-eabi-
            "--cpu-flags=${TLQ_TARGET_CPU_FLAGS}"
            --name ${name} --release ${release}
            --check
        DEPENDS ${library} tlq_platform_embedded ${object_list} ${TLQ_TARGET_PLATFORM_OBJECT_LIST}
            ${TLQ_TARGET_TOOL_FILES} ${TLQ_TARGET_HEADERS}
            ${CMAKE_BINARY_DIR}/tlq_target_headers.txt
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        COMMENT "Firmware ${release} fitness for the board: heap, exceptions, memories, thread stacks"
        VERBATIM)
    list(APPEND TLQ_TARGET_REPORTS ${CMAKE_BINARY_DIR}/${name}.txt)
endforeach()
add_custom_target(tlq_target_report ALL DEPENDS ${TLQ_TARGET_REPORTS})
