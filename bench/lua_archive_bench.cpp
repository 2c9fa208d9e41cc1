// Loading the two signed script archives of start-up, 200 modules of about
// 2 KB each in both, into package.preload: reading, deciphering, inflating
// and compiling, as the application delegate does before "require 'main'".
// The prepared form starts both archives' preparation first, as start-up
// does while the GL driver loads: its CPU time is the main thread's share.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/ios/ScriptCipher.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

constexpr int kModules = 200;

// About 2 KB of ordinary game code.
std::string moduleSource(int index) {
  std::string text = "local M = {}\nlocal names = {";
  // Names run on from module to module: index 3 gets name36 to name47.
  for (int i = 0; i < 12; ++i) text += "'name" + std::to_string(index * 12 + i) + "', ";
  text += "}\n";
  for (int f = 0; f < 8; ++f) {
    text += "function M.handler" + std::to_string(f) + "(self, event, x, y)\n";
    text += "  local total = 0\n  for i = 1, #names do\n    if names[i] == event then total = total + i * " +
            std::to_string(f + 1) + " end\n  end\n";
    text += "  if x and y then self.x, self.y = x + total, y - total end\n  return total, names[" +
            std::to_string(f + 1) + "]\nend\n";
  }
  text += "return M\n";
  return text;
}

// Owns a temporary folder with the generated sources and the two packed archives under res, and
// deletes it on destruction.
class Archives {
 public:
  Archives() {
    // The process id keeps concurrent runs out of each other's folder.
    root_ = fs::temp_directory_path() / ("varnowe-archive-bench-" + std::to_string(::getpid()));
    ok_ = pack("game", "game.zip") && pack("framework", "framework_precompiled.zip");
  }
  ~Archives() {
    // The overload taking an error code reports a failed removal through it instead of throwing
    // out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  bool ok() const { return ok_; }
  std::string archive(const char* name) const { return (root_ / "res" / name).string(); }

 private:
  // Writes the modules as loose files, then has the external packer turn the folder into one
  // archive. Both archives get the same module texts; only the file name prefix differs, as in
  // game_module0 and framework_module0.
  bool pack(const std::string& folder, const char* archiveName) {
    const fs::path source = root_ / folder;
    fs::create_directories(source);
    fs::create_directories(root_ / "res");
    for (int i = 0; i < kModules; ++i)
      std::ofstream(source / (folder + "_module" + std::to_string(i) + ".lua")) << moduleSource(i);
    const std::string command =
        std::string(VARNOWE_PACK_SCRIPTS) + " '" + source.string() + "' '" + archive(archiveName) + "' > /dev/null";
    // Success means exit status zero; the packer's error output still reaches the terminal, since
    // only standard output is discarded.
    return std::system(command.c_str()) == 0;
  }

  fs::path root_;
  bool ok_ = false;
};

// Shared body of both benchmarks. It installs the script engine and gives its Lua stack the key
// and signature before any archive is touched, then loads both archives once per iteration on that
// same stack.
void loadTwoSignedArchives(benchmark::State& state, bool prepared) {
  // Packed once: the benchmark function runs several times.
  static const Archives archives;
  if (!archives.ok()) {
    state.SkipWithError("pack-scripts failed");
    // Returning here is enough because neither the pool nor the engine has been set up yet.
    return;
  }
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  CCLuaStack* stack = engine->getLuaStack();
  const ScriptCipher cipher = ScriptCipher::fromSettings(HostSettings::shared());
  stack->setCipherKeyAndSign(cipher.key.data(), static_cast<int>(cipher.key.size()), cipher.signature.data(),
                             static_cast<int>(cipher.signature.size()));
  const std::string game = archives.archive("game.zip");
  const std::string framework = archives.archive("framework_precompiled.zip");
  for (auto _ : state) {
    // Both preparations start before the first load, so the framework archive can make progress
    // while the game archive is being loaded.
    if (prepared) {
      stack->prepareChunksFromArchive(game.c_str());
      stack->prepareChunksFromArchive(framework.c_str());
    }
    if (!stack->loadChunksFromArchive(game.c_str()) || !stack->loadChunksFromArchive(framework.c_str())) {
      state.SkipWithError("an archive did not load");
      // Leaves the loop rather than the function, so the engine is still detached and the pool
      // popped below.
      break;
    }
  }
  CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

void BM_LoadTwoSignedArchives(benchmark::State& state) { loadTwoSignedArchives(state, false); }
void BM_LoadTwoPreparedArchives(benchmark::State& state) { loadTwoSignedArchives(state, true); }

// Wall time sets the iteration count and the rate, so waiting for work on other threads counts,
// which main-thread CPU time would miss.
BENCHMARK(BM_LoadTwoSignedArchives)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTwoPreparedArchives)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
