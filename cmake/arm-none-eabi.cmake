# Cross toolchain for the board's Cortex-M4F (single-precision FPU, hard-float calling convention)
# with Debian's arm-none-eabi GCC. Configuring the project with this file builds the firmware only
# (src/ and synergy/ against the platform headers) and checks it for the board:
#   cmake -S . -B build/target -G Ninja --toolchain cmake/arm-none-eabi.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_AR arm-none-eabi-ar)
set(CMAKE_RANLIB arm-none-eabi-ranlib)
set(CMAKE_OBJCOPY arm-none-eabi-objcopy)
set(CMAKE_LINKER arm-none-eabi-ld)

# Nothing is linked into an image here: the platform is not part of this build.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(TLQ_TARGET_CPU_FLAGS "-mcpu=cortex-m4 -mthumb -mfpu=fpv4-sp-d16 -mfloat-abi=hard")
set(CMAKE_C_FLAGS_INIT "${TLQ_TARGET_CPU_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${TLQ_TARGET_CPU_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "${TLQ_TARGET_CPU_FLAGS}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Read by the top-level CMakeLists.txt: configure the firmware-only board build.
set(TLQ_TARGET_BUILD ON)
