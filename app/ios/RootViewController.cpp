#include "app/ios/RootViewController.h"

#include "app/ios/ServiceLayer.h"

using cocos2d::ServiceLayer;

void RootViewController::setUpView() {
  // The ad client's own codes: size 2, position (-1, -2), landscape-left only,
  // super-view orientation fix on. The key stays out of the journal.
  ServiceLayer::shared().bannerSetUp(std::string(adKey_.empty() ? "without key" : "with key") +
                                     " test=0 log=1 orient=0010 size=2 pos=-1,-2 fix=1");
}

void RootViewController::setHidden(bool hidden) { ServiceLayer::shared().bannerSetHidden(hidden); }

void RootViewController::loadAdInstl() {
  if (hasInterstitial_) ServiceLayer::shared().interstitialLoad();
}

void RootViewController::showAdInstl() {
  ServiceLayer& services = ServiceLayer::shared();
  if (!hasInterstitial_ || !services.interstitialReady()) return;
  services.interstitialShow();
  services.interstitialLoad();
}
