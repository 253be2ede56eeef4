/*
 * Decodes a PNG into plain pixels, so that tests can compare a picture by its colours instead of
 * its file bytes. DecodePng needs COM initialised on the calling thread, and every failure gives
 * the same empty image.
 */
#pragma once

// A PNG file read back through the system's image codecs, as 0x00RRGGBB
// pixels row by row from the top.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "viewer/win32/ComPtr.h"

namespace viewer_win32_test {

struct DecodedImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;

  // x and y must lie inside the image; nothing checks them. The mask drops the fourth byte, which
  // this pixel format leaves without meaning.
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)] & 0xFFFFFFu; }
};

// Empty when the file is no picture the codecs read.
inline DecodedImage DecodePng(const std::string& path) {
  using viewer::win32::ComPtr;
  DecodedImage image;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> converted;
  // Each step needs the object the one before it delivered, and || stops at the first failure.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.ReceiveVoid())) ||
      FAILED(factory->CreateDecoderFromFilename(platform::win32::Widen(path).c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.Receive())) ||
      FAILED(decoder->GetFrame(0, frame.Receive())) ||
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.Get(), converted.Receive()))) {
    return image;
  }
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converted->GetSize(&width, &height))) return image;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  // A row takes width * 4 bytes without padding, which lets At index by y * Width + x.
  if (FAILED(converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(pixels.data())))) {
    return image;
  }
  // Filled in only after the copy succeeded, so no caller sees a size without its pixels.
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.Pixels = std::move(pixels);
  return image;
}

}  // namespace viewer_win32_test
