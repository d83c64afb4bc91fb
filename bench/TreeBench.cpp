// 100,000 insertions into a rebalancing tree in ascending, descending and random order, and a
// lookup of every item in each tree so built. Sorted input is what the property and symbol
// tables and the back-reference sets see; random order is the anchor: at the end the run prints
// each order's times as a multiple of random order's, beside the deepest node each order left.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/Tree.h"

namespace zarn::bench {
namespace {

constexpr int kItems = 100000;

struct Item : CObject {
  explicit Item(int key) : key(key) {}
  int key;
};

// Ordered by a field of the item, as the property and symbol tables are.
class KeyTree : public CTree {
 public:
  KeyTree() : CTree(false, false, true) {}
  int Compare(const CObject* a, const CObject* b) const override {
    const int x = static_cast<const Item*>(a)->key;
    const int y = static_cast<const Item*>(b)->key;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

enum Order : int { kAscending, kDescending, kRandom };
const char* const kOrderNames[] = {"ascending", "descending", "random"};

// The items, allocated once in key order.
std::vector<Item>& Items() {
  static std::vector<Item> items = [] {
    std::vector<Item> made;
    made.reserve(kItems);
    for (int key = 0; key < kItems; ++key) made.emplace_back(key);
    return made;
  }();
  return items;
}

std::vector<Item*> Sequence(Order order) {
  std::vector<Item*> sequence;
  for (Item& item : Items()) sequence.push_back(&item);
  if (order == kDescending) std::reverse(sequence.begin(), sequence.end());
  if (order == kRandom) std::shuffle(sequence.begin(), sequence.end(), std::mt19937(20240601));
  return sequence;
}

// False when an insertion was refused.
bool InsertAll(CTree& tree, const std::vector<Item*>& sequence) {
  for (Item* item : sequence) {
    if (tree.Insert(item, true) == nullptr) return false;
  }
  return true;
}

// How many links below the root the deepest node lies.
int Deepest(const CTree& tree) {
  int deepest = 0;
  std::vector<std::pair<const CTreeNode*, int>> stack;
  if (tree.GetRoot()) stack.emplace_back(tree.GetRoot(), 0);
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    if (node->left) stack.emplace_back(node->left, depth + 1);
    if (node->right) stack.emplace_back(node->right, depth + 1);
  }
  return deepest;
}

void Counters(benchmark::State& state, const CTree& tree) {
  state.counters["per_item"] = benchmark::Counter(
      kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["deepest"] = Deepest(tree);
}

// Building the tree; freeing it is not timed.
void Insert(benchmark::State& state, Order order) {
  const std::vector<Item*> sequence = Sequence(order);
  KeyTree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.RemoveAll();
    state.ResumeTiming();
    if (!InsertAll(tree, sequence)) {
      state.SkipWithError("an insertion was refused");
      return;
    }
  }
  Counters(state, tree);
}

// Finding every item, in the order they were inserted, in the tree that order built.
void Find(benchmark::State& state, Order order) {
  const std::vector<Item*> sequence = Sequence(order);
  KeyTree tree;
  if (!InsertAll(tree, sequence)) {
    state.SkipWithError("an insertion was refused");
    return;
  }
  for (auto _ : state) {
    for (Item* item : sequence) {
      CTreeNode* node = tree.Find(item);
      if (node == nullptr || node->item != item) {
        state.SkipWithError("an item was not found");
        return;
      }
      benchmark::DoNotOptimize(node);
    }
  }
  Counters(state, tree);
}

// The console report, and after it each order as a multiple of random order.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      Figures& figures = figures_[run.run_name.function_name];
      figures.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const auto deepest = run.counters.find("deepest");
      if (deepest != run.counters.end()) figures.deepest = static_cast<int>(deepest->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const int limit = 2 + static_cast<int>(std::bit_width(static_cast<unsigned>(kItems)));
    std::printf("\n%d items; anchor: random order; the depth test rebuilds past %d links\n",
                kItems, limit);
    std::printf("%-18s %10s %10s %9s %8s\n", "", "ms", "ns/item", "/ random", "deepest");
    for (const char* what : {"Insert", "Find"}) {
      const Figures* anchor = Lookup(what, kRandom);
      for (int order = kAscending; order <= kRandom; ++order) {
        const Figures* figures = Lookup(what, static_cast<Order>(order));
        if (!figures || !anchor) continue;
        std::printf("%-18s %10.1f %10.0f %9.2f %8d\n",
                    (std::string(what) + " " + kOrderNames[order]).c_str(), figures->seconds * 1e3,
                    figures->seconds * 1e9 / kItems, figures->seconds / anchor->seconds,
                    figures->deepest);
      }
    }
  }

 private:
  struct Figures {
    double seconds = 0;
    int deepest = 0;
  };

  const Figures* Lookup(const std::string& what, Order order) const {
    const auto found = figures_.find(what + "/" + kOrderNames[order]);
    return found == figures_.end() || found->second.seconds <= 0 ? nullptr : &found->second;
  }

  std::map<std::string, Figures> figures_;
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  for (int order = kAscending; order <= kRandom; ++order) {
    const std::string name = kOrderNames[order];
    benchmark::RegisterBenchmark(("Insert/" + name).c_str(), Insert, static_cast<Order>(order))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (int order = kAscending; order <= kRandom; ++order) {
    const std::string name = kOrderNames[order];
    benchmark::RegisterBenchmark(("Find/" + name).c_str(), Find, static_cast<Order>(order))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
