// What drawing a full-screen plot's pixels costs (the part every face
// shares; only the labels are the face's), against a memcpy of the same
// image's bytes, the least a face's copy of them to the screen costs. Eight
// lanes of busy traces at 1920 x 1080. Ratios from one run of this program,
// since the machine is shared.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "viewer/common/Decimation.h"
#include "viewer/common/PlotLayout.h"
#include "viewer/common/PlotPixels.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int64_t kImageBytes = std::int64_t{kWidth} * kHeight * 4;

struct Scene {
  viewer::PlotLayout Layout;
  viewer::DecimatedView View;
};

// Each channel a sine with noise, its column extents spanning a tenth of
// its lane, as a zoomed-out recording of a busy signal shows it.
const Scene& BusyScene() {
  static const Scene scene = [] {
    Scene s;
    viewer::TextMeasure measure{14, [](std::string_view text) { return static_cast<int>(text.size()) * 7; }};
    viewer::PlotRequest request;
    request.Bounds = viewer::Box{0, 0, kWidth, kHeight};
    request.First = 0;
    request.Last = 100'000'000;
    request.Rate = 100000;
    const viewer::Box area = viewer::PlotAreaOf(request.Bounds, request.Mode, measure);
    s.View.First = request.First;
    s.View.Last = request.Last;
    s.View.Columns = static_cast<unsigned>(area.Width);
    std::uint32_t noise = 12345;
    for (unsigned c = 0; c < format::kChannels; ++c) {
      for (unsigned j = 0; j < s.View.Columns; ++j) {
        noise = noise * 1664525u + 1013904223u;
        const int middle = static_cast<int>(20000 * std::sin(j * 0.01 * (c + 1)));
        const int spread = 1000 + static_cast<int>(noise >> 20);
        s.View.Channels[c].push_back({static_cast<std::int16_t>(middle - spread), static_cast<std::int16_t>(middle + spread), true});
      }
    }
    s.View.Invalid.assign(s.View.Columns, 0);
    s.View.Loading.assign(s.View.Columns, false);
    s.Layout = viewer::LayOutPlot(request, viewer::ExtentsOf(s.View), measure);
    return s;
  }();
  return scene;
}

void BM_DrawPlot(benchmark::State& state) {
  const Scene& scene = BusyScene();
  for (auto _ : state) {
    const viewer::PixelImage image = viewer::DrawPlot(scene.Layout, scene.View);
    benchmark::DoNotOptimize(image.Pixels().data());
  }
  bench::SetRates(state, 0, kImageBytes * state.iterations());
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> from(static_cast<std::size_t>(kImageBytes), 7);
  std::vector<std::uint8_t> to(from.size(), 1);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  bench::SetRates(state, 0, kImageBytes * state.iterations());
}

BENCHMARK(BM_DrawPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void PrintSummary(const bench::Results& results) {
  const bench::Rates* draw = results.Find("BM_DrawPlot");
  const bench::Rates* copy = results.Find("BM_Memcpy");
  if (draw == nullptr || copy == nullptr || draw->BytesPerSecond <= 0) {
    std::printf("\n(not both of BM_DrawPlot and BM_Memcpy were run)\n");
    return;
  }
  const double ratio = copy->BytesPerSecond / draw->BytesPerSecond;
  std::printf("\nA %d x %d plot of 8 busy lanes: drawing its pixels takes %.2f times a memcpy of them\n", kWidth,
              kHeight, ratio);
  std::printf("(%.2f ms a picture)\n", 1000.0 * static_cast<double>(kImageBytes) / draw->BytesPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
  BusyScene();  // made before any timing
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
