/*
 * Encodes 32-bit pixels as a PNG file through the Windows Imaging Component. WritePng sets up
 * factory, stream, encoder and frame in that order, each step needing the ones before, then
 * repacks the pixels with BgrRows and commits. A failing step returns false, and the ComPtr owners
 * release what was made so far. COM must already be running on the calling thread.
 */
#include "viewer/win32/PngExport.h"

#include <vector>

#include "platform/win32/WideText.h"
#include "viewer/win32/ComPtr.h"

namespace viewer::win32 {

namespace {

// 24-bit rows padded to four bytes, as the codecs take them.
UINT StrideOf(int width) { return (static_cast<UINT>(width) * 3u + 3u) & ~3u; }

// `pixels` must hold width * height values, its rows without gaps.
std::vector<BYTE> BgrRows(int width, int height, const std::uint32_t* pixels) {
  const UINT stride = StrideOf(width);
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Each row starts at a multiple of the stride, which skips the padding: at width 5, 15 colour
    // bytes sit in a 16-byte row, and the last stays zero.
    BYTE* out = rows.data() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y);
    const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // Lowest byte first: 0x00112233 goes out as 33 22 11, and the top byte is dropped.
    for (int x = 0; x < width; ++x) {
      *out++ = static_cast<BYTE>(in[x]);
      *out++ = static_cast<BYTE>(in[x] >> 8);
      *out++ = static_cast<BYTE>(in[x] >> 16);
    }
  }
  return rows;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  // An empty PlotPicture has null pixels and ends here, before the file is touched.
  if (width <= 0 || height <= 0 || pixels == nullptr) return false;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.ReceiveVoid()))) {
    return false;
  }
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.Receive())) ||
      FAILED(stream->InitializeFromFilename(platform::win32::Widen(path).c_str(), GENERIC_WRITE))) {
    return false;
  }
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
    return false;
  }
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.Receive(), options.Receive())) ||
      FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return false;
  }
  // The encoder may only offer a format near the one asked for: the rows
  // are written only in the one asked for.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // SetPixelFormat writes the encoder's choice back into `format`, so its success alone does not
  // settle the matter.
  if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return false;
  std::vector<BYTE> rows = BgrRows(width, height, pixels);
  // The && chain keeps the order the encoder needs: pixels, then the frame's commit, then the
  // encoder's, without which the file is not complete.
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), StrideOf(width), static_cast<UINT>(rows.size()),
                                      rows.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace viewer::win32
