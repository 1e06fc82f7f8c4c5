// Frames per second of the host's frame loop on the smoke module: the cost of
// one Update with a clear, two quads and a present on the software renderer.
#include "Selk/AppInterface.h"
#include "Selk/HostControl.h"

#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>
#include <dlfcn.h>

static void BM_SmokeFrame(benchmark::State& state)
{
    void* library = dlopen(SMOKE_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state.SkipWithError("cannot load the smoke module");
        return;
    }
    auto createApp = reinterpret_cast<CreateAppFunc>(dlsym(library, "CreateApp"));
    {
        boost::shared_ptr<Quorvel::Selk::CAppInterface> app = createApp(nullptr);
        app->Enter();
        for (auto _ : state) {
            Quorvel::Selk::Host::AdvanceClock(16667);
            app->Update();
        }
        app->Exit();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    dlclose(library);
}
BENCHMARK(BM_SmokeFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
