#ifndef ACQUISITION_TARNIX_H
#define ACQUISITION_TARNIX_H

/* The board library's C interface: the functions the program binds when it
 * loads. Every function but BRD_GetHighestBoardIndex takes the 64-bit signed
 * board index first; every other integer is 32 bits wide; a status is an
 * unsigned code, 0 for success. Requests from PIO_DMAPiongIn complete through
 * their TOverlapped record as platform/Overlapped.h describes.
 */

#include "platform/Overlapped.h"

#ifdef __cplusplus
#include <cstdint>
extern "C" {
#else
#include <stdint.h>
#endif

/* TARNIX_API marks the library's functions: exported by the library that
 * defines TARNIX_BUILDING, imported by the program. TARNIX_CALL is their
 * calling convention. On 32-bit Windows it is __stdcall, the convention of
 * the system's own DLLs and the one that board makers' libraries meant for
 * every language commonly use; the library exports the names undecorated.
 * A real library with another convention needs only this one macro changed.
 * 64-bit Windows and Linux have one convention each. */
#if defined(_WIN32)
#if defined(TARNIX_BUILDING)
#define TARNIX_API __declspec(dllexport)
#else
#define TARNIX_API __declspec(dllimport)
#endif
#if defined(_M_IX86) || defined(__i386__)
#define TARNIX_CALL __stdcall
#else
#define TARNIX_CALL
#endif
#else
#define TARNIX_API __attribute__((visibility("default")))
#define TARNIX_CALL
#endif

/* Pointer-sized handle on which request completions are collected. */
typedef uintptr_t TarnixDeviceHandle;

/* The highest board index; boards are 0 to it, none when negative. */
TARNIX_API int32_t TARNIX_CALL BRD_GetHighestBoardIndex(void);
/* On 0, `name` holds the board's name and `*length` its length in bytes. */
TARNIX_API uint32_t TARNIX_CALL BRD_GetNameA(int64_t board, uint32_t size, char* name, uint32_t* length);
TARNIX_API uint32_t TARNIX_CALL BRD_GetDeviceID(int64_t board, uint32_t* deviceId);
TARNIX_API uint32_t TARNIX_CALL BRD_Reset(int64_t board);
TARNIX_API uint32_t TARNIX_CALL ADC_SetRange1(int64_t board, uint32_t unit, int32_t channels, uint32_t range);
TARNIX_API uint32_t TARNIX_CALL ADC_SetRate(int64_t board, uint32_t unit, double rateHz);
TARNIX_API uint32_t TARNIX_CALL PIO_Out32(int64_t board, uint32_t offset, uint32_t value);
TARNIX_API uint32_t TARNIX_CALL PIO_In32(int64_t board, uint32_t offset);
TARNIX_API uint32_t TARNIX_CALL PIO_PollForIRQ(int64_t board, uint32_t flags);
TARNIX_API uint32_t TARNIX_CALL PIO_GetDeviceHandle(int64_t board, TarnixDeviceHandle* device);
/* Sends `count` command bytes; `*replyLength` holds `count` on entry and the
 * reply's length on return. */
TARNIX_API uint32_t TARNIX_CALL PIO_DMAPiongControl(int64_t board, uint8_t* command, uint32_t count,
                                        uint32_t* replyLength);
/* Queues a request to fill `buffer` with `count` bytes of sample words;
 * 0 and 997 mean queued. */
TARNIX_API uint32_t TARNIX_CALL PIO_DMAPiongIn(int64_t board, void* buffer, uint32_t count, TOverlapped* overlapped);

#ifdef __cplusplus
}
#endif

#endif /* ACQUISITION_TARNIX_H */
