/*
 * Runs the game from the command line: options become host settings, the engine session and the
 * application controller start on them, and frames run until a count is reached or the loop ends.
 * playerMain() drives the order of parse, start, run, screenshot and shutdown. It returns 2 for
 * bad options, and 1 for a failed start, a failed main in a headless run or an unsaved screenshot.
 * The player holds the session, the timed input and the controller, and shutdown() drops the last
 * two before it stops the session.
 */
#include "app/ios/Player.h"

#include "app/ios/AppController.h"
#include "app/ios/ServiceLayer.h"
#include "app/ios/UserDefaults.h"
#include "cocos2dx/files/CCFileUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "app/ios/AppDelegate.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/host/HostDevice.h"
#include "cocos2dx/platform/host/HostLifecycle.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCApplication.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "scripting/lua/engine/CCLuaEngine.h"

using namespace cocos2d;

namespace {

// Screens past this many points or this scale are refused, not allocated.
constexpr float kMaxPoints = 16384;
constexpr float kMaxScale = 8;

bool parseWholeNumber(const std::string& text, std::int64_t* out) {
  // strtoll would accept a leading sign, so "-1" and "+5" are turned away here. That keeps a
  // negative frame count, which means no limit, out of reach of "--frames -1".
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // In "60x" the end pointer stops at the x, so the text is refused. ERANGE marks a number too big
  // for long long, which strtoll would otherwise clamp to the largest value.
  if (*end != '\0' || errno == ERANGE) return false;
  *out = value;
  return true;
}

bool parsePositive(const std::string& text, float limit, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  // Written as !(value > 0) so that NaN, which strtof accepts, fails too; infinity fails against
  // the limit.
  if (*end != '\0' || !(value > 0) || value > limit) return false;
  *out = value;
  return true;
}

// Splits at the first x: "320x568" gives 320 and 568, while "320" and "320x" are refused. A bad
// height leaves the width already written, which is harmless because parse() drops its copy on
// failure.
bool parseSize(const std::string& text, float* width, float* height) {
  size_t cross = text.find('x');
  return cross != std::string::npos && parsePositive(text.substr(0, cross), kMaxPoints, width) &&
         parsePositive(text.substr(cross + 1), kMaxPoints, height);
}

// A start-up benchmark times the first frame by a byte on this descriptor.
constexpr const char* kFirstFrameNoticeVariable = "VARNOWE_FIRST_FRAME_FD";

int firstFrameNoticeFromEnvironment() {
  const char* text = std::getenv(kFirstFrameNoticeVariable);
  std::int64_t fd = -1;
  // Descriptors 0 to 2 are refused because the player closes the descriptor after use, which would
  // shut a standard stream.
  if (text == nullptr || !parseWholeNumber(text, &fd) || fd <= STDERR_FILENO || fd > 1024) return -1;
  // F_GETFD fails on a descriptor that isn't open, so a stale number turns the notice off here.
  return fcntl(int(fd), F_GETFD) == -1 ? -1 : int(fd);
}

// %g drops trailing zeros, so 320 becomes "320" and 2.5 stays "2.5".
std::string numberText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

const char* PlayerOptions::usage() {
  return "usage: varnowe [options]\n"
         "  --root DIR         resource root: the folder holding res/game.zip and\n"
         "                     res/framework_precompiled.zip (default: current folder)\n"
         "  --headless         draw off screen (default unless the settings say otherwise)\n"
         "  --window           draw in a window (needs a display)\n"
         "  --frames N         run N frames of 1/60 s, then stop (default: until the\n"
         "                     window closes; headless: 600, or 1 when main failed)\n"
         "  --screenshot FILE  save the last frame as a PNG\n"
         "  --size WxH         screen size in points (default 320x568)\n"
         "  --scale S          pixels per point (default 2)\n"
         "  --input FILE       play timed input (touches, text, keyboard, lifecycle,\n"
         "                     accelerometer, keypad) from an input script\n"
         "  --settings FILE    read settings (key = value lines) from FILE\n"
         "  --help             show this text\n";
}

// Fills a local copy and hands it over only at the end, so on failure *options keeps what it held
// and *error says why. When an option is repeated, the last one wins.
bool PlayerOptions::parse(const std::vector<std::string>& arguments, PlayerOptions* options, std::string* error) {
  PlayerOptions parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::string value;
    bool hasValue = false;
    size_t equals = name.find('=');
    // The split is at the first equals sign, so "--root=a=b" gives the value a=b.
    if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }
    // Takes the part after the equals sign if there was one, otherwise the next argument, moving i
    // past it. That argument is taken whatever it looks like: "--root --headless" sets the root to
    // "--headless".
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    bool ok = true;
    if (name == "--help" || name == "-h") {
      parsed.help = true;
    } else if (name == "--headless" || name == "--window") {
      // These take no value, so "--window=1" is refused. The name without its dashes is what goes
      // into the backend setting.
      ok = !hasValue;
      parsed.backend = name.substr(2);
    } else if (name == "--root") {
      ok = takeValue() && !value.empty();
      parsed.resourceRoot = value;
    } else if (name == "--frames") {
      ok = takeValue() && parseWholeNumber(value, &parsed.frames);
    } else if (name == "--screenshot") {
      ok = takeValue() && !value.empty();
      parsed.screenshot = value;
    } else if (name == "--size") {
      ok = takeValue() && parseSize(value, &parsed.width, &parsed.height);
    } else if (name == "--scale") {
      ok = takeValue() && parsePositive(value, kMaxScale, &parsed.scale);
    } else if (name == "--input") {
      ok = takeValue() && !value.empty();
      parsed.inputScript = value;
    } else if (name == "--settings") {
      ok = takeValue() && !value.empty();
      parsed.settingsFile = value;
    } else {
      *error = "unknown option \"" + arguments[i] + "\"";
      return false;
    }
    if (!ok) {
      *error = "option " + name + (value.empty() ? " needs a value" : " has a bad value \"" + value + "\"");
      return false;
    }
  }
  *options = parsed;
  return true;
}

void PlayerSession::whileContextLoads() {
  LuaEngineSession::whileContextLoads();
  // Only the launch of this application loads these archives.
  if (dynamic_cast<AppDelegate*>(CCApplication::sharedApplication()) != nullptr)
    AppDelegate::prepareScripts(CCLuaEngine::defaultEngine()->getLuaStack());
}

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

Player::~Player() { shutdown(); }

bool Player::applySettings() {
  HostSettings& settings = HostSettings::shared();
  // The file is read first so that options given on the command line override it. Options left
  // empty or at no positive size are skipped, which leaves the settings' own values in force.
  if (!options_.settingsFile.empty() && !settings.loadFile(options_.settingsFile)) return false;
  if (!options_.resourceRoot.empty()) settings.set("resource.root", options_.resourceRoot);
  if (!options_.backend.empty()) settings.set("host.backend", options_.backend);
  if (options_.width > 0) settings.set("screen.width", numberText(options_.width));
  if (options_.height > 0) settings.set("screen.height", numberText(options_.height));
  if (options_.scale > 0) settings.set("screen.scale", numberText(options_.scale));
  return true;
}

// Returns false without touching anything if the session already runs. A true result means the
// launch was made, not that the game's main worked: mainFailed() tells that.
bool Player::start() {
  if (session_.isRunning()) return false;
  // The screen's size and scale are among these settings, so they must be in place before the
  // screen is measured below.
  if (!applySettings()) return false;
  CCApplication* application = CCApplication::sharedApplication();
  if (application == nullptr) {
    CCLog("player: no application to launch");
    return false;
  }
  HostScreen screen = hostMainScreen();
  // The default 320x568 points at scale 2 come to 640x1136 pixels.
  const double pixelWidth = double(screen.widthInPoints) * screen.scale;
  const double pixelHeight = double(screen.heightInPoints) * screen.scale;
  // Negated so that a NaN size is refused as well.
  if (!(pixelWidth >= 1 && pixelHeight >= 1)) {
    CCLog("player: a screen of %gx%g points at scale %g is smaller than one pixel", screen.widthInPoints,
          screen.heightInPoints, screen.scale);
    return false;
  }
  // Every surface allowed here can also be saved as a screenshot.
  if (pixelWidth > kMaxPoints || pixelHeight > kMaxPoints || pixelWidth * pixelHeight > double(CCImage::kMaxPixels)) {
    CCLog("player: a screen of %gx%g points at scale %g is too large (at most %llu pixels)", screen.widthInPoints,
          screen.heightInPoints, screen.scale, static_cast<unsigned long long>(CCImage::kMaxPixels));
    return false;
  }
  if (!options_.inputScript.empty()) {
    inputScript_ = std::make_unique<InputScript>();
    // The drawable's size as the view will make it.
    inputScript_->setViewPixels(static_cast<int>(screen.widthInPoints * screen.scale),
                                static_cast<int>(screen.heightInPoints * screen.scale));
    // Loaded before the session starts, so a bad input file ends the start with no engine running.
    if (!inputScript_->loadFile(options_.inputScript)) {
      inputScript_.reset();
      return false;
    }
  }

  // From here the player has the descriptor to close: noticeFirstFrame() does it after the first
  // frame, or shutdown() if no frame ran.
  firstFrameNotice_ = firstFrameNoticeFromEnvironment();
  if (!session_.start()) {
    inputScript_.reset();
    return false;
  }
  if (inputScript_) {
    inputPlayer_ = std::make_unique<InputScriptPlayer>(*inputScript_, session_.view());
    // Lines due before the first scene has entered wait for it: nothing
    // could hear them yet.
    inputPlayer_->setReady([] {
      // The director, and then its running scene, may not exist yet; either case means not ready.
      CCDirector* director = CCDirector::existingDirector();
      CCScene* scene = director != nullptr ? director->getRunningScene() : nullptr;
      return scene != nullptr && scene->isRunning();
    });
    inputPlayer_->start(RunLoop::main());
  }
  // The launch finds the director with its view and the Lua engine installed.
  const HostSettingValues& values = HostSettings::shared().values();
  // The services get their settings and the defaults file is opened before the controller
  // launches, because the engine, and with it the game's scripts, runs from inside that launch.
  ServiceLayer::shared().applySettings(values);
  UserDefaults::standard().open(CCFileUtils::sharedFileUtils()->getWritablePath() + "UserDefaults.plist");
  controller_ = std::make_unique<AppController>(ShellConfig::fromSettings(values));
  // The run is handed over as a function so that the controller decides at which step of its
  // launch the engine starts.
  controller_->didFinishLaunching([application] { application->run(); });
  AppController* controller = controller_.get();
  // Set only after the launch, so no event reaches a controller that is still launching. The
  // handler holds a bare pointer, which is why shutdown() clears it before the controller goes.
  HostLifecycle::setHandler([controller](HostLifecycleEvent event) {
    switch (event) {
      case HostLifecycleEvent::WillResignActive:
        controller->willResignActive();
        break;
      case HostLifecycleEvent::DidBecomeActive:
        controller->didBecomeActive();
        break;
      case HostLifecycleEvent::DidEnterBackground:
        controller->didEnterBackground();
        break;
      case HostLifecycleEvent::WillEnterForeground:
        controller->willEnterForeground();
        break;
    }
  });
  return true;
}

// A negative count sets no limit. The result can be below the count, since a quit or an ended
// director stops the loop early; it is 0 when no session runs.
std::uint64_t Player::runFrames(std::int64_t count) {
  if (!session_.isRunning()) return 0;
  RunLoop& loop = RunLoop::main();
  std::uint64_t ran = 0;
  while (count < 0 || ran < static_cast<std::uint64_t>(count)) {
    // A window keeps nothing of its frame once shown: the screenshot's frame
    // is read as it is presented.
    EAGLView* view = session_.view();
    // Without a limit any frame may turn out to be the last, so each one is captured. With a count
    // of 600, only the frame that starts with ran at 599 is.
    if (!options_.screenshot.empty() && view != nullptr && view->renderer() != nullptr &&
        (count < 0 || ran + 1 == static_cast<std::uint64_t>(count)))
      view->renderer()->captureNextFrame();
    // The loop is run one frame at a time so that a capture can be asked for before each and the
    // first can be noticed right after it.
    ran += loop.run(1);
    if (ran == 1) noticeFirstFrame();
    // The director ending takes the display link out of the loop.
    if (loop.quitRequested() || loop.linkCount() == 0) break;
  }
  return ran;
}

// A failed main cuts a headless run down to one frame but never raises the number: "--frames 0"
// still runs none.
std::uint64_t Player::run() {
  std::int64_t frames = options_.frames;
  // A negative number here means no --frames was given. A window then runs until it closes, but a
  // headless run has nothing to close, so it gets a fixed number.
  if (frames < 0 && isHeadless()) frames = PlayerOptions::kDefaultHeadlessFrames;
  // A headless run is a check, and one whose main failed has failed it: it
  // ends at its first frame rather than play out the frames asked for.
  if (frames > 1 && isHeadless() && mainFailed()) frames = 1;
  return runFrames(frames);
}

// Asks the backend in use rather than the options, because the settings can choose it too. No
// backend at all counts as headless.
bool Player::isHeadless() {
  HostBackend* backend = HostBackend::shared();
  return backend == nullptr || !backend->isPaced();
}

void Player::noticeFirstFrame() {
  if (firstFrameNotice_ < 0) return;
  // The frame counts as shown once its pixels are there, not when its
  // commands are queued.
  EAGLView* view = session_.view();
  // glFinish() waits until the queued drawing is done, and it acts on the current context, so the
  // view's context is made current first. Without a view the byte is still sent.
  if (view != nullptr && view->makeContextCurrent()) glFinish();
  const char shown = '1';
  if (write(firstFrameNotice_, &shown, 1) != 1) CCLog("player: the first frame could not be noticed");
  close(firstFrameNotice_);
  // Marks the descriptor as spent, so that shutdown() doesn't close the same number again.
  firstFrameNotice_ = -1;
}

// Prefers the frame captured as it was presented and reads the drawable back only when there is no
// capture of the right size. Needs the session's view, so it has to come before shutdown().
bool Player::saveScreenshot(const std::string& path) {
  EAGLView* view = session_.view();
  if (view == nullptr || view->renderer() == nullptr || !view->makeContextCurrent()) {
    CCLog("player: no view to take a screenshot of");
    return false;
  }
  CCES2Renderer* renderer = view->renderer();
  const int width = int(renderer->backingSize().width);
  const int height = int(renderer->backingSize().height);
  // Checked before the conversion to size_t, where a negative size would become a huge one.
  if (width <= 0 || height <= 0) return false;
  const size_t rowBytes = size_t(width) * 4;
  std::vector<unsigned char> rows;
  const CCSize captured = renderer->capturedSize();
  // A capture made at another size would not fit the row length worked out above, so it is passed
  // over.
  if (int(captured.width) == width && int(captured.height) == height && !renderer->capturedFrame().empty())
    rows = renderer->capturedFrame();
  else if (!renderer->readFrame(&rows))
    return false;

  // GL rows run bottom-up; images top-down.
  std::vector<unsigned char> image(rows.size());
  // At a height of 1136, image row 0 is copied from GL row 1135 and image row 1135 from GL row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(image.data() + size_t(y) * rowBytes, rows.data() + size_t(height - 1 - y) * rowBytes, rowBytes);
  CCImage* picture = new CCImage();
  bool saved = picture->initWithRawData(image.data(), int(image.size()), width, height, 8, true) &&
               picture->saveToFile(path.c_str(), true);
  // The image is reference counted, so it is released rather than deleted, whether or not the save
  // worked.
  picture->release();
  if (!saved) CCLog("player: the screenshot could not be written to \"%s\"", path.c_str());
  return saved;
}

// With no application, or one that is not an AppDelegate, there is no launch result to ask for,
// and the answer is false.
bool Player::mainFailed() const {
  auto* application = dynamic_cast<AppDelegate*>(CCApplication::sharedApplication());
  return application != nullptr && application->mainFailed();
}

// playerMain() calls this and the destructor calls it again, so each step must bear being run
// twice, or after a start() that failed halfway.
void Player::shutdown() {
  // The input player was built on the script and the session's view, so it stops and goes before
  // either of them.
  if (inputPlayer_) inputPlayer_->stop();
  inputPlayer_.reset();
  inputScript_.reset();
  HostLifecycle::setHandler(nullptr);
  // The controller was made on a running session, so it is destroyed while that session is still
  // up.
  controller_.reset();
  session_.stop();
  if (firstFrameNotice_ >= 0) close(firstFrameNotice_);
  firstFrameNotice_ = -1;
}

int playerMain(const std::vector<std::string>& arguments) {
  PlayerOptions options;
  std::string error;
  if (!PlayerOptions::parse(arguments, &options, &error)) {
    std::fprintf(stderr, "varnowe: %s\n%s", error.c_str(), PlayerOptions::usage());
    return 2;
  }
  if (options.help) {
    std::fputs(PlayerOptions::usage(), stdout);
    return 0;
  }
  Player player(options);
  if (!player.start()) {
    std::fprintf(stderr, "varnowe: the player could not start (see the log above)\n");
    return 1;
  }
  std::uint64_t frames = player.run();
  int status = 0;
  // In a window a failed main does not change the exit status.
  if (Player::isHeadless() && player.mainFailed()) {
    std::fprintf(stderr,
                 "varnowe: the game's main could not be loaded or run (see the log above); the run stopped "
                 "at its first frame\n");
    status = 1;
  }
  // A failed main doesn't skip the screenshot: the first frame is still saved, and the status
  // stays 1.
  if (!options.screenshot.empty()) {
    if (player.saveScreenshot(options.screenshot)) {
      std::printf("varnowe: %llu frames; screenshot saved to %s\n", static_cast<unsigned long long>(frames),
                  options.screenshot.c_str());
    } else {
      status = 1;
    }
  }
  player.shutdown();
  return status;
}
