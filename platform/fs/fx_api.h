// FAT file system interface. For now the system start and the media open that the start-up
// runs; the file and directory services come with the file system itself.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define FX_SUCCESS ((UINT)0x00)
#define FX_MEDIA_NOT_OPEN ((UINT)0x11)
#define FX_INVALID_YEAR ((UINT)0x12)
#define FX_INVALID_MONTH ((UINT)0x13)
#define FX_INVALID_DAY ((UINT)0x14)
#define FX_INVALID_HOUR ((UINT)0x15)
#define FX_INVALID_MINUTE ((UINT)0x16)
#define FX_INVALID_SECOND ((UINT)0x17)
#define FX_PTR_ERROR ((UINT)0x18)
#define FX_IO_ERROR ((UINT)0x90)

#define FX_MEDIA_ID ((ULONG)0x4D454449) // "MEDI": the media is open

typedef struct FX_MEDIA_STRUCT {
    ULONG fx_media_id;
    const CHAR* fx_media_name;
    VOID (*fx_media_driver_entry)(struct FX_MEDIA_STRUCT* media);
    VOID* fx_media_driver_info;
    UCHAR* fx_media_memory_buffer;
    ULONG fx_media_memory_size;
} FX_MEDIA;

#ifdef __cplusplus
extern "C" {
#endif

VOID fx_system_initialize(VOID);
// Opens a FAT volume through its media driver; without a driver the media cannot be read.
UINT fx_media_open(FX_MEDIA* media, const CHAR* name, VOID (*driver)(FX_MEDIA* media), VOID* driver_info,
                   VOID* memory, ULONG memory_size);

// The date and time the file system stamps on what it writes (years FX_BASE_YEAR..FX_MAXIMUM_YEAR).
#define FX_BASE_YEAR 1980u
#define FX_MAXIMUM_YEAR 2107u
UINT fx_system_date_set(UINT year, UINT month, UINT day);
UINT fx_system_time_set(UINT hour, UINT minute, UINT second);
UINT fx_system_date_get(UINT* year, UINT* month, UINT* day);
UINT fx_system_time_get(UINT* hour, UINT* minute, UINT* second);

#ifdef __cplusplus
}
#endif
