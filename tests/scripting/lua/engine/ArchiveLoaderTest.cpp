/*
 * Checks how Lua modules are loaded from zip archives and from single files, either of which may
 * be enciphered behind a signature. Archives are built in memory, written to a scratch folder and
 * loaded through the stack or the script global. A load compiles the entries into package.preload,
 * where require finds them, and records the archive so that a "not found" message can name it. The
 * first fixture sets the cipher for its tests; the second roots the file utilities in the scratch
 * folder and questions the searcher at package.loaders[2], directly and through require.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"
#include "external/extra/crypto/xxtea.h"
#include "scripting/lua/engine/CCLuaArchiveLoader.h"
#include "support/CapturedStdout.h"
#include "support/LiveHeap.h"
#include "support/LuaChunkName.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::kLuaSyntaxErrorIdSize;
using testing::luaChunkId;
using testing::ScratchFolder;
using testing::ZipEntry;

// Must stay ten characters long: the calls that set the cipher pass the length 10 as a literal.
const std::string kKey = "tofuplinsa";

// Gives the form the loader deciphers: the four bytes of the signature, then the XXTEA cipher
// text. It serves for a whole archive as well as for one entry. The signature has to match the one
// SetUp gives the stack.
Bytes signedBytes(const Bytes& plain, const std::string& key = kKey) {
  uint32_t length = 0;
  // The cipher text comes back in a malloc'd buffer that the caller owns, with its size in length,
  // so it is copied into the result before it is freed.
  unsigned char* cipher =
      xxtea_encrypt(plain.data(), static_cast<uint32_t>(plain.size()),
                    reinterpret_cast<const unsigned char*>(key.data()), static_cast<uint32_t>(key.size()), &length);
  Bytes result = bytesOf("KRET");
  result.insert(result.end(), cipher, cipher + length);
  std::free(cipher);
  return result;
}

class Archives : public testing::LuaHostTest {
 protected:
  // The base class goes first, as the stack used on the next line comes from it.
  void SetUp() override {
    LuaHostTest::SetUp();
    stack->setCipherKeyAndSign(kKey.data(), 10, "KRET", 4);
  }

  // Calls the global the way scripts do; answers its result as text.
  std::string loadFromScript(const std::string& path) { return eval("CCLuaLoadChunksFromZIP('" + path + "')"); }

  ScratchFolder folder;
};

TEST_F(Archives, ASignedArchiveWithSignedAndPlainEntriesFillsPreload) {
  // The archive is signed as a whole, and two entries are signed again inside it, so "main" is
  // deciphered twice before it compiles. The broken, folder and empty entries must leave nothing
  // in preload, and "after.broken" shows that the walk goes on behind them.
  const Bytes archive = testing::buildZip({
      {"main", signedBytes(bytesOf("return 'main from signed entry'")), Z_DEFLATED},
      {"app.scenes.title", bytesOf("return 'title'"), Z_DEFLATED},
      {"broken", bytesOf("return = oops"), 0},
      {"dir/", {}, 0},
      {"empty", {}, Z_DEFLATED},
      {"after.broken", signedBytes(bytesOf("local t = {} t.name = 'after' return t")), 0},
  });
  const std::string path = folder.write("game.zip", signedBytes(archive));

  // The height is compared with the one before the load rather than with 0, so the check holds
  // whatever the stack held.
  const int top = lua_gettop(L);
  EXPECT_TRUE(stack->loadChunksFromArchive(path.c_str()));
  EXPECT_EQ(lua_gettop(L), top);

  EXPECT_EQ(eval("require('main')"), "main from signed entry");
  // The entry's name is the module's name as it stands: nothing is translated between dots and
  // slashes.
  EXPECT_EQ(eval("require('app.scenes.title')"), "title");
  EXPECT_EQ(eval("require('after.broken').name"), "after");
  EXPECT_EQ(eval("package.preload['broken']"), "nil");
  EXPECT_EQ(eval("package.preload['dir/']"), "nil");
  EXPECT_EQ(eval("package.preload['empty']"), "nil");
  EXPECT_EQ(eval("package.loaded['app.scenes.title']"), "title") << "loading runs nothing until require";
}

// A load adds to preload instead of replacing it, so "only.game" survives the second archive and
// only the shared name changes hands. The clash is settled by load order here because require is
// called after both loads; once a module has been required, package.loaded answers for it.
TEST_F(Archives, TheSecondArchiveWinsANameClash) {
  const std::string first = folder.write(
      "game.zip", testing::buildZip({{"shared", bytesOf("return 'game'"), 0}, {"only.game", bytesOf("return 1"), 0}}));
  const std::string second =
      folder.write("framework.zip", signedBytes(testing::buildZip({{"shared", bytesOf("return 'framework'"), 0}})));
  EXPECT_EQ(loadFromScript(first), "true");
  EXPECT_EQ(loadFromScript(second), "true");
  EXPECT_EQ(eval("require('shared')"), "framework");
  EXPECT_EQ(eval("require('only.game')"), "1");
}

TEST_F(Archives, UnreadableArchivesGiveFalse) {
  const std::string notZip = folder.write("notzip.zip", bytesOf("just some text, no archive"));
  // The signature is right but the key is not, so the file is taken for an enciphered one and what
  // comes out is no archive.
  const std::string wrongKey =
      folder.write("wrong.zip", signedBytes(testing::buildZip({{"m", bytesOf("return 1"), 0}}), "otherkey!!"));
  const std::string onlySignature = folder.write("sig.zip", bytesOf("KRET"));
  const std::string emptyFile = folder.write("empty.zip", {});
  for (const std::string& path : {folder.path("missing.zip"), notZip, wrongKey, onlySignature, emptyFile})
    EXPECT_EQ(loadFromScript(path), "false") << path;
  // An argument of the wrong type gives false, while a call without arguments gives no result at
  // all, which select('#', ...) counts as 0.
  EXPECT_EQ(eval("CCLuaLoadChunksFromZIP({})"), "false");
  EXPECT_EQ(eval("select('#', CCLuaLoadChunksFromZIP())"), "0");
  EXPECT_FALSE(stack->loadChunksFromArchive(nullptr));
}

// What an archive stored is recorded when it is stored (after a preparation
// on a worker too): a broken entry is not among its modules. require's
// message names each archive loaded that lacks the module.
TEST_F(Archives, EachLoadedArchiveIsRecordedWithTheModulesItStored) {
  const std::string game = folder.write(
      "game.zip", signedBytes(testing::buildZip({{"main", bytesOf("return 'main'"), 0},
                                                 {"broken", bytesOf("return = oops"), 0},
                                                 {"ui.title", signedBytes(bytesOf("return 'title'")), Z_DEFLATED}})));
  const std::string framework = folder.write("framework.zip", testing::buildZip({{"util", bytesOf("return 1"), 0}}));
  CapturedStdout log;
  stack->prepareChunksFromArchive(game.c_str());
  EXPECT_TRUE(stack->loadChunksFromArchive(game.c_str()));
  EXPECT_EQ(loadFromScript(framework), "true");
  EXPECT_EQ(loadFromScript(folder.path("missing.zip")), "false");
  // The third successful load, but of a path already recorded: game.zip keeps its place at index
  // 0, and the failed load of missing.zip has left no record.
  EXPECT_TRUE(stack->loadChunksFromArchive(game.c_str()));

  ASSERT_EQ(stack->loadedArchives().size(), 2u) << "a second load of the same file replaces its record";
  EXPECT_EQ(stack->loadedArchives()[0].path, game);
  EXPECT_EQ(stack->loadedArchives()[0].modules, (std::set<std::string>{"main", "ui.title"}));
  EXPECT_EQ(stack->loadedArchives()[1].path, framework);
  EXPECT_EQ(stack->loadedArchives()[1].modules, std::set<std::string>{"util"});
  // The path is normalized before it is compared, so the detour through x leads to the same
  // record. Comparing addresses shows that the lookup hands out the record itself and not a copy.
  EXPECT_EQ(stack->loadedArchive(folder.path("x/../framework.zip")), &stack->loadedArchives()[1]);
  EXPECT_EQ(stack->loadedArchive(folder.path("missing.zip")), nullptr);

  // An absolute entry is left to Lua's own searcher, whose line follows.
  run("package.path = '/nowhere/?.lua'");
  const std::string message = eval("select(2, pcall(require, 'broken'))");
  // rfind with position 0 can match only at the start, so this is a prefix test: whatever Lua's
  // other searchers append is not compared. The order is fixed as preload, the archives in the
  // order loaded, then files.
  EXPECT_EQ(message.rfind("module 'broken' not found:\n\tno field package.preload['broken']\n\tno module 'broken' in "
                          "archive '" +
                              game + "'\n\tno module 'broken' in archive '" + framework +
                              "'\n\tno file '/nowhere/broken.lua'\n",
                          0),
            0u)
      << message;
  // With the flag set, the searcher still names archives but lists no file places. "util" is in
  // framework.zip, so only game.zip is reported as lacking it.
  run("DEBUG_DISABLE_QUICK_LUA_LOADER = true");
  EXPECT_EQ(eval("package.loaders[2]('util')"), "\n\tno module 'util' in archive '" + game + "'");
}

// An archive that lacks "main", or holds a module under a longer name, as a
// zip made by hand or a pack of the folder above does, names what it holds
// (the like-named entry first, then in order, three at most) and how the
// packer names modules; one that merely lacks another module does not.
TEST_F(Archives, AnArchiveLackingMainOrHoldingAModuleUnderALongerNameNamesWhatItHolds) {
  struct Case {
    std::vector<std::string> entries;
    std::string module;
    std::string holds;  // after the archive's path; "" for the plain line
  };
  const std::string packer = ": tools/pack-scripts, given the folder that holds ";
  // In the second row six modules are held: the like-named "scripts.main" moves to the front, "a"
  // and "b" follow, and 6 - 3 leaves "3 more modules". "util" resembles nothing, yet is listed
  // because "main" itself is missing. In the last two rows the likeness fails: "subtitle" ends in
  // "title", but no dot or slash stands before it, so the plain line is expected.
  const Case cases[] = {
      {{"scripts/main.lua", "scripts/scenes/title.lua"},
       "main",
       ", which holds \"scripts/main.lua\", \"scripts/scenes/title.lua\"" + packer + "main.lua, stores it as 'main'"},
      {{"a", "b", "c", "d", "e", "scripts.main"},
       "main",
       ", which holds \"scripts.main\", \"a\", \"b\" and 3 more modules" + packer + "main.lua, stores it as 'main'"},
      {{"util"}, "main", ", which holds \"util\"" + packer + "main.lua, stores it as 'main'"},
      {{"main", "scenes/title.lua"},
       "scenes.title",
       ", which holds \"scenes/title.lua\", \"main\"" + packer + "scenes/title.lua, stores it as 'scenes.title'"},
      {{"main", "src.scenes.title"},
       "scenes.title",
       ", which holds \"src.scenes.title\", \"main\"" + packer + "scenes/title.lua, stores it as 'scenes.title'"},
      {{"main", "ui.title", "notmain.lua", "xmain"}, "scenes.title", ""},
      {{"main", "subtitle"}, "title", ""},
  };
  for (const Case& c : cases) {
    std::vector<ZipEntry> entries;
    for (const std::string& entry : c.entries) entries.push_back({entry, bytesOf("return 1"), 0});
    ScratchFolder scratch;
    const std::string archive = scratch.write("game.zip", testing::buildZip(entries));
    ASSERT_TRUE(stack->loadChunksFromArchive(archive.c_str()));
    run("package.path = '/nowhere/?.lua'");
    // Each archive's line ends where the next line, or the text, begins.
    const std::string lines = eval("package.loaders[2]('" + c.module + "')") + "\n";
    // Archives of earlier rows are still recorded and have lines of their own in the text, so the
    // archive's path picks out the line of this row. The newline at the end makes an empty holds
    // mean that nothing follows the path.
    EXPECT_NE(lines.find("\n\tno module '" + c.module + "' in archive '" + archive + "'" + c.holds + "\n"),
              std::string::npos)
        << c.module << " of " << c.entries.back() << ":\n"
        << lines;
  }
}

// The loader reads package and preload raw and stores its chunks raw: no
// metamethod of a script's runs while it holds the archive's chunks, so none
// can raise past them.
TEST_F(Archives, MetamethodsOfPreloadAndTheGlobalsNeverRunInTheLoader) {
  const std::string path = folder.write("game.zip", testing::buildZip({{"m", bytesOf("return 'm'"), 0}}));
  // An ordinary assignment of a new key would call this __newindex and raise; a raw one stores the
  // chunk, and require then finds it as a plain field.
  run("setmetatable(package.preload, {__newindex = function() error('preload is read-only') end})");
  EXPECT_EQ(loadFromScript(path), "true");
  EXPECT_EQ(eval("require('m')"), "m");

  // The package table is saved and removed before the strict metatable goes on. Reading the global
  // package through that metatable would raise "undeclared package"; the raw read sees nil and the
  // load answers false.
  run("setmetatable(package.preload, nil) savedPackage = package package = nil "
      "setmetatable(_G, {__index = function(_, key) error('undeclared ' .. key, 2) end})");
  EXPECT_EQ(loadFromScript(path), "false") << "without the package table there is no preload to fill";
  // The metatable comes off first, and then the global is put back for whatever still uses the
  // state.
  run("setmetatable(_G, nil) package = savedPackage");
}

TEST_F(Archives, TheLastArgumentIsThePath) {
  const std::string path = folder.write("game.zip", testing::buildZip({{"m", bytesOf("return 'm'"), 0}}));
  // Taking the first argument instead would look for a file named 'ignored' and give false.
  EXPECT_EQ(eval("CCLuaLoadChunksFromZIP('ignored', '" + path + "')"), "true");
  EXPECT_EQ(eval("require('m')"), "m");
}

TEST_F(Archives, BadEntriesAreSkippedWithALogLineAndTheWalkGoesOn) {
  // Within one archive the first entry of a name wins, the reverse of the rule between archives,
  // where the later load wins.
  const std::string path = folder.write("dup.zip", testing::buildZip({{"", bytesOf("return 'nameless'"), 0},
                                                                      {"a", bytesOf("return 'first'"), 0},
                                                                      {"a", bytesOf("return 'second'"), 0},
                                                                      {"broken", bytesOf("return = oops"), 0},
                                                                      {"b", bytesOf("return 'b'"), 0}}));
  CapturedStdout log;
  EXPECT_EQ(loadFromScript(path), "true");
  const std::string text = log.text();
  EXPECT_EQ(eval("require('a')"), "first");
  EXPECT_EQ(eval("require('b')"), "b");
  EXPECT_NE(text.find("an entry without a name is skipped"), std::string::npos) << text;
  EXPECT_NE(text.find("entry \"a\" appears again; the repeat is skipped"), std::string::npos) << text;
  EXPECT_NE(text.find("[LUA ERROR] module \"broken\""), std::string::npos) << text;
  // The entry's name is also the chunk's name, so the compiler's message points at the module and
  // its line.
  EXPECT_NE(text.find("[string \"broken\"]:1:"), std::string::npos) << text;
}

// Large archives are compiled by several workers: every entry still lands
// under its own name with its own source (line numbers, chunk name), and a
// broken one among them is still logged and left out.
TEST_F(Archives, ManyEntriesCompileOnWorkersAsTheyWouldInOrder) {
  std::vector<ZipEntry> entries;
  // Even entries are signed and odd ones plain, 75 of each, so both kinds are mixed among the
  // workers. Number 97 is a plain one that does not compile.
  constexpr int kEntries = 150;
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = "mod" + std::to_string(i);
    const std::string source = i == 97 ? "return = broken"
                                       : "local n = " + std::to_string(i) +
                                             "\nreturn {n = n, line = function() return debug.getinfo(1, 'Sl') end}";
    entries.push_back({name, i % 2 == 0 ? signedBytes(bytesOf(source)) : bytesOf(source), Z_DEFLATED});
  }
  const std::string path = folder.write("many.zip", signedBytes(testing::buildZip(entries)));
  CapturedStdout log;
  EXPECT_TRUE(stack->loadChunksFromArchive(path.c_str()));
  const std::string text = log.text();
  // The sample takes both ends and the two neighbours of the broken entry, 96 and 98, where a
  // result stored one place off would show. Each module returns its own number, and its function
  // sits on the second line of its source, hence currentline 2.
  for (int i : {0, 1, 2, 63, 96, 98, 149}) {
    const std::string module = "require('mod" + std::to_string(i) + "')";
    EXPECT_EQ(eval(module + ".n"), std::to_string(i));
    EXPECT_EQ(eval(module + ".line().currentline"), "2") << i;
    EXPECT_EQ(eval(module + ".line().short_src"), "[string \"mod" + std::to_string(i) + "\"]") << i;
  }
  EXPECT_EQ(eval("package.preload['mod97']"), "nil");
  EXPECT_NE(text.find("[LUA ERROR] module \"mod97\""), std::string::npos) << text;
  EXPECT_NE(text.find("[string \"mod97\"]:1:"), std::string::npos) << text;
}

// A few bytes of central directory can name one large entry many times.
TEST_F(Archives, EntriesSharingDataAndArchivesPastTheirBudgetStopInflating) {
  // The trailing -- turns the filler into a Lua comment, so the 4 MiB entry is still a valid
  // chunk, and its run of equal bytes deflates to very little.
  Bytes big = bytesOf("return 'big' --");
  big.resize(4 * 1024 * 1024, 'x');
  Bytes archive = testing::buildZip({{"m0", big, Z_DEFLATED}});
  // Every extra central record points at the one entry, under its own name.
  const size_t eocd = archive.size() - 22;
  auto read16 = [&](size_t at) { return unsigned(archive[at]) | unsigned(archive[at + 1]) << 8; };
  auto read32 = [&](size_t at) { return read16(at) | read16(at + 2) << 16; };
  auto write16 = [&](size_t at, unsigned value) {
    archive[at] = static_cast<unsigned char>(value);
    archive[at + 1] = static_cast<unsigned char>(value >> 8);
  };
  const size_t directory = read32(eocd + 16);
  // With a single entry, everything between the directory's start and the end record is that
  // entry's one central record, which can be copied whole.
  Bytes record(archive.begin() + directory, archive.begin() + eocd);
  Bytes tail(archive.begin() + eocd, archive.end());
  // The end record is cut off so that the copies can follow the first central record, and is put
  // back behind them. The directory's start does not move, so its offset stays valid.
  archive.resize(eocd);
  for (int copy = 1; copy < 50; ++copy) {
    Bytes renamed = record;
    renamed[46 + 1] = static_cast<unsigned char>('A' + copy % 26);  // "mA", "mB", ...
    // The name starts at byte 46 of a central record, and "m0" is two bytes long, so it can be
    // overwritten in place without touching any length. Copy 1 becomes "aB", copy 26 "bA" and copy
    // 49 "bX". The names must differ, or the copies would be skipped as repeats and not for
    // sharing their data.
    renamed[46] = static_cast<unsigned char>('a' + copy / 26);
    archive.insert(archive.end(), renamed.begin(), renamed.end());
  }
  archive.insert(archive.end(), tail.begin(), tail.end());
  const size_t end = archive.size() - 22;
  // Both entry counts and the directory's size have to cover the original record and its 49
  // copies. The size is written as two 16-bit halves, low half first.
  write16(end + 8, 50);
  write16(end + 10, 50);
  const size_t size = record.size() * 50;
  write16(end + 12, size & 0xFFFF);
  write16(end + 14, size >> 16);

  CapturedStdout log;
  EXPECT_EQ(loadFromScript(folder.write("shared.zip", archive)), "true");
  std::string text = log.text();
  EXPECT_EQ(eval("require('m0')"), "big");
  EXPECT_EQ(eval("package.preload['aB']"), "nil");
  EXPECT_NE(text.find("entry \"aB\" shares its data with another entry; skipped"), std::string::npos) << text;

  // Each entry inflates to 4,194,304 bytes. Two make 8,388,608, which is within the budget; a
  // third would reach 12,582,912, so "three" is left out while the load as a whole still succeeds.
  HostSettings::shared().set("archive.inflate.max.bytes", "10000000");
  CapturedStdout budgetLog;
  const std::string three = folder.write(
      "three.zip", testing::buildZip({{"one", big, Z_DEFLATED}, {"two", big, Z_DEFLATED}, {"three", big, Z_DEFLATED}}));
  EXPECT_EQ(loadFromScript(three), "true");
  // The settings are shared by the whole process, so the small budget is removed as soon as the
  // load is done.
  HostSettings::shared().remove("archive.inflate.max.bytes");
  text = budgetLog.text();
  EXPECT_EQ(eval("require('two')"), "big");
  EXPECT_EQ(eval("package.preload['three']"), "nil");
  EXPECT_NE(text.find("entry \"three\" would take the archive past its inflate budget"), std::string::npos) << text;
}

TEST_F(Archives, DamagedArchivesNeverCrashTheLoader) {
  const Bytes archive = testing::buildZip({
      {"main", signedBytes(bytesOf("return 'main'")), Z_DEFLATED},
      {"app.util", bytesOf("local M = {} function M.f() return 1 end return M"), 0},
      {"big", testing::sampleBytes(3000, false), Z_DEFLATED},
  });
  // The fixed seed gives the same sequence of numbers in every run, so a round that fails can be
  // repeated.
  std::mt19937 rng(20261213);
  for (int round = 0; round < 200; ++round) {
    // Odd rounds damage the signed form, where a flip can hit the signature or the cipher text;
    // even rounds damage the zip's own structure.
    Bytes damaged = round % 2 ? signedBytes(archive) : archive;
    const int flips = 1 + static_cast<int>(rng() % 8);
    // The mask is between 1 and 255, never 0, so each flip really changes the byte it hits.
    for (int i = 0; i < flips; ++i) damaged[rng() % damaged.size()] ^= static_cast<unsigned char>(1 + rng() % 255);
    // Every seventh round also cuts the file short, at any length from 0 to one byte less than
    // before.
    if (round % 7 == 0) damaged.resize(rng() % damaged.size());
    const std::string path = folder.write("damaged.zip", damaged);
    const std::string result = loadFromScript(path);
    // Either answer will do, as some damage leaves a readable archive; what counts is that the
    // call returns one of them.
    EXPECT_TRUE(result == "true" || result == "false") << round;
  }
}

// A prepared archive loads exactly as an unprepared one: same preload, same
// log lines, same result, whether its file could be read or not.
TEST_F(Archives, APreparedArchiveLoadsAsItWouldUnprepared) {
  const Bytes archive = testing::buildZip({{"main", signedBytes(bytesOf("return 'main'")), Z_DEFLATED},
                                           {"broken", bytesOf("return = oops"), 0},
                                           {"util", bytesOf("return 'util'"), 0}});
  const std::string path = folder.write("game.zip", signedBytes(archive));
  const std::string notZip = folder.write("notzip.zip", bytesOf("no archive"));

  // Gives the result, the modules' values and the log as one text, so that a single comparison
  // covers all three.
  auto loadAndLog = [&](const std::string& archivePath, bool prepared) {
    CapturedStdout log;
    if (prepared) stack->prepareChunksFromArchive(archivePath.c_str());
    const bool loaded = stack->loadChunksFromArchive(archivePath.c_str());
    // The log is read before the modules are required, so it holds only what the preparation and
    // the load printed.
    const std::string text = log.text();
    const std::string contents =
        eval("require('main') .. ' ' .. require('util') .. ' ' .. tostring(package.preload.broken)");
    // Both tables have to be cleared: a value left in package.loaded would answer the next
    // require, and a chunk left in preload would hide a load that stored nothing.
    run("package.loaded.main, package.loaded.util, package.preload.main, package.preload.util = nil, nil, nil, nil");
    return std::to_string(loaded) + " " + contents + "\n" + text;
  };
  EXPECT_EQ(loadAndLog(path, true), loadAndLog(path, false));
  EXPECT_NE(loadAndLog(path, true).find("[LUA ERROR] module \"broken\""), std::string::npos);
  for (const std::string& unreadable : {notZip, folder.path("missing.zip")}) {
    CapturedStdout log;
    stack->prepareChunksFromArchive(unreadable.c_str());
    EXPECT_FALSE(stack->loadChunksFromArchive(unreadable.c_str())) << unreadable;
  }
  // Each path was prepared before its load, so a preparation still found here would be one that
  // the load had left behind.
  EXPECT_EQ(stack->takeArchivePreparation(path), nullptr) << "a load takes its preparation";
}

// The preparation deciphers with the cipher of its own moment; a load under
// another cipher reads the file afresh. Preparations never loaded go with the stack.
TEST_F(Archives, ALoadUnderAnotherCipherDoesNotUseThePreparation) {
  const std::string path =
      folder.write("game.zip", signedBytes(testing::buildZip({{"m", bytesOf("return 'deciphered'"), 0}})));
  stack->clearCipherKeyAndSign();
  stack->setCipherKeyAndSign("otherkey!!", 10, "KRET", 4);
  stack->prepareChunksFromArchive(path.c_str());
  // The key changes between preparation and load. The preparation was made with a key that does
  // not fit the file, so using it would leave "m" out; the load has to notice the change and read
  // the file itself.
  stack->setCipherKeyAndSign(kKey.data(), 10, "KRET", 4);
  EXPECT_TRUE(stack->loadChunksFromArchive(path.c_str()));
  EXPECT_EQ(eval("require('m')"), "deciphered");

  stack->prepareChunksFromArchive(
      folder.write("unused.zip", testing::buildZip({{"u", bytesOf("return 1"), 0}})).c_str());
  stack->prepareChunksFromArchive(path.c_str());
}

TEST_F(Archives, ScriptFilesRunThroughTheCipher) {
  const std::string path = folder.write("run.lua", signedBytes(bytesOf("ranFile = true return 21 * 2")));
  // runFile hands back the script's number, 21 * 2 = 42. A file that is missing or does not
  // compile gives 0, and none of the three calls may leave anything on the Lua stack.
  EXPECT_EQ(engine->runFile(path.c_str()), 42);
  EXPECT_EQ(eval("ranFile"), "true");
  EXPECT_EQ(engine->runFile(folder.path("missing.lua").c_str()), 0);
  EXPECT_EQ(engine->runFile(folder.write("bad.lua", bytesOf("x = = 1")).c_str()), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

// The module loader resolves through the file utilities, rooted in a scratch folder.
class ModuleLoader : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    // The root is set before the shared file utilities are purged, so that the instance made at
    // the next use starts from the scratch folder.
    HostSettings::shared().set("resource.root", folder.path(""));
    CCFileUtils::purgeFileUtils();
    std::filesystem::create_directories(folder.path("ui"));
    std::filesystem::create_directories(folder.path("scripts/ui"));
    std::filesystem::create_directories(folder.path("lib/ui"));
  }

  void TearDown() override {
    // Undone in the same order: without the second purge, later tests would go on with file
    // utilities rooted in a folder that belongs to this fixture.
    HostSettings::shared().remove("resource.root");
    CCFileUtils::purgeFileUtils();
    LuaHostTest::TearDown();
  }

  // What package.loaders[2] answers for the name: the chunk's result, a load
  // message, or "none".
  std::string find(const std::string& name) {
    // A chunk that was found is run on the spot and its value returned; a message comes back as
    // the text it is. Since require is not involved, nothing is kept in package.loaded, and a test
    // can add a file and ask for the same name again.
    return eval(
        "(function() local f = package.loaders[2]('" + name +
        "') if type(f) == 'function' then return f() elseif f == nil then return 'none' else return f end end)()");
  }

  ScratchFolder folder;
};

TEST_F(ModuleLoader, DottedNamesAreSearchedAlongThePackagePath) {
  run("package.path = './?.lua;scripts/?.lua'");
  const std::string current = CCFileUtils::currentFolder();
  // Two path entries times two places make four lines. The dot in the name becomes a slash, and
  // the "./" of the first entry does not appear in the paths.
  EXPECT_EQ(find("ui.Button"), "\n\tno file '" + folder.path("ui/Button.lua") + "'\n\tno file '" + current +
                                   "/ui/Button.lua'\n\tno file '" + folder.path("scripts/ui/Button.lua") +
                                   "'\n\tno file '" + current + "/scripts/ui/Button.lua'")
      << "each place tried in the resource root, then the current folder";
  folder.write("scripts/ui/Button.lua", bytesOf("return 'scripts button'"));
  EXPECT_EQ(find("ui.Button"), "scripts button");
  // A trailing ".lua" is taken off before the dots are turned into slashes, so this finds the same
  // file and not ui/Button/lua.lua.
  EXPECT_EQ(find("ui.Button.lua"), "scripts button");
  folder.write("ui/Button.lua", bytesOf("return 'root button'"));
  EXPECT_EQ(find("ui.Button"), "root button") << "entries are tried in order";
  EXPECT_EQ(eval("require('ui.Button')"), "root button");
}

TEST_F(ModuleLoader, AnEntryWithoutTheMarkIsAPlainPrefix) {
  // Without a '?' the name is put behind the entry and the extension added: 'lib/' and "ui.List"
  // make lib/ui/List.lua.
  run("package.path = 'lib/'");
  folder.write("lib/ui/List.lua", bytesOf("return 'list'"));
  EXPECT_EQ(find("ui.List"), "list");
}

TEST_F(ModuleLoader, SignedModuleFilesAreDeciphered) {
  // This fixture sets no cipher in SetUp, so the test sets its own before any module is read.
  stack->setCipherKeyAndSign(kKey.data(), 10, "KRET", 4);
  run("package.path = '?.lua'");
  folder.write("ui/Secret.lua", signedBytes(bytesOf("return 'deciphered'")));
  EXPECT_EQ(find("ui.Secret"), "deciphered");
}

// The line names the module and the file and says it does not load, as Lua's
// own file searcher says it, with the compiler's message on a line below.
TEST_F(ModuleLoader, ALoadErrorReachesRequireAsTheSearcherMessage) {
  run("package.path = '?.lua'");
  folder.write("ui/Broken.lua", bytesOf("return = 1"));
  const std::string message = eval("select(2, pcall(require, 'ui.Broken'))");
  EXPECT_NE(message.find("Broken.lua"), std::string::npos) << message;
  const std::string file = folder.path("ui/Broken.lua");
  // Lua shortens long chunk names in its messages, and a scratch path can be long, so the expected
  // text goes through the same shortening. The file named in the line above it stays whole.
  const std::string chunk = luaChunkId(file, kLuaSyntaxErrorIdSize);
  EXPECT_EQ(
      message.rfind("module 'ui.Broken' not found:\n\tno field package.preload['ui.Broken']\n\terror loading module "
                    "'ui.Broken' from file '" +
                        file + "':\n\t\t" + chunk + ":1: unexpected symbol near '='\n\tno file '",
                    0),
      0u)
      << message;
  EXPECT_EQ(find("ui.Broken"), "\n\terror loading module 'ui.Broken' from file '" + file + "':\n\t\t" + chunk +
                                   ":1: unexpected symbol near '='")
      << "the engine's searcher asked directly";
}

// Lua reads module names as C strings, which end at a NUL byte: "main\0x"
// would be main. A name holding one is found nowhere, whether the module it
// starts with is in an archive, a plain file or already loaded, and the
// message lists the places as for any missing module.
TEST_F(ModuleLoader, ANameHoldingANulByteIsNotFound) {
  // Both modules set a global when they run, which shows later that neither was started under the
  // longer name.
  const std::string archive =
      folder.write("game.zip", testing::buildZip({{"main", bytesOf("ranMain = true return 'main'"), 0}}));
  EXPECT_EQ(eval("CCLuaLoadChunksFromZIP('" + archive + "')"), "true");
  folder.write("ui/Button.lua", bytesOf("ranButton = true return 'button'"));
  run("package.path = '?.lua;/lua/?.lua' package.cpath = '/c/?.so'");
  const std::string current = CCFileUtils::currentFolder();
  // Builds the whole message in the order the places are asked: preload, the archive, the engine's
  // two places for the relative entry, then Lua's own searcher with both path entries, then the C
  // library path. Taking four characters off the file name drops ".lua" to make room for ".so".
  auto notFound = [&](const std::string& shown, const std::string& file) {
    return "module '" + shown + "' not found:\n\tno field package.preload['" + shown + "']\n\tno module '" + shown +
           "' in archive '" + archive + "'\n\tno file '" + folder.path(file) + "'\n\tno file '" + current + "/" + file +
           "'\n\tno file '" + file + "'\n\tno file '/lua/" + file + "'\n\tno file '/c/" +
           file.substr(0, file.size() - 4) + ".so'";
  };
  // The C++ text holds a backslash and a 0, not a NUL byte. Inside a Lua string literal the two
  // become the byte, while the message shows the byte written as \0, so the same spelling serves
  // for both.
  const std::string mainMessage = notFound("main\\0x", "main\\0x.lua");
  // A dotted name has one more line, because Lua also looks for a C library named after the part
  // before the first dot, here "ui".
  const std::string buttonMessage = notFound("ui.Button\\0x", "ui/Button\\0x.lua") + "\n\tno file '/c/ui.so'";
  EXPECT_EQ(eval("select(2, pcall(require, 'main\\0x'))"), mainMessage);
  EXPECT_EQ(eval("select(2, pcall(require, 'ui.Button\\0x'))"), buttonMessage);
  EXPECT_EQ(eval("tostring(ranMain) .. ' ' .. tostring(ranButton)"), "nil nil");

  EXPECT_EQ(eval("require('main') .. ' ' .. require('ui.Button')"), "main button");
  EXPECT_EQ(eval("select(2, pcall(require, 'main\\0x'))"), mainMessage) << "main is loaded; main\\0x is not";
  // Nothing a script stores under the whole name is consulted either.
  run("package.loaded['main\\0x'] = 'stored' package.preload['main\\0x'] = function() ranPreload = true end "
      "table.insert(package.loaders, 1, function(name) asked = name return function() return 'own' end end)");
  EXPECT_EQ(eval("select(2, pcall(require, 'main\\0x'))"), mainMessage);
  EXPECT_EQ(eval("tostring(ranPreload) .. ' ' .. tostring(asked)"), "nil nil");
  // The extra loader has to go before find is used again: while it sits at index 1,
  // package.loaders[2] is not the engine's searcher.
  run("table.remove(package.loaders, 1) package.preload['main\\0x'] = nil package.loaded['main\\0x'] = nil");
  // Asked directly, the engine's searcher lists only the archive and the two places of the
  // relative entry; the absolute '/lua/?.lua' is left to Lua's own searcher.
  EXPECT_EQ(find("ui.Button\\0x"), "\n\tno module 'ui.Button\\0x' in archive '" + archive + "'\n\tno file '" +
                                       folder.path("ui/Button\\0x.lua") + "'\n\tno file '" + current +
                                       "/ui/Button\\0x.lua'")
      << "the engine's searcher asked directly";
  run("DEBUG_DISABLE_QUICK_LUA_LOADER = true");
  // With the flag set, the name is taken as a file path. The part before the NUL byte names a file
  // that exists, yet it must not be opened.
  EXPECT_EQ(find(folder.path("ui/Button.lua") + "\\0x"),
            "\n\tno module '" + folder.path("ui/Button.lua") + "\\0x' in archive '" + archive + "'");
  run("DEBUG_DISABLE_QUICK_LUA_LOADER = false");

  CapturedStdout log;
  // The part before the NUL byte is the path of a real archive that loaded earlier, so an answer
  // of true would mean the path had been cut there.
  EXPECT_EQ(eval("CCLuaLoadChunksFromZIP('" + archive + "\\0x')"), "false");
  EXPECT_NE(log.text().find("CCLuaLoadChunksFromZIP: " + ccQuoted(archive + "\\0x") +
                            " holds a NUL byte, which no file name does"),
            std::string::npos)
      << log.text();
  EXPECT_EQ(eval("select('#', require('main'))"), "1") << "other names reach Lua's own require";
}

// The searcher reads the globals and package's fields raw: a metamethod that
// raises, on _G (strict globals) or on package, never runs while the searcher
// holds the module name in C++ strings, which the raise would skip and leak
// on every require. Each row: what the script sets up and takes down, and
// what it appends to the long name it requires.
TEST_F(ModuleLoader, MetamethodsOfTheGlobalsAndOfPackageNeverRunInTheSearcher) {
  struct Case {
    std::string setUp;
    const char* tearDown;
    const char* suffix;  // Lua text, which the message shows as it is written
  };
  const std::string raising = "{__index = function(_, key) error('undeclared ' .. tostring(key), 2) end}";
  // The first row raises on any global that is unset and read through the metatable. In the
  // second, cpath is removed first because __index is consulted only for absent fields, and the
  // NUL byte in the suffix makes the search read that field.
  const Case cases[] = {
      {"setmetatable(_G, " + raising + ")", "setmetatable(_G, nil)", ""},
      // A name holding a NUL byte is answered with package.path and package.cpath.
      {"package.cpath = nil setmetatable(package, " + raising + ")", "setmetatable(package, nil)", "\\0x"},
  };
  // The length must equal the count given to string.rep in the script, as the message is compared
  // with this copy of the name.
  const std::string longName(100000, 'n');
  run("package.path = '?.lua' longName = string.rep('n', 100000)");
  for (const Case& c : cases) {
    run(c.setUp);
    const std::string required = "longName .. '" + std::string(c.suffix) + "'";
    const std::string message = eval("select(2, pcall(require, " + required + "))");
    EXPECT_EQ(message.rfind("module '" + longName + c.suffix + "' not found:", 0), 0u) << c.setUp << "\n"
                                                                                       << message.substr(0, 300);

    // The require above has already run once, so memory taken on first use is part of the
    // baseline, and the collection keeps Lua's garbage out of it.
    run("collectgarbage('collect')");
    const long long before = static_cast<long long>(liveHeapBytes());
    run("for i = 1, 100 do pcall(require, " + required + ") end collectgarbage('collect')");
    const long long grown = static_cast<long long>(liveHeapBytes()) - before;
    // A single leaked copy of the name per require would add up to 100 times 100,000, about
    // 10,000,000 bytes, well past the limit of 4,194,304.
    EXPECT_LT(grown, 4ll << 20) << c.setUp << ": 100 requires of a 100 KB name";
    run(c.tearDown);
  }
}

TEST_F(ModuleLoader, TheDebugFlagDefersToPlainFilePaths) {
  run("package.path = '?.lua'");
  folder.write("ui/Button.lua", bytesOf("return 'button'"));
  run("DEBUG_DISABLE_QUICK_LUA_LOADER = true");
  // With the flag set the name is used as a path without the search along package.path, and
  // "ui.Button" is no file. No archive is loaded, so there is nothing to list and the searcher
  // answers nil, shown as "none".
  EXPECT_EQ(find("ui.Button"), "none");
  EXPECT_EQ(find(folder.path("ui/Button.lua")), "button");
  run("DEBUG_DISABLE_QUICK_LUA_LOADER = false");
  // The flag is read at each search, so clearing it brings the package path back at once.
  EXPECT_EQ(find("ui.Button"), "button");
}

}  // namespace
}  // namespace cocos2d
