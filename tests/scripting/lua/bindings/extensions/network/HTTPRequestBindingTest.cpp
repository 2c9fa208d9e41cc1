// CCHTTPRequest through Lua against a loopback peer; the scheduler runs frames
// of a virtual clock while the workers talk to the peer.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "tests/extensions/network/LoopbackServer.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"
#include "tests/support/CapturedStdout.h"
#include "tests/support/GuideBlocks.h"
#include "tests/support/LogText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestEnvironment.h"

namespace cocos2d::testing {
namespace {

// Runs small Lua scripts that make requests and checks what a shared Lua listener left in globals.
// SetUp installs the scheduler context as director and defines that listener, which notes every
// event and, at a final one, copies the whole response into globals such as status, body and
// length. Most tests go through startAndFinish, which turns frames until finals has an entry, and
// then read the globals. A test that makes a second request must empty finals first, or the wait
// ends at once on the old event and the old values are checked. TearDown turns frames until the
// finished requests have died, then puts the previous director back.
class HTTPRequestBinding : public BindingTest {
 protected:
  // One peer for the suite: starting it costs more than most tests.
  static void SetUpTestSuite() {
    root_ = new ScratchFolder();
    // The server is built on the folder's path, so the folder comes first here and goes last in
    // TearDownTestSuite.
    server_ = new LoopbackServer(root_->path(""));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete root_;
  }

  void SetUp() override {
    BindingTest::SetUp();
    previous_ = DirectorContext::installed();
    DirectorContext::install(&context_);
    // A fatal failure in SetUp keeps the test body from running, so no test builds URLs on port 0.
    ASSERT_NE(server_->port(), 0);
    // The response is read inside the final event because an unretained request may be gone right
    // after it. The globals hold the values of the latest request to finish, while finals keeps
    // the names in order. An inprogress event only overwrites midLength. saveTo is nil unless a
    // test sets it, so saving is opt-in.
    run("events = {} finals = {} ended = {}\n"
        "function listener(e)\n"
        "  events[#events + 1] = e.name\n"
        "  if e.name == 'inprogress' then midLength = e.request:getResponseDataLength() end\n"
        "  if e.name ~= 'inprogress' then\n"
        "    local r = e.request\n"
        "    finals[#finals + 1] = e.name\n"
        "    ended[#ended + 1] = r\n"
        "    state, status, code = r:getState(), r:getResponseStatusCode(), r:getErrorCode()\n"
        "    message, body, data = r:getErrorMessage(), r:getResponseString(), r:getResponseData()\n"
        "    headers, cookies = r:getResponseHeadersString(), r:getCookieString()\n"
        "    length = r:getResponseDataLength()\n"
        "    if saveTo then saved = r:saveResponseData(saveTo) end\n"
        "  end\n"
        "end");
  }
  void TearDown() override {
    // Every request of the test has finished and died before the host goes.
    EXPECT_TRUE(context_.runFramesUntil([&] {
      // Autoreleased references keep a request alive until the pool is emptied, so each frame
      // empties it. The ended table holds only Lua handles: tolua.isnull turns true for one once
      // its C++ object has died. With no finished requests the loop finds nothing and the
      // condition holds at once.
      CCAutoreleasePoolStack::sharedPoolManager()->getCurrentPool()->clear();
      return eval(
                 "(function() for _, r in ipairs(ended) do if not tolua.isnull(r) then return false end end "
                 "return true end)()") == "true";
    }));
    // The settings are shared by the process, so a CA file or body limit left here would reach the
    // following tests.
    for (const char* key : {"network.http.caFile", "network.http.maxBodyBytes"}) HostSettings::shared().remove(key);
    DirectorContext::install(previous_);
    BindingTest::TearDown();
  }

  std::string url(const std::string& path) const { return server_->url(path); }

  // Starts the Lua text with URL set, then runs frames (emptying the
  // autorelease pool after each, as the director does) until a final event.
  bool startAndFinish(const std::string& code, const std::string& path) {
    // URL becomes a Lua global, so the script can name it without quoting. The address is spliced
    // into a single-quoted Lua string, so a path must hold no quote or backslash.
    run("URL = '" + url(path) + "'\n" + code);
    return context_.runFramesUntil([&] {
      CCAutoreleasePoolStack::sharedPoolManager()->getCurrentPool()->clear();
      // Any final event ends the wait, a failed or cancelled one too, so true does not mean
      // success; tests look in finals for which one came.
      return number("#finals") > 0;
    });
  }

  // The row of a CCHTTPRequest function in the Lua API reference.
  static std::string referenceRow(const std::string& function) {
    // The call is qualified because this member's name hides the free function of the same name,
    // which takes three arguments.
    return cocos2d::testing::referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "CCHTTPRequest", function);
  }

  ScratchFolder folder_;
  SchedulerContext context_;
  DirectorContext* previous_ = nullptr;
  static inline ScratchFolder* root_ = nullptr;
  static inline LoopbackServer* server_ = nullptr;
};

// An HTTP error status is still a finished transfer: 404 arrives as completed, with code 0, an
// empty message and the body the server sent.
TEST_F(HTTPRequestBinding, NotFoundCompletesWithItsStatus) {
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) started = req:start()", "/missing"));
  EXPECT_EQ(eval("started"), "true");
  EXPECT_EQ(eval("table.concat(finals, ',')"), "completed");
  EXPECT_EQ(number("state"), 3);
  EXPECT_EQ(number("status"), 404);
  EXPECT_EQ(number("code"), 0);
  EXPECT_EQ(eval("message"), "");
  EXPECT_EQ(eval("body"), "missing");
  EXPECT_NE(eval("headers").find("HTTP/1.1 404"), std::string::npos);
}

// The script adds b before a, yet a is sent first. The & inside the value 1&2 becomes %26, giving
// a=1%262, so it cannot be taken for a separator; the space becomes %20, not a plus sign. Each
// pair ends in &, the last one included.
TEST_F(HTTPRequestBinding, PostFieldsGoInNameOrderEscaped) {
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL, kCCHTTPRequestMethodPOST)\n"
                     "req:addPOSTValue('b', 'two words') req:addPOSTValue('a', '1&2') req:start()",
                     "/echo"));
  EXPECT_EQ(eval("body"), "a=1%262&b=two%20words&");
  // The reference's note on addPOSTValue gives this very example.
  const std::string row = referenceRow("addPOSTValue");
  EXPECT_NE(row.find("`addPOSTValue(\"b\", \"two words\")` then `addPOSTValue(\"a\", \"1&2\")` send "
                     "`a=1%262&b=two%20words&`"),
            std::string::npos)
      << row;
}

TEST_F(HTTPRequestBinding, RawBodyReplacesFieldsAndFieldsReplaceRawBody) {
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL, kCCHTTPRequestMethodPOST)\n"
                     "req:addPOSTValue('a', '1') req:setPOSTData('raw\\0body') req:start()",
                     "/echo"));
  // The doubled backslash leaves the zero escape for Lua to read, so the body is 3 + 1 + 4 = 8
  // bytes, and the one after the zero byte must arrive as well.
  EXPECT_EQ(eval("#data"), "8");
  EXPECT_EQ(eval("data == 'raw\\0body'"), "true");
  run("finals = {}");
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL, kCCHTTPRequestMethodPOST)\n"
                     "req:setPOSTData('raw') req:addPOSTValue('k', 'v') req:start()",
                     "/echo"));
  EXPECT_EQ(eval("body"), "k=v&");
  run("finals = {}");
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL, kCCHTTPRequestMethodPOST)\n"
                     "req:addPOSTValue('k', 'v') req:setPOSTData('') req:start()",
                     "/echo"));
  // An empty raw body still replaces the fields: 0 bytes arrive, not the 4 of k=v&.
  EXPECT_EQ(eval("#data"), "0");
}

TEST_F(HTTPRequestBinding, FormPartsGoMultipart) {
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // request reads the file.
  std::ofstream(folder_.path("upload.txt")) << "file content";
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL, kCCHTTPRequestMethodPOST)\n"
                     "req:addFormContents('field', 'value') req:addFormFile('file', '" +
                         folder_.path("upload.txt") + "', 'text/plain') req:start()",
                     "/echo"));
  const std::string body = eval("data");
  // Only the pieces are looked for, since the boundary text between multipart parts is not fixed
  // by the script.
  for (const char* part : {"name=\"field\"", "value", "name=\"file\"", "text/plain", "file content"})
    EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
}

// The body is five bytes, a, b, zero, c, d. getResponseData and the length cover all five, while
// getResponseString stops at the zero byte and gives ab.
TEST_F(HTTPRequestBinding, ZeroByteCutsOnlyTheString) {
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/zero"));
  EXPECT_EQ(eval("data == 'ab\\0cd'"), "true");
  EXPECT_EQ(number("length"), 5);
  EXPECT_EQ(eval("body"), "ab");
}

TEST_F(HTTPRequestBinding, CookiesHeadersAndEncodings) {
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/cookie"));
  EXPECT_NE(eval("cookies").find("session\tabc123"), std::string::npos) << eval("cookies");
  run("finals = {}");
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL)\n"
                     "req:addRequestHeader('X-Test: yes') req:setCookieString('a=1') req:start()",
                     "/headers"));
  EXPECT_EQ(eval("body"), "yes|a=1");
  // The script receives the unpacked text, whichever encoding it asked for. Only the first entry
  // spells out std::tuple; the second takes its type from it.
  for (auto [path, encoding, text] :
       {std::tuple{"/gzip", 1, "packed with gzip"}, {"/deflate", 2, "packed with deflate"}}) {
    run("finals = {}");
    ASSERT_TRUE(
        startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL)\n"
                       "req:setAcceptEncoding(" +
                           std::to_string(encoding) + ") req:start()",
                       path));
    EXPECT_EQ(eval("body"), text) << path;
  }
}

// This one starts the request itself, as startAndFinish would return only after a final event, too
// late to cancel. Its waits do not empty the autorelease pool either, which leaves req callable
// for the state check at the end.
TEST_F(HTTPRequestBinding, CancelDeliversOneCancelledAndTheStateStays) {
  run("URL = '" + url("/slow") +
      "'\n"
      "req = CCHTTPRequest:createWithUrl(listener, URL) req:start()");
  // More than two events while the state is still 2 means the transfer is under way and the
  // listener has had progress to record in midLength.
  ASSERT_TRUE(context_.runFramesUntil([&] { return eval("req:getState()") == "2" && number("#events") > 2; }));
  run("req:cancel()");
  ASSERT_TRUE(context_.runFramesUntil([&] { return number("#finals") > 0; }));
  // Extra frames give a second final event the chance to show up; finals must still hold just the
  // one.
  context_.runFrames(5);
  EXPECT_EQ(eval("table.concat(finals, ',')"), "cancelled");
  EXPECT_EQ(number("state"), 4);
  EXPECT_EQ(eval("req:getState()"), "4");
  // While the worker writes the body, scripts read none of it.
  EXPECT_EQ(eval("midLength"), "0");
}

// Unlike a 404, a transfer that breaks off ends as failed, in state 5, with a nonzero code and a
// message.
TEST_F(HTTPRequestBinding, SilentPeerFailsAfterTheTimeout) {
  ASSERT_TRUE(
      startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:setTimeout(1) req:start()", "/silent"));
  EXPECT_EQ(eval("table.concat(finals, ',')"), "failed");
  EXPECT_EQ(number("state"), 5);
  EXPECT_EQ(number("code"), 28);
  EXPECT_NE(eval("message"), "");
}

// The weak table lets the script watch the request without keeping it. Once the local is out of
// scope and the collector has run, only the request's own hold carries it to its last event.
TEST_F(HTTPRequestBinding, DroppedRequestStillReportsAndDiesAfterwards) {
  ASSERT_TRUE(
      startAndFinish("weak = setmetatable({}, {__mode = 'v'})\n"
                     "do local r = CCHTTPRequest:createWithUrl(listener, URL) r:start() weak.r = r end\n"
                     "collectgarbage('collect')",
                     "/missing"));
  EXPECT_EQ(eval("table.concat(finals, ',')"), "completed");
  EXPECT_TRUE(context_.runFramesUntil([&] {
    CCAutoreleasePoolStack::sharedPoolManager()->getCurrentPool()->clear();
    // Either outcome counts as dead: the collector may have cleared the weak entry, or the
    // listener's ended table may still keep the Lua handle, whose object is then null.
    return eval("weak.r == nil or tolua.isnull(weak.r)") == "true";
  }));
}

// As the reference says: a request kept in a variable is gone after its last
// event, one retained stays until its release.
TEST_F(HTTPRequestBinding, AKeptRequestGoesAfterItsLastEventUnlessRetained) {
  ASSERT_TRUE(
      startAndFinish("kept = CCHTTPRequest:createWithUrl(listener, URL) kept:start()\n"
                     "held = CCHTTPRequest:createWithUrl(listener, URL) held:retain() held:start()",
                     "/missing"));
  // startAndFinish returns at the first final event, and either request may finish first, so the
  // second is waited for here.
  ASSERT_TRUE(context_.runFramesUntil([&] { return number("#finals") == 2; }));
  EXPECT_TRUE(context_.runFramesUntil([&] {
    CCAutoreleasePoolStack::sharedPoolManager()->getCurrentPool()->clear();
    return eval("tolua.isnull(kept)") == "true";
  }));
  EXPECT_EQ(errorOf("kept:getState()"), positioned("invalid 'self' in function 'getState'"));
  // The held request now gets the same frames and pool clearing that ended the other; only its
  // retain keeps it alive. The release below drops that last reference, and the object dies at
  // once.
  context_.runFrames(3);
  CCAutoreleasePoolStack::sharedPoolManager()->getCurrentPool()->clear();
  EXPECT_EQ(eval("held:getResponseStatusCode()"), "404");
  run("held:release()");
  EXPECT_EQ(eval("tolua.isnull(held)"), "true");
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  // The reference must carry this text word for word, directly under its heading and base line, so
  // a change to either has to be made in both.
  const std::string note =
      "One transfer. A script need not hold the request while it runs: from `start` on, the request holds itself "
      "until its last event (\"completed\", \"failed\" or \"cancelled\") has reached the listener, which reads the "
      "response from it there. After that event the request is gone, also from a variable that kept it "
      "(`tolua.isnull` answers true, and a call raises \"invalid 'self'\"), unless the script called `retain` (then "
      "it stays until `release`).";
  EXPECT_NE(reference.find("### CCHTTPRequest\n\nLua base: [CCObject](#ccobject) · "
                           "`scripting/lua/bindings/hand_written.api` (written by hand in C++)\n\n" +
                           note + "\n"),
            std::string::npos);
}

TEST_F(HTTPRequestBinding, NetworkCreatesAndStartsAGet) {
  ASSERT_TRUE(
      startAndFinish("req = CCNetwork:createHTTPRequest(listener, URL) first = req:getState()\n"
                     "again = req:start() url = req:getRequestUrl()",
                     "/missing"));
  // Started: in progress, or already completed when the loopback worker was quicker than the next statement.
  EXPECT_TRUE(eval("first") == "2" || eval("first") == "3") << eval("first");
  // createHTTPRequest hands back a request that is already started, so a further start is refused.
  EXPECT_EQ(eval("again"), "false");
  EXPECT_EQ(eval("url"), url("/missing"));
  EXPECT_EQ(number("status"), 404);
  // Both halves of CCNetwork live in the one class.
  EXPECT_EQ(eval("type(CCNetwork.getInternetConnectionStatus)"), "function");
}

// start answers a boolean, as the reference lists it: true when the transfer
// starts, false for a request started before or while no director runs.
TEST_F(HTTPRequestBinding, StartAnswersWhetherTheTransferStarted) {
  {
    // Each refusal is captured in a block of its own, so one message cannot satisfy the check for
    // the other.
    CapturedStdout log;
    ASSERT_TRUE(startAndFinish(
        "req = CCHTTPRequest:createWithUrl(listener, URL) started = req:start() again = req:start()", "/missing"));
    EXPECT_NE(log.text().find("a request serves one transfer"), std::string::npos);
  }
  EXPECT_EQ(eval("type(started) .. ' ' .. tostring(started) .. ' ' .. type(again) .. ' ' .. tostring(again)"),
            "boolean true boolean false");
  // With no director installed, start has nothing to run its frames and must answer false. The
  // context goes back in below, before the fixture's teardown turns frames again.
  DirectorContext::install(nullptr);
  {
    CapturedStdout log;
    EXPECT_EQ(eval("CCHTTPRequest:createWithUrl(listener, URL):start()"), "false");
    EXPECT_NE(log.text().find("no scheduler runs"), std::string::npos);
  }
  DirectorContext::install(&context_);
  const std::string row = referenceRow("start");
  // Searching backwards from position 0 can match only at the start, so this is a prefix check on
  // the row.
  EXPECT_EQ(row.rfind("| `start` | () | boolean |", 0), 0u) << row;
  EXPECT_NE(row.find("`true` once the transfer has started; `false`, said once per request in the log, for a request "
                     "started before"),
            std::string::npos)
      << row;
}

// A URL without a scheme is fetched as http, whatever its host's name (the
// library would take "ftp.…" for ftp), with the line the library's page
// shows; the request keeps the URL as given.
TEST_F(HTTPRequestBinding, AUrlWithoutASchemeIsFetchedAsHttp) {
  const std::string page = readText(fromEnvironment("VARNOWE_NETWORK_PAGE"));
  const std::string shown = blockHolding(page, "", "console", "CCHTTPRequest ");
  const std::string pageUrl = "127.0.0.1:8080/questions";
  for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost")}) {
    const std::string bare = host + url("/missing").substr(16);
    CapturedStdout log;
    run("finals = {}");
    ASSERT_TRUE(startAndFinish(
        "req = CCHTTPRequest:createWithUrl(listener, '" + bare + "') req:start() given = req:getRequestUrl()",
        "/missing"))
        << bare;
    std::string expected = shown;
    // Puts this run's address in place of the page's example wherever it occurs. The search
    // resumes after the inserted text, so a replacement is not scanned again.
    for (size_t at = expected.find(pageUrl); at != std::string::npos; at = expected.find(pageUrl, at + bare.size()))
      expected.replace(at, pageUrl.size(), bare);
    // The whole captured log is compared, so an additional line fails as surely as a changed one.
    EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(log.text())), expected);
    EXPECT_EQ(eval("table.concat(finals, ',')"), "completed") << bare;
    EXPECT_EQ(number("status"), 404) << bare;
    EXPECT_EQ(eval("given"), bare);
  }
  const std::string row = referenceRow("createWithUrl");
  EXPECT_NE(
      row.find("a URL without a scheme is fetched as http, said once per place in the scripts as the request starts"),
      std::string::npos)
      << row;
  const std::string readme = readText(fromEnvironment("VARNOWE_README"));
  EXPECT_NE(readme.find("A request whose URL names no scheme is fetched as http, with a log line as it starts"),
            std::string::npos);
}

// Positions count the receiver: called with a colon, the class is argument 1 and the listener
// argument 2. Called with a dot, the listener slides into position 1, where the class is expected.
// No request here is started, so the host x is not contacted.
TEST_F(HTTPRequestBinding, ArgumentErrors) {
  EXPECT_EQ(errorOf("CCHTTPRequest:createWithUrl(nil, 'http://x/')"),
            positioned(argumentError("createWithUrl", 2, "nil", "value")));
  EXPECT_EQ(errorOf("CCHTTPRequest.createWithUrl(listener, 'http://x/')"),
            positioned(argumentError("createWithUrl", 1, "function", "CCHTTPRequest")));
  // The message names the bound function, getResponseDataLua, not the name the script called.
  EXPECT_EQ(errorOf("CCHTTPRequest.getResponseData(nil)"),
            positioned("invalid 'self' in function 'getResponseDataLua'"));
  EXPECT_EQ(errorOf("CCHTTPRequest:createWithUrl(listener, 'http://x/'):setTimeout('x')"),
            positioned(argumentError("setTimeout", 2, "string", "number")));
  EXPECT_EQ(number("kCCHTTPRequestStateFailed"), 5);
}

// The limit is inclusive: with 1000 set, a body of 1001 bytes fails with a message naming the
// setting, and one of exactly 1000 completes.
TEST_F(HTTPRequestBinding, BodiesPastTheSettingFail) {
  HostSettings::shared().set("network.http.maxBodyBytes", "1000");
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/big/1001"));
  EXPECT_EQ(eval("table.concat(finals, ',')"), "failed");
  EXPECT_NE(eval("message").find("network.http.maxBodyBytes"), std::string::npos);
  run("finals = {}");
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/big/1000"));
  EXPECT_EQ(number("length"), 1000);
}

TEST_F(HTTPRequestBinding, RedirectToAFileFails) {
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/to-file"));
  EXPECT_EQ(eval("table.concat(finals, ',')"), "failed");
  // No byte of the redirect's target may reach the script.
  EXPECT_EQ(number("length"), 0);
}

// saveResponseData answers the number of bytes written. Missing parent folders are not created, so
// the first path gives 0 and a log line; the second gives 5, the zero byte in the body included.
TEST_F(HTTPRequestBinding, SavingToAnUnwritablePathAnswersZero) {
  CapturedStdout log;
  run("saveTo = '" + folder_.path("no/such/folder/file") + "'");
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/zero"));
  EXPECT_EQ(number("saved"), 0);
  EXPECT_NE(log.text().find("cannot write"), std::string::npos);
  run("finals = {} saveTo = '" + folder_.path("body.bin") + "'");
  ASSERT_TRUE(startAndFinish("req = CCHTTPRequest:createWithUrl(listener, URL) req:start()", "/zero"));
  EXPECT_EQ(number("saved"), 5);
  EXPECT_EQ(readBytes(folder_.path("body.bin")).size(), 5u);
}

// A self-signed peer is refused by default and accepted once the CA file names its certificate.
TEST_F(HTTPRequestBinding, TlsPeersAreVerified) {
  const std::string cert = folder_.path("cert.pem");
  const std::string key = folder_.path("key.pem");
  // The URL names its host by IP address, so the certificate needs that address as a
  // subjectAltName to match. The -nodes option leaves the key without a passphrase, so the server
  // can load it unattended.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key + "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  LoopbackServer tls(folder_.path(""), cert, key);
  ASSERT_NE(tls.port(), 0);
  // startAndFinish would point URL at the suite's plain server, so the script is run and waited
  // for by hand.
  run("URL = '" + tls.url("/zero", "https") +
      "'\n"
      "req = CCHTTPRequest:createWithUrl(listener, URL) req:start()");
  ASSERT_TRUE(context_.runFramesUntil([&] { return number("#finals") > 0; }));
  EXPECT_EQ(eval("finals[1]"), "failed");
  EXPECT_EQ(number("code"), 60);

  // A self-signed certificate is its own issuer, so naming it as the CA file is enough for the
  // same server to pass. The setting is in place before the second request is created, and URL
  // still holds the https address.
  HostSettings::shared().set("network.http.caFile", cert);
  run("finals = {} req = CCHTTPRequest:createWithUrl(listener, URL) req:start()");
  ASSERT_TRUE(context_.runFramesUntil([&] { return number("#finals") > 0; }));
  EXPECT_EQ(eval("finals[1]"), "completed");
  EXPECT_EQ(number("length"), 5);
}

}  // namespace
}  // namespace cocos2d::testing
