// A stand-in board library that lacks PIO_DMAPiongIn, the function a run
// first needs once Go has created its log file; it has the other eleven
// functions of acquisition/Tarnix.h and one board. Built as libtarnix.so.1
// for board_library_tests.
#include <cstring>

#include "acquisition/Tarnix.h"

extern "C" {

int32_t BRD_GetHighestBoardIndex(void) { return 0; }

uint32_t BRD_GetNameA(int64_t, uint32_t size, char* name, uint32_t* length) {
  static const char kName[] = "Incomplete";
  if (size < sizeof kName) return 122;
  std::memcpy(name, kName, sizeof kName);
  *length = sizeof kName - 1;
  return 0;
}

uint32_t BRD_GetDeviceID(int64_t, uint32_t* deviceId) {
  *deviceId = 0x1608;
  return 0;
}

uint32_t BRD_Reset(int64_t) { return 0; }
uint32_t ADC_SetRange1(int64_t, uint32_t, int32_t, uint32_t) { return 0; }
uint32_t ADC_SetRate(int64_t, uint32_t, double) { return 0; }
uint32_t PIO_Out32(int64_t, uint32_t, uint32_t) { return 0; }
uint32_t PIO_In32(int64_t, uint32_t) { return 0; }
uint32_t PIO_PollForIRQ(int64_t, uint32_t) { return 0; }

uint32_t PIO_GetDeviceHandle(int64_t, TarnixDeviceHandle* device) {
  *device = 1;
  return 0;
}

uint32_t PIO_DMAPiongControl(int64_t, uint8_t*, uint32_t, uint32_t*) { return 0; }

}  // extern "C"
