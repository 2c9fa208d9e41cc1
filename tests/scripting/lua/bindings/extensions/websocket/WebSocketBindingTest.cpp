// The Lua WebSocket against a loopback echo server, through the real host;
// frames are stepped by hand.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "extensions/websocket/WebSocket.h"
#include "scripting/lua/environment/LuaPendingBindings.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "support/TestEnvironment.h"
#include "tests/extensions/websocket/WebSocketTestSupport.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

extern "C" {
#include <lualib.h>
}

namespace cocos2d::testing {
namespace {

class LuaWebSocketTest : public BindingTest, public WebSocketScope {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    setUp();
    ASSERT_TRUE(server->ok());
    run("heard = {}\n"
        "function listen(ws)\n"
        "  ws:registerScriptHandler(function(t) heard[#heard + 1] = 'open[' .. t .. ']' end, "
        "kWebSocketScriptHandlerOpen)\n"
        "  ws:registerScriptHandler(function(data, n) heard[#heard + 1] = 'message[' .. data:gsub('%z', '0') .. ']' "
        ".. tostring(n) end, kWebSocketScriptHandlerMessage)\n"
        "  ws:registerScriptHandler(function(t) heard[#heard + 1] = 'close[' .. t .. ']' end, "
        "kWebSocketScriptHandlerClose)\n"
        "  ws:registerScriptHandler(function(t) heard[#heard + 1] = 'error[' .. t .. ']' end, "
        "kWebSocketScriptHandlerError)\n"
        "end\n"
        "function said() return table.concat(heard, ' ') end");
  }

  void TearDown() override {
    // Sockets left to Lua die with their userdata.
    run("ws = nil heard = nil collectgarbage() collectgarbage()");
    tearDown();
    BindingTest::TearDown();
  }

  std::string said() { return eval("said()"); }

  bool framesUntilSaid(const std::string& expected) {
    return framesUntil([&] { return said() == expected; });
  }

  // The number of functions the host keeps for native callers.
  int keptFunctions() {
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      ++count;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
  }

  // The socket a global Lua table holds at the index.
  static extension::WebSocket* socketAt(lua_State* state, const char* table, int index) {
    lua_getglobal(state, table);
    lua_rawgeti(state, -1, index);
    auto* socket = static_cast<extension::WebSocket*>(tolua_tousertype(state, -1, nullptr));
    lua_pop(state, 2);
    return socket;
  }

  // Ten open sockets in the global table socks of the state, the tenth to the
  // fixture's server and the others to the given one, each with "sink: last
  // words" sent; the server is then paused, and the tenth has more sent than
  // the system's buffers take, and a close wait longer than until() waits.
  void openTenSocketsOneHeld(lua_State* state, const WebSocketEchoServer& others) {
    const std::string otherUrl = "ws://127.0.0.1:" + std::to_string(others.port()) + "/";
    ASSERT_EQ(runAsHost(state, "socks = {} for i = 1, 9 do socks[i] = WebSocket:create('" + otherUrl +
                                   "') end socks[10] = WebSocket:create('" + url() + "')"),
              0);
    ASSERT_TRUE(until([&] {
      for (int i = 1; i <= 10; ++i)
        if (socketAt(state, "socks", i)->getReadyState() != extension::WebSocket::kStateOpen) return false;
      return true;
    }));
    socketAt(state, "socks", 10)->setCloseWait(std::chrono::minutes(2));
    server->pause();
    lua_pushlstring(state, moreThanTheBuffersTake().data(), moreThanTheBuffersTake().size());
    lua_setglobal(state, "big");
    ASSERT_EQ(runAsHost(state,
                        "socks[10]:sendTextMsg(big) big = nil "
                        "for _, ws in ipairs(socks) do ws:sendTextMsg('sink: last words') end"),
              0);
  }

  void openSocket() {
    run("ws = WebSocket:create('" + url() + "') listen(ws)");
    ASSERT_TRUE(framesUntilSaid("open[]")) << said();
    ASSERT_EQ(number("ws:getReadyState()"), kStateOpen);
  }

  static constexpr int kStateOpen = 1;
};

TEST_F(LuaWebSocketTest, ConstantsAndTheFirstState) {
  EXPECT_EQ(eval("table.concat({kStateConnecting, kStateOpen, kStateClosing, kStateClosed, "
                 "kWebSocketScriptHandlerOpen, kWebSocketScriptHandlerMessage, kWebSocketScriptHandlerClose, "
                 "kWebSocketScriptHandlerError}, ',')"),
            "0,1,2,3,0,1,2,3");
  // Held, the server cannot answer the handshake: the socket is still connecting.
  server->pause();
  run("ws = WebSocket:create('" + url() + "')");
  EXPECT_EQ(number("ws:getReadyState()"), 0);
  server->resume();
  EXPECT_EQ(eval("tolua.type(ws)"), "WebSocket");
  EXPECT_EQ(number("WebSocket.getReadyState(nil)"), -1);
  EXPECT_EQ(errorOf("WebSocket.sendTextMsg(nil, 'x') WebSocket.close(nil) WebSocket.sendBinaryMsg(nil, {1}, 1)"),
            "<no error>");
}

TEST_F(LuaWebSocketTest, TextAndBinaryMessagesReachTheirHandler) {
  ASSERT_NO_FATAL_FAILURE(openSocket());
  run("ws:sendTextMsg('hello')");
  ASSERT_TRUE(framesUntilSaid("open[] message[hello]nil")) << said();
  run("ws:sendBinaryStringMsg('a\\0b')");
  ASSERT_TRUE(framesUntilSaid("open[] message[hello]nil message[a0b]3")) << said();
  run("ws:sendTextMsg('') ws:sendTextMsg('x\\0y') ws:sendBinaryMsg({65, 322}, 2) ws:sendBinaryMsg({}, 0)");
  ASSERT_TRUE(framesUntilSaid("open[] message[hello]nil message[a0b]3 message[x]nil message[AB]2")) << said();
  EXPECT_EQ(server->messages(), (std::vector<std::string>{"hello", std::string("a\0b", 3), "x", "AB"}));
}

TEST_F(LuaWebSocketTest, MissingTableEntriesSendZero) {
  ASSERT_NO_FATAL_FAILURE(openSocket());
  run("ws:sendBinaryMsg({1, nil, 'x', 258.9}, 5)");
  ASSERT_TRUE(framesUntil([&] { return server->messages().size() == 1; }));
  EXPECT_EQ(server->messages().front(), std::string("\x01\x00\x00\x02\x00", 5));
}

TEST_F(LuaWebSocketTest, CloseTellsTheHandlerAtOnce) {
  ASSERT_NO_FATAL_FAILURE(openSocket());
  run("ws:sendTextMsg('burst')");
  ASSERT_TRUE(until([&] { return server->messages().size() == 1; }));
  run("ws:close()");
  EXPECT_EQ(said(), "open[] close[]");
  EXPECT_EQ(number("ws:getReadyState()"), 3);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(said(), "open[] close[]");
}

// A score sent and the socket closed in one listener: the server has the
// score, then a close frame; the close listener hears the close at once.
TEST_F(LuaWebSocketTest, AMessageSentJustBeforeCloseReachesTheServer) {
  ASSERT_NO_FATAL_FAILURE(openSocket());
  run("ws:registerScriptHandler(function(data) heard[#heard + 1] = 'message[' .. data .. ']' "
      "ws:sendTextMsg('last words') ws:close() heard[#heard + 1] = 'closed' end, kWebSocketScriptHandlerMessage)\n"
      "ws:sendTextMsg('score 120')");
  ASSERT_TRUE(framesUntilSaid("open[] message[score 120] close[] closed")) << said();
  ASSERT_TRUE(until([&] { return server->closeCodes().size() == 1; })) << "no close frame came";
  EXPECT_EQ(server->closeCodes(), std::vector<int>{1000});
  EXPECT_EQ(server->messages(), (std::vector<std::string>{"score 120", "last words"}));
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string close = referenceRow(reference, "WebSocket", "close");
  EXPECT_NE(close.find("the close listener hears it at once, and it returns without waiting for the server. An open "
                       "socket then sends what was sent before, then a close frame, for a second at most: "
                       "`ws:sendTextMsg(\"score 120\") ws:close()` reaches the server whole"),
            std::string::npos)
      << close;
}

// The page's lines for a socket that does not connect, as the socket says
// them for each such URL, written as Lua source, where \0 is a NUL byte.
TEST_F(LuaWebSocketTest, SaysThePagesLinesForURLsItCannotUse) {
  const std::string page = readText(fromEnvironment("VARNOWE_WEBSOCKET_PAGE"));
  const std::string shown =
      blockHolding(page, "Lines of a socket that does not connect or close", "console", "WebSocket ");
  const std::string closed = std::to_string(closedPort());
  // A path of 4096 bytes, which the page shows cut short.
  const std::string longQuery = "?p=" + std::string(4096 - 10, 'p');
  for (const std::string& url :
       std::vector<std::string>{"http://127.0.0.1:8765/scores", "ws://127.0.0.1:0/scores", "ws://:8765/scores",
                                "ws://127.0.0.1\\0.evil:8765/scores", "ws://127.0.0.1:8765/scores",
                                "ws://127.0.0.1:8765/scores" + longQuery}) {
    CapturedStdout captured;
    std::string given = url;
    // The page's port stands for one where nothing listens.
    const size_t at = given.find(":8765");
    if (url == "ws://127.0.0.1:8765/scores") given.replace(at, 5, ":" + closed);
    run("heard = {} ws = WebSocket:create('" + given + "') listen(ws)");
    ASSERT_TRUE(framesUntilSaid("error[connection] close[]")) << url << ": " << said();
    std::string line = withoutPlaces(asTheGuideShowsIt(captured.text()));
    for (size_t found = line.find(":" + closed + "/"); found != std::string::npos;
         found = line.find(":" + closed + "/"))
      line.replace(found, closed.size() + 1, ":8765");
    // The line names the long URL by its first bytes; the page by fewer.
    const size_t query = line.find("?p=");
    if (query != std::string::npos) line.replace(query, line.find("…", query) - query, "?p=ppp");
    EXPECT_NE(shown.find(line), std::string::npos) << "the page does not show\n" << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    run("ws = nil collectgarbage() collectgarbage()");
  }
}

TEST_F(LuaWebSocketTest, RefusedConnectionTellsErrorThenClose) {
  run("ws = WebSocket:create('ws://127.0.0.1:" + std::to_string(closedPort()) + "/') listen(ws)");
  ASSERT_TRUE(framesUntil([&] { return said() != ""; }));
  EXPECT_EQ(said(), "error[connection]");
  ASSERT_TRUE(framesUntilSaid("error[connection] close[]")) << said();
  EXPECT_EQ(number("ws:getReadyState()"), 2);
}

TEST_F(LuaWebSocketTest, SecureUrlToAPlainServerTellsErrorThenClose) {
  run("ws = WebSocket:create('wss://127.0.0.1:" + std::to_string(server->port()) + "/') listen(ws)");
  ASSERT_TRUE(framesUntilSaid("error[connection] close[]")) << said();
}

TEST_F(LuaWebSocketTest, ServerClosingFirstIsHeard) {
  ASSERT_NO_FATAL_FAILURE(openSocket());
  run("ws:sendTextMsg('close')");
  ASSERT_TRUE(framesUntilSaid("open[] close[]")) << said();
  EXPECT_EQ(number("ws:getReadyState()"), 3);
}

TEST_F(LuaWebSocketTest, ProtocolsAreOffered) {
  run("a = WebSocket:createByAProtocol('" + url() + "', 'chat') listen(a)");
  ASSERT_TRUE(framesUntilSaid("open[]")) << said();
  run("heard = {} list = CCArray:create() list:addObject(CCString:create('chat'))"
      "b = WebSocket:createByProtocolArray('" +
      url() + "', list) listen(b)");
  ASSERT_TRUE(framesUntilSaid("open[]")) << said();
  run("heard = {} c = WebSocket:createByProtocolArray('" + url() + "', nil) listen(c)");
  ASSERT_TRUE(framesUntilSaid("open[]")) << said();
  ASSERT_TRUE(until([&] { return server->protocols().size() == 3; }));
  EXPECT_EQ(server->protocols(), (std::vector<std::string>{"chat", "chat", "default-protocol"}));
  run("a:close() b:close() c:close() a, b, c, list = nil");
}

TEST_F(LuaWebSocketTest, BadArgumentsRaiseTheUnitsErrors) {
  run("ws = WebSocket:create('" + url() + "')");
  const struct {
    const char* code;
    std::string expected;
  } cases[] = {
      {"ws:close(1)", positioned(argumentError("close", 2, "number", "[no object]"))},
      {"WebSocket.create('ws://x')", positioned(argumentError("create", 1, "string", "WebSocket"))},
      {"ws:sendTextMsg({})", positioned(argumentError("sendTextMsg", 2, "table", "string"))},
      {"ws:registerScriptHandler(1, 0)",
       positioned(argumentError("registerScriptHandler", 2, "number", "[not function]"))},
      {"ws:sendBinaryMsg('ab', 2)", positioned(argumentError("sendBinaryMsg", 2, "string", "table"))},
      {"WebSocket:createByProtocolArray('ws://x', 3)",
       positioned(argumentError("createByProtocolArray", 3, "number", "CCArray"))},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.code), c.expected) << c.code;
}

// Listeners live in the socket's userdata: the registry keeps none of them,
// a replaced or unregistered one is let go, and collection closes the
// connection, telling Lua nothing.
TEST_F(LuaWebSocketTest, ListenersAreKeptByTheirSocketAlone) {
  const int before = keptFunctions();
  run("ws = WebSocket:create('" + url() +
      "') listen(ws)\n"
      "gone = setmetatable({}, {__mode = 'k'})\n"
      "local replaced = function() end gone[replaced] = true\n"
      "ws:registerScriptHandler(replaced, kWebSocketScriptHandlerError)\n"
      "ws:registerScriptHandler(function(t) heard[#heard + 1] = 'error[' .. t .. ']' end, "
      "kWebSocketScriptHandlerError)\n"
      "local removed = function() end gone[removed] = true\n"
      "ws:registerScriptHandler(removed, kWebSocketScriptHandlerClose)\n"
      "ws:unregisterScriptHandler(kWebSocketScriptHandlerClose)\n"
      "replaced, removed = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(keptFunctions(), before);
  EXPECT_EQ(eval("tostring(next(gone))"), "nil") << "a replaced or unregistered listener is still held";
  ASSERT_TRUE(framesUntilSaid("open[]")) << said();
  EXPECT_EQ(eval("tostring(ws.score)"), "nil");
  run("ws.score = 3");
  EXPECT_EQ(number("ws.score"), 3) << "a script's field beside the listeners";
  run("ws = nil collectgarbage() collectgarbage()");
  EXPECT_TRUE(until([&] { return server->closedConnections() == 1; }));
  EXPECT_EQ(said(), "open[]");
}

// Twenty sockets whose open listener answers on the socket, the plain way to
// answer, dropped by the script: each is collected, closes, and its service
// thread ends, where their listeners in the registry kept every socket, its
// thread and its connection for the run. A socket the script still holds,
// named by its own listeners the same way, keeps hearing.
TEST_F(LuaWebSocketTest, SocketsWhoseListenersNameThemAreCollectedOnceDropped) {
  const size_t threadsBefore = threadsOfThisProcess();
  run("kept = WebSocket:create('" + url() +
      "')\n"
      "kept:registerScriptHandler(function() kept:sendTextMsg('kept') end, kWebSocketScriptHandlerOpen)\n"
      "kept:registerScriptHandler(function(data) heard[#heard + 1] = data end, kWebSocketScriptHandlerMessage)\n"
      "for i = 1, 20 do\n"
      "  local ws = WebSocket:create('" +
      url() +
      "')\n"
      "  ws:registerScriptHandler(function() ws:sendTextMsg('hi') end, kWebSocketScriptHandlerOpen)\n"
      "end");
  ASSERT_TRUE(framesUntil([&] { return server->messages().size() == 21; }));
  ASSERT_TRUE(framesUntilSaid("kept")) << said();
  run("collectgarbage() collectgarbage()");
  ASSERT_TRUE(until([&] { return server->closedConnections() == 20; })) << "a dropped socket kept its connection";
  EXPECT_TRUE(until([&] { return threadsOfThisProcess() == threadsBefore + 1; }))
      << threadsOfThisProcess() - threadsBefore << " service threads run for one socket held";
  run("kept:sendTextMsg('again')");
  ASSERT_TRUE(framesUntilSaid("kept again")) << said();
  run("kept = nil collectgarbage() collectgarbage()");
  EXPECT_TRUE(until([&] { return threadsOfThisProcess() == threadsBefore; }));
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string row = referenceRow(reference, "WebSocket", "registerScriptHandler");
  EXPECT_NE(row.find("a listener that names the socket does not keep it, so a socket the script drops is closed and "
                     "collected whatever its listeners name"),
            std::string::npos)
      << row;
}

// Sockets whose service threads are in their host's lookup, as with a name
// server that never answers: close(), collection and the end of a game's
// state wait for none of them. Once the lookup answers, each thread ends on
// its own and its socket is deleted, as a closing socket is.
TEST_F(LuaWebSocketTest, SocketsStillLookingUpTheirHostWaitForNoNameServer) {
  const size_t threadsBefore = threadsOfThisProcess();
  const size_t socketsBefore = extension::WebSocket::liveSockets();
  {
    HeldLookup lookup;
    run("socks = {} for i = 1, 10 do socks[i] = WebSocket:create('" + url() + "') listen(socks[i]) end");
    ASSERT_TRUE(until([&] { return lookup.waiting() == 10; }));
    ASSERT_TRUE(endsWhileTheLookupIsHeld(lookup, [&] {
      run("for i = 1, 5 do socks[i]:close() end socks = nil collectgarbage() collectgarbage()");
    })) << "a close or a collection waited for the lookup";
    EXPECT_EQ(said(), "close[] close[] close[] close[] close[]");
  }
  {
    HeldLookup lookup;
    lua_State* game = luaL_newstate();
    luaL_openlibs(game);
    registerWebSocketLuaBindings(game);
    ASSERT_EQ(runAsHost(game, "ws = WebSocket:create('" + url() + "')"), 0);
    ASSERT_TRUE(until([&] { return lookup.waiting() == 1; }));
    ASSERT_TRUE(endsWhileTheLookupIsHeld(lookup, [&] { lua_close(game); })) << "the state's end waited for the lookup";
  }
  // The game's socket, left in its lookup, outlived its state; the first
  // ten, whose lookups had answered, went with it.
  EXPECT_EQ(extension::WebSocket::liveSockets(), socketsBefore + 1);
  ASSERT_TRUE(until([&] { return threadsOfThisProcess() == threadsBefore; }))
      << "a thread did not end once its lookup answered";
  // The next socket made deletes those whose threads have ended.
  run("WebSocket:create('ws://127.0.0.1:0/')");
  EXPECT_EQ(extension::WebSocket::liveSockets(), socketsBefore + 1);
  EXPECT_EQ(said(), "close[] close[] close[] close[] close[]");
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string row = referenceRow(reference, "WebSocket", "close");
  EXPECT_NE(row.find("a socket still looking its host up closes at once as well"), std::string::npos) << row;
}

// Ten open sockets a script lets go, collected together, one of them to a
// server that reads nothing with more sent than the system's buffers take:
// the collection waits for none of them, and no close listener is told, as
// collection tells Lua nothing. Once the server reads again, each socket has
// sent what it was given, then a close frame.
TEST_F(LuaWebSocketTest, CollectingTenSocketsWaitsForNoPeer) {
  WebSocketEchoServer others;
  ASSERT_NO_FATAL_FAILURE(openTenSocketsOneHeld(L, others));
  run("for _, ws in ipairs(socks) do listen(ws) end");
  ASSERT_TRUE(endsWhileTheServerIsPaused([&] { run("socks = nil collectgarbage() collectgarbage()"); }))
      << "collecting a socket waited for its peer";
  EXPECT_EQ(said(), "");
  ASSERT_TRUE(until([&] { return others.closeCodes().size() == 9 && server->closeCodes().size() == 1; }));
  EXPECT_EQ(others.messages(), std::vector<std::string>(9, "sink: last words"));
  EXPECT_EQ(server->messages().size(), 2u);
}

// A game that ends with ten sockets open, one to a server that reads nothing
// with more sent than the system's buffers take: as its state ends, the nine
// close without waiting for the held one (collected first, as the newest),
// and the end waits for its close before it returns.
TEST_F(LuaWebSocketTest, AGamesEndWaitsForItsSocketsClosesTogether) {
  WebSocketEchoServer others;
  lua_State* game = luaL_newstate();
  luaL_openlibs(game);
  registerWebSocketLuaBindings(game);
  ASSERT_NO_FATAL_FAILURE(openTenSocketsOneHeld(game, others));
  std::atomic<bool> nineClosedWhileHeld{false};
  std::atomic<bool> resumed{false};
  std::thread observer([&] {
    nineClosedWhileHeld = until([&] { return others.closeCodes().size() == 9; });
    resumed = true;
    server->resume();
  });
  lua_close(game);
  const bool endWaited = resumed;
  observer.join();
  EXPECT_TRUE(nineClosedWhileHeld) << "a socket's close waited for another's peer";
  EXPECT_TRUE(endWaited) << "the state ended before its held socket closed";
  ASSERT_TRUE(until([&] { return server->closeCodes().size() == 1; }));
  EXPECT_EQ(server->messages().size(), 2u);
  EXPECT_EQ(others.messages(), std::vector<std::string>(9, "sink: last words"));
}

// The library page's lines, from a game that makes each mistake once and
// some twice: a URL without a scheme, a message before the open, nil, a
// message the peer cuts, a message after the close. The page's URL stands
// for the server's. The server is held until the early messages are sent:
// otherwise a quick handshake could open the socket before them, and they
// would go.
TEST_F(LuaWebSocketTest, SaysWhatThePageShowsOncePerCause) {
  const std::string page = readText(fromEnvironment("VARNOWE_WEBSOCKET_PAGE"));
  std::string shown = blockHolding(page, "What the log says", "console", "WebSocket ");
  const std::string bare = url().substr(5);
  for (size_t at = shown.find("127.0.0.1:9000/feed"); at != std::string::npos;
       at = shown.find("127.0.0.1:9000/feed", at + bare.size()))
    shown.replace(at, 19, bare);
  CapturedStdout captured;
  server->pause();
  run("ws = WebSocket:create('" + bare +
      "') listen(ws)\n"
      "ws:sendTextMsg('early') ws:sendBinaryStringMsg('early')\n"
      "ws:registerScriptHandler(function() ws:sendTextMsg(nil) ws:sendTextMsg('') ws:sendTextMsg('cut') end, "
      "kWebSocketScriptHandlerOpen)\n"
      "ws:registerScriptHandler(function() heard[#heard + 1] = 'close' ws:sendTextMsg('late') "
      "ws:sendBinaryMsg({1}, 1) end, kWebSocketScriptHandlerClose)");
  server->resume();
  ASSERT_TRUE(framesUntilSaid("close")) << said();
  EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(captured.text())), shown);
  EXPECT_EQ(server->messages(), std::vector<std::string>{"cut"});

  // The page's list of what a connection does and the reference's rows say
  // the same, and send the reader to the page's lines.
  EXPECT_NE(page.find("What a socket cannot use is dropped with a log line naming its URL, once per URL and cause, "
                      "where it would go without a word: a message sent while the socket is connecting or after it "
                      "failed or closed, `sendTextMsg` or `sendBinaryStringMsg` given nil or an empty text, and the "
                      "part of a message the peer stopped sending halfway. A URL without a scheme connects as "
                      "`ws://`, with a log line ([What the log says](#what-the-log-says) shows the lines)."),
            std::string::npos);
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string create = referenceRow(reference, "WebSocket", "create");
  EXPECT_NE(create.find("a URL that names no scheme connects as `ws://`, said once per address in the log; one of "
                        "another scheme than `ws://` or `wss://` never connects: a log line, then its error and close "
                        "listeners at later frames. Every line a socket logs names its URL as given, is said once per "
                        "address, and is shown in `extensions/websocket/README.md`"),
            std::string::npos)
      << create;
  const std::string send = referenceRow(reference, "WebSocket", "sendTextMsg");
  EXPECT_NE(send.find("sends only while the socket is open: from the connection, which its open listener hears a "
                      "frame later, until its close or error listener; send from the open listener on. A message sent "
                      "while it is not open, or nil or \"\", is dropped, said once per URL in the log"),
            std::string::npos)
      << send;
}

}  // namespace
}  // namespace cocos2d::testing
