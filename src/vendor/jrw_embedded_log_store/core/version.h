#pragma once
// Library version and the version of the older single-copy media it can recognise.

#include <cstdint>

constexpr uint32_t JRW_LOG_STORE_VERSION_MAJOR = 0;
constexpr uint32_t JRW_LOG_STORE_VERSION_MINOR = 5;
constexpr uint32_t JRW_LOG_STORE_VERSION_PATCH = 0;
constexpr uint32_t JRW_LOG_STORE_MEDIA_VERSION_MAJOR = 1;
constexpr uint32_t JRW_LOG_STORE_MEDIA_VERSION_MINOR = 0;
