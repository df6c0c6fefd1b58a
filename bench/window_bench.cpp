// Benchmarks of what the window does with each picture: enlarging the screen for the window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/host/shared/picture_layout.h"
#include "platform/host/shared/sharp_scaler.h"

namespace {

using namespace sk;

// The whole screen of `mode` enlarged for a 960 x 720 window, as when every row changed (the
// speed measurement scrolls the whole screen every frame).
void BM_SharpScalerWholeFrame(benchmark::State& state) {
    const ModeGeometry& mode = geometryOf(static_cast<ScreenMode>(state.range(0)));
    const PixelSize size{mode.width, mode.height};
    const PictureLayout layout = layoutPicture({960, 720}, mode, false);
    std::mt19937 random(5);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(size.width * size.height));
    for (auto& pixel : screen) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
    std::vector<std::uint32_t> picture(
        static_cast<std::size_t>(layout.picture.width * layout.picture.height));
    SharpScaler scaler;
    scaler.configure(size, layout);
    for (auto _ : state) {
        scaler.scale(screen.data(), size.width, picture.data(), layout.picture.width);
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SharpScalerWholeFrame)
    ->Arg(static_cast<int>(ScreenMode::Text))
    ->Arg(static_cast<int>(ScreenMode::Mode13))
    ->Arg(static_cast<int>(ScreenMode::Mode12));

}  // namespace
