// Benchmarks of the machine under the arena's load, and the headless speed figure: how many
// machine seconds one wall second computes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "arena/arena.h"
#include "arena/arena_sprites.h"
#include "games/minigames.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/sprite_string.h"

namespace {

using namespace sk;

struct BenchMachine {
    HeadlessHost host;
    Speaker speaker;
    Machine machine;
    explicit BenchMachine(MachineSetup setup = {}) : machine(host, speaker, std::move(setup)) {
        machine.setScreenMode(13);
    }
};

// Enter twice a second for a machine day: it ends each round end's wait, and does nothing in a
// round.
MachineSetup enterEveryHalfSecond() {
    MachineSetup setup;
    for (std::int64_t ms = 500; ms < 24 * 3600 * 1000; ms += 500) setup.keys.push_back({ms, "\r"});
    return setup;
}

void BM_ArenaSceneryPass(benchmark::State& state) {
    BenchMachine bench;
    ArenaState arena;
    arena.playerX = 28;
    arena.playerY = 20;
    for (auto _ : state) {
        drawScenery(bench.machine, arena);
        benchmark::DoNotOptimize(bench.machine.pollKey());
        arena.playerY = arena.playerY > 150 ? 20 : arena.playerY + 0.05f;
    }
    state.counters["passes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["machine s per wall s"] = benchmark::Counter(
        static_cast<double>(bench.machine.now()) / kSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArenaSceneryPass);

void BM_SpriteInterpreter(benchmark::State& state) {
    const SpriteProgram program = parseSprite(kShooterSprite);
    SpriteTrace trace;
    for (auto _ : state) {
        traceSprite(program, 28, 80, 15, trace);
        benchmark::DoNotOptimize(trace.segments.data());
    }
}
BENCHMARK(BM_SpriteInterpreter);

void BM_PrintNumberScrolling(benchmark::State& state) {
    BenchMachine bench;
    float count = 0;
    for (auto _ : state) bench.machine.printNumber(++count, LineEnd::Newline);
}
BENCHMARK(BM_PrintNumberScrolling);

// A round of minigame N (0: the bare arena) at the speed factor that start-up measures: how many
// updates fit in a machine second, and how many machine seconds a wall second computes. Sound is
// off, and a round that ends is started again.
void BM_ArenaRound(benchmark::State& state) {
    BenchMachine bench(enterEveryHalfSecond());
    SharedState shared;
    ArenaState arena;
    MinigameValues minigames;
    shared.speedFactor = 42;
    shared.soundOff = 10;
    shared.level = 1;
    shared.currentGame = static_cast<float>(state.range(0));
    Round round{bench.machine, shared, arena, kArenaRules};
    const FrameRoutine minigame = frameRoutineFor(shared.currentGame, minigames);
    long updates = 0;
    bool roundOver = true;
    const FrameRoutine countUpdates = [&](Round& r) {
        ++updates;
        const RoundStatus status = minigame(r);
        roundOver = status == RoundStatus::Over;
        return status;
    };
    const MachineTime start = bench.machine.now();
    for (auto _ : state) {
        if (roundOver) setUpRound(round);
        roundOver = false;
        runPass(round, countUpdates);
    }
    const double machineSeconds = static_cast<double>(bench.machine.now() - start) / kSecond;
    state.counters["updates per machine s"] = static_cast<double>(updates) / machineSeconds;
    state.counters["machine s per wall s"] =
        benchmark::Counter(machineSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArenaRound)->DenseRange(0, kMinigameCount);

}  // namespace

BENCHMARK_MAIN();
