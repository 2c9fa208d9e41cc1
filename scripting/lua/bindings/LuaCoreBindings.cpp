// The core module's type list and constants, and the order in which its
// generated units are opened.

#include "scripting/lua/bindings/LuaCoreBindings.h"

#include <cstring>

#include "cocos2dx/base/ccTypeNameHash.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

extern "C" {
#include <lauxlib.h>
}

// These openers are declared at global scope, ahead of namespace cocos2d, so that the unqualified
// calls in registerCoreLuaBindings reach the global functions. Each takes the Lua state and
// returns an int that the caller below ignores, so an opener cannot report trouble through its
// result. A new unit needs both a declaration here and a call there; the declaration alone
// registers nothing.
TOLUA_API int tolua_core_values_open(lua_State* L);
TOLUA_API int tolua_core_objects_open(lua_State* L);
TOLUA_API int tolua_core_point_math_open(lua_State* L);
TOLUA_API int tolua_core_node_open(lua_State* L);
TOLUA_API int tolua_core_layers_open(lua_State* L);
TOLUA_API int tolua_core_sprites_open(lua_State* L);
TOLUA_API int tolua_core_director_open(lua_State* L);
TOLUA_API int tolua_core_scheduler_open(lua_State* L);
// The order of these declarations carries no meaning: this one stands ninth but is called first.
// The order that counts is the one inside registerCoreLuaBindings.
TOLUA_API int tolua_core_classes_open(lua_State* L);
TOLUA_API int tolua_core_script_events_open(lua_State* L);
TOLUA_API int tolua_audio_open(lua_State* L);

namespace cocos2d {

namespace {

// One row ties a name that Lua code and the type checks use to the C++ type behind it.
// registerCoreLuaTypes turns the first field into a user type and, where the second is present,
// adds a hash lookup leading from the C++ type back to the Lua name.
struct CoreType {
  // This is the key under which tolua keeps the class's metatable in the registry, so it must be
  // spelled exactly as in the calls that check an argument's type or look the metatable up. A row
  // with a different spelling would create a separate, unrelated type instead of an error.
  const char* luaName;
  // The engine type's run-time type name; null for the names that stand for
  // no engine class.
  const char* typeName;
};

// The type names use the Itanium C++ ABI's mangling: N and E enclose a nested name, and a length
// precedes each part. "N7cocos2d6CCNodeE" is cocos2d (7 characters) and CCNode (6), and types in
// the extension namespace carry a further 9extension. A wrong length or spelling still hashes, but
// to a value that does not match the real type. The Lua name may differ from the C++ one:
// ccColor3B stands for _ccColor3B, ten characters with its underscore. Rows say nothing about
// inheritance, so their order does not declare bases.
const CoreType kCoreTypes[] = {
    {"ccColor3B", "N7cocos2d10_ccColor3BE"},
    {"ccColor4B", "N7cocos2d10_ccColor4BE"},
    {"ccColor4F", "N7cocos2d10_ccColor4FE"},
    {"ccBlendFunc", "N7cocos2d12_ccBlendFuncE"},
    {"ccFontDefinition", "N7cocos2d17_ccFontDefinitionE"},
    {"CCObject", "N7cocos2d8CCObjectE"},
    {"CCString", "N7cocos2d8CCStringE"},
    {"CCPoint", "N7cocos2d7CCPointE"},
    {"CCSize", "N7cocos2d6CCSizeE"},
    {"CCRect", "N7cocos2d6CCRectE"},
    {"CCArray", "N7cocos2d7CCArrayE"},
    {"CCDictionary", "N7cocos2d12CCDictionaryE"},
    {"CCSet", "N7cocos2d5CCSetE"},
    {"CCPointArray", "N7cocos2d12CCPointArrayE"},
    {"CCBool", "N7cocos2d6CCBoolE"},
    {"CCInteger", "N7cocos2d9CCIntegerE"},
    {"CCFloat", "N7cocos2d7CCFloatE"},
    {"CCDouble", "N7cocos2d8CCDoubleE"},
    {"CCScriptEventDispatcher", "N7cocos2d23CCScriptEventDispatcherE"},
    {"CCDevice", "N7cocos2d8CCDeviceE"},
    {"cc_timeval", nullptr},
    {"CCTime", "N7cocos2d6CCTimeE"},
    {"CCApplication", "N7cocos2d13CCApplicationE"},
    {"CCFileUtils", "N7cocos2d11CCFileUtilsE"},
    {"CCImage", "N7cocos2d7CCImageE"},
    {"CCEGLView", "N7cocos2d9CCEGLViewE"},
    {"CCAccelerometer", "N7cocos2d15CCAccelerometerE"},
    {"CCNotificationCenter", "N7cocos2d20CCNotificationCenterE"},
    {"CCUserDefault", "N7cocos2d13CCUserDefaultE"},
    {"CCComponent", "N7cocos2d11CCComponentE"},
    {"CCComponentContainer", "N7cocos2d20CCComponentContainerE"},
    {"CCKeypadDispatcher", "N7cocos2d18CCKeypadDispatcherE"},
    {"CCTouchDispatcher", "N7cocos2d17CCTouchDispatcherE"},
    {"CCAction", "N7cocos2d8CCActionE"},
    {"CCFiniteTimeAction", "N7cocos2d18CCFiniteTimeActionE"},
    {"CCSpeed", "N7cocos2d7CCSpeedE"},
    {"CCFollow", "N7cocos2d8CCFollowE"},
    {"CCActionInstant", "N7cocos2d15CCActionInstantE"},
    {"CCShow", "N7cocos2d6CCShowE"},
    {"CCHide", "N7cocos2d6CCHideE"},
    {"CCToggleVisibility", "N7cocos2d18CCToggleVisibilityE"},
    {"CCRemoveSelf", "N7cocos2d12CCRemoveSelfE"},
    {"CCFlipX", "N7cocos2d7CCFlipXE"},
    {"CCFlipY", "N7cocos2d7CCFlipYE"},
    {"CCPlace", "N7cocos2d7CCPlaceE"},
    {"CCCallFunc", "N7cocos2d10CCCallFuncE"},
    {"CCCallFuncN", "N7cocos2d11CCCallFuncNE"},
    {"CCActionInterval", "N7cocos2d16CCActionIntervalE"},
    {"CCSequence", "N7cocos2d10CCSequenceE"},
    {"CCRepeat", "N7cocos2d8CCRepeatE"},
    {"CCRepeatForever", "N7cocos2d15CCRepeatForeverE"},
    {"CCSpawn", "N7cocos2d7CCSpawnE"},
    {"CCRotateTo", "N7cocos2d10CCRotateToE"},
    {"CCRotateBy", "N7cocos2d10CCRotateByE"},
    {"CCMoveBy", "N7cocos2d8CCMoveByE"},
    {"CCMoveTo", "N7cocos2d8CCMoveToE"},
    {"CCSkewTo", "N7cocos2d8CCSkewToE"},
    {"CCSkewBy", "N7cocos2d8CCSkewByE"},
    {"CCJumpBy", "N7cocos2d8CCJumpByE"},
    {"CCJumpTo", "N7cocos2d8CCJumpToE"},
    {"ccBezierConfig", "N7cocos2d14ccBezierConfigE"},
    {"CCBezierBy", "N7cocos2d10CCBezierByE"},
    {"CCBezierTo", "N7cocos2d10CCBezierToE"},
    {"CCScaleTo", "N7cocos2d9CCScaleToE"},
    {"CCScaleBy", "N7cocos2d9CCScaleByE"},
    {"CCBlink", "N7cocos2d7CCBlinkE"},
    {"CCFadeIn", "N7cocos2d8CCFadeInE"},
    {"CCFadeOut", "N7cocos2d9CCFadeOutE"},
    {"CCFadeTo", "N7cocos2d8CCFadeToE"},
    {"CCTintTo", "N7cocos2d8CCTintToE"},
    {"CCTintBy", "N7cocos2d8CCTintByE"},
    {"CCDelayTime", "N7cocos2d11CCDelayTimeE"},
    {"CCReverseTime", "N7cocos2d13CCReverseTimeE"},
    {"CCAnimate", "N7cocos2d9CCAnimateE"},
    {"CCTargetedAction", "N7cocos2d16CCTargetedActionE"},
    {"CCActionEase", "N7cocos2d12CCActionEaseE"},
    {"CCEaseRateAction", "N7cocos2d16CCEaseRateActionE"},
    {"CCEaseIn", "N7cocos2d8CCEaseInE"},
    {"CCEaseOut", "N7cocos2d9CCEaseOutE"},
    {"CCEaseInOut", "N7cocos2d11CCEaseInOutE"},
    {"CCEaseExponentialIn", "N7cocos2d19CCEaseExponentialInE"},
    {"CCEaseExponentialOut", "N7cocos2d20CCEaseExponentialOutE"},
    {"CCEaseExponentialInOut", "N7cocos2d22CCEaseExponentialInOutE"},
    {"CCEaseSineIn", "N7cocos2d12CCEaseSineInE"},
    {"CCEaseSineOut", "N7cocos2d13CCEaseSineOutE"},
    {"CCEaseSineInOut", "N7cocos2d15CCEaseSineInOutE"},
    {"CCEaseElastic", "N7cocos2d13CCEaseElasticE"},
    {"CCEaseElasticIn", "N7cocos2d15CCEaseElasticInE"},
    {"CCEaseElasticOut", "N7cocos2d16CCEaseElasticOutE"},
    {"CCEaseElasticInOut", "N7cocos2d18CCEaseElasticInOutE"},
    {"CCEaseBounce", "N7cocos2d12CCEaseBounceE"},
    {"CCEaseBounceIn", "N7cocos2d14CCEaseBounceInE"},
    {"CCEaseBounceOut", "N7cocos2d15CCEaseBounceOutE"},
    {"CCEaseBounceInOut", "N7cocos2d17CCEaseBounceInOutE"},
    {"CCEaseBackIn", "N7cocos2d12CCEaseBackInE"},
    {"CCEaseBackOut", "N7cocos2d13CCEaseBackOutE"},
    {"CCEaseBackInOut", "N7cocos2d15CCEaseBackInOutE"},
    {"CCGridAction", "N7cocos2d12CCGridActionE"},
    {"CCGrid3DAction", "N7cocos2d14CCGrid3DActionE"},
    {"CCTiledGrid3DAction", "N7cocos2d19CCTiledGrid3DActionE"},
    {"CCAccelDeccelAmplitude", "N7cocos2d22CCAccelDeccelAmplitudeE"},
    {"CCAccelAmplitude", "N7cocos2d16CCAccelAmplitudeE"},
    {"CCDeccelAmplitude", "N7cocos2d17CCDeccelAmplitudeE"},
    {"CCStopGrid", "N7cocos2d10CCStopGridE"},
    {"CCReuseGrid", "N7cocos2d11CCReuseGridE"},
    {"CCWaves3D", "N7cocos2d9CCWaves3DE"},
    {"CCFlipX3D", "N7cocos2d9CCFlipX3DE"},
    {"CCFlipY3D", "N7cocos2d9CCFlipY3DE"},
    {"CCLens3D", "N7cocos2d8CCLens3DE"},
    {"CCRipple3D", "N7cocos2d10CCRipple3DE"},
    {"CCShaky3D", "N7cocos2d9CCShaky3DE"},
    {"CCLiquid", "N7cocos2d8CCLiquidE"},
    {"CCWaves", "N7cocos2d7CCWavesE"},
    {"CCTwirl", "N7cocos2d7CCTwirlE"},
    {"CCActionCamera", "N7cocos2d14CCActionCameraE"},
    {"CCOrbitCamera", "N7cocos2d13CCOrbitCameraE"},
    {"CCCardinalSplineTo", "N7cocos2d18CCCardinalSplineToE"},
    {"CCCardinalSplineBy", "N7cocos2d18CCCardinalSplineByE"},
    {"CCCatmullRomTo", "N7cocos2d14CCCatmullRomToE"},
    {"CCCatmullRomBy", "N7cocos2d14CCCatmullRomByE"},
    {"CCActionManager", "N7cocos2d15CCActionManagerE"},
    {"CCPageTurn3D", "N7cocos2d12CCPageTurn3DE"},
    {"CCProgressTo", "N7cocos2d12CCProgressToE"},
    {"CCProgressFromTo", "N7cocos2d16CCProgressFromToE"},
    {"CCShakyTiles3D", "N7cocos2d14CCShakyTiles3DE"},
    {"CCShatteredTiles3D", "N7cocos2d18CCShatteredTiles3DE"},
    {"CCShuffleTiles", "N7cocos2d14CCShuffleTilesE"},
    {"CCFadeOutTRTiles", "N7cocos2d16CCFadeOutTRTilesE"},
    {"CCFadeOutBLTiles", "N7cocos2d16CCFadeOutBLTilesE"},
    {"CCFadeOutUpTiles", "N7cocos2d16CCFadeOutUpTilesE"},
    {"CCFadeOutDownTiles", "N7cocos2d18CCFadeOutDownTilesE"},
    {"CCTurnOffTiles", "N7cocos2d14CCTurnOffTilesE"},
    {"CCWavesTiles3D", "N7cocos2d14CCWavesTiles3DE"},
    {"CCJumpTiles3D", "N7cocos2d13CCJumpTiles3DE"},
    {"CCSplitRows", "N7cocos2d11CCSplitRowsE"},
    {"CCSplitCols", "N7cocos2d11CCSplitColsE"},
    {"ccTexParams", "N7cocos2d12_ccTexParamsE"},
    {"CCTexture2D", "N7cocos2d11CCTexture2DE"},
    {"CCTextureCache", "N7cocos2d14CCTextureCacheE"},
    {"CCCamera", "N7cocos2d8CCCameraE"},
    {"CCNode", "N7cocos2d6CCNodeE"},
    {"CCAtlasNode", "N7cocos2d11CCAtlasNodeE"},
    {"CCSpriteFrame", "N7cocos2d13CCSpriteFrameE"},
    {"CCSpriteFrameCache", "N7cocos2d18CCSpriteFrameCacheE"},
    {"CCSprite", "N7cocos2d8CCSpriteE"},
    {"CCSpriteBatchNode", "N7cocos2d17CCSpriteBatchNodeE"},
    {"CCAnimationFrame", "N7cocos2d16CCAnimationFrameE"},
    {"CCAnimation", "N7cocos2d11CCAnimationE"},
    {"CCAnimationCache", "N7cocos2d16CCAnimationCacheE"},
    {"CCGraySprite", "N7cocos2d12CCGraySpriteE"},
    {"CCParticleBatchNode", "N7cocos2d19CCParticleBatchNodeE"},
    {"CCParticleSystem", "N7cocos2d16CCParticleSystemE"},
    {"CCParticleSystemQuad", "N7cocos2d20CCParticleSystemQuadE"},
    {"CCParticleFire", "N7cocos2d14CCParticleFireE"},
    {"CCParticleFireworks", "N7cocos2d19CCParticleFireworksE"},
    {"CCParticleSun", "N7cocos2d13CCParticleSunE"},
    {"CCParticleGalaxy", "N7cocos2d16CCParticleGalaxyE"},
    {"CCParticleFlower", "N7cocos2d16CCParticleFlowerE"},
    {"CCParticleMeteor", "N7cocos2d16CCParticleMeteorE"},
    {"CCParticleSpiral", "N7cocos2d16CCParticleSpiralE"},
    {"CCParticleExplosion", "N7cocos2d19CCParticleExplosionE"},
    {"CCParticleSmoke", "N7cocos2d15CCParticleSmokeE"},
    {"CCParticleSnow", "N7cocos2d14CCParticleSnowE"},
    {"CCParticleRain", "N7cocos2d14CCParticleRainE"},
    {"CCParallaxNode", "N7cocos2d14CCParallaxNodeE"},
    {"CCTMXLayerInfo", "N7cocos2d14CCTMXLayerInfoE"},
    {"CCTMXTilesetInfo", "N7cocos2d16CCTMXTilesetInfoE"},
    {"CCTMXMapInfo", "N7cocos2d12CCTMXMapInfoE"},
    {"CCTileMapAtlas", "N7cocos2d14CCTileMapAtlasE"},
    {"CCTMXLayer", "N7cocos2d10CCTMXLayerE"},
    {"CCTMXObjectGroup", "N7cocos2d16CCTMXObjectGroupE"},
    {"CCTMXTiledMap", "N7cocos2d13CCTMXTiledMapE"},
    {"CCShapeNode", "N7cocos2d11CCShapeNodeE"},
    {"CCCircleShape", "N7cocos2d13CCCircleShapeE"},
    {"CCRectShape", "N7cocos2d11CCRectShapeE"},
    {"CCPointShape", "N7cocos2d12CCPointShapeE"},
    {"CCPolygonShape", "N7cocos2d14CCPolygonShapeE"},
    {"CCDrawNode", "N7cocos2d10CCDrawNodeE"},
    {"CCClippingNode", "N7cocos2d14CCClippingNodeE"},
    {"CCClippingRegionNode", "N7cocos2d20CCClippingRegionNodeE"},
    {"CCMotionStreak", "N7cocos2d14CCMotionStreakE"},
    {"CCProgressTimer", "N7cocos2d15CCProgressTimerE"},
    {"CCRenderTexture", "N7cocos2d15CCRenderTextureE"},
    {"CCLayer", "N7cocos2d7CCLayerE"},
    {"CCLayerColor", "N7cocos2d12CCLayerColorE"},
    {"CCLayerGradient", "N7cocos2d15CCLayerGradientE"},
    {"CCLayerMultiplex", "N7cocos2d16CCLayerMultiplexE"},
    {"CCScene", "N7cocos2d7CCSceneE"},
    {"CCTransitionScene", "N7cocos2d17CCTransitionSceneE"},
    {"CCTransitionSceneOriented", "N7cocos2d25CCTransitionSceneOrientedE"},
    {"CCTransitionRotoZoom", "N7cocos2d20CCTransitionRotoZoomE"},
    {"CCTransitionJumpZoom", "N7cocos2d20CCTransitionJumpZoomE"},
    {"CCTransitionMoveInL", "N7cocos2d19CCTransitionMoveInLE"},
    {"CCTransitionMoveInR", "N7cocos2d19CCTransitionMoveInRE"},
    {"CCTransitionMoveInT", "N7cocos2d19CCTransitionMoveInTE"},
    {"CCTransitionMoveInB", "N7cocos2d19CCTransitionMoveInBE"},
    {"CCTransitionSlideInL", "N7cocos2d20CCTransitionSlideInLE"},
    {"CCTransitionSlideInR", "N7cocos2d20CCTransitionSlideInRE"},
    {"CCTransitionSlideInB", "N7cocos2d20CCTransitionSlideInBE"},
    {"CCTransitionSlideInT", "N7cocos2d20CCTransitionSlideInTE"},
    {"CCTransitionShrinkGrow", "N7cocos2d22CCTransitionShrinkGrowE"},
    {"CCTransitionFlipX", "N7cocos2d17CCTransitionFlipXE"},
    {"CCTransitionFlipY", "N7cocos2d17CCTransitionFlipYE"},
    {"CCTransitionFlipAngular", "N7cocos2d23CCTransitionFlipAngularE"},
    {"CCTransitionZoomFlipX", "N7cocos2d21CCTransitionZoomFlipXE"},
    {"CCTransitionZoomFlipY", "N7cocos2d21CCTransitionZoomFlipYE"},
    {"CCTransitionZoomFlipAngular", "N7cocos2d27CCTransitionZoomFlipAngularE"},
    {"CCTransitionFade", "N7cocos2d16CCTransitionFadeE"},
    {"CCTransitionCrossFade", "N7cocos2d21CCTransitionCrossFadeE"},
    {"CCTransitionTurnOffTiles", "N7cocos2d24CCTransitionTurnOffTilesE"},
    {"CCTransitionSplitCols", "N7cocos2d21CCTransitionSplitColsE"},
    {"CCTransitionSplitRows", "N7cocos2d21CCTransitionSplitRowsE"},
    {"CCTransitionFadeTR", "N7cocos2d18CCTransitionFadeTRE"},
    {"CCTransitionFadeBL", "N7cocos2d18CCTransitionFadeBLE"},
    {"CCTransitionFadeUp", "N7cocos2d18CCTransitionFadeUpE"},
    {"CCTransitionFadeDown", "N7cocos2d20CCTransitionFadeDownE"},
    {"CCTransitionPageTurn", "N7cocos2d20CCTransitionPageTurnE"},
    {"CCTransitionProgress", "N7cocos2d20CCTransitionProgressE"},
    {"CCTransitionProgressRadialCCW", "N7cocos2d29CCTransitionProgressRadialCCWE"},
    {"CCTransitionProgressRadialCW", "N7cocos2d28CCTransitionProgressRadialCWE"},
    {"CCTransitionProgressHorizontal", "N7cocos2d30CCTransitionProgressHorizontalE"},
    {"CCTransitionProgressVertical", "N7cocos2d28CCTransitionProgressVerticalE"},
    {"CCTransitionProgressInOut", "N7cocos2d25CCTransitionProgressInOutE"},
    {"CCTransitionProgressOutIn", "N7cocos2d25CCTransitionProgressOutInE"},
    {"CCLabelAtlas", "N7cocos2d12CCLabelAtlasE"},
    {"CCLabelBMFont", "N7cocos2d13CCLabelBMFontE"},
    {"CCLabelTTF", "N7cocos2d10CCLabelTTFE"},
    {"CCTextFieldTTF", "N7cocos2d14CCTextFieldTTFE"},
    {"CCMenu", "N7cocos2d6CCMenuE"},
    {"CCMenuItem", "N7cocos2d10CCMenuItemE"},
    {"CCMenuItemLabel", "N7cocos2d15CCMenuItemLabelE"},
    {"CCMenuItemAtlasFont", "N7cocos2d19CCMenuItemAtlasFontE"},
    {"CCMenuItemFont", "N7cocos2d14CCMenuItemFontE"},
    {"CCMenuItemSprite", "N7cocos2d16CCMenuItemSpriteE"},
    {"CCMenuItemImage", "N7cocos2d15CCMenuItemImageE"},
    {"CCMenuItemToggle", "N7cocos2d16CCMenuItemToggleE"},
    {"CCDirector", "N7cocos2d10CCDirectorE"},
    {"CCScheduler", "N7cocos2d11CCSchedulerE"},
    {"CCConfiguration", "N7cocos2d15CCConfigurationE"},
    {"SimpleAudioEngine", "N13CocosDenshion17SimpleAudioEngineE"},
    {"CCControl", "N7cocos2d9extension9CCControlE"},
    {"CCControlButton", "N7cocos2d9extension15CCControlButtonE"},
    {"CCControlColourPicker", "N7cocos2d9extension21CCControlColourPickerE"},
    {"CCControlHuePicker", "N7cocos2d9extension18CCControlHuePickerE"},
    {"CCControlPotentiometer", "N7cocos2d9extension22CCControlPotentiometerE"},
    {"CCControlSaturationBrightnessPicker", "N7cocos2d9extension35CCControlSaturationBrightnessPickerE"},
    {"CCControlSlider", "N7cocos2d9extension15CCControlSliderE"},
    {"CCControlStepper", "N7cocos2d9extension16CCControlStepperE"},
    {"CCControlSwitch", "N7cocos2d9extension15CCControlSwitchE"},
    {"RGBA", "N7cocos2d9extension4RGBAE"},
    {"HSV", "N7cocos2d9extension3HSVE"},
    {"CCControlUtils", "N7cocos2d9extension14CCControlUtilsE"},
    {"CCScale9Sprite", "N7cocos2d9extension14CCScale9SpriteE"},
    {"CCEditBox", "N7cocos2d9extension9CCEditBoxE"},
    {"CCScrollView", "N7cocos2d9extension12CCScrollViewE"},
    {"CCTableViewCell", "N7cocos2d9extension15CCTableViewCellE"},
    {"CCTableView", "N7cocos2d9extension11CCTableViewE"},
    {"CCTouch", "N7cocos2d7CCTouchE"},
    {"CCEvent", "N7cocos2d7CCEventE"},
    {"CCGridBase", "N7cocos2d10CCGridBaseE"},
    {"ccFontShadow", "N7cocos2d13_ccFontShadowE"},
    {"ccFontStroke", "N7cocos2d13_ccFontStrokeE"},
    {"SEL_MenuHandler", nullptr},
    {"CCAffineTransform", "N7cocos2d17CCAffineTransformE"},
    {"tCCParticle", "N7cocos2d11tCCParticleE"},
    {"CCTextureAtlas", "N7cocos2d14CCTextureAtlasE"},
    {"CCGLProgram", "N7cocos2d11CCGLProgramE"},
};

// One named number for Lua. The class field decides where it ends up: a global such as GL_ONE is
// read by its bare name, while kTableCellTouched is read as CCTableView.kTableCellTouched. The
// class must be one whose table exists by the time registerConstants runs.
struct CoreConstant {
  // Null for the global table.
  const char* classTable;
  // Names need to be unique only within their table. Two rows with the same name and the same
  // table would not raise an error; the later value would replace the earlier one.
  const char* name;
  // The value has Lua's own number type, normally a double, which matters for the tile flags.
  // kCCTMXTileHorizontalFlag is 2147483648, one more than a signed 32-bit integer can hold, yet a
  // double stores it exactly. Passing these values through an int on the way would change them.
  lua_Number value;
};

// The numbers are written out, not taken from the engine's enums, so the compiler cannot notice
// when the two drift apart; a changed enum needs a matching change here. Values do not follow row
// position: kLanguageSpanish is 5 and the next row, kLanguageRussian, is 7. Some are aliases, as
// kCCTexture2DPixelFormat_Default equals the RGBA8888 value 0. Others are bits to be added: the
// three tile flags, 2147483648 + 1073741824 + 536870912, give kCCFlipedAll, 3758096384, and
// kCCFlippedMask, 536870911, is the remaining 29 low bits.
const CoreConstant kCoreConstants[] = {
    {nullptr, "GL_ZERO", 0.0},
    {nullptr, "GL_ONE", 1.0},
    {nullptr, "GL_SRC_COLOR", 768.0},
    {nullptr, "GL_ONE_MINUS_SRC_COLOR", 769.0},
    {nullptr, "GL_SRC_ALPHA", 770.0},
    {nullptr, "GL_ONE_MINUS_SRC_ALPHA", 771.0},
    {nullptr, "GL_DST_ALPHA", 772.0},
    {nullptr, "GL_ONE_MINUS_DST_ALPHA", 773.0},
    {nullptr, "GL_DST_COLOR", 774.0},
    {nullptr, "GL_ONE_MINUS_DST_COLOR", 775.0},
    {nullptr, "kCCVerticalTextAlignmentTop", 0.0},
    {nullptr, "kCCVerticalTextAlignmentCenter", 1.0},
    {nullptr, "kCCVerticalTextAlignmentBottom", 2.0},
    {nullptr, "kCCTextAlignmentLeft", 0.0},
    {nullptr, "kCCTextAlignmentCenter", 1.0},
    {nullptr, "kCCTextAlignmentRight", 2.0},
    {nullptr, "NODE_EVENT", 0.0},
    {nullptr, "NODE_ENTER_FRAME_EVENT", 1.0},
    {nullptr, "NODE_TOUCH_EVENT", 2.0},
    {nullptr, "NODE_TOUCH_CAPTURE_EVENT", 3.0},
    {nullptr, "MENU_ITEM_CLICKED_EVENT", 4.0},
    {nullptr, "ACCELERATE_EVENT", 5.0},
    {nullptr, "KEYPAD_EVENT", 6.0},
    {nullptr, "kLanguageEnglish", 0.0},
    {nullptr, "kLanguageChinese", 1.0},
    {nullptr, "kLanguageFrench", 2.0},
    {nullptr, "kLanguageItalian", 3.0},
    {nullptr, "kLanguageGerman", 4.0},
    {nullptr, "kLanguageSpanish", 5.0},
    {nullptr, "kLanguageRussian", 7.0},
    {nullptr, "kLanguageKorean", 8.0},
    {nullptr, "kLanguageJapanese", 9.0},
    {nullptr, "kLanguageHungarian", 10.0},
    {nullptr, "kLanguagePortuguese", 11.0},
    {nullptr, "kLanguageArabic", 12.0},
    {nullptr, "kLanguageChineseTW", 13.0},
    {nullptr, "kTargetWindows", 0.0},
    {nullptr, "kTargetLinux", 1.0},
    {nullptr, "kTargetMacOS", 2.0},
    {nullptr, "kTargetAndroid", 3.0},
    {nullptr, "kTargetIphone", 4.0},
    {nullptr, "kTargetIpad", 5.0},
    {nullptr, "kTargetBlackBerry", 6.0},
    {nullptr, "kTargetNaCl", 7.0},
    {nullptr, "kTargetEmscripten", 8.0},
    {nullptr, "kTargetTizen", 9.0},
    {nullptr, "kFmtJpg", 0.0},
    {nullptr, "kFmtPng", 1.0},
    {nullptr, "kFmtTiff", 2.0},
    {nullptr, "kFmtWebp", 3.0},
    {nullptr, "kFmtRawData", 4.0},
    {nullptr, "kFmtUnKnown", 5.0},
    {nullptr, "kResolutionExactFit", 0.0},
    {nullptr, "kResolutionNoBorder", 1.0},
    {nullptr, "kResolutionShowAll", 2.0},
    {nullptr, "kResolutionFixedHeight", 3.0},
    {nullptr, "kResolutionFixedWidth", 4.0},
    {nullptr, "kResolutionUnKnown", 5.0},
    {nullptr, "kTypeBackClicked", 1.0},
    {nullptr, "kTypeMenuClicked", 2.0},
    {nullptr, "kCCTexture2DPixelFormat_RGBA8888", 0.0},
    {nullptr, "kCCTexture2DPixelFormat_RGB888", 1.0},
    {nullptr, "kCCTexture2DPixelFormat_RGB565", 2.0},
    {nullptr, "kCCTexture2DPixelFormat_A8", 3.0},
    {nullptr, "kCCTexture2DPixelFormat_I8", 4.0},
    {nullptr, "kCCTexture2DPixelFormat_AI88", 5.0},
    {nullptr, "kCCTexture2DPixelFormat_RGBA4444", 6.0},
    {nullptr, "kCCTexture2DPixelFormat_RGB5A1", 7.0},
    {nullptr, "kCCTexture2DPixelFormat_PVRTC4", 8.0},
    {nullptr, "kCCTexture2DPixelFormat_PVRTC2", 9.0},
    {nullptr, "kCCTexture2DPixelFormat_Default", 0.0},
    {nullptr, "kTexture2DPixelFormat_RGBA8888", 0.0},
    {nullptr, "kTexture2DPixelFormat_RGB888", 1.0},
    {nullptr, "kTexture2DPixelFormat_RGB565", 2.0},
    {nullptr, "kTexture2DPixelFormat_A8", 3.0},
    {nullptr, "kTexture2DPixelFormat_RGBA4444", 6.0},
    {nullptr, "kTexture2DPixelFormat_RGB5A1", 7.0},
    {nullptr, "kTexture2DPixelFormat_Default", 0.0},
    {nullptr, "kCCTouchesAllAtOnce", 0.0},
    {nullptr, "kCCTouchesOneByOne", 1.0},
    {nullptr, "kCCParticleDurationInfinity", -1.0},
    {nullptr, "kCCParticleStartSizeEqualToEndSize", -1.0},
    {nullptr, "kCCParticleStartRadiusEqualToEndRadius", -1.0},
    {nullptr, "kParticleStartSizeEqualToEndSize", -1.0},
    {nullptr, "kParticleDurationInfinity", -1.0},
    {nullptr, "kCCParticleModeGravity", 0.0},
    {nullptr, "kCCParticleModeRadius", 1.0},
    {nullptr, "kCCPositionTypeFree", 0.0},
    {nullptr, "kCCPositionTypeRelative", 1.0},
    {nullptr, "kCCPositionTypeGrouped", 2.0},
    {nullptr, "TMXLayerAttribNone", 1.0},
    {nullptr, "TMXLayerAttribBase64", 2.0},
    {nullptr, "TMXLayerAttribGzip", 4.0},
    {nullptr, "TMXLayerAttribZlib", 8.0},
    {nullptr, "TMXPropertyNone", 0.0},
    {nullptr, "TMXPropertyMap", 1.0},
    {nullptr, "TMXPropertyLayer", 2.0},
    {nullptr, "TMXPropertyObjectGroup", 3.0},
    {nullptr, "TMXPropertyObject", 4.0},
    {nullptr, "TMXPropertyTile", 5.0},
    {nullptr, "kCCTMXTileHorizontalFlag", 2147483648.0},
    {nullptr, "kCCTMXTileVerticalFlag", 1073741824.0},
    {nullptr, "kCCTMXTileDiagonalFlag", 536870912.0},
    {nullptr, "kCCFlipedAll", 3758096384.0},
    {nullptr, "kCCFlippedMask", 536870911.0},
    {nullptr, "CCTMXOrientationOrtho", 0.0},
    {nullptr, "CCTMXOrientationHex", 1.0},
    {nullptr, "CCTMXOrientationIso", 2.0},
    {nullptr, "kCCProgressTimerTypeRadial", 0.0},
    {nullptr, "kCCProgressTimerTypeBar", 1.0},
    {nullptr, "kCCTransitionOrientationLeftOver", 0.0},
    {nullptr, "kCCTransitionOrientationRightOver", 1.0},
    {nullptr, "kCCTransitionOrientationUpOver", 0.0},
    {nullptr, "kCCTransitionOrientationDownOver", 1.0},
    {nullptr, "kCCLabelAutomaticWidth", -1.0},
    {nullptr, "kCCDirectorProjection2D", 0.0},
    {nullptr, "kCCDirectorProjection3D", 1.0},
    {nullptr, "kCCDirectorProjectionCustom", 2.0},
    {nullptr, "kCCDirectorProjectionDefault", 1.0},
    {nullptr, "CCControlEventTouchDown", 1.0},
    {nullptr, "CCControlEventTouchDragInside", 2.0},
    {nullptr, "CCControlEventTouchDragOutside", 4.0},
    {nullptr, "CCControlEventTouchDragEnter", 8.0},
    {nullptr, "CCControlEventTouchDragExit", 16.0},
    {nullptr, "CCControlEventTouchUpInside", 32.0},
    {nullptr, "CCControlEventTouchUpOutside", 64.0},
    {nullptr, "CCControlEventTouchCancel", 128.0},
    {nullptr, "CCControlEventValueChanged", 256.0},
    {nullptr, "CCControlStateNormal", 1.0},
    {nullptr, "CCControlStateHighlighted", 2.0},
    {nullptr, "CCControlStateDisabled", 4.0},
    {nullptr, "CCControlStateSelected", 8.0},
    {nullptr, "kKeyboardReturnTypeDefault", 0.0},
    {nullptr, "kKeyboardReturnTypeDone", 1.0},
    {nullptr, "kKeyboardReturnTypeSend", 2.0},
    {nullptr, "kKeyboardReturnTypeSearch", 3.0},
    {nullptr, "kKeyboardReturnTypeGo", 4.0},
    {nullptr, "kEditBoxInputModeAny", 0.0},
    {nullptr, "kEditBoxInputModeEmailAddr", 1.0},
    {nullptr, "kEditBoxInputModeNumeric", 2.0},
    {nullptr, "kEditBoxInputModePhoneNumber", 3.0},
    {nullptr, "kEditBoxInputModeUrl", 4.0},
    {nullptr, "kEditBoxInputModeDecimal", 5.0},
    {nullptr, "kEditBoxInputModeSingleLine", 6.0},
    {nullptr, "kEditBoxInputFlagPassword", 0.0},
    {nullptr, "kEditBoxInputFlagSensitive", 1.0},
    {nullptr, "kEditBoxInputFlagInitialCapsWord", 2.0},
    {nullptr, "kEditBoxInputFlagInitialCapsSentence", 3.0},
    {nullptr, "kEditBoxInputFlagInitialCapsAllCharacters", 4.0},
    {nullptr, "kCCScrollViewDirectionNone", -1.0},
    {nullptr, "kCCScrollViewDirectionHorizontal", 0.0},
    {nullptr, "kCCScrollViewDirectionVertical", 1.0},
    {nullptr, "kCCScrollViewDirectionBoth", 2.0},
    {"CCScrollView", "kScrollViewScroll", 0.0},
    {"CCScrollView", "kScrollViewZoom", 1.0},
    {nullptr, "kCCTableViewFillTopDown", 0.0},
    {nullptr, "kCCTableViewFillBottomUp", 1.0},
    {"CCTableView", "kTableViewScroll", 0.0},
    {"CCTableView", "kTableViewZoom", 1.0},
    {"CCTableView", "kTableCellTouched", 2.0},
    {"CCTableView", "kTableCellHighLight", 3.0},
    {"CCTableView", "kTableCellUnhighLight", 4.0},
    {"CCTableView", "kTableCellWillRecycle", 5.0},
    {"CCTableView", "kTableCellSizeForIndex", 6.0},
    {"CCTableView", "kTableCellSizeAtIndex", 7.0},
    {"CCTableView", "kNumberOfCellsInTableView", 8.0},
};

// Lua source that defines tolua.resetcfunction, which puts a class's C function back under a
// method name after a script has replaced it. When tolua.getcfunction yields nothing for that
// name, the class is left as it is. Running the chunk needs the global tolua table to exist,
// because it stores a field there; getcfunction itself is looked up later, when a script calls the
// new function. The dashes after the final end begin a Lua comment that runs to the end of the
// text, so code appended on that line would be ignored.
const char kResetFunctionChunk[] =
    "\nfunction tolua.resetcfunction(cls, methodname)\nlocal cfunction = tolua.getcfunction(cls, methodname)\n"
    "if cfunction then\ncls[methodname] = cfunction\nend\nend----- ";

// Expects the global table on top of the stack and leaves it there. It walks the list twice, since
// tolua_constant writes into whichever table is on top: the first pass fills the globals while the
// global table is exposed, and the second opens class tables above it. Splitting the passes lets
// global and class rows be mixed freely in the list.
void registerConstants(lua_State* L) {
  for (const auto& constant : kCoreConstants) {
    // Class rows wait for the second pass. Written now, kScrollViewScroll would become a global
    // instead of a field of CCScrollView.
    if (constant.classTable != nullptr) continue;
    tolua_constant(L, constant.name, constant.value);
  }
  // Names the class whose table is currently open on the stack, or is null when none is. It
  // matches the stack exactly: non-null means one extra table lies above the global one and still
  // has to be closed.
  const char* openClass = nullptr;
  for (const auto& constant : kCoreConstants) {
    // A global row is passed over without closing the open class. The two kCCTableViewFill rows
    // stand between the CCScrollView and CCTableView rows, and CCScrollView simply stays open
    // across them.
    if (constant.classTable == nullptr) continue;
    // A class table is opened once for each run of rows with the same class. With the present list
    // that means CCScrollView for two constants, then CCTableView for nine. Text is compared
    // instead of pointers because equal string literals are not guaranteed to share an address. A
    // class whose rows were split into two runs would still work; its table would just be opened
    // again.
    if (openClass == nullptr || std::strcmp(openClass, constant.classTable) != 0) {
      // The previous class has to be closed before the next is opened, because tolua_beginmodule
      // looks the name up in the table on top. Without this, CCTableView would be searched for
      // inside CCScrollView instead of among the globals.
      if (openClass != nullptr) tolua_endmodule(L);
      // This fetches an existing table and does not create one, so the class must already have
      // been registered by tolua_core_classes_open. For an unknown name a nil would be pushed, and
      // the constant could not be stored in it.
      tolua_beginmodule(L, constant.classTable);
      openClass = constant.classTable;
    }
    tolua_constant(L, constant.name, constant.value);
  }
  // The loop closes a class only on meeting a different one, so the last class, CCTableView here,
  // is still open at this point. The test also covers a list without class rows, where popping
  // would remove the caller's global table.
  if (openClass != nullptr) tolua_endmodule(L);
}

}  // namespace

// Needs tolua_open to have run on this state, since tolua keeps its type bookkeeping in the
// registry tables made there. It creates the metatables but no class tables and no methods; those
// come from the openers. Every row gets a user type, while rows without a type name get no hash
// mapping.
void registerCoreLuaTypes(lua_State* L) {
  for (const auto& type : kCoreTypes) {
    // tolua makes two metatables per name, one for the type and one for its const form, and
    // records that the plain type also counts as the const one. A CCSize value is therefore
    // accepted where "const CCSize" is asked for, but not the other way round.
    tolua_usertype(L, type.luaName);
    // The hash is taken from the type name and leads to the Lua name, so the lookup works only if
    // the pushing side hashes the same spelling with the same function. cc_timeval and
    // SEL_MenuHandler have a null type name and are skipped here; their user types exist all the
    // same, so arguments can still be checked against them.
    if (type.typeName != nullptr) toluafix_add_type_mapping(ccHashTypeName(type.typeName), type.luaName);
  }
}

// The steps depend on one another: tolua's registry tables, then the metatables, then the class
// tables, then functions, constants and the Lua chunk. From tolua_beginmodule to tolua_endmodule
// the global table stays on the stack, and each opener has to return with it on top again, because
// the constants are written to whatever lies there.
int registerCoreLuaBindings(lua_State* L) {
  // The height on entry is kept so that the last lua_settop can restore it whatever the steps
  // between have left behind.
  const int top = lua_gettop(L);
  // Comes first because it creates the registry tables that tolua_usertype writes to, and the
  // global tolua table that the embedded chunk extends.
  tolua_open(L);
  // The metatables must exist before tolua_core_classes_open, because registering a class links
  // its metatable to that of its base, and both are found by name.
  registerCoreLuaTypes(L);
  // A null name selects the global table itself instead of making a named module. The 0 says that
  // the module has no variables, so no metatable for getters and setters is attached to the
  // globals.
  tolua_module(L, nullptr, 0);
  // Pushes the global table and leaves it there as the target of the registrations below; the
  // matching tolua_endmodule near the end pops it.
  tolua_beginmodule(L, nullptr);
  // Every class table first, bases before derived classes: a class records its
  // bases' bases when it is registered. The units with functions then add to
  // the global table, each opening it itself; their order matters only within
  // a class, where overloads chain.
  tolua_core_classes_open(L);
  // From here on the openers may rely on every class table being in place, whichever unit a
  // class's functions come from. A unit added later belongs after tolua_core_classes_open for the
  // same reason.
  tolua_core_values_open(L);
  tolua_core_objects_open(L);
  tolua_core_point_math_open(L);
  tolua_core_node_open(L);
  tolua_core_layers_open(L);
  tolua_core_sprites_open(L);
  tolua_core_director_open(L);
  tolua_core_scheduler_open(L);
  tolua_core_script_events_open(L);
  tolua_audio_open(L);
  // Runs after the class tables are made, since the CCScrollView and CCTableView constants go into
  // them, and before tolua_endmodule, since the other constants need the global table on top.
  registerConstants(L);

  // A second saved height, taken with the global table still on the stack. Going back to the entry
  // height at this point would drop that table too early and leave tolua_endmodule popping
  // something else.
  const int chunkTop = lua_gettop(L);
  // The length is sizeof minus one because the array also holds the literal's terminating zero,
  // which is not Lua source. The last argument is the chunk name that Lua shows in error messages.
  // A result of 0 means the chunk compiled and lies on the stack as a function, and lua_pcall then
  // runs it without arguments or results. Neither status is reported: after a failure the
  // registration carries on and tolua.resetcfunction is simply not defined.
  if (luaL_loadbuffer(L, kResetFunctionChunk, sizeof(kResetFunctionChunk) - 1, "tolua: embedded Lua code 1") == 0)
    lua_pcall(L, 0, 0, 0);
  // Success leaves nothing behind, but a failed load or a failed call leaves an error message on
  // the stack. Resetting the height handles both outcomes and puts the global table back on top.
  lua_settop(L, chunkTop);

  // Pops the global table pushed by tolua_beginmodule. The globals themselves stay, as only the
  // stack reference goes.
  tolua_endmodule(L);
  // Restores the height the caller had, even if an opener left an extra value behind.
  lua_settop(L, top);
  // The stack is back at its entry height, so this 1 is a plain return value for the C++ caller
  // and does not count a pushed result.
  return 1;
}

}  // namespace cocos2d
