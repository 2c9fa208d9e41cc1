/*
 * Makes the placeholder node of a nested scene file and stores the nested root in it when the
 * "ccbFile" property arrives; other property names go to the base loader.
 */
#include "extensions/builder_reader/CCBFileLoader.h"

#include <string>

#include "extensions/builder_reader/CCBReader.h"

namespace cocos2d::extension {

CCNode* CCBFileLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCBFile::create();
}

void CCBFileLoader::applyCCBFile(CCNode* node, CCNode* parent, const char* name, CCNode* value, CCBReader* reader) {
  if (std::string(name) != "ccbFile") return CCNodeLoader::applyCCBFile(node, parent, name, value, reader);
  if (auto* file = dynamic_cast<CCBFile*>(node)) file->setFileNode(value);
}

}  // namespace cocos2d::extension
