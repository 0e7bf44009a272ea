# Board build of the firmware: after the firmware library is compiled, tools/target/target_report.py
# links its objects into one relocatable object (the platform stays undefined), writes the fitness
# report and fails the build when firmware code reaches heap or exception machinery or a thread's
# worst-case stack exceeds its size.
if(TLQ_SANITIZE)
    message(FATAL_ERROR "the board build has no sanitizers (TLQ_SANITIZE must be OFF)")
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER MATCHES "arm-none-eabi")
    message(FATAL_ERROR "the board build needs arm-none-eabi-g++ (use --toolchain cmake/arm-none-eabi.cmake)")
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TLQ_TARGET_OBJECT_LIST ${CMAKE_BINARY_DIR}/tlq_firmware_objects.txt)
file(GENERATE OUTPUT ${TLQ_TARGET_OBJECT_LIST}
    CONTENT "$<JOIN:$<TARGET_OBJECTS:tlq_firmware>,\n>\n")
# The platform's own board code; the GUI toolkit's joins the check, since the GUI system thread
# runs the firmware's screen handlers, draw functions and timer actions on its stack.
set(TLQ_TARGET_PLATFORM_OBJECT_LIST ${CMAKE_BINARY_DIR}/tlq_platform_objects.txt)
file(GENERATE OUTPUT ${TLQ_TARGET_PLATFORM_OBJECT_LIST}
    CONTENT "$<JOIN:$<TARGET_OBJECTS:tlq_platform_embedded>,\n>\n")

file(GLOB TLQ_TARGET_TOOL_FILES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tools/target/*.py
    ${PROJECT_SOURCE_DIR}/tools/target/*.txt
    ${PROJECT_SOURCE_DIR}/tools/target/tlqtarget/*.py)

# Every header is compiled on its own for the board too, so the check reruns when one changes.
file(GLOB_RECURSE TLQ_TARGET_HEADERS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/synergy/*.h)
# Written only when the list changes: a removed header reruns the check too.
string(JOIN "\n" TLQ_TARGET_HEADER_LIST ${TLQ_TARGET_HEADERS})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tlq_target_headers.txt CONTENT "${TLQ_TARGET_HEADER_LIST}\n")

set(TLQ_TARGET_REPORT ${CMAKE_BINARY_DIR}/target-report.txt)
add_custom_command(
    OUTPUT ${TLQ_TARGET_REPORT} ${CMAKE_BINARY_DIR}/target-report.json ${CMAKE_BINARY_DIR}/tlq_firmware.o
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/target/target_report.py
        --source-dir ${PROJECT_SOURCE_DIR}
        --build-dir ${CMAKE_BINARY_DIR}
        --objects ${TLQ_TARGET_OBJECT_LIST}
        --platform-objects ${TLQ_TARGET_PLATFORM_OBJECT_LIST}
        --platform-code gui
        --compile-commands ${CMAKE_BINARY_DIR}/compile_commands.json
        --tool-prefix arm-none-eabi-
        "--cpu-flags=${TLQ_TARGET_CPU_FLAGS}"
        --check
    DEPENDS tlq_firmware tlq_platform_embedded ${TLQ_TARGET_OBJECT_LIST} ${TLQ_TARGET_PLATFORM_OBJECT_LIST}
        ${TLQ_TARGET_TOOL_FILES} ${TLQ_TARGET_HEADERS}
        ${CMAKE_BINARY_DIR}/tlq_target_headers.txt
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Firmware fitness for the board: heap, exceptions, memories, thread stacks"
    VERBATIM)
add_custom_target(tlq_target_report ALL DEPENDS ${TLQ_TARGET_REPORT})
