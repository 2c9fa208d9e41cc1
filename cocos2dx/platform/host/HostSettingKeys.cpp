// Every key of the settings file: the one place that names them. The README's
// settings table is checked against this table by a test.

#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d {

namespace {

using T = SettingType;
using V = HostSettingValues;

}  // namespace

// Numeric rows carry their lowest and highest value in columns four and five; the other types
// carry 0, 0. accelerometer.port ends at 65535, which fits the 16 bits the socket code narrows it
// to; 65536 would become 0. screen.scale starts at 0.1, where densityForScreen still gives 16 on a
// phone (0.1 x 163 = 16.3); 0.005 would give 0. device.dpi's default of -1 lies below its range of
// 1 to 100000, and hostDPIOverride reads it as no override. A new host.backend choice also needs a
// branch in HostBackend::createFromSettings, or it runs headless.
const std::vector<SettingKey>& hostSettingKeys() {
  // Built on the first call, which C++ runs once even when several threads arrive together, and
  // never deleted, so a row's address holds even while static destructors run. The columns are
  // matched by position: name, type, default as text, lowest, highest, choices split by |, wording
  // for the default, description, and the HostSettingValues member the row belongs to. A long
  // description is several literals that the compiler joins, so a piece needs its own trailing
  // space where a word ends, and a comma between two pieces would shift the columns after it.
  static const auto* keys = new std::vector<SettingKey>{
      {"script.cipher.key", T::Text, "tofuplinsa", 0, 0, nullptr, nullptr,
       "key of the script cipher (XXTEA) that deciphers signed archives, scripts and resources", &V::scriptCipherKey},
      {"script.cipher.signature", T::Text, "KRET", 0, 0, nullptr, nullptr, "the signature that marks enciphered data",
       &V::scriptCipherSignature},
      {"resource.root", T::Text, "", 0, 0, nullptr, "the current folder",
       "the application bundle: where `res/...` and every resource name is looked up", &V::resourceRoot},
      {"host.backend", T::Choice, "headless", 0, 0, "headless|window|auto", nullptr,
       "the back end: `auto` is a window when a display is present", &V::hostBackend},
      {"screen.width", T::Number, "320", 1, 16384, nullptr, nullptr, "the main screen's width in points",
       &V::screenWidth},
      {"screen.height", T::Number, "568", 1, 16384, nullptr, nullptr, "the main screen's height in points",
       &V::screenHeight},
      {"screen.scale", T::Number, "2", 0.1, 8, nullptr, nullptr, "pixels per point", &V::screenScale},
      {"screen.orientation", T::Choice, "portrait", 0, 0, "portrait|portraitUpsideDown|landscapeLeft|landscapeRight",
       nullptr, "how accelerometer samples are turned", &V::screenOrientation},
      {"device.idiom", T::Text, "phone", 0, 0, nullptr, nullptr,
       "`phone`, `pad`, `none` or another name: the target platform and the screen density", &V::deviceIdiom},
      {"device.dpi", T::WholeNumber, "-1", 1, 100000, nullptr, "from scale and idiom",
       "dots per inch the device reports", &V::deviceDpi},
      {"app.language", T::Text, "", 0, 0, nullptr, "from `LANGUAGE`, `LC_ALL`, `LC_MESSAGES`, `LANG`",
       "the preferred language, as iOS names it (`zh-Hant`, `pt-BR`)", &V::appLanguage},
      {"app.name", T::FolderName, "Varnowe", 0, 0, nullptr, nullptr,
       "window title and the name of the per-user folders", &V::appName},
      {"path.writable", T::Folder, "", 0, 0, nullptr, "`$XDG_DATA_HOME/<app.name>`",
       "the writable folder scripts and user defaults use; a relative one is in the current folder, not the resource "
       "root",
       &V::pathWritable},
      {"path.caches", T::Folder, "", 0, 0, nullptr, "`$XDG_CACHE_HOME/<app.name>`",
       "the caches folder; a relative one is in the current folder, not the resource root", &V::pathCaches},
      {"inflate.max.bytes", T::WholeNumber, "134217728", 1, kSettingUnbounded, nullptr, nullptr,
       "the largest size a compressed resource may inflate to", &V::inflateMaxBytes},
      {"archive.inflate.max.bytes", T::WholeNumber, "268435456", 1, kSettingUnbounded, nullptr, nullptr,
       "the most bytes all the entries of one script archive may inflate to together", &V::archiveInflateMaxBytes},
      {"file.read.max.bytes", T::WholeNumber, "268435456", 1, kSettingUnbounded, nullptr, nullptr,
       "the largest file a resource read takes whole", &V::fileReadMaxBytes},
      {"tmx.max.cells", T::WholeNumber, "67108864", 1, kSettingUnbounded, nullptr, nullptr,
       "the most cells all the layers of one TMX map may hold together", &V::tmxMaxCells},
      {"tmx.max.objects", T::WholeNumber, "131072", 1, kSettingUnbounded, nullptr, nullptr,
       "the most object groups, objects, polygon points, tile property sets and properties one TMX map may hold "
       "together; later ones are left out",
       &V::tmxMaxObjects},
      {"ccz.key", T::HexKey, "", 0, 0, nullptr, "none", "the key of enciphered `.ccz` textures", &V::cczKey},
      {"accelerometer.listen", T::ListenAddress, "127.0.0.1", 0, 0, nullptr, nullptr,
       "where simulated accelerometer samples arrive (UDP); `any`: every address of the machine",
       &V::accelerometerListen},
      {"accelerometer.port", T::WholeNumber, "10552", 0, 65535, nullptr, nullptr,
       "the UDP port of those samples; `0` takes any free port", &V::accelerometerPort},
      {"audio.device", T::Choice, "system", 0, 0, "system|null|loopback", nullptr,
       "the OpenAL device: `system` (the sound card; without one, sound is off), `null` (OpenAL Soft's null back end: "
       "everything plays, nothing is heard) or `loopback` (mixed only when a test renders it); in a headless run "
       "`system` with a sound card and `null` are mixed on the run's clock and heard by no one",
       &V::audioDevice},
      {"audio.otherAudioPlaying", T::Switch, "false", 0, 0, nullptr, nullptr,
       "whether another application's audio plays; in the default audio mode it keeps background music silent",
       &V::audioOtherAudioPlaying},
      {"audio.route", T::Text, "Speaker", 0, 0, nullptr, nullptr,
       "the audio route's name; an empty name counts as a muted device", &V::audioRoute},
      {"audio.log", T::Switch, "false", 0, 0, nullptr, nullptr,
       "whether OpenAL's and ALSA's own messages are printed when the device opens (without a sound card, ten "
       "lines); the engine's one line about a missing device is printed either way",
       &V::audioLog},
      {"shell.analytics.key", T::Text, "a3c90b7d42e18f6c05d9b2e7", 0, 0, nullptr, nullptr,
       "the usage-analytics application key (a secret: never logged)", &V::analyticsKey},
      {"shell.share.appId", T::Text, "wx3e07a9c15d82f46b", 0, 0, nullptr, nullptr,
       "the messaging-share application id (a secret: never logged)", &V::shareAppId},
      {"shell.ad.key", T::Text, "SDK31975046219847qpwmzk53vx8rjft", 0, 0, nullptr, nullptr,
       "the ad-mediation key of the banner and the interstitial (a secret: never logged)", &V::adKey},
      {"shell.messaging.app", T::Text, "com.tencent.xin", 0, 0, nullptr, nullptr,
       "the messaging application whose returning URLs reach the share client", &V::messagingApp},
      {"shell.share.title", T::Text, "Reach the top!", 0, 0, nullptr, nullptr,
       "title and description of a shared message", &V::shareTitle},
      {"shell.share.text", T::Text, "Can you reach the top?", 0, 0, nullptr, nullptr, "text of the social share sheet",
       &V::shareText},
      {"shell.store.id", T::Text, "1000000000", 0, 0, nullptr, nullptr, "this product's store id, for its review page",
       &V::storeId},
      {"shell.store.page", T::Text, "https://apps.apple.com/app/id1000000000", 0, 0, nullptr, nullptr,
       "this product's store web page", &V::storePage},
      {"shell.store.otherPage", T::Text, "https://apps.apple.com/developer/id1000000001", 0, 0, nullptr, nullptr,
       "the store web page of the maker's other product", &V::otherStorePage},
      {"services.parameters", T::Text, "", 0, 0, nullptr, "none",
       "the recorded online parameters, `name=value` pairs separated by `;`", &V::servicesParameters},
      {"services.system.version", T::Version, "10.0", 0, 0, nullptr, nullptr,
       "the system version the recorded services report", &V::servicesSystemVersion},
      {"services.parameters.after", T::Number, "-1", -1, 86400, nullptr, nullptr,
       "seconds after the fetch the parameters arrive; `-1`: never", &V::servicesParametersAfter},
      {"services.interstitial.after", T::Number, "-1", -1, 86400, nullptr, nullptr,
       "seconds an interstitial load takes; `-1`: never ready", &V::servicesInterstitialAfter},
      {"services.alert.button", T::Number, "-1", -1, 1, nullptr, nullptr, "the alert button the user taps; `-1`: none",
       &V::servicesAlertButton},
      {"native.urlOpener", T::Text, "xdg-open", 0, 0, nullptr, nullptr,
       "the program `CCNative.openURL` starts with the address, of any scheme, as its one argument (no shell)",
       &V::nativeUrlOpener},
      {"native.alertButton", T::WholeNumber, "-1", -1, 1000, nullptr, nullptr,
       "the button (counted from 0) that a shown alert gets at once; `-1`: a test chooses", &V::nativeAlertButton},
      {"network.flightMode", T::Switch, "false", 0, 0, nullptr, nullptr,
       "whether every network-status query answers not reachable", &V::networkFlightMode},
      {"network.hostLookupSeconds", T::Number, "2", 0.1, 30, nullptr, nullptr,
       "how long `CCNetwork.isHostNameReachable` waits for a host name's look-up", &V::networkHostLookupSeconds},
      {"network.http.caFile", T::Text, "", 0, 0, nullptr, "the system store",
       "the certificates (PEM) that HTTPS peers of requests and asset updates are verified against",
       &V::networkHttpCaFile},
      {"network.http.maxBodyBytes", T::WholeNumber, "67108864", 1, kSettingUnbounded, nullptr, nullptr,
       "the largest response body, version file or asset package a transfer takes; past it the transfer fails",
       &V::networkHttpMaxBodyBytes},
      {"assets.timeoutSeconds", T::Number, "30", 1, 3600, nullptr, nullptr,
       "how long an asset update's version check may take, and how long its download may stall",
       &V::assetsTimeoutSeconds},
      {"assets.requireHttpsForCode", T::Switch, "false", 0, 0, nullptr, nullptr,
       "whether asset updates, whose packages may hold Lua code (`.lua`, `.luac` and `.zip` entries, bytecode), come "
       "over https only: a version file or package URL that is not https is refused (`errorNetwork` and a log line) "
       "before any request, redirects are followed to https only, and a package left by an earlier run is downloaded "
       "again",
       &V::assetsRequireHttpsForCode},
      {"websocket.handshakeTimeoutSeconds", T::Number, "60", 0.1, 3600, nullptr, nullptr,
       "how long a WebSocket may stay connecting (connection, TLS and handshake) before it fails with an error and a "
       "close",
       &V::websocketHandshakeTimeoutSeconds},
  };
  // Hands out the one table by reference, so callers walk the same rows in the order written
  // above, and a pointer to a row stays good after the call. A caller that copies the vector gets
  // rows whose addresses end with the copy. The table is const: a setting's value in use lives in
  // HostSettingValues, in the member that the row's last column points to, while the row holds the
  // default as text.
  return *keys;
}

// Looks a setting up by its full dotted name and returns its row, or null when no row has that
// name, so a caller must check before using the result. The comparison is exact, with no trimming,
// case folding or prefix match: screen.width finds its row, while Screen.Width and screen both
// give null. The row belongs to the table, which is never freed, so the caller must not delete it
// and may keep the pointer for the life of the process. The first lookup also builds the table if
// nothing has asked for it yet.
const SettingKey* findHostSettingKey(const std::string& key) {
  // Goes through the rows in table order, so an unknown name costs a full pass. If two rows shared
  // a name, the first would win and the second would be out of reach here, though code that walks
  // hostSettingKeys() would still meet it; names must stay unique. The loop variable has to be a
  // reference: the address returned is that of the table's own row, and a copy would be gone once
  // the loop moved on.
  for (const SettingKey& entry : hostSettingKeys())
    if (key == entry.key) return &entry;
  // Null is the plain answer for an unknown name, such as a misspelt one. Nothing is logged here,
  // so telling the user is left to the caller.
  return nullptr;
}

}  // namespace cocos2d
