// ZARN-PL against Lua 5.4 on the same programs: an integer loop of 10 million additions, a
// million calls of a two-argument function, a 100,000-character string built one character at
// a time, and two passes over the elements of a 65,535-element array and of a 300 by 300
// matrix (each element written, then read). The Lua programs run in Debian's lua5.4 (when it
// is installed), which times its own loop, so process start-up is not counted. Each ZARN-PL row also shows
// the best processor time of both in the same run, their ratio, and the heap allocations
// (operator new and value blocks) per run and per loop round.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/OutputSinks.h"
#include "platform/UserInterface.h"
#include "script/ScriptInterpreter.h"

extern char** environ;

namespace {

// Heap allocations, so that a run can say how many it made.
std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// Value payloads come from their own allocator; counted with the rest.
void* CountedBlock(std::size_t count, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::calloc(count, size);
}

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

namespace {

struct Program {
  const char* name;
  const char* zarn;
  const char* lua;
  double rounds;  // of the loop
};

const Program kPrograms[] = {
    {"IntegerLoop",
     "VAR INTEGER i, s;\nBEGIN\n  FOR i := 1 TO 10000000 DO s := s + i;\nEND;\n",
     "local s = 0\nfor i = 1, 10000000 do s = s + i end\n", 1e7},
    {"FunctionCalls",
     "VAR INTEGER i, s;\nFUNCTION add(INTEGER a, INTEGER b) INTEGER;\nBEGIN\n  RETURN a + b;\n"
     "END;\nBEGIN\n  FOR i := 1 TO 1000000 DO s := add(s, i);\nEND;\n",
     "local function add(a, b) return a + b end\nlocal s = 0\n"
     "for i = 1, 1000000 do s = add(s, i) end\n", 1e6},
    {"StringAppend",
     "VAR INTEGER i; CHAR s[];\nBEGIN\n  FOR i := 1 TO 100000 DO s := s + \"x\";\nEND;\n",
     "local s = ''\nfor i = 1, 100000 do s = s .. 'x' end\nassert(#s == 100000)\n", 1e5},
    {"ArrayElements",
     "VAR INTEGER i, s, a[65535];\nBEGIN\n  FOR i := 0 TO 65534 DO a[i] := i;\n"
     "  FOR i := 0 TO 65534 DO s := s + a[i];\nEND;\n",
     "local a, s = {}, 0\nfor i = 0, 65534 do a[i] = i end\nfor i = 0, 65534 do s = s + a[i] end\n",
     2 * 65535.0},
    {"MatrixElements",
     "VAR INTEGER i, j, s, m[300][300];\nBEGIN\n  FOR i := 0 TO 299 DO\n"
     "    FOR j := 0 TO 299 DO m[i][j] := i + j;\n  FOR i := 0 TO 299 DO\n"
     "    FOR j := 0 TO 299 DO s := s + m[i][j];\nEND;\n",
     "local m, s = {}, 0\nfor i = 0, 299 do m[i] = {} for j = 0, 299 do m[i][j] = i + j end end\n"
     "for i = 0, 299 do for j = 0, 299 do s = s + m[i][j] end end\n",
     2 * 90000.0},
};

// Boxes and lines of a failing script go nowhere; the result says it failed.
class Silent final : public zarn::IUserInterface {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned, zarn::BoxOwner) override {
    return zarn::IDOK;
  }
};

bool RunLua(const Program& program, double& seconds);

void RunZarn(benchmark::State& state, const Program& program) {
  Silent silent;
  zarn::IUserInterface* previous = zarn::SetUserInterface(&silent);
  zarn::ValueBlockAllocator previousBlocks = zarn::SetValueBlockAllocator(CountedBlock);
  zarn::CScriptInterpreter interpreter;
  long allocations = 0;
  double best = 1e9;
  for (auto _ : state) {
    zarn::CScriptProgram scriptProgram;
    long before = g_allocations.load();
    double start = ProcessSeconds();
    int result = interpreter.RunScript(program.zarn, program.name, scriptProgram, false);
    best = std::min(best, ProcessSeconds() - start);
    allocations = g_allocations.load() - before;
    if (result != 0) state.SkipWithError("the script failed");
  }
  zarn::SetValueBlockAllocator(previousBlocks);
  state.counters["heap_allocations_per_run"] = static_cast<double>(allocations);
  state.counters["allocations_per_round"] = static_cast<double>(allocations) / program.rounds;
  state.counters["zarn_ms"] = best * 1e3;
  double lua = 1e9, seconds = 0;
  for (int i = 0; i < 3 && RunLua(program, seconds); ++i) lua = std::min(lua, seconds);
  if (lua < 1e9) {
    state.counters["lua_ms"] = lua * 1e3;
    state.counters["times_lua"] = best / lua;
  }
  zarn::SetUserInterface(previous);
}

// Runs `lua5.4 -e <program timed by os.clock>` and reads the seconds it prints.
bool RunLua(const Program& program, double& seconds) {
  std::string code = std::string("local t0 = os.clock()\n") + program.lua +
                     "io.write(string.format('%.9f', os.clock() - t0))\n";
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  char lua[] = "lua5.4";
  char flag[] = "-e";
  char* argv[] = {lua, flag, code.data(), nullptr};
  pid_t child = 0;
  int spawned = posix_spawnp(&child, lua, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  close(pipeEnds[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) return false;
  seconds = std::strtod(output.c_str(), nullptr);
  return true;
}

void RunLuaBenchmark(benchmark::State& state, const Program& program) {
  for (auto _ : state) {
    double seconds = 0;
    if (!RunLua(program, seconds)) {
      state.SkipWithError("lua5.4 is not installed (bench/run installs it)");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Program& program : kPrograms) {
    benchmark::RegisterBenchmark((std::string("ZarnPl/") + program.name).c_str(), RunZarn, program)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Lua54/") + program.name).c_str(), RunLuaBenchmark,
                                 program)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
