#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/platform/host/HostSettings.h"
#include "extensions/websocket/WebSocket.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "tests/extensions/websocket/WebSocketTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace cocos2d::testing {

namespace {

using extension::WebSocket;
using extension::WebSocketData;

struct Recorder : WebSocket::Delegate {
  void onOpen(WebSocket*) override { events.push_back("open"); }
  void onMessage(WebSocket*, const WebSocketData& data) override {
    events.push_back(data.isBinary ? "binary" : "text");
    payloads.emplace_back(data.bytes, static_cast<size_t>(data.len));
    if (!data.isBinary) textEndsWithZero.push_back(data.bytes[data.len] == '\0');
  }
  void onClose(WebSocket*) override { events.push_back("close"); }
  void onError(WebSocket*, const WebSocket::ErrorCode& code) override {
    events.push_back("error:" + std::to_string(code));
  }
  bool heard(const std::string& event) const {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }
  std::vector<std::string> events;
  std::vector<std::string> payloads;
  std::vector<bool> textEndsWithZero;
};

class WebSocketClient : public ::testing::Test, public WebSocketScope {
 protected:
  void SetUp() override {
    setUp();
    ASSERT_TRUE(server->ok());
  }
  void TearDown() override {
    socket.reset();
    tearDown();
  }

  // A socket to the echo server, open.
  void open(const std::vector<std::string>* protocols = nullptr) {
    recorder.events.clear();
    socket = std::make_unique<WebSocket>();
    ASSERT_TRUE(socket->init(recorder, url(), protocols));
    ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
    ASSERT_EQ(recorder.events, std::vector<std::string>{"open"});
    ASSERT_EQ(socket->getReadyState(), WebSocket::kStateOpen);
  }

  Recorder recorder;
  std::unique_ptr<WebSocket> socket;
};

TEST(WebSocketUrl, SplitsHostPortAndPath) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
    bool secure;
  };
  const Case cases[] = {
      {"ws://h:8080/a/b", "h", 8080, "/a/b", false},
      {"ws://h", "h", 80, "/", false},
      {"ws://h/x", "h", 80, "/x", false},
      {"wss://h/x", "h", 443, "/x", true},
      {"wss://h:9/", "h", 9, "/", true},
      {"ws://h:port/x", "h", 0, "/x", false},
      {"ws://h:99999", "h", 0, "/", false},
      {"ws://h:", "h", 0, "/", false},
      // Schemes in any letter case.
      {"WS://h:8080/a", "h", 8080, "/a", false},
      {"Wss://h/x", "h", 443, "/x", true},
      {"wSS://h:9", "h", 9, "/", true},
      {"wS://h", "h", 80, "/", false},
      // A host in brackets is an IPv6 address, with or without a port.
      {"ws://[::1]:8765/", "::1", 8765, "/", false},
      {"WSS://[2001:db8::7]:443/a?b", "2001:db8::7", 443, "/a?b", true},
      {"ws://[::1]/x", "::1", 80, "/x", false},
      {"wss://[::1]", "::1", 443, "/", true},
      {"ws://[::1]:/", "::1", 0, "/", false},
      {"ws://[::1]:0/", "::1", 0, "/", false},
      {"ws://[::1]:65536/", "::1", 0, "/", false},
      {"ws://[::1]:port/", "::1", 0, "/", false},
      {"ws://[::1]8765/", "::1", 0, "/", false},
  };
  for (const Case& c : cases) {
    WebSocket ws;
    ws.parseUrl(c.url);
    EXPECT_EQ(ws.getHost(), c.host) << c.url;
    EXPECT_EQ(ws.getPort(), c.port) << c.url;
    EXPECT_EQ(ws.getPath(), c.path) << c.url;
    EXPECT_EQ(ws.isSecure(), c.secure) << c.url;
  }
}

// The library writes the request line in 2,048 bytes and the Host and Origin
// lines in 128 each, and keeps the address, path, host, origin and protocols
// in 4,096 bytes with the server's answer.
TEST(WebSocketUrl, AHandshakeTooLongForTheLibraryIsToldAsSuch) {
  const std::string path2032 = "/" + std::string(2031, 'p');
  const std::string host110(110, 'h');
  struct Case {
    std::string host;
    std::string path;
    std::string protocols;
    std::string said;  // "" where the handshake has room
  };
  const Case cases[] = {
      {"127.0.0.1", path2032, "default-protocol", ""},
      {"127.0.0.1", path2032 + "q", "default-protocol",
       "the URL's path is 2033 bytes, more than the 2032 the library's handshake takes; the socket does not connect"},
      {"127.0.0.1", "/" + std::string(100000, 'p'), "default-protocol",
       "the URL's path is 100001 bytes, more than the 2032 the library's handshake takes; the socket does not connect"},
      {host110, "/", "default-protocol", ""},
      {host110 + "h", "/", "default-protocol",
       "the URL's host is 111 bytes, more than the 110 the library's handshake takes; the socket does not connect"},
      // An IPv6 address is named in brackets.
      {std::string(108, ':'), "/", "", ""},
      {std::string(109, ':'), "/", "",
       "the URL's host is 111 bytes, more than the 110 the library's handshake takes; the socket does not connect"},
      // 9 + 2032 + 2 * 9 + protocols + 5 bytes kept.
      {"127.0.0.1", path2032, std::string(1008, 'c'), ""},
      {"127.0.0.1", path2032, std::string(1009, 'c'),
       "the URL's host and path with the protocols come to 3073 bytes, more than the 3072 the library's handshake "
       "takes; the socket does not connect"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WebSocket::handshakeTooLong(c.host, c.path, c.protocols), c.said)
        << c.host.size() << " " << c.path.size() << " " << c.protocols.size();
}

TEST_F(WebSocketClient, StartsConnectingAndOpens) {
  // Held, the server cannot answer the handshake before the state is read.
  server->pause();
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, url()));
  EXPECT_EQ(socket->getReadyState(), WebSocket::kStateConnecting);
  server->resume();
  ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"open"});
  ASSERT_TRUE(until([&] { return server->protocols().size() == 1; }));
  EXPECT_EQ(server->protocols(), std::vector<std::string>{"default-protocol"});
}

TEST_F(WebSocketClient, OffersTheGivenProtocolsAndDefaultsForAnEmptyList) {
  const std::vector<std::string> chat{"chat", "default-protocol"};
  ASSERT_NO_FATAL_FAILURE(open(&chat));
  socket.reset();
  const std::vector<std::string> none;
  ASSERT_NO_FATAL_FAILURE(open(&none));
  ASSERT_TRUE(until([&] { return server->protocols().size() == 2; }));
  EXPECT_EQ(server->protocols(), (std::vector<std::string>{"chat", "default-protocol"}));
}

TEST_F(WebSocketClient, SplitsLongMessagesIntoFramesOf4096) {
  ASSERT_NO_FATAL_FAILURE(open());
  struct Case {
    size_t size;
    std::vector<size_t> frames;
  };
  for (const Case& c : {Case{10000, {4096, 4096, 1808}}, Case{4096, {4096}}, Case{4097, {4096, 1}}}) {
    std::vector<unsigned char> bytes(c.size);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    const size_t before = server->frames().size();
    recorder.payloads.clear();
    socket->send(bytes.data(), static_cast<unsigned int>(bytes.size()));
    ASSERT_TRUE(framesUntil([&] { return !recorder.payloads.empty(); })) << c.size;
    EXPECT_EQ(recorder.payloads.front(), std::string(bytes.begin(), bytes.end())) << c.size;
    const auto frames = server->frames();
    ASSERT_EQ(frames.size() - before, c.frames.size()) << c.size;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const auto& frame = frames[before + i];
      EXPECT_EQ(frame.length, c.frames[i]) << c.size << " frame " << i;
      EXPECT_EQ(frame.first, i == 0) << c.size << " frame " << i;
      EXPECT_EQ(frame.final, i + 1 == c.frames.size()) << c.size << " frame " << i;
    }
    EXPECT_TRUE(frames[before].binary) << c.size;
  }
  EXPECT_EQ(recorder.events.back(), "binary");
}

TEST_F(WebSocketClient, TextStopsAtItsFirstZeroByte) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->sendTextMsg(std::string("a\0b", 3));
  ASSERT_TRUE(framesUntil([&] { return !recorder.payloads.empty(); }));
  EXPECT_EQ(server->messages(), std::vector<std::string>{"a"});
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "text"}));
  EXPECT_EQ(recorder.payloads, std::vector<std::string>{"a"});
  EXPECT_EQ(recorder.textEndsWithZero, std::vector<bool>{true});
}

TEST_F(WebSocketClient, AssemblesAFragmentedMessage) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->sendTextMsg("fragments");
  ASSERT_TRUE(framesUntil([&] { return !recorder.payloads.empty(); }));
  // A few more frames: nothing else arrives.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(recorder.payloads, std::vector<std::string>{"abcdefghi"});
}

TEST_F(WebSocketClient, DeliversOneEventPerFrame) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->sendTextMsg("burst");
  ASSERT_TRUE(until([&] { return socket->pendingEvents() == 3; }));
  for (size_t expected = 1; expected <= 3; ++expected) {
    frame();
    EXPECT_EQ(recorder.payloads.size(), expected);
  }
  EXPECT_EQ(recorder.payloads, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(WebSocketClient, CloseTellsAtOnceAndDropsWhatIsQueued) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->sendTextMsg("burst");
  ASSERT_TRUE(until([&] { return socket->pendingEvents() == 3; }));
  socket->close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(socket->getReadyState(), WebSocket::kStateClosed);
  for (int i = 0; i < 5; ++i) frame();
  socket->close();
  socket->sendTextMsg("ignored");
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_TRUE(until([&] { return server->closedConnections() == 1; }));
}

// What was sent before close() reaches the peer, in order and whole, and a
// close frame of status 1000 follows it; the close handler hears the close
// at once, as before.
TEST_F(WebSocketClient, CloseSendsWhatWasSentBeforeItAndACloseFrame) {
  ASSERT_NO_FATAL_FAILURE(open());
  const std::string longText(3 * WebSocket::kFramePayload + 5, 'x');
  socket->sendTextMsg("first");
  socket->sendTextMsg(longText);
  socket->sendTextMsg("last words");
  socket->close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(socket->getReadyState(), WebSocket::kStateClosed);
  ASSERT_TRUE(until([&] { return server->closeCodes().size() == 1; })) << "no close frame came";
  EXPECT_EQ(server->closeCodes(), std::vector<int>{1000});
  EXPECT_EQ(server->messages(), (std::vector<std::string>{"first", longText, "last words"}));
  socket->sendTextMsg("after");
  EXPECT_EQ(server->messages().size(), 3u);
}

// A peer that reads nothing holds a socket's close no longer than its close
// wait: close() tells the close at once, and as the wait ends the service
// thread drops the rest with one line and ends, the server still paused.
TEST_F(WebSocketClient, APeerThatReadsNothingHoldsTheCloseNoLongerThanItsWait) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->setCloseWait(std::chrono::milliseconds(50));
  server->pause();
  socket->sendTextMsg(moreThanTheBuffersTake());
  CapturedStdout captured;
  socket->close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  const bool ended = until([&] { return socket->hasServiceThreadEnded(); });
  server->resume();
  ASSERT_TRUE(ended) << "the close outlasted its wait";
  EXPECT_EQ(captured.text(), "Cocos2d: WebSocket " + url() +
                                 ": the peer did not take all that was sent before close() within 0.05 s; the "
                                 "connection ends without the rest and without a close frame\n");
  EXPECT_TRUE(server->closeCodes().empty());
}

// Ten sockets to a server that reads nothing, each with a message sent, the
// first with more than the system's buffers take, closed in one frame:
// close() waits for none of them, and each close is told at once. Once the
// server reads again, each sends all it was given, then a close frame.
TEST_F(WebSocketClient, ClosingTenSocketsInOneFrameWaitsForNoPeer) {
  constexpr size_t kSockets = 10;
  std::vector<Recorder> recorders(kSockets);
  std::vector<std::unique_ptr<WebSocket>> sockets;
  for (Recorder& each : recorders) {
    sockets.push_back(std::make_unique<WebSocket>());
    // Longer than until() waits: a close() that waited for the server would fail the test.
    sockets.back()->setCloseWait(std::chrono::minutes(2));
    ASSERT_TRUE(sockets.back()->init(each, url()));
  }
  ASSERT_TRUE(framesUntil([&] {
    return std::all_of(recorders.begin(), recorders.end(), [](const Recorder& each) { return each.heard("open"); });
  }));
  server->pause();
  sockets.front()->sendTextMsg(moreThanTheBuffersTake());
  for (const auto& each : sockets) each->sendTextMsg("sink: last words");
  ASSERT_TRUE(endsWhileTheServerIsPaused([&] {
    for (const auto& each : sockets) each->close();
  })) << "close() waited for the server";
  for (const Recorder& each : recorders) EXPECT_EQ(each.events, (std::vector<std::string>{"open", "close"}));
  ASSERT_TRUE(until([&] { return server->closeCodes().size() == kSockets; })) << "a close frame did not come";
  EXPECT_EQ(server->closeCodes(), std::vector<int>(kSockets, 1000));
  const auto messages = server->messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "sink: last words"), static_cast<long>(kSockets));
  EXPECT_EQ(std::count(messages.begin(), messages.end(), moreThanTheBuffersTake()), 1);
  sockets.clear();
}

// Every line a socket says begins with its URL as the script gave it; a URL
// of another scheme says so in one line and fails as one that cannot connect.
TEST_F(WebSocketClient, EveryLineNamesTheUrlAsGiven) {
  SilentPeer silent;
  const std::string port = std::to_string(server->port());
  struct Case {
    std::string url;
    const char* timeout;
    std::string line;  // one of the lines said; "" for any
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + port + "/scores", "60",
       "its scheme, http://, is neither ws:// nor wss://; the socket does not connect"},
      {"ws://127.0.0.1:" + std::to_string(closedPort()) + "/scores", "60", ""},
      {"ws://127.0.0.1:0/", "60", "the URL's port is not a number from 1 to 65535; the socket does not connect"},
      {"ws://:" + port + "/", "60", "the URL names no host; the socket does not connect"},
      {"ws://127.0.0.1:" + std::to_string(silent.port()) + "/", "0.1",
       "the peer gave no handshake within 0.1 s; giving up"},
      {"wss://127.0.0.1:" + port + "/", "60", ""},
  };
  for (const Case& c : cases) {
    recorder.events.clear();
    HostSettings::shared().set("websocket.handshakeTimeoutSeconds", c.timeout);
    CapturedStdout captured;
    socket = std::make_unique<WebSocket>();
    ASSERT_TRUE(socket->init(recorder, c.url)) << c.url;
    HostSettings::shared().remove("websocket.handshakeTimeoutSeconds");
    ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); })) << c.url;
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"})) << c.url;
    socket.reset();
    const std::string log = captured.text();
    std::istringstream lines(log);
    int said = 0;
    for (std::string line; std::getline(lines, line);) {
      ++said;
      EXPECT_EQ(line.rfind("Cocos2d: WebSocket " + c.url + ": ", 0), 0u) << line;
    }
    EXPECT_GE(said, 1) << c.url;
    if (!c.line.empty()) {
      EXPECT_EQ(said, 1) << log;
      EXPECT_EQ(log, "Cocos2d: WebSocket " + c.url + ": " + c.line + "\n");
    }
  }
  EXPECT_TRUE(server->protocols().empty()) << "no URL reached the server";
}

// The library would read the host up to the NUL and reach the server; the
// socket says one line instead, with the NUL shown, and never connects.
TEST_F(WebSocketClient, AUrlHoldingANulByteIsRefused) {
  const std::string port = std::to_string(server->port());
  const std::string given = std::string("ws://127.0.0.1") + '\0' + ".evil:" + port + "/";
  CapturedStdout captured;
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, given));
  ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
  ASSERT_EQ(recorder.events, std::vector<std::string>{"error:1"});
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(captured.text(), "Cocos2d: WebSocket ws://127.0.0.1\\0.evil:" + port +
                                 "/: the URL holds a NUL byte; the socket does not connect\n");
  EXPECT_TRUE(server->protocols().empty());
}

TEST_F(WebSocketClient, AFailedConnectionTellsErrorThenClose) {
  SilentPeer silent;
  struct Case {
    const char* label;
    int port;
    const char* timeout;
  };
  // A peer that never answers fails at the handshake's time-out, in real time as the peer's.
  for (const Case& c : {Case{"refused", closedPort(), "60"}, Case{"silent", silent.port(), "0.1"}}) {
    ASSERT_GT(c.port, 0) << c.label;
    recorder.events.clear();
    HostSettings::shared().set("websocket.handshakeTimeoutSeconds", c.timeout);
    socket = std::make_unique<WebSocket>();
    const bool started = socket->init(recorder, "ws://127.0.0.1:" + std::to_string(c.port) + "/");
    HostSettings::shared().remove("websocket.handshakeTimeoutSeconds");
    ASSERT_TRUE(started) << c.label;
    ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); })) << c.label;
    EXPECT_EQ(recorder.events, std::vector<std::string>{"error:1"}) << c.label;
    ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); })) << c.label;
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"})) << c.label;
    EXPECT_EQ(socket->getReadyState(), WebSocket::kStateClosing) << c.label;
    socket->close();
    EXPECT_EQ(recorder.events.size(), 2u) << c.label;
  }
}

TEST_F(WebSocketClient, ServerClosingFirstIsHeard) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->sendTextMsg("close");
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(socket->getReadyState(), WebSocket::kStateClosed);
}

TEST_F(WebSocketClient, CloseAfterTheServerClosedTellsTheWaitingCloseOnce) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket->sendTextMsg("close");
  ASSERT_TRUE(until([&] { return socket->pendingEvents() == 1; }));
  EXPECT_EQ(socket->getReadyState(), WebSocket::kStateClosed);
  socket->close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  for (int i = 0; i < 3; ++i) frame();
  socket->close();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketClient, AMessageOverTheLimitEndsTheConnection) {
  socket = std::make_unique<WebSocket>();
  socket->setMaxMessageSize(1000);
  ASSERT_TRUE(socket->init(recorder, url()));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("open"); }));
  const std::string small(1000, 's');
  socket->sendTextMsg(small);
  ASSERT_TRUE(framesUntil([&] { return recorder.payloads.size() == 1; }));
  socket->sendTextMsg(std::string(1001, 'b'));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "text", "error:1", "close"}));
  EXPECT_EQ(recorder.payloads, std::vector<std::string>{small});
}

TEST_F(WebSocketClient, AFloodingPeerWaitsWhileTheEventsWaitForFrames) {
  struct Case {
    size_t events;
    int64_t bytes;
    size_t mostPending;  // the flood's messages are 8 bytes each; the open event is one more
  };
  for (const Case& c : {Case{16, 1 << 20, 16}, Case{1000, 80, 11}}) {
    recorder.events.clear();
    recorder.payloads.clear();
    socket = std::make_unique<WebSocket>();
    socket->setPendingEventLimits(c.events, c.bytes);
    ASSERT_TRUE(socket->init(recorder, url()));
    ASSERT_TRUE(until([&] { return socket->getReadyState() == WebSocket::kStateOpen; }));
    socket->sendTextMsg("flood 3000");
    ASSERT_TRUE(until([&] { return socket->pendingEvents() >= c.mostPending; })) << c.events;
    size_t most = 0;
    ASSERT_TRUE(framesUntil([&] {
      most = std::max(most, socket->pendingEvents());
      return recorder.payloads.size() == 3000 || most > c.mostPending;
    })) << c.events;
    EXPECT_LE(most, c.mostPending) << c.events;
    ASSERT_EQ(recorder.payloads.size(), 3000u) << c.events;
    for (size_t i = 0; i < recorder.payloads.size(); ++i) {
      char expected[24];
      std::snprintf(expected, sizeof expected, "%08zu", i);
      ASSERT_EQ(recorder.payloads[i], expected) << c.events;
    }
    EXPECT_EQ(socket->getReadyState(), WebSocket::kStateOpen) << c.events;
  }
}

// Messages sent while connecting, and after the close, go nowhere: one line
// for each of the two, however many are sent; the server gets only the
// message sent while open. The server is held until the early messages are
// sent, so no quick handshake opens the socket before them.
TEST_F(WebSocketClient, MessagesSentWhileNotOpenAreDroppedWithALinePerCause) {
  CapturedStdout captured;
  server->pause();
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, url()));
  socket->sendTextMsg("early");
  const unsigned char byte = 7;
  socket->send(&byte, 1);
  socket->sendTextMsg("early again");
  server->resume();
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("open"); }));
  socket->sendTextMsg("on time");
  ASSERT_TRUE(framesUntil([&] { return recorder.payloads.size() == 1; }));
  socket->close();
  socket->sendTextMsg("late");
  socket->send(&byte, 1);
  const std::string log = captured.text();
  EXPECT_EQ(server->messages(), std::vector<std::string>{"on time"});
  const std::string prefix = "WebSocket " + url() + ": ";
  EXPECT_EQ(
      occurrences(log, prefix + "a message sent while the socket is connecting is dropped: send once it is open\n"), 1)
      << log;
  EXPECT_EQ(occurrences(log, prefix + "a message sent after the socket failed or closed is dropped\n"), 1) << log;
}

// The peer sends the first frame of a message and closes: the part is not
// handed on as a message, and one line says what was dropped.
TEST_F(WebSocketClient, AMessageThePeerCutsIsDroppedWithALine) {
  ASSERT_NO_FATAL_FAILURE(open());
  CapturedStdout captured;
  socket->sendTextMsg("cut");
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  const std::string log = captured.text();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(
      occurrences(log, "WebSocket " + url() +
                           ": the connection ended 3 bytes into a message from the peer; those bytes are dropped\n"),
      1)
      << log;
}

// A URL without a scheme connects as ws://, and says so; a socket of a
// closed connection sent nothing and says nothing more.
TEST_F(WebSocketClient, AUrlWithoutASchemeIsTakenAsWs) {
  const std::string bare = url().substr(5);
  CapturedStdout captured;
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, bare));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("open"); }));
  socket->sendTextMsg("hello");
  ASSERT_TRUE(framesUntil([&] { return recorder.payloads.size() == 1; }));
  socket->close();
  EXPECT_EQ(captured.text(),
            "Cocos2d: WebSocket " + bare + ": the URL names no scheme; it is taken as ws://" + bare + "\n");
}

TEST_F(WebSocketClient, SchemesInAnyLetterCaseConnect) {
  const std::string rest = "://127.0.0.1:" + std::to_string(server->port()) + "/";
  for (const std::string scheme : {"WS", "Ws", "wS"}) {
    recorder.events.clear();
    CapturedStdout captured;
    socket = std::make_unique<WebSocket>();
    ASSERT_TRUE(socket->init(recorder, scheme + rest));
    ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); })) << scheme;
    EXPECT_EQ(recorder.events, std::vector<std::string>{"open"}) << scheme;
    EXPECT_EQ(captured.text(), "") << scheme;
    socket.reset();
  }
}

// "[::1]:port" is one host and one port, not a host "[" and a port ":1]".
TEST_F(WebSocketClient, ABracketedIPv6HostWithAPortConnects) {
  if (!hasIPv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback; [::1] cannot be reached";
  WebSocketEchoServer v6("", "", "::1");
  ASSERT_TRUE(v6.ok());
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, "ws://[::1]:" + std::to_string(v6.port()) + "/"));
  ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
  ASSERT_EQ(recorder.events, std::vector<std::string>{"open"});
  socket->sendTextMsg("over IPv6");
  ASSERT_TRUE(framesUntil([&] { return !recorder.payloads.empty(); }));
  EXPECT_EQ(v6.messages(), std::vector<std::string>{"over IPv6"});
  socket.reset();
}

// Secure sockets made while those before them are in their TLS handshake,
// with a peer that never answers: each goes whole with its socket, which the
// sanitizer's leak check at exit sees (each TLS context holds the system's
// certificates).
TEST_F(WebSocketClient, SecureSocketsMadeDuringEachOthersHandshakesLeaveNothingBehind) {
  SilentPeer silent;
  std::vector<Recorder> recorders(4);
  std::vector<std::unique_ptr<WebSocket>> sockets;
  for (Recorder& each : recorders) {
    sockets.push_back(std::make_unique<WebSocket>());
    ASSERT_TRUE(sockets.back()->init(each, "wss://127.0.0.1:" + std::to_string(silent.port()) + "/"));
    // Its connection reached the peer: its TLS context is made.
    const size_t reached = sockets.size();
    ASSERT_TRUE(until([&] { return silent.accepted() == reached; }));
  }
  sockets.clear();
  for (const Recorder& each : recorders) EXPECT_EQ(each.events, std::vector<std::string>{"close"});
}

TEST_F(WebSocketClient, DestroyingAnOpenSocketClosesTheConnection) {
  ASSERT_NO_FATAL_FAILURE(open());
  socket.reset();
  EXPECT_TRUE(until([&] { return server->closedConnections() == 1; }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketClient, DestroyingWhileConnectingEndsTheThread) {
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, url()));
  socket.reset();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"close"});
}

// The longest path the handshake holds reaches the server whole; one byte
// more is refused with one line, where the library sent a request line cut
// short (or past 4 KB failed as its own header room ran out, blaming the
// host, and kept what it had allocated). The line names a long URL by its
// first bytes, where a 100 KB one was cut by the log.
TEST_F(WebSocketClient, APathTooLongForTheHandshakeIsRefusedWithALine) {
  const std::string longest = "/" + std::string(WebSocket::kMaxPathBytes - 1, 'p');
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, url(longest)));
  ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty(); }));
  ASSERT_EQ(recorder.events, std::vector<std::string>{"open"});
  ASSERT_TRUE(until([&] { return server->paths().size() == 1; }));
  EXPECT_EQ(server->paths(), std::vector<std::string>{longest});
  for (const size_t length : {WebSocket::kMaxPathBytes + 1, size_t{4096}, size_t{100000}}) {
    const std::string given = url("/" + std::string(length - 1, 'p'));
    socket.reset();
    recorder.events.clear();
    CapturedStdout captured;
    socket = std::make_unique<WebSocket>();
    ASSERT_TRUE(socket->init(recorder, given));
    ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); })) << length;
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"})) << length;
    socket.reset();
    // The line names a URL that long by its first bytes.
    EXPECT_EQ(captured.text(), "Cocos2d: WebSocket " + given.substr(0, WebSocket::kShownUrlBytes) +
                                   "…: the URL's path is " + std::to_string(length) +
                                   " bytes, more than the 2032 the library's handshake takes; the socket does not "
                                   "connect\n")
        << length;
  }
  EXPECT_EQ(server->paths().size(), 1u) << "a refused URL reached the server";
}

// Connections that fail every way a URL or a peer can make them fail, each
// socket destroyed after its close: nothing they allocated stays behind.
TEST_F(WebSocketClient, AFailedConnectionLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__)
  SilentPeer silent;
  const std::string port = std::to_string(server->port());
  const std::string urls[] = {
      "ws://127.0.0.1:" + port + "/" + std::string(5000, 'p'),
      "ws://127.0.0.1:" + std::to_string(closedPort()) + "/",
      "http://127.0.0.1:" + port + "/",
      "ws://127.0.0.1:0/",
      std::string("ws://127.0.0.1") + '\0' + ":" + port + "/",
      "wss://127.0.0.1:" + port + "/",
      "ws://127.0.0.1:" + std::to_string(silent.port()) + "/",
  };
  HostSettings::shared().set("websocket.handshakeTimeoutSeconds", "0.1");
  for (const std::string& given : urls) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      recorder.events.clear();
      socket = std::make_unique<WebSocket>();
      ASSERT_TRUE(socket->init(recorder, given));
      ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); })) << given;
      socket.reset();
    }
  }
  HostSettings::shared().remove("websocket.handshakeTimeoutSeconds");
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a failed connection left memory behind (the report above)";
#else
  GTEST_SKIP() << "the leak check needs the sanitizer build";
#endif
}

// Ten sockets whose service threads are in their host's lookup, as with a
// name server that never answers: close() waits for none of them and tells
// the close at once; once the lookup answers, each thread ends on its own.
TEST_F(WebSocketClient, ClosingSocketsStillLookingUpTheirHostWaitsForNoNameServer) {
  HeldLookup lookup;
  std::vector<Recorder> recorders(10);
  std::vector<std::unique_ptr<WebSocket>> sockets;
  for (Recorder& each : recorders) {
    sockets.push_back(std::make_unique<WebSocket>());
    ASSERT_TRUE(sockets.back()->init(each, url()));
  }
  ASSERT_TRUE(until([&] { return lookup.waiting() == sockets.size(); }));
  for (const auto& each : sockets) EXPECT_TRUE(each->isLookingUpHost());
  ASSERT_TRUE(endsWhileTheLookupIsHeld(lookup, [&] {
    for (const auto& each : sockets) each->close();
  })) << "close() waited for the lookup";
  for (const Recorder& each : recorders) EXPECT_EQ(each.events, std::vector<std::string>{"close"});
  EXPECT_TRUE(until([&] {
    return std::all_of(sockets.begin(), sockets.end(), [](const auto& each) { return each->hasServiceThreadEnded(); });
  })) << "a thread did not end once its lookup answered";
  sockets.clear();
  for (int i = 0; i < 3; ++i) frame();
  for (const Recorder& each : recorders) EXPECT_EQ(each.events, std::vector<std::string>{"close"});
}

TEST_F(WebSocketClient, AnUnusableUrlTellsErrorThenClose) {
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, "ws://127.0.0.1:0/"));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"}));
}

// A certificate for 127.0.0.1 that no one vouches for, made by the openssl command.
class SecureWebSocketClient : public WebSocketClient {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WebSocketClient::SetUp());
    ASSERT_TRUE(makeCertificate("127.0.0.1", "IP:127.0.0.1", &certificate, &key));
    secureServer = std::make_unique<WebSocketEchoServer>(certificate, key);
    ASSERT_TRUE(secureServer->ok());
  }

  bool makeCertificate(const std::string& name, const std::string& alternative, std::string* certificatePath,
                       std::string* keyPath) {
    *certificatePath = folder.path(name + ".cert.pem");
    *keyPath = folder.path(name + ".key.pem");
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                                " -addext subjectAltName=" + alternative + " -keyout '" + *keyPath + "' -out '" +
                                *certificatePath + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  void TearDown() override {
    socket.reset();
    secureServer.reset();
    WebSocketClient::TearDown();
  }

  std::string secureUrl() const { return "wss://127.0.0.1:" + std::to_string(secureServer->port()) + "/"; }

  ScratchFolder folder;
  std::string certificate;
  std::string key;
  std::unique_ptr<WebSocketEchoServer> secureServer;
};

// The failure is said in words, where the library gave an OpenSSL code it
// had already cleared: "error:00000001:lib(0)::reason(1)".
TEST_F(SecureWebSocketClient, PlainServerFailsTheHandshake) {
  const std::string given = "wss://127.0.0.1:" + std::to_string(server->port()) + "/";
  CapturedStdout captured;
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, given));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"}));
  EXPECT_EQ(captured.text(),
            "Cocos2d: WebSocket " + given + ": connection error: the TLS handshake with the server failed\n");
}

// A certificate that does not verify is said as such, with OpenSSL's reason,
// in one line.
TEST_F(SecureWebSocketClient, UntrustedCertificateIsRefused) {
  CapturedStdout captured;
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, secureUrl()));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"}));
  EXPECT_TRUE(secureServer->messages().empty());
  EXPECT_EQ(captured.text(), "Cocos2d: WebSocket " + secureUrl() +
                                 ": connection error: the server's certificate is not verified: self-signed "
                                 "certificate\n");
}

TEST_F(SecureWebSocketClient, CertificateForAnotherHostIsRefused) {
  std::string otherCertificate;
  std::string otherKey;
  ASSERT_TRUE(makeCertificate("other.invalid", "DNS:other.invalid", &otherCertificate, &otherKey));
  WebSocketEchoServer other(otherCertificate, otherKey);
  ASSERT_TRUE(other.ok());
  const std::string given = "wss://127.0.0.1:" + std::to_string(other.port()) + "/";
  CapturedStdout captured;
  socket = std::make_unique<WebSocket>();
  socket->setCaFile(otherCertificate);
  ASSERT_TRUE(socket->init(recorder, given));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("close"); }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"}));
  socket.reset();
  EXPECT_EQ(captured.text(), "Cocos2d: WebSocket " + given +
                                 ": connection error: the server's certificate is not verified: IP address "
                                 "mismatch\n");
}

// A secure socket made while another is in its TLS handshake leaves the
// other's certificate check whole: both open. A relay holds their handshakes
// until both have begun.
TEST_F(SecureWebSocketClient, SocketsInTheirHandshakesAtOnceBothOpen) {
  HoldingRelay relay(secureServer->port());
  Recorder second;
  std::vector<std::unique_ptr<WebSocket>> sockets;
  for (Recorder* each : {&recorder, &second}) {
    sockets.push_back(std::make_unique<WebSocket>());
    sockets.back()->setCaFile(certificate);
    ASSERT_TRUE(sockets.back()->init(*each, "wss://127.0.0.1:" + std::to_string(relay.port()) + "/"));
    const size_t begun = sockets.size();
    ASSERT_TRUE(until([&] { return relay.spoken() == begun; }));
  }
  relay.pass();
  ASSERT_TRUE(framesUntil([&] { return !recorder.events.empty() && !second.events.empty(); }));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"open"});
  EXPECT_EQ(second.events, std::vector<std::string>{"open"});
  sockets.clear();
}

TEST_F(SecureWebSocketClient, TrustedCertificateCarriesMessages) {
  socket = std::make_unique<WebSocket>();
  socket->setCaFile(certificate);
  ASSERT_TRUE(socket->init(recorder, secureUrl()));
  ASSERT_TRUE(framesUntil([&] { return recorder.heard("open"); })) << recorder.events.size();
  socket->sendTextMsg("secret");
  ASSERT_TRUE(framesUntil([&] { return !recorder.payloads.empty(); }));
  EXPECT_EQ(recorder.payloads, std::vector<std::string>{"secret"});
  EXPECT_EQ(secureServer->messages(), std::vector<std::string>{"secret"});
}

}  // namespace
}  // namespace cocos2d::testing
