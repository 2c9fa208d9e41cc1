/*
 * Applies stored options to scroll views and list views that already exist, from JSON or from a
 * binary node. Each override runs its base reader first, so a list view passes through the layout,
 * scroll view and list view steps in that order, and a later step replaces what an earlier one
 * set. A widget of another type gets only the base's part, because a failed cast ends the method.
 * Each reader is one object made on the first call to its shared().
 */
#include "extensions/studio/reader/ScrollViewReader.h"

#include <cstring>

#include "cocos2dx/base/ccTruncatedInt.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocostudio {

using namespace cocos2d;

namespace {

ScrollViewReader* s_scrollViewReader = nullptr;
ListViewReader* s_listViewReader = nullptr;

CCObject* createScrollViewReaderObject() { return ScrollViewReader::shared(); }
CCObject* createListViewReaderObject() { return ListViewReader::shared(); }

ObjectFactory::TypeEntry s_scrollViewReaderEntry("ScrollViewReader", &createScrollViewReaderObject);
ObjectFactory::TypeEntry s_listViewReaderEntry("ListViewReader", &createListViewReaderObject);

bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// A JSON number cut to an integer; one no integer holds reads as 0.
int truncated(float value) {
  bool outside = false;
  const int number = ccTruncatedInt(value, &outside);
  return outside ? 0 : number;
}

}  // namespace

ScrollViewReader* ScrollViewReader::shared() {
  if (s_scrollViewReader == nullptr) s_scrollViewReader = new ScrollViewReader();
  return s_scrollViewReader;
}

ListViewReader* ListViewReader::shared() {
  if (s_listViewReader == nullptr) s_listViewReader = new ListViewReader();
  return s_listViewReader;
}

void ScrollViewReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  LayoutReader::readJsonOptions(widget, options);
  auto* view = dynamic_cast<ui::ScrollView*>(widget);
  if (view == nullptr) return;
  JsonReadHelper* json = JsonReadHelper::shared();
  // A side missing from the JSON counts as 200, so a file with only "innerWidth" 500 gives 500 by
  // 200.
  view->setInnerContainerSize(
      CCSize(json->getFloat(options, "innerWidth", 200), json->getFloat(options, "innerHeight", 200)));
  // The number is read as a float and cut before it becomes the enum, so 2.7 selects direction 2.
  view->setDirection(static_cast<ui::SCROLLVIEW_DIR>(truncated(json->getFloat(options, "direction", 1))));
  view->setBounceEnabled(json->getBool(options, "bounceEnable", false));
  readJsonColorOptions(widget, options);
}

void ScrollViewReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  LayoutReader::readBinaryOptions(widget, document, options);
  auto* view = dynamic_cast<ui::ScrollView*>(widget);
  if (view == nullptr || options == nullptr) return;
  // Width and height are separate children in either order, so they are collected here and set
  // once after the loop. A side without a key stays 0, where the JSON path uses 200.
  CCSize inner;
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (is(key, "innerWidth")) {
      inner.width = textToFloat(value);
    } else if (is(key, "innerHeight")) {
      inner.height = textToFloat(value);
    } else if (is(key, "direction")) {
      view->setDirection(static_cast<ui::SCROLLVIEW_DIR>(textToInt(value)));
    } else if (is(key, "bounceEnable")) {
      view->setBounceEnabled(textToBool(value));
    }
  }
  view->setInnerContainerSize(inner);
}

void ListViewReader::readJsonOptions(ui::Widget* widget, const rapidjson::Value& options) {
  ScrollViewReader::readJsonOptions(widget, options);
  auto* list = dynamic_cast<ui::ListView*>(widget);
  if (list == nullptr) return;
  JsonReadHelper* json = JsonReadHelper::shared();
  // The scroll view step has already set a direction, with 1 when the key is absent. This call
  // must come after it, so that a list without the key ends up with 2.
  list->setDirection(static_cast<ui::SCROLLVIEW_DIR>(truncated(json->getFloat(options, "direction", 2))));
  list->setGravity(static_cast<ui::ListViewGravity>(json->getInt(options, "gravity", ui::LISTVIEW_GRAVITY_TOP)));
  list->setItemsMargin(json->getFloat(options, "itemMargin", 0));
}

void ListViewReader::readBinaryOptions(ui::Widget* widget, const CsbDocument& document, const CsbNode* options) {
  ScrollViewReader::readBinaryOptions(widget, document, options);
  auto* list = dynamic_cast<ui::ListView*>(widget);
  if (list == nullptr || options == nullptr) return;
  // Second pass over the children the base has already walked, now for the list's keys. There are
  // no fallbacks here: a missing gravity or margin leaves the list's own value.
  for (int i = 0; i < options->getChildCount(); ++i) {
    const CsbNode* node = options->getChild(document, i);
    const char* key = node->getName(document);
    const char* value = node->getValue(document);
    if (is(key, "direction")) {
      list->setDirection(static_cast<ui::SCROLLVIEW_DIR>(textToInt(value)));
    } else if (is(key, "gravity")) {
      list->setGravity(static_cast<ui::ListViewGravity>(textToInt(value)));
    } else if (is(key, "itemMargin")) {
      list->setItemsMargin(textToFloat(value));
    }
  }
}

}  // namespace cocostudio
