// How the cost of adding one asset to a job bag grows with the assets it
// holds: a job bag of no storage takes `state.range(0)` assets one by one,
// each with a new id, as a script or the host adds them. Each add checks its
// id against the others; us_per_asset stays flat when that check does not
// walk the list. Looking every asset up again by id and by reference
// (us_per_lookup) shows the same for the lookups alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/tqs/TqString.h"
#include "zeblib/JobBagImpl.h"

namespace {

using bench::Clock;
using bench::Seconds;
using vendra::tqs::TqString;

void BM_AddAssetsOneByOne(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<TqString> ids, assets;
  for (int i = 0; i < count; ++i) {
    ids.push_back(TqString("asset-" + std::to_string(i)));
    assets.push_back(TqString("assets/folder" + std::to_string(i % 50) + "/file" + std::to_string(i) + ".png"));
  }
  double adding = 0, looking = 0;
  for (auto _ : state) {
    zeblib::SmartPtr<zeblib::JobBagImpl> bag = zeblib::JobBagImpl::CreateEmpty();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
      if (bag->AddAsset(ids[i], assets[i], false, TqString(), nullptr).Failed()) abort();
    }
    const double added = Seconds(start);
    adding += added;
    start = Clock::now();
    uint32_t index = 0;
    for (int i = 0; i < count; ++i) {
      if (!bag->FindAssetById(ids[i], &index) || !bag->FindAssetByReference(assets[i], &index)) abort();
    }
    looking += Seconds(start);
    state.SetIterationTime(added);
  }
  const double n = static_cast<double>(state.iterations()) * count;
  state.counters["us_per_asset"] = adding / n * 1e6;
  state.counters["us_per_lookup"] = looking / n * 1e6;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddAssetsOneByOne)
    ->ArgName("assets")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
