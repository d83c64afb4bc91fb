// ZARN-PL against Lua 5.4 on the same programs: an integer loop of 10 million additions, a
// million calls of a two-argument function, a 100,000-character string built one character at
// a time, two passes over the elements of a 65,535-element array and of a 300 by 300 matrix
// (each element written, then read), and programs of other shapes: trial-division primes (a
// WHILE with AND inside a FOR block), an IF/ELSE chain, double recursion, 1-D and 2-D element
// reads and writes in one statement, REAL arithmetic, a procedure with VAR parameters, string
// building with the string builtins and a loop of conversion builtins. The Lua programs run in
// Debian's lua5.4 (when it is installed), which times its own loop, so process start-up is not
// counted; where a program names its figure (a variable of both), the figures of both are
// checked equal. Each ZARN-PL row also shows the best processor time of both in the same run
// (Lua's runs in turn with ZARN-PL's, on the same processor), their ratio, and the heap
// allocations (operator new and value blocks) per run and per loop round.
#include <fcntl.h>
#include <sched.h>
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
bool CountedBlock(std::size_t, std::size_t) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// Holds the calling thread, and the Lua processes it starts, to the processor it runs on while
// the pin lives. The processors of a shared machine can differ in speed (by up to 2x on this
// one's, for both interpreters alike): a ratio of times taken on two of them says nothing.
class SameProcessor {
 public:
  SameProcessor() {
    const int processor = sched_getcpu();
    if (processor < 0 || sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~SameProcessor() {
    if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
  }
  SameProcessor(const SameProcessor&) = delete;
  SameProcessor& operator=(const SameProcessor&) = delete;

 private:
  cpu_set_t before_{};
  bool pinned_ = false;
};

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
  const char* figure = nullptr;  // an INTEGER variable that both programs end with, else null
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
     2 * 90000.0, "s"},
    {"Primes",
     "VAR INTEGER n, d, r; BOOL prime;\nBEGIN\n  FOR n := 2 TO 30000 DO\n  BEGIN\n    d := 2;\n"
     "    prime := TRUE;\n    WHILE prime AND d * d <= n DO\n    BEGIN\n"
     "      IF n % d = 0 THEN prime := FALSE;\n      d := d + 1;\n    END;\n"
     "    IF prime THEN r := r + 1;\n  END;\nEND;\n",
     "local r = 0\nfor n = 2, 30000 do\n  local d, prime = 2, true\n"
     "  while prime and d * d <= n do\n    if n % d == 0 then prime = false end\n    d = d + 1\n"
     "  end\n  if prime then r = r + 1 end\nend\n",
     30000, "r"},
    {"IfElseChain",
     "VAR INTEGER i, k, r;\nBEGIN\n  FOR i := 1 TO 1000000 DO\n  BEGIN\n    k := i % 7;\n"
     "    IF k = 0 THEN r := r + 3;\n    ELSE IF k = 1 THEN r := r - 1;\n"
     "    ELSE IF k < 4 THEN r := r + k;\n    ELSE r := r + 1;\n  END;\nEND;\n",
     "local r = 0\nfor i = 1, 1000000 do\n  local k = i % 7\n  if k == 0 then r = r + 3\n"
     "  elseif k == 1 then r = r - 1\n  elseif k < 4 then r = r + k\n  else r = r + 1 end\nend\n",
     1e6, "r"},
    {"Recursion",
     "VAR INTEGER r;\nFUNCTION fib(INTEGER n) INTEGER;\nBEGIN\n  IF n < 2 THEN RETURN n;\n"
     "  RETURN fib(n - 1) + fib(n - 2);\nEND;\nBEGIN\n  r := fib(25);\nEND;\n",
     "local function fib(n)\n  if n < 2 then return n end\n  return fib(n - 1) + fib(n - 2)\nend\n"
     "local r = fib(25)\n",
     242785, "r"},
    {"ArrayReadWrite",
     "VAR INTEGER i, j, r, a[10000];\nBEGIN\n  FOR j := 1 TO 30 DO\n"
     "    FOR i := 1 TO 9999 DO a[i] := (a[i - 1] + a[i] + i) % 1000;\n"
     "  FOR i := 0 TO 9999 DO r := r + a[i];\nEND;\n",
     "local a, r = {}, 0\nfor i = 0, 9999 do a[i] = 0 end\nfor j = 1, 30 do\n"
     "  for i = 1, 9999 do a[i] = (a[i - 1] + a[i] + i) % 1000 end\nend\n"
     "for i = 0, 9999 do r = r + a[i] end\n",
     30 * 9999.0, "r"},
    {"MatrixReadWrite",
     "VAR INTEGER i, j, k, r, m[200][200];\nBEGIN\n  FOR k := 1 TO 5 DO\n"
     "    FOR i := 1 TO 199 DO\n"
     "      FOR j := 1 TO 199 DO m[i][j] := (m[i - 1][j] + m[i][j - 1] + k) % 1000;\n"
     "  FOR i := 0 TO 199 DO\n    FOR j := 0 TO 199 DO r := r + m[i][j];\nEND;\n",
     "local m, r = {}, 0\nfor i = 0, 199 do m[i] = {} for j = 0, 199 do m[i][j] = 0 end end\n"
     "for k = 1, 5 do\n  for i = 1, 199 do\n    for j = 1, 199 do\n"
     "      m[i][j] = (m[i - 1][j] + m[i][j - 1] + k) % 1000\n    end\n  end\nend\n"
     "for i = 0, 199 do for j = 0, 199 do r = r + m[i][j] end end\n",
     5 * 199.0 * 199.0, "r"},
    {"RealArithmetic",
     "VAR INTEGER i, r; REAL x, y;\nBEGIN\n  x := 0.0;\n  y := 1.0;\n"
     "  FOR i := 1 TO 1000000 DO\n  BEGIN\n    x := x + y * 0.5;\n    y := y * 0.999 + 0.001;\n"
     "  END;\n  r := int(x);\nEND;\n",
     "local x, y = 0.0, 1.0\nfor i = 1, 1000000 do\n  x = x + y * 0.5\n  y = y * 0.999 + 0.001\nend\n"
     "local r = math.floor(x)\n",
     1e6, "r"},
    {"VarParameters",
     "VAR INTEGER i, a, r;\nPROCEDURE step(INTEGER VAR x, INTEGER VAR y, INTEGER k);\nBEGIN\n"
     "  x := (x + k) % 1000;\n  y := y + x % 3;\nEND;\n"
     "BEGIN\n  FOR i := 1 TO 300000 DO step(a, r, i);\nEND;\n",
     "local function step(x, y, k)\n  x = (x + k) % 1000\n  return x, y + x % 3\nend\n"
     "local a, r = 0, 0\nfor i = 1, 300000 do a, r = step(a, r, i) end\n",
     3e5, "r"},
    {"StringBuiltins",
     "VAR INTEGER i, r; CHAR s[], t[];\nBEGIN\n  FOR i := 1 TO 100000 DO\n  BEGIN\n"
     "    t := to_upper(mid(\"abcdefghij\", i % 10, 1));\n    IF t = \"C\" THEN r := r + 1;\n"
     "    s := s + t;\n  END;\n  r := r + sizeof(s);\nEND;\n",
     "local r, s = 0, ''\nfor i = 1, 100000 do\n"
     "  local t = string.upper(string.sub('abcdefghij', i % 10 + 1, i % 10 + 1))\n"
     "  if t == 'C' then r = r + 1 end\n  s = s .. t\nend\nr = r + #s + 1\n",
     1e5, "r"},
    {"ConversionBuiltins",
     "VAR INTEGER i, r;\nBEGIN\n  FOR i := 1 TO 500000 DO\n"
     "    r := r + abs(i % 13 - 6) + int(real(i) / 1000.0) % 7;\nEND;\n",
     "local r = 0\nfor i = 1, 500000 do\n"
     "  r = r + math.abs(i % 13 - 6) + math.floor(i / 1000.0) % 7\nend\n",
     5e5, "r"},
};

// Boxes and lines of a failing script go nowhere; the result says it failed.
class Silent final : public zarn::IUserInterface {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned, zarn::BoxOwner) override {
    return zarn::IDOK;
  }
};

bool RunLua(const Program& program, double& seconds, long long* figure = nullptr);

// The program's figure by a kept run of its own, outside the timing.
bool ZarnFigure(zarn::CScriptInterpreter& interpreter, const Program& program, long long& figure) {
  zarn::CScriptProgram kept;
  if (interpreter.RunScript(program.zarn, program.name, kept, true) != 0) return false;
  zarn::CScriptValue value;
  if (interpreter.EvaluateText(program.figure, kept, value) != zarn::ERR_NONE ||
      value.Type() != zarn::SV_INTEGER) {
    return false;
  }
  figure = value.GetInteger();
  return true;
}

void RunZarn(benchmark::State& state, const Program& program) {
  const SameProcessor pin;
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
  // Lua's runs take turns with more of ZARN-PL's, so that a slow spell of a shared machine
  // falls on both sides of the ratio, not on one.
  double lua = 1e9, seconds = 0;
  for (int i = 0; i < 3 && RunLua(program, seconds); ++i) {
    lua = std::min(lua, seconds);
    zarn::CScriptProgram scriptProgram;
    double start = ProcessSeconds();
    if (interpreter.RunScript(program.zarn, program.name, scriptProgram, false) == 0) {
      best = std::min(best, ProcessSeconds() - start);
    }
  }
  state.counters["zarn_ms"] = best * 1e3;
  if (lua < 1e9) {
    state.counters["lua_ms"] = lua * 1e3;
    state.counters["times_lua"] = best / lua;
    long long zarnFigure = 0, luaFigure = 0;
    if (program.figure != nullptr &&
        (!ZarnFigure(interpreter, program, zarnFigure) || !RunLua(program, seconds, &luaFigure) ||
         zarnFigure != luaFigure)) {
      state.SkipWithError("the figures of ZARN-PL and Lua differ");
    }
  }
  zarn::SetUserInterface(previous);
}

// Runs `lua5.4 -e <program timed by os.clock>` and reads the seconds it prints, then the
// figure when asked for it.
bool RunLua(const Program& program, double& seconds, long long* figure) {
  std::string code = std::string("local t0 = os.clock()\n") + program.lua +
                     "io.write(string.format('%.9f', os.clock() - t0))\n";
  if (figure != nullptr) code += std::string("io.write(' ', ") + program.figure + ")\n";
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
  char* rest = nullptr;
  seconds = std::strtod(output.c_str(), &rest);
  if (figure != nullptr) *figure = std::strtoll(rest, nullptr, 10);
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
