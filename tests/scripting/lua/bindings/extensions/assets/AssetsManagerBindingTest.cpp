// AssetsManager through Lua against a loopback peer, with packages (hostile
// ones too) that the tests write with python's zipfile.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "support/CapturedStdout.h"
#include "tests/extensions/network/LoopbackServer.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"
#include "tests/support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Drives the manager end to end. A test writes a version file and a package into the folder the
// loopback peer serves, starts an update from Lua through the global `manager`, and runs frames
// until a final message lands in the Lua table `messages`. It then checks the storage folder, the
// stored version codes, the search paths and the peer's request log. The peers, their folder and
// the log are shared by the suite, while storage, settings and context belong to one test. A test
// that updates in rounds deletes the manager and empties `messages` between them.
class AssetsManagerBinding : public BindingTest {
 protected:
  // One peer for the suite, and one speaking TLS with a certificate for
  // 127.0.0.1 made by the openssl command: starting them costs more than most tests.
  static void SetUpTestSuite() {
    www_ = new ScratchFolder();
    server_ = new LoopbackServer(www_->path(""));
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -keyout '" +
        www_->path("key.pem") + "' -out '" + certificate() + "' >/dev/null 2>&1";
    // Without a certificate the secure peer stays null. Tests that need https assert it first, and
    // the others run as usual.
    if (std::system(command.c_str()) == 0)
      secureServer_ = new LoopbackServer(www_->path(""), certificate(), www_->path("key.pem"));
  }
  static void TearDownTestSuite() {
    // The peers go before the folder they serve from. Deleting a null secure peer does nothing.
    delete secureServer_;
    delete server_;
    delete www_;
  }
  static std::string certificate() { return www_->path("cert.pem"); }

  void SetUp() override {
    BindingTest::SetUp();
    HostSettings::shared().set("path.writable", folder_.path("data"));
    HostSettings::shared().set("path.caches", folder_.path("caches"));
    // Purged after the paths are set, so a defaults object made under an earlier test's paths is
    // not used here.
    CCUserDefault::purgeSharedUserDefault();
    previous_ = DirectorContext::installed();
    DirectorContext::install(&context_);
    searchPaths_ = CCFileUtils::sharedFileUtils()->getSearchPaths();
    fs::create_directories(storage());
    ASSERT_NE(server_->port(), 0);
    // The log grows over the whole suite, so its present size marks where this test's requests
    // begin. A missing log counts as 0, because file_size would throw on it.
    logStart_ = fs::exists(www_->path("requests.log")) ? fs::file_size(www_->path("requests.log")) : 0;
    run("messages = {}\n"
        "function onMessage(text) messages[#messages + 1] = text end\n"
        "VERSION_URL = '" +
        server_->url("/files/version") +
        "'\n"
        "STORAGE = '" +
        storage() + "'");
  }
  void TearDown() override {
    // Catches the manager of a test that an ASSERT ended early. It goes while its context and
    // settings are still in place, and before the Lua state is torn down.
    run("if manager then manager:delete() manager = nil end");
    CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths_);
    DirectorContext::install(previous_);
    CCUserDefault::purgeSharedUserDefault();
    // These are the settings that SetUp or some test changes. HostSettings is shared, so a value
    // left here would reach the next test.
    for (const char* key : {"path.writable", "path.caches", "network.http.maxBodyBytes", "network.http.caFile",
                            "assets.requireHttpsForCode"})
      HostSettings::shared().remove(key);
    BindingTest::TearDown();
  }

  std::string storage() const { return folder_.path("storage"); }

  // The temporary stream closes at the end of the statement, so the file is complete before a
  // request can ask for it. Binary mode keeps the bytes exact.
  void serve(const std::string& name, const std::string& content) {
    std::ofstream(www_->path(name), std::ios::binary) << content;
  }

  // Entry names go into the archive as given, which lets a test make names such as '../x' that
  // ordinary packing tools would tidy up.
  void servePackage(const std::string& name, const Entries& entries) {
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    for (const auto& [entry, content] : entries)
      script += "z.writestr(zipfile.ZipInfo(" + quoted(entry) + "), " + quoted(content) + ")\n";
    script += "z.close()\n";
    std::ofstream(folder_.path("make_zip.py")) << script;
    const std::string command = "python3 '" + folder_.path("make_zip.py") + "' '" + www_->path(name) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Writes text as a Python literal with each byte escaped, so "a'" becomes '\x61\x27' and no
  // quote, backslash or newline can end the literal early. The loop takes unsigned char because a
  // negative char would widen to an int and print as more than two digits. Python encodes the
  // string as UTF-8 when packing, so only ASCII content comes out byte for byte.
  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : text) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
    return out + "'";
  }

  // Makes the manager for a package path of the peer and starts an update.
  void update(const std::string& packagePath) {
    // The handler is registered before update() starts, so no message can come too early for it.
    // Delete the previous manager first: this assignment overwrites the only global that names it.
    run("manager = AssetsManager:new('" + server_->url(packagePath) +
        "', VERSION_URL, STORAGE)\n"
        "manager:registerScriptHandler(onMessage) manager:update()");
  }

  // The same over https: the version file and the package.
  void updateSecurely(const std::string& packagePath) {
    // The certificate is self-signed and therefore its own authority, so naming it as the CA file
    // lets the client verify the peer.
    HostSettings::shared().set("network.http.caFile", certificate());
    run("manager = AssetsManager:new('" + secureServer_->url(packagePath, "https") + "', '" +
        secureServer_->url("/files/version", "https") +
        "', STORAGE)\n"
        "manager:registerScriptHandler(onMessage) manager:update()");
  }

  std::string temporaryPackage() const { return storage() + "/cocos2dx-update-temp-package.zip"; }

  // Frames until a final message (success or an error) has reached Lua.
  bool finish() {
    // Progress such as '25' does not end the wait; only 'success' or a text starting with 'error'
    // does. Only the newest message is looked at, so one left from an earlier round would end the
    // wait at once.
    return context_.runFramesUntil([&] {
      return eval(
                 "(function() local m = messages[#messages] return m == 'success' or "
                 "(m ~= nil and m:sub(1, 5) == 'error') end)()") == "true";
    });
  }

  std::string messages() { return eval("table.concat(messages, ',')"); }
  std::string lastMessage() { return eval("messages[#messages]"); }
  // Compares whole lines, so '/files/package' does not match a request for '/files/package.zip'.
  // Reading starts at logStart_, which must be set to 0 when a test removes the log. A missing log
  // reads as no request.
  bool requested(const std::string& path) {
    std::ifstream log(www_->path("requests.log"));
    log.seekg(static_cast<std::streamoff>(logStart_));
    std::string line;
    while (std::getline(log, line))
      if (line == path) return true;
    return false;
  }

  ScratchFolder folder_;
  SchedulerContext context_;
  DirectorContext* previous_ = nullptr;
  std::vector<std::string> searchPaths_;
  std::uintmax_t logStart_ = 0;
  static inline ScratchFolder* www_ = nullptr;
  static inline LoopbackServer* server_ = nullptr;
  static inline LoopbackServer* secureServer_ = nullptr;
};

// With no URLs and no storage path, update() sends Lua nothing, and the three getters give empty
// texts, hence the bare '||'.
TEST_F(AssetsManagerBinding, EmptyManagerDoesNothing) {
  run("m = AssetsManager:new() m:registerScriptHandler(onMessage) m:update()\n"
      "urls = m:getPackageUrl() .. '|' .. m:getVersionFileUrl() .. '|' .. m:getStoragePath() m:delete()");
  context_.runFrames(3);
  EXPECT_EQ(eval("urls"), "||");
  EXPECT_EQ(messages(), "");
}

// Served '7' equals the recorded '7', so the package is not fetched, yet the storage folder still
// goes to the front of the search paths, with a slash added.
TEST_F(AssetsManagerBinding, SameVersionPrependsTheStorageAnyway) {
  serve("version", "7");
  CCUserDefault::sharedUserDefault()->setStringForKey("current-version-code", "7");
  update("/files/package.zip");
  ASSERT_TRUE(finish());
  EXPECT_EQ(messages(), "errorNoNewVersion");
  EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths().front(), storage() + "/");
  EXPECT_FALSE(requested("/files/package.zip"));
}

// The served text keeps its newline, so '7' followed by a newline differs from the recorded '7'
// and counts as new. checkUpdate() returns its answer directly, so no frames are needed.
TEST_F(AssetsManagerBinding, VersionTextsAreComparedWhole) {
  serve("version", "7\n");
  CCUserDefault::sharedUserDefault()->setStringForKey("current-version-code", "7");
  run("manager = AssetsManager:new('p.zip', VERSION_URL, STORAGE) fresh = manager:checkUpdate()");
  EXPECT_EQ(eval("fresh"), "true");
}

TEST_F(AssetsManagerBinding, PackageUrlWithoutZipIsNeverFetched) {
  serve("version", "2");
  run("manager = AssetsManager:new('" + server_->url("/files/package") +
      "', VERSION_URL, STORAGE)\n"
      "manager:registerScriptHandler(onMessage) manager:update()");
  // No final message is expected here, so finish() would have nothing to wait for; a few frames
  // stand in for it.
  context_.runFrames(3);
  EXPECT_EQ(messages(), "");
  EXPECT_FALSE(requested("/files/version"));
  EXPECT_FALSE(requested("/files/package"));
}

TEST_F(AssetsManagerBinding, SuccessfulUpdateInstallsAndRecords) {
  serve("version", "v2");
  servePackage("package.zip", {{"a/b/c.txt", "deep"}, {"top.txt", std::string(4000, 't')}});
  update("/quarter/package.zip");
  ASSERT_TRUE(finish());
  const std::string all = messages();
  EXPECT_EQ(all.substr(all.size() - 7), "success") << all;
  // Commas are put around the list as well as the number, so 25 must be a whole message and also
  // matches at either end of the list.
  EXPECT_NE(("," + all + ",").find(",25,"), std::string::npos) << all;
  EXPECT_EQ(readBytes(storage() + "/a/b/c.txt"), bytesOf("deep"));
  EXPECT_FALSE(fs::exists(storage() + "/cocos2dx-update-temp-package.zip"));
  EXPECT_FALSE(fs::exists(storage() + "/cocos2dx-update-staging"));
  CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
  EXPECT_EQ(defaults->getStringForKey("current-version-code"), "v2");
  // This key names a version that was downloaded but not yet installed, so it must be empty once
  // the install is done.
  EXPECT_EQ(defaults->getStringForKey("downloaded-version-code"), "");
  EXPECT_EQ(eval("manager:getVersion()"), "v2");
  EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths().front(), storage() + "/");
  EXPECT_EQ(fs::status(storage() + "/a/b").permissions() & fs::perms::others_write, fs::perms::none);
}

// Each package puts a harmless keep.txt before the bad entry. That file keeping its old text shows
// that one bad name rejects the whole package, including entries that come before it.
TEST_F(AssetsManagerBinding, HostileEntriesFailAndWriteNothing) {
  std::ofstream(storage() + "/keep.txt") << "old";
  int round = 0;
  struct Case {
    const char* label;
    std::string name;
  };
  // Measured from the storage folder, 'a/../../x' enters a, returns to storage and then leaves it,
  // ending at x beside storage, the same place as '../x'. The 600-character name is longer than
  // the 255 bytes common file systems allow.
  for (const Case& c : {Case{"parent", "../x"},
                        {"absolute", "/tmp/varnowe-absolute-entry"},
                        {"inner parent", "a/../../x"},
                        {"backslash", "a\\..\\x"},
                        {"long", std::string(600, 'n')}}) {
    run("messages = {}");
    // A new version each round: a package already downloaded would only be extracted again.
    serve("version", "v3." + std::to_string(++round));
    servePackage("package.zip", {{"keep.txt", "new"}, {c.name, "evil"}});
    update("/files/package.zip");
    ASSERT_TRUE(finish()) << c.label;
    EXPECT_EQ(lastMessage(), "errorUncompress") << c.label;
    EXPECT_EQ(messages().find("success"), std::string::npos) << c.label;
    EXPECT_EQ(readBytes(storage() + "/keep.txt"), bytesOf("old")) << c.label;
    EXPECT_FALSE(fs::exists(folder_.path("x"))) << c.label;
    EXPECT_FALSE(fs::exists("/tmp/varnowe-absolute-entry")) << c.label;
    run("manager:delete() manager = nil");
  }
}

TEST_F(AssetsManagerBinding, LuaCodeInstallsOverHttpUnlessHttpsIsRequired) {
  // Code in four guises: source, a compiled file, a nested archive, and bytecode recognisable only
  // by its first bytes under a neutral extension.
  const Entries code = {{"main.lua", "print('x')"},
                        {"lib/util.luac", "compiled"},
                        {"scripts.zip", "archive"},
                        {"data.bin", "\x1bLua bytecode"}};
  int round = 0;
  for (const bool required : {false, true}) {
    run("messages = {}");
    fs::remove_all(storage());
    fs::create_directories(storage());
    // Each pass starts with a new log, so the offset returns to 0; the old one would skip the new
    // lines. The version also changes, from v4.1 to v4.2, or the second pass could end as having
    // no new version.
    fs::remove(www_->path("requests.log"));
    logStart_ = 0;
    HostSettings::shared().set("assets.requireHttpsForCode", required ? "true" : "false");
    serve("version", "v4." + std::to_string(++round));
    servePackage("package.zip", code);
    update("/files/package.zip");
    ASSERT_TRUE(finish()) << required;
    // Required: an http package is never asked for, nor its version file.
    EXPECT_EQ(lastMessage(), required ? "errorNetwork" : "success") << required;
    EXPECT_EQ(requested("/files/version"), !required) << required;
    EXPECT_EQ(requested("/files/package.zip"), !required) << required;
    for (const auto& [name, content] : code) {
      if (required)
        EXPECT_FALSE(fs::exists(storage() + "/" + name)) << name;
      else
        EXPECT_EQ(readBytes(storage() + "/" + name), bytesOf(content)) << name;
    }
    run("manager:delete() manager = nil");
  }
  EXPECT_FALSE(fs::exists(temporaryPackage()));
}

// With https required, an update asks only https URLs and follows redirects
// to https only: a plain URL anywhere on the way could hand over a package of
// someone else's making, even one served from an https server of his own.
TEST_F(AssetsManagerBinding, WithHttpsRequiredNothingIsFetchedOverHttp) {
  ASSERT_NE(secureServer_, nullptr);
  ASSERT_NE(secureServer_->port(), 0);
  HostSettings::shared().set("network.http.caFile", certificate());
  struct Case {
    const char* label;
    bool required;
    bool securePackage;  // the package URL is https; else http
    bool secureVersion;
    bool redirectPackage;  // the https URL redirects to the same file over http
    bool redirectVersion;
    const char* result;
    const char* logged;  // a line the refusal logs, or null
  };
  int round = 0;
  // The first two rows are refused on the URL itself, which logs a line and sends no request. The
  // redirect rows start from https URLs, so they pass that check and must fail when the redirect
  // is met. The last row shows that the same redirects work when https is not required.
  for (const Case& c : {Case{"http package", true, false, true, false, false, "errorNetwork", "package URL"},
                        {"http version file", true, true, false, false, false, "errorNetwork", "version file URL"},
                        {"package redirected to http", true, true, true, true, false, "errorNetwork", nullptr},
                        {"version redirected to http", true, true, true, false, true, "errorNetwork", nullptr},
                        {"all https", true, true, true, false, false, "success", nullptr},
                        {"not required, redirects", false, true, true, true, true, "success", nullptr}}) {
    run("messages = {}");
    fs::remove_all(storage());
    fs::create_directories(storage());
    fs::remove(www_->path("requests.log"));
    logStart_ = 0;
    HostSettings::shared().set("assets.requireHttpsForCode", c.required ? "true" : "false");
    const std::string version = "v10." + std::to_string(++round);
    const std::string package = "package" + std::to_string(round) + ".zip";
    serve("version", version);
    servePackage(package, {{"main.lua", "print('" + version + "')"}});
    // A redirect takes precedence over `secure`: the URL is https, but its query holds the full
    // http URL of the same file, where the peer sends the client.
    auto urlOf = [&](const std::string& path, bool secure, bool redirect) {
      if (redirect) return secureServer_->url("/redirect?" + server_->url(path), "https");
      return secure ? secureServer_->url(path, "https") : server_->url(path);
    };
    CapturedStdout out;
    run("manager = AssetsManager:new('" + urlOf("/files/" + package, c.securePackage, c.redirectPackage) + "', '" +
        urlOf("/files/version", c.secureVersion, c.redirectVersion) +
        "', STORAGE) manager:registerScriptHandler(onMessage) manager:update()");
    ASSERT_TRUE(finish()) << c.label;
    const std::string log = out.text();
    // Compared as a std::string, since == on two char pointers would compare addresses.
    const bool installed = c.result == std::string("success");
    // A successful update may report progress first, so only its last message is fixed. A refused
    // one must give the error alone, which also shows that no progress was reported.
    if (installed)
      EXPECT_EQ(lastMessage(), c.result) << c.label << ": " << messages();
    else
      EXPECT_EQ(messages(), c.result) << c.label;
    if (installed)
      EXPECT_EQ(readBytes(storage() + "/main.lua"), bytesOf("print('" + version + "')")) << c.label;
    else
      EXPECT_FALSE(fs::exists(storage() + "/main.lua")) << c.label;
    EXPECT_EQ(requested("/files/" + package), installed) << c.label;
    if (c.logged != nullptr) {
      EXPECT_FALSE(requested("/files/version")) << c.label;
      EXPECT_NE(log.find(std::string("AssetsManager: the ") + c.logged), std::string::npos) << c.label << ": " << log;
      EXPECT_NE(log.find("is not https"), std::string::npos) << c.label << ": " << log;
    }
    // The http address is logged only if the client followed the redirect, so the line appears
    // exactly when the update was allowed to succeed.
    if (c.redirectVersion) {
      EXPECT_EQ(requested("/files/version"), installed) << c.label;
    }
    run("manager:delete() manager = nil");
  }
}

TEST_F(AssetsManagerBinding, APackageLeftByAnEarlierRunIsExtractedOrFetchedAgain) {
  ASSERT_NE(secureServer_, nullptr);
  ASSERT_NE(secureServer_->port(), 0);
  struct Case {
    const char* label;
    bool httpsRequired;
    const char* leftover;  // what the earlier run left as the temporary package
    bool fetched;
  };
  int round = 0;
  // A whole leftover is extracted without a request, while a damaged or missing one is fetched
  // again. With https required even a whole one is fetched again, since nothing tells how it
  // arrived.
  for (const Case& c : {Case{"whole", false, "package", false},
                        {"damaged", false, "damaged", true},
                        {"gone", false, nullptr, true},
                        {"https required", true, "package", true}}) {
    run("messages = {}");
    const std::string version = "v6." + std::to_string(++round);
    const std::string package = "package" + std::to_string(round) + ".zip";
    serve("version", version);
    servePackage(package, {{"main.lua", "print('" + version + "')"}});
    std::error_code ignored;
    // Clears the place first, because copy_file throws when its target exists.
    fs::remove(temporaryPackage(), ignored);
    if (c.leftover != nullptr && std::string(c.leftover) == "package")
      fs::copy_file(www_->path(package), temporaryPackage());
    else if (c.leftover != nullptr)
      std::ofstream(temporaryPackage()) << "not a zip";
    // Matches the version being served, which is what makes the manager consider the leftover
    // package at all.
    CCUserDefault::sharedUserDefault()->setStringForKey("downloaded-version-code", version);
    HostSettings::shared().set("assets.requireHttpsForCode", c.httpsRequired ? "true" : "false");
    updateSecurely("/files/" + package);
    ASSERT_TRUE(finish()) << c.label;
    EXPECT_EQ(lastMessage(), "success") << c.label << ": " << messages();
    EXPECT_EQ(readBytes(storage() + "/main.lua"), bytesOf("print('" + version + "')")) << c.label;
    // The log is not cleared between these rounds; the package name, new each round, keeps earlier
    // requests from counting.
    EXPECT_EQ(requested("/files/" + package), c.fetched) << c.label;
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("downloaded-version-code"), "") << c.label;
    run("manager:delete() manager = nil");
  }
}

// Both working paths of the manager are links to files outside the storage. Writing the download
// through one would overwrite precious.zip, and clearing the staging folder through the other
// would delete precious.txt.
TEST_F(AssetsManagerBinding, LinksPlantedInTheStorageAreNeverFollowed) {
  const std::string victims = folder_.path("victims");
  fs::create_directories(victims);
  std::ofstream(victims + "/precious.txt") << "keep me";
  std::ofstream(folder_.path("precious.zip")) << "keep me too";
  fs::create_directory_symlink(victims, storage() + "/cocos2dx-update-staging");
  fs::create_symlink(folder_.path("precious.zip"), temporaryPackage());
  serve("version", "v7");
  servePackage("package.zip", {{"a.txt", "new"}});
  update("/files/package.zip");
  ASSERT_TRUE(finish());
  EXPECT_EQ(lastMessage(), "success") << messages();
  EXPECT_EQ(readBytes(storage() + "/a.txt"), bytesOf("new"));
  EXPECT_EQ(readBytes(victims + "/precious.txt"), bytesOf("keep me"));
  EXPECT_EQ(readBytes(folder_.path("precious.zip")), bytesOf("keep me too"));
  // symlink_status looks at the link itself; a plain exists() would follow it and miss a link
  // whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(storage() + "/cocos2dx-update-staging")));
}

TEST_F(AssetsManagerBinding, NetworkErrorsAndOversizedVersions) {
  run("manager = AssetsManager:new('" + server_->url("/files/p.zip") + "', '" + server_->url("/files/none") +
      "', STORAGE) manager:registerScriptHandler(onMessage) manager:update()");
  ASSERT_TRUE(finish());
  EXPECT_EQ(messages(), "errorNetwork");
  run("manager:delete() manager = nil messages = {}");
  // The version text of 11 bytes is one over this cap. Later 'v8' fits with 2 bytes and the
  // package does not, as even an empty zip takes 22, so that failure comes from the package
  // download.
  HostSettings::shared().set("network.http.maxBodyBytes", "10");
  serve("version", std::string(11, 'v'));
  update("/files/package.zip");
  ASSERT_TRUE(finish());
  EXPECT_EQ(messages(), "errorNetwork");
  // A package stopped at the cap leaves no part of itself behind.
  run("manager:delete() manager = nil messages = {}");
  serve("version", "v8");
  servePackage("package.zip", {{"big.txt", std::string(4000, 'b')}});
  update("/files/package.zip");
  ASSERT_TRUE(finish());
  EXPECT_EQ(lastMessage(), "errorNetwork");
  EXPECT_FALSE(fs::exists(temporaryPackage()));
}

TEST_F(AssetsManagerBinding, DeletingMidDownloadAbortsAndJoins) {
  serve("version", "v5");
  update("/slow/package.zip");
  // Waits until the peer has logged the package request, so the delete falls during the download
  // and not before it.
  ASSERT_TRUE(context_.runFramesUntil([&] { return requested("/slow/package.zip"); }));
  run("manager:delete() manager = nil");
  EXPECT_EQ(messages(), "");
}

TEST_F(AssetsManagerBinding, WhatTheUpdateThreadReadsStaysWhileItRuns) {
  serve("version", "v9");
  update("/slow/package.zip");
  ASSERT_TRUE(context_.runFramesUntil([&] { return requested("/slow/package.zip"); }));
  // While the update runs, the setters leave the values as they were and checkUpdate() answers
  // false. The timeout of 0 read below is the value from before the call with 9.
  run("manager:setStoragePath('elsewhere') manager:setPackageUrl('other.zip') manager:setVersionFileUrl('v')\n"
      "manager:setConnectionTimeout(9) checked = manager:checkUpdate()");
  EXPECT_EQ(eval("manager:getStoragePath()"), storage() + "/");
  EXPECT_EQ(eval("manager:getPackageUrl()"), server_->url("/slow/package.zip"));
  EXPECT_EQ(eval("manager:getVersionFileUrl()"), server_->url("/files/version"));
  EXPECT_EQ(eval("manager:getConnectionTimeout()"), "0");
  EXPECT_EQ(eval("checked"), "false");
  run("manager:delete() manager = nil");
}

TEST_F(AssetsManagerBinding, HandlersAndCollection) {
  // The second handler replaces the first, so `first` stays nil and the message arrives only
  // through onMessage.
  run("manager = AssetsManager:new('p.zip', VERSION_URL, STORAGE)\n"
      "manager:registerScriptHandler(function() first = true end) manager:registerScriptHandler(onMessage)\n"
      "manager:setConnectionTimeout(3) timeout = manager:getConnectionTimeout()");
  serve("version", "same");
  CCUserDefault::sharedUserDefault()->setStringForKey("current-version-code", "same");
  run("manager:checkUpdate()");
  context_.runFrames(2);
  EXPECT_EQ(messages(), "errorNoNewVersion");
  EXPECT_EQ(eval("first"), "nil");
  EXPECT_EQ(eval("timeout"), "3");
  // Both forms make objects that Lua owns. Reassigning m leaves the first without a reference, so
  // the full collection runs its finaliser.
  run("local m = AssetsManager:new_local() m = AssetsManager() collectgarbage('collect')");
  // The argument is number 2 because the object before the colon counts as the first.
  EXPECT_EQ(errorOf("manager:registerScriptHandler(nil)"),
            positioned(argumentError("registerScriptHandler", 2, "nil", "value")));
  EXPECT_EQ(errorOf("AssetsManager.update(nil)"), positioned("invalid 'self' in function 'update'"));
}

}  // namespace
}  // namespace cocos2d::testing
