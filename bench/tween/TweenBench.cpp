/*
 * Measures how long one runtime step takes while ten thousand endless float tweens write into a
 * single array.
 */
#include <vector>

#include "bench/prefs/FigureReporter.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// One frame of the runtime with 10,000 endless tweens of plain floats running.
void tween_update_10000(benchmark::State& state) {
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    // Sized once, because each tween keeps a raw pointer to its element.
    std::vector<float> values(10000);
    const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack};
    for (std::size_t i = 0; i < values.size(); ++i) {
        float* v = &values[i];
        // Durations run from 0.5 to 1.1 seconds. Odd entries alternate direction, so OutQuad and
        // OutBack go with Yoyo, Linear and InOutSine with Restart.
        Tweens::To<float>([v] { return *v; }, [v](const float& x) { *v = x; }, 1, 0.5f + (i % 7) * 0.1f)
            ->SetEase(eases[i % 4])
            .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
    }
    for (auto _ : state) runtime.Step(1.0 / 60);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(tween_update_10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return RunFigures(argc, argv); }
