/*
 * Draws text from a character-map image, using a small CCLabelAtlas subclass as the child node.
 * That node is created without being initialised, and setProperty later gives it the image, cell
 * size and first character, so drawing is guarded until an atlas exists. The widget keeps its own
 * copy of the arguments, which is what cloning replays. After the text or map changes, the fit
 * settles whether the widget follows the text or the text is stretched to the widget.
 */
#include "extensions/studio/gui/LabelAtlas.h"

#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createLabelAtlasObject() { return LabelAtlas::create(); }

cocostudio::ObjectFactory::TypeEntry s_labelAtlasEntry("LabelAtlas", &createLabelAtlasObject);

// Keeps negative sizes out of the unsigned conversion, where -1 would become 4294967295 with a
// 32-bit int. Here -1 gives 0 and 16 stays 16.
unsigned int cellSize(int size) { return size > 0 ? static_cast<unsigned int>(size) : 0u; }

}  // namespace

UICCLabelAtlas* UICCLabelAtlas::create() {
  // No init call here: the node stays without an atlas until setProperty initialises it.
  auto* label = new UICCLabelAtlas();
  label->autorelease();
  return label;
}

void UICCLabelAtlas::draw() {
  // CCAtlasNode::draw uses the atlas without checking it, so a label still waiting for setProperty
  // must stop here.
  if (m_pTextureAtlas == nullptr) return;
  CCAtlasNode::draw();
}

// The qualified call goes straight to CCAtlasNode's setter, bypassing virtual dispatch.
void UICCLabelAtlas::updateDisplayedOpacity(GLubyte opacity) { CCAtlasNode::setOpacity(opacity); }

LabelAtlas* LabelAtlas::create() {
  LabelAtlas* label = new LabelAtlas();
  if (label->init()) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

void LabelAtlas::createRenderers() {
  m_pLabelAtlasRenderer = UICCLabelAtlas::create();
  addRenderer(m_pLabelAtlasRenderer, -1, -1);
}

void LabelAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
  m_strStringValue = stringValue;
  m_strCharMapFileName = charMapFile;
  // The sizes are stored as given, before cellSize clamps them, so getters and clones see the
  // caller's numbers.
  m_nItemWidth = itemWidth;
  m_nItemHeight = itemHeight;
  m_strStartCharMap = startCharMap;
  // Only the first byte counts: "0" gives 48. Going through unsigned char keeps bytes above 127
  // positive, so 0xE9 gives 233 even where char is signed.
  const unsigned int firstCode = static_cast<unsigned char>(startCharMap.empty() ? '\0' : startCharMap[0]);
  m_pLabelAtlasRenderer->initWithString(stringValue.c_str(), charMapFile.c_str(), cellSize(itemWidth),
                                        cellSize(itemHeight), firstCode);
  reapplyAnchorPoint();
  fitLabelAtlasRenderer();
}

void LabelAtlas::setStringValue(const std::string& value) {
  m_strStringValue = value;
  m_pLabelAtlasRenderer->setString(value.c_str());
  fitLabelAtlasRenderer();
}

const char* LabelAtlas::getStringValue() { return m_pLabelAtlasRenderer->getString(); }

void LabelAtlas::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  m_pLabelAtlasRenderer->setAnchorPoint(point);
}

const CCSize& LabelAtlas::getContentSize() const { return m_pLabelAtlasRenderer->getContentSize(); }

CCNode* LabelAtlas::getVirtualRenderer() { return m_pLabelAtlasRenderer; }

std::string LabelAtlas::getDescription() const { return "LabelAtlas"; }

void LabelAtlas::fitLabelAtlasRenderer() {
  if (m_bIgnoreSize) {
    m_pLabelAtlasRenderer->setScale(1.0f);
    // Makes the widget's size follow the text, so it changes with each setStringValue.
    m_size = m_pLabelAtlasRenderer->getContentSize();
    return;
  }
  stretchRendererTo(m_pLabelAtlasRenderer, m_size);
}

void LabelAtlas::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitLabelAtlasRenderer();
}

void LabelAtlas::applyColorToRenderers() { applyColorTo(m_pLabelAtlasRenderer); }

void LabelAtlas::applyOpacityToRenderers() { applyOpacityTo(m_pLabelAtlasRenderer); }

void LabelAtlas::applyColorAndOpacityToRenderers() { applyColorAndOpacityTo(m_pLabelAtlasRenderer); }

Widget* LabelAtlas::newCloneInstance() { return LabelAtlas::create(); }

void LabelAtlas::copyOwnProperties(Widget* model) {
  auto* label = dynamic_cast<LabelAtlas*>(model);
  if (label == nullptr) return;
  // Replays the whole setup in one call, since the text needs the map and cell sizes to be in
  // place.
  setProperty(label->m_strStringValue, label->m_strCharMapFileName, label->m_nItemWidth, label->m_nItemHeight,
              label->m_strStartCharMap);
}

}  // namespace cocos2d::ui
